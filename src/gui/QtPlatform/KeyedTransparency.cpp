#include "QtPlatform/KeyedTransparency.h"

#include <QPainter>

void DrawKeyedImage(QPainter& target, int x, int y, const QImage& image)
{
    if (image.isNull()) return;
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    // Exact colour match on the whole picture: nothing is blended, so no
    // fringe of the key colour can survive around the kept pixels.
    const QRgb key = keyed.pixel(0, keyed.height() - 1) & RGB_MASK;
    for (int row = 0; row < keyed.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(row));
        for (int column = 0; column < keyed.width(); ++column)
            if ((line[column] & RGB_MASK) == key) line[column] = 0;
    }
    target.drawImage(x, y, keyed);
}
