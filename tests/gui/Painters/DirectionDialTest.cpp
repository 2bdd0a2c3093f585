// The direction dial drawn on a paint box of the bearing calculator's size,
// probed where the dial's geometry puts the pointer, cross, face and letters.
#include <cmath>
#include <numbers>

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include "gui/Painters/DirectionDial.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/PaintBox.h"
#include "tests/gui/Forms/WindowChecks.h"

namespace {

// A 229 x 219 box: centre (229 div 2, 219 div 2), radius 0.8 of the smaller half.
constexpr int BoxWidth = 229, BoxHeight = 219;
// The halves are whole pixels, so the radius is 0.8 x 109 = 87.2, not 0.8 x 109.5.
constexpr double DialCx = 114, DialCy = 109, DialR = 87.2;

// The point at `bearing` and `distance` from the centre, truncated to pixels.
QPoint At(double bearing, double distance)
{
    // Image rows grow downwards, hence the minus on the cosine: bearing 0 points up and a quarter
    // turn points right. Bearing 0 at distance 52.32 gives (114, 56.68), truncated to (114, 56).
    return QPoint(static_cast<int>(DialCx + distance * std::sin(bearing)), static_cast<int>(DialCy - distance * std::cos(bearing)));
}

class DirectionDial : public ::testing::Test {
protected:
    DirectionDial()
    {
        box.resize(BoxWidth, BoxHeight);
        box.setFont(UiFontPx(11));
        TPaintBox::THandlers handlers;
        // The lambda reads the bearing member when the box paints, not when the handler is set, so
        // Draw can change it without installing a new handler.
        handlers.Paint = [this](QPainter& canvas) { DrawDirectionDial(canvas, box, bearing); };
        box.SetHandlers(this, std::move(handlers));
    }
    QImage Draw(double b)
    {
        // Stored before the grab, because grab() runs the paint handler at once.
        bearing = b;
        return box.grab().toImage();
    }
    QColor Role(QPalette::ColorRole role) const { return box.palette().color(role); }

    TPaintBox box;
    double bearing = 0;
};

}  // namespace

// Draws four bearings and probes all four arms in each, 52.32 pixels from the centre. The arm
// under the pointer must be Highlight and the other three Text, so a dial turning the wrong way
// would swap 90 and 270 and fail.
TEST_F(DirectionDial, PointerFollowsTheBearingClockwiseFromUp)
{
    const QColor highlight = Role(QPalette::Highlight);
    const double quarter = std::numbers::pi / 2;
    for (int pointing = 0; pointing < 4; ++pointing) {
        const QImage image = Draw(pointing * quarter);
        // The probes are in box pixels, so a picture scaled by a device pixel ratio would put them
        // in the wrong places; the test stops here instead.
        ASSERT_EQ(image.size(), QSize(BoxWidth, BoxHeight));
        for (int probe = 0; probe < 4; ++probe) {
            const QPoint p = At(probe * quarter, 0.6 * DialR);
            SCOPED_TRACE(testing::Message() << "bearing " << pointing * 90 << ", probe at " << probe * 90 << " ("
                                            << p.x() << ", " << p.y() << ")");
            if (probe == pointing)
                EXPECT_EQ(image.pixelColor(p), highlight);
            else
                EXPECT_EQ(image.pixelColor(p), Role(QPalette::Text)) << "the cross shows where the pointer is not";
        }
        // The arrow head is filled just behind the tip (length r - 5, head r/4 long).
        EXPECT_EQ(image.pixelColor(At(pointing * quarter, (DialR - 5) - (DialR - 5) / 8)), highlight);
        // Nothing of the pointer lies beyond the tip.
        EXPECT_NE(image.pixelColor(At(pointing * quarter, DialR - 2)), highlight);
        SaveScreenshot(box, "DirectionDial-" + std::to_string(pointing * 90));
    }
}

TEST_F(DirectionDial, FaceCircleHubAndLettersInThemeColours)
{
    // A pointer at 45 degrees leaves the upper left diagonal, where the circle is probed, free of
    // both the pointer and the cross's arms.
    const QImage image = Draw(std::numbers::pi / 4);
    EXPECT_EQ(image.pixelColor(3, BoxHeight - 4), Role(QPalette::Button)) << "face";
    EXPECT_EQ(image.pixelColor(At(-std::numbers::pi / 4, 0.5 * DialR)), Role(QPalette::Base)) << "inside the circle";
    EXPECT_EQ(image.pixelColor(At(-std::numbers::pi / 4, 1.1 * DialR)), Role(QPalette::Button)) << "outside the circle";
    EXPECT_GT(CountNear(image, At(-std::numbers::pi / 4, DialR).x(), At(-std::numbers::pi / 4, DialR).y(), 2,
                        Role(QPalette::Shadow)),
              0)
        << "the circle's outline";
    EXPECT_EQ(image.pixelColor(static_cast<int>(DialCx) + 1, static_cast<int>(DialCy) + 1), Role(QPalette::Text)) << "hub";

    // Each letter sits in a cell as wide as "W", 4 pixels outside the circle.
    const QFontMetrics fm(box.font());
    const int w = fm.horizontalAdvance("W"), h = fm.height();
    // The halves of w and h are integer divisions. The north cell starts at 17.8 - h, so it fits
    // up to a line height of 18; the south cell starts at row 200 and has 19 rows to use.
    const QRect cells[] = {
        {static_cast<int>(DialCx - w / 2), static_cast<int>(DialCy - DialR - h - 4), w, h},  // N
        {static_cast<int>(DialCx + DialR + 4), static_cast<int>(DialCy - h / 2), w, h},      // E
        {static_cast<int>(DialCx - w / 2), static_cast<int>(DialCy + DialR + 4), w, h},      // S
        {static_cast<int>(DialCx - DialR - w - 4), static_cast<int>(DialCy - h / 2), w, h},  // W
    };
    for (const QRect& cell : cells) {
        SCOPED_TRACE(testing::Message() << "letter cell at (" << cell.x() << ", " << cell.y() << ")");
        // Stops before the pixel loop, which must not read coordinates outside the image.
        ASSERT_TRUE(image.rect().contains(cell)) << "a letter would be clipped";
        int ink = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (image.pixelColor(x, y) != Role(QPalette::Button)) ++ink;
        EXPECT_GT(ink, 8);
    }
}

TEST_F(DirectionDial, FollowsTheBoxPalette)
{
    // The palette changes after the handler was set, so the new colours appear only if they are
    // looked up at paint time.
    QPalette theme = box.palette();
    theme.setColor(QPalette::Highlight, QColor(10, 200, 30));
    theme.setColor(QPalette::Base, QColor(250, 240, 200));
    box.setPalette(theme);
    const QImage image = Draw(std::numbers::pi);
    EXPECT_EQ(image.pixelColor(At(std::numbers::pi, 0.6 * DialR)), QColor(10, 200, 30));
    EXPECT_EQ(image.pixelColor(At(std::numbers::pi / 4, 0.5 * DialR)), QColor(250, 240, 200));
}

TEST_F(DirectionDial, BoxWithoutWidthOrHeightIsLeftAlone)
{
    for (const QSize size : {QSize(0, 50), QSize(50, 0)}) {
        QImage canvasImage(60, 60, QImage::Format_RGB32);
        canvasImage.fill(Qt::red);
        box.resize(size);
        {
            // The inner scope ends the painter before the pixels are read. A separate canvas is
            // used because a box without area has no picture to grab.
            QPainter canvas(&canvasImage);
            DrawDirectionDial(canvas, box, 1.0);
        }
        int changed = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                if (canvasImage.pixelColor(x, y) != QColor(Qt::red)) ++changed;
        EXPECT_EQ(changed, 0) << size.width() << " x " << size.height();
    }
    // A null image cannot be painted on, so this overload must return and leave it null.
    QImage empty;
    DrawDirectionDial(empty, TDirectionDialColours::FromPalette(box.palette()), box.font(), 0.0);
    EXPECT_TRUE(empty.isNull());
}
