#include "gui/QtPlatform/KeyedTransparency.h"

#include <QPainter>

void DrawKeyedImage(QPainter& target, int x, int y, const QImage& image)
{
    if (image.isNull()) return;
    // Every pixel ends up either opaque or fully transparent: as
    // premultiplied pixels an opaque one stays as it is, and the picture is
    // drawn without a conversion first.
    const bool opaque = image.format() == QImage::Format_RGB32;
    QImage keyed = opaque ? QImage(image.size(), QImage::Format_ARGB32_Premultiplied)
                          : image.convertToFormat(QImage::Format_ARGB32);
    // Exact colour match on the whole picture: nothing is blended, so no
    // fringe of the key colour can survive around the kept pixels.
    const QRgb key = image.pixel(0, image.height() - 1) & RGB_MASK;
    const QRgb alpha = opaque ? 0xff000000u : 0;
    const int width = keyed.width();
    for (int row = 0; row < keyed.height(); ++row) {
        const auto* from = reinterpret_cast<const QRgb*>(opaque ? image.constScanLine(row) : keyed.constScanLine(row));
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        for (int column = 0; column < width; ++column)
            line[column] = (from[column] & RGB_MASK) == key ? 0 : (from[column] | alpha);
    }
    target.drawImage(x, y, keyed);
}
