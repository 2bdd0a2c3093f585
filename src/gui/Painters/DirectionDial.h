#pragma once
// A small compass dial with a pointer for a bearing: a circle with a cross,
// N, E, S and W outside it, a pointer with an arrow head and a hub. It takes
// its colours from the box's palette, so it follows the desktop theme, and its
// letters from the box's font.
#include <QColor>

class QFont;
class QImage;
class QPainter;
class QPalette;
class QWidget;

struct TDirectionDialColours {
    QColor Face;       // behind everything (the button face)
    QColor Dial;       // inside the circle (the base of edits and lists)
    QColor Frame;      // the circle's outline
    QColor Text;       // the cross, the hub and the letters
    QColor Highlight;  // the pointer

    static TDirectionDialColours FromPalette(const QPalette& palette);
};

// Paints the dial for `bearing` (radians clockwise from north, which is up)
// into an image of the box's size and copies it onto `canvas` at (0, 0) in
// one draw. A box narrower or lower than one pixel is left alone.
void DrawDirectionDial(QPainter& canvas, const QWidget& box, double bearing);

// The drawing itself, onto an image the caller owns.
void DrawDirectionDial(QImage& image, const TDirectionDialColours& colours, const QFont& font, double bearing);
