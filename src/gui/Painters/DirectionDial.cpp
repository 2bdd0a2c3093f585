/*
 * Draws a compass dial with a pointer at a given bearing, in radians clockwise from the top. One
 * overload takes size, palette and font from a widget, renders into a temporary image and copies
 * it to the canvas; the other does the drawing on any image. Later shapes cover earlier ones, so
 * the order of the steps matters.
 */
#include "gui/Painters/DirectionDial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QWidget>

namespace {

// Pixel coordinates are truncated toward zero.
QPoint Pixel(double x, double y) { return QPoint(static_cast<int>(x), static_cast<int>(y)); }

}  // namespace

TDirectionDialColours TDirectionDialColours::FromPalette(const QPalette& palette)
{
    // The values are matched by position, so their order must follow the struct's members.
    return {palette.color(QPalette::Button), palette.color(QPalette::Base), palette.color(QPalette::Shadow),
            palette.color(QPalette::Text), palette.color(QPalette::Highlight)};
}

void DrawDirectionDial(QPainter& canvas, const QWidget& box, double bearing)
{
    if (box.width() < 1 || box.height() < 1) return;
    QImage image(box.size(), QImage::Format_RGB32);
    DrawDirectionDial(image, TDirectionDialColours::FromPalette(box.palette()), box.font(), bearing);
    canvas.drawImage(0, 0, image);
}

void DrawDirectionDial(QImage& image, const TDirectionDialColours& colours, const QFont& font, double bearing)
{
    if (image.width() < 1 || image.height() < 1) return;
    const float cx = static_cast<float>(image.width() / 2);
    const float cy = static_cast<float>(image.height() / 2);
    // The remaining fifth leaves room for the letters: a 200 by 200 image has its centre at 100
    // and r = 80.
    const float r = 0.8f * std::min(cx, cy);
    const auto at = [&](double distance, double angle) {
        return Pixel(cx + distance * std::sin(angle), cy - distance * std::cos(angle));
    };

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Face, outlined with a plain one-pixel pen.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colours.Face);
    // The pen adds a pixel at the right and bottom, so the size less one covers the image exactly,
    // including its uninitialised pixels.
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);

    // Circle: its bounding box runs from (cx - r, cy - r) up to, not including, (cx + r, cy + r).
    p.setPen(QPen(colours.Frame, 2));
    p.setBrush(colours.Dial);
    // QRect's two-point form includes the second corner, hence the (1, 1): here 20 to 179, which
    // is 160 pixels.
    p.drawEllipse(QRect(Pixel(cx - r, cy - r), Pixel(cx + r, cy + r) - QPoint(1, 1)));

    // Cross.
    p.setPen(QPen(colours.Text, 2));
    p.drawLine(Pixel(cx, cy + r - 1), Pixel(cx, cy - r + 1));
    p.drawLine(Pixel(cx + r - 1, cy), Pixel(cx - r + 1, cy));

    // Pointer: the arrow head's sides leave the tip at 15 degrees either side of the way back to the centre.
    const double length = r - 5;
    const double headSide = length / 4;
    const double tipX = cx + length * std::sin(bearing);
    const double tipY = cy - length * std::cos(bearing);
    const double back = bearing + std::numbers::pi;
    const double spread = 15.0 * std::numbers::pi / 180.0;
    const QPoint tip = Pixel(tipX, tipY);
    // With centre 100, r = 80 and bearing 0, the length is 75 and the tip (100, 25); sides of
    // 18.75 end at (104, 43) and (95, 43).
    const QPolygon head({tip, Pixel(tipX + headSide * std::sin(back - spread), tipY - headSide * std::cos(back - spread)),
                         Pixel(tipX + headSide * std::sin(back + spread), tipY - headSide * std::cos(back + spread))});
    p.setPen(QPen(colours.Highlight, 2));
    p.setBrush(colours.Highlight);
    p.drawPolygon(head);
    p.drawLine(at(0, 0), tip);

    // Hub.
    p.setPen(QPen(colours.Text, 2));
    p.setBrush(colours.Text);
    // Drawn after the pointer, to cover its start at the centre.
    p.drawEllipse(QRect(Pixel(cx - 3, cy - 3), Pixel(cx + 3, cy + 3) - QPoint(1, 1)));

    // Letters, each centred in a cell as wide as "W", the widest.
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(QStringLiteral("W"));
    const int h = metrics.height();
    const auto letter = [&](const QString& text, double left, double top) {
        const int cellLeft = static_cast<int>(left);
        const int width = metrics.horizontalAdvance(text);
        const QRect cell(cellLeft + (w - width) / 2, static_cast<int>(top), width, h);
        // Clears what lies behind the letter, so these come last.
        p.fillRect(cell, colours.Face);
        p.setPen(QPen(colours.Text, 1));
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, text);
    };
    // With r = 80 and a text height of 14, this cell starts at row 2 and ends 4 pixels above the
    // circle.
    letter(QStringLiteral("N"), cx - w / 2, cy - r - h - 4);
    letter(QStringLiteral("E"), cx + r + 4, cy - h / 2);
    letter(QStringLiteral("S"), cx - w / 2, cy + r + 4);
    letter(QStringLiteral("W"), cx - r - w - 4, cy - h / 2);
}
