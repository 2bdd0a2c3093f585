// The live compass painter. Every expected number and every probe point is
// worked out here from the compass's geometry (centre at the halves of the
// size, rings at base radius + ring x spacing, angles clockwise from the top)
// and its colour rules; the painter only reports its layout numbers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "core/DataModels/CompassStation.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "gui/Painters/CompassPainter.h"
#include "gui/QtPlatform/Fonts.h"
#include "tests/gui/Painters/CompassGeometry.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

constexpr std::uint32_t Inclination = 0xB06C38;
constexpr std::uint32_t Azimuth = 0x7FC97F;
constexpr std::uint32_t Gyro = 0x175BBF;
constexpr std::uint32_t Gravity = 0x7F02F0;
constexpr std::uint32_t Grey = 0x808080;
constexpr std::uint32_t Background = 0xC0C0C0;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Yellow = 0x00FFFF;
constexpr std::uint32_t Red = 0x0000FF;

using namespace CompassGeometry;
using TExpectedLayout = CompassGeometry::TLayout;

// A picture of the compass and the geometry to probe it with.
struct TPicture {
    QImage image;
    TExpectedLayout layout;
    int width, height;

    // The colour at `degrees` clockwise from the top, on ring `ring`.
    std::uint32_t At(double degrees, double ring) const
    {
        const QPoint at = PointAt(width, height, degrees, layout.Radius(ring));
        return PixelColour(image, at.x(), at.y());
    }
};

TCompassStation::TReading Station(double inclinationDegrees, double azimuthDegrees, bool gyro = true,
                                  double celsius = 20.0)
{
    TCompassStation::TReading reading;
    reading.Orientation.SetAngles(inclinationDegrees * Deg, 0, azimuthDegrees * Deg, 0);
    reading.HasData = true;
    reading.FromGyro = gyro;
    reading.Temperature = celsius;
    return reading;
}

class CompassPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinPlotFonts(); }

    TPicture Paint(int width, int height, const TCompassStation::TReading* station)
    {
        TPicture picture{QImage(width, height, QImage::Format_RGB32), LayoutFor(width, height), width, height};
        picture.image.fill(Qt::black);
        QPainter canvas(&picture.image);
        if (station)
            painter.PaintStation(width, height, canvas, *station);
        else
            painter.PaintNoStation(width, height, canvas);
        return picture;
    }

    // A value box from the compass's layout rule: W is the wider of "GRAV TF"
    // in the label font and "-299.99°" in the value font (two points
    // smaller), H their two heights; a box is as wide as the wider of its
    // label and value and is drawn 4 pixels left of its corner and 2 above;
    // one whose outline would pass the right edge moves in to the margin.
    struct TBox {
        int left, top, labelHeight, valueHeight, width;
        int OutlineX() const { return left - 4; }
        int FillX() const { return left - 2; }
        int MiddleY() const { return top + (labelHeight + valueHeight) / 2; }
    };
    static TBox BoxAt(const TExpectedLayout& layout, int width, int height, bool right, bool bottom,
                      const QString& label, const QString& value)
    {
        const QFontMetrics labelFont(PointSizeFont("Tahoma", layout.labelFont));
        const QFontMetrics valueFont(PointSizeFont("Tahoma", layout.labelFont - 2));
        const int w = std::max(labelFont.horizontalAdvance(QStringLiteral("GRAV TF")),
                               valueFont.horizontalAdvance(QString::fromUtf8("-299.99\u00B0")));
        const int h = labelFont.height() + valueFont.height();
        constexpr int margin = 11;
        const int boxWidth = std::max(labelFont.horizontalAdvance(label), valueFont.horizontalAdvance(value));
        int x = right ? width - w - margin : margin;
        if (x + boxWidth + 4 > width) x = width - boxWidth - margin;
        const int y = bottom ? height - h - margin : margin;
        return {x, y, labelFont.height(), valueFont.height(), boxWidth};
    }

    TDisplaySettingsEx display;
    TCompassPainter painter{display};
};

}  // namespace

TEST_F(CompassPainterTest, LayoutFollowsTheSizeTable)
{
    struct Case {
        int width, height;
        double base, spacing, rings;
    } const cases[] = {
        {200, 200, 40, 11, 6},
        {300, 300, 50, 12, 7},
        {500, 400, 60, 13, 10},
        {600, 600, 70, 22, 10},
        // Each threshold of R and the step below it.
        {295, 600, 40, 11, 6},   // R 137
        {296, 296, 50, 12, 7},   // R 138
        {331, 331, 50, 12, 8},   // R 155
        {332, 332, 60, 9, 10},   // R 156
        {547, 547, 60, 20, 10},  // R 263
        {548, 900, 70, 22, 8},   // R 264
    };
    for (const auto& c : cases) {
        const TExpectedLayout expected = LayoutFor(c.width, c.height);
        // The table's own numbers, so a mistake in the test's table shows too.
        EXPECT_EQ(expected.base, c.base) << c.width << "x" << c.height;
        EXPECT_EQ(expected.spacing, c.spacing) << c.width << "x" << c.height;
        EXPECT_EQ(expected.rings, c.rings) << c.width << "x" << c.height;
        Paint(c.width, c.height, nullptr);
        EXPECT_EQ(painter.BaseRadius(), expected.base) << c.width << "x" << c.height;
        EXPECT_EQ(painter.RingSpacing(), expected.spacing) << c.width << "x" << c.height;
        EXPECT_EQ(painter.RingCount(), expected.rings) << c.width << "x" << c.height;
        EXPECT_EQ(painter.LabelFontSize(), expected.labelFont) << c.width << "x" << c.height;
        EXPECT_EQ(painter.ScaleFontSize(), expected.scaleFont) << c.width << "x" << c.height;
        EXPECT_EQ(painter.CentreX(), c.width / 2);
        EXPECT_EQ(painter.CentreY(), c.height / 2);
    }
}

TEST_F(CompassPainterTest, FirstPaintAtTheInitialBitmapSizeIsLaidOutToo)
{
    Paint(100, 100, nullptr);
    EXPECT_EQ(painter.BaseRadius(), 40);
    EXPECT_EQ(painter.RingCount(), 6);
    EXPECT_EQ(painter.CentreX(), 50);
}

TEST_F(CompassPainterTest, ACopyHasTheSameLayoutAndDrawsTheSamePicture)
{
    const TCompassStation::TReading station = Station(30, 60);
    const TPicture original = Paint(500, 400, &station);
    TCompassPainter copy(painter);
    EXPECT_EQ(copy.BaseRadius(), 60);
    EXPECT_EQ(copy.RingSpacing(), 13);
    EXPECT_EQ(copy.BoxCorner(TCompassPainter::TopRight), painter.BoxCorner(TCompassPainter::TopRight));
    QImage again(500, 400, QImage::Format_RGB32);
    again.fill(Qt::black);
    QPainter canvas(&again);
    copy.PaintStation(500, 400, canvas, station);
    canvas.end();
    EXPECT_EQ(again, original.image);
}

// Inclination 30°, azimuth 60°: the inclination wedge runs from the top to
// 30° on the outer band, the rest of its half band is lightened; the
// azimuth wedge from the top to 60° on the next band, the rest of that disc
// lightened. Probes keep off the tick lines every 30°.
TEST_F(CompassPainterTest, BandsShowInclinationAndAzimuthAsWedgesFromTheTop)
{
    const TCompassStation::TReading station = Station(30, 60);
    const TPicture p = Paint(500, 400, &station);
    SaveArtefact(p.image, "compass-station-oil-gas");
    const double n = p.layout.rings;
    EXPECT_EQ(p.At(15, n - 0.5), Inclination);
    EXPECT_EQ(p.At(125, n - 0.5), Lightened(Inclination));
    EXPECT_EQ(p.At(225, n - 0.5), Background) << "the left half of the outer band is empty";
    EXPECT_EQ(p.At(45, n - 1.5), Azimuth);
    EXPECT_EQ(p.At(105, n - 1.5), Lightened(Azimuth));
    EXPECT_EQ(p.At(315, n - 1.5), Lightened(Azimuth));
    // The gyro band and the gravity disc inside it; the centre disc.
    EXPECT_EQ(p.At(200, n - 2.5), Lightened(Gyro));
    EXPECT_EQ(p.At(200, (n - 2) / 2 - 1.5), Lightened(Gravity));
    EXPECT_EQ(p.At(200, -2), Background);
}

TEST_F(CompassPainterTest, InclinationWedgeFollowsTheZeroConvention)
{
    struct Case {
        const char* convention;
        bool oilGas, positiveDown;
        double plain, lightened, empty;
    } const cases[] = {
        // Inclination 30°: oil and gas from the top clockwise; as a dip of
        // -60° counter-clockwise in the upper half band, or +60° clockwise
        // when the dip counts positive downward.
        {"oil and gas", true, false, 15, 125, 225},
        {"mining", false, false, -45, 45, 180},
        {"reverse", false, true, 45, -45, 180},
    };
    for (const auto& c : cases) {
        display.SetDisplayOptions(2, c.oilGas, c.positiveDown, true);
        const TCompassStation::TReading station = Station(30, 60);
        const TPicture p = Paint(500, 400, &station);
        if (!c.oilGas) SaveArtefact(p.image, std::string("compass-station-") + c.convention);
        const double n = p.layout.rings;
        EXPECT_EQ(p.At(c.plain, n - 0.5), Inclination) << c.convention;
        EXPECT_EQ(p.At(c.lightened, n - 0.5), Lightened(Inclination)) << c.convention;
        EXPECT_EQ(p.At(c.empty, n - 0.5), Background) << c.convention;
    }
}

TEST_F(CompassPainterTest, ZeroAzimuthDrawsAThinWedgeNotAFullDisc)
{
    const TCompassStation::TReading station = Station(30, 0);
    const TPicture p = Paint(500, 400, &station);
    const double n = p.layout.rings;
    EXPECT_EQ(p.At(0.2 / Deg, n - 1.5), Lightened(Azimuth));
    EXPECT_EQ(p.At(-0.2 / Deg, n - 1.5), Lightened(Azimuth));
    EXPECT_EQ(p.At(170, n - 1.5), Lightened(Azimuth));
}

TEST_F(CompassPainterTest, NeedlesPointAlongTheToolFacesAndDarkenWithAnOffset)
{
    TCompassStation::TReading station = Station(30, 60);
    station.Orientation.SetAngles(30 * Deg, 250 * Deg, 60 * Deg, 100 * Deg);
    TPicture p = Paint(500, 400, &station);
    const double half = (p.layout.rings - 2) / 2;
    // The gravity needle from the centre disc to the middle ring, the gyro
    // needle from there to ring N - 2.
    EXPECT_EQ(p.At(250, half / 2), Gravity);
    EXPECT_EQ(p.At(100, half * 1.5), Gyro);
    EXPECT_EQ(p.At(15, half / 2), Lightened(Gravity)) << "no needle points up";

    station.Orientation.SetOffsets(0, 0, -10 * Deg);  // corrected = measured - offset
    p = Paint(500, 400, &station);
    EXPECT_EQ(p.At(260, half / 2), Darkened(Gravity));
    EXPECT_EQ(p.At(110, half * 1.5), Darkened(Gyro));
}

TEST_F(CompassPainterTest, AzimuthBoxIsGreyWithoutGyroData)
{
    for (const bool gyro : {false, true}) {
        const TCompassStation::TReading station = Station(30, 60, gyro);
        const TPicture p = Paint(500, 400, &station);
        if (!gyro) SaveArtefact(p.image, "compass-station-no-gyro");
        const TBox box = BoxAt(p.layout, 500, 400, true, true, QStringLiteral("AZIMUTH"),
                               QString::fromUtf8("60.00\u00B0"));
        EXPECT_EQ(PixelColour(p.image, box.OutlineX(), box.MiddleY()), gyro ? Azimuth : Grey) << "gyro " << gyro;
        EXPECT_EQ(PixelColour(p.image, box.FillX(), box.MiddleY()), White) << "gyro " << gyro;
        // The gyro tool face box at the bottom left goes grey with it.
        const TBox gyroBox = BoxAt(p.layout, 500, 400, false, true, QStringLiteral("GYRO-TF"),
                                   QString::fromUtf8("0.00\u00B0"));
        EXPECT_EQ(PixelColour(p.image, gyroBox.OutlineX(), gyroBox.MiddleY()), gyro ? Gyro : Grey)
            << "gyro " << gyro;
        // The inclination box at the top right keeps its colour.
        const TBox inclination = BoxAt(p.layout, 500, 400, true, false, QStringLiteral("INCLIN"),
                                       QString::fromUtf8("30.00\u00B0"));
        EXPECT_EQ(PixelColour(p.image, inclination.OutlineX(), inclination.MiddleY()), Inclination);
    }
}

TEST_F(CompassPainterTest, TemperatureBoxWarnsFromFiftyAndSixtyDegrees)
{
    struct Case {
        double celsius;
        std::uint32_t fill, outline;
    } const cases[] = {
        {49.9, White, 0x666666},
        {50.0, Yellow, 0x000000},
        {59.9, Yellow, 0x000000},
        {60.0, Red, 0x000000},
    };
    for (const auto& c : cases) {
        const TCompassStation::TReading station = Station(30, 60, true, c.celsius);
        const TPicture p = Paint(500, 400, &station);
        if (c.celsius == 50.0) SaveArtefact(p.image, "compass-station-warm");
        const TBox box = BoxAt(p.layout, 500, 400, false, false, QStringLiteral("TEMP"), QStringLiteral("49.9C"));
        EXPECT_EQ(PixelColour(p.image, box.FillX(), box.MiddleY()), c.fill) << c.celsius;
        EXPECT_EQ(PixelColour(p.image, box.OutlineX(), box.MiddleY()), c.outline) << c.celsius;
    }
}

TEST_F(CompassPainterTest, WithoutAStationNoBoxesAndBothNeedlesPointUp)
{
    const TPicture p = Paint(500, 400, nullptr);
    SaveArtefact(p.image, "compass-no-station");
    const TExpectedLayout& l = p.layout;
    const QString value = QString::fromUtf8("0.00\u00B0");
    const TBox boxes[] = {
        BoxAt(l, 500, 400, false, false, QStringLiteral("TEMP"), QStringLiteral("20.0C")),
        BoxAt(l, 500, 400, true, false, QStringLiteral("INCLIN"), value),
        BoxAt(l, 500, 400, true, true, QStringLiteral("AZIMUTH"), value),
        BoxAt(l, 500, 400, false, true, QStringLiteral("GYRO-TF"), value),
    };
    for (const TBox& box : boxes) {
        EXPECT_EQ(PixelColour(p.image, box.OutlineX(), box.MiddleY()), Background);
        EXPECT_EQ(PixelColour(p.image, box.FillX(), box.MiddleY()), Background);
    }
    const double half = (l.rings - 2) / 2;
    EXPECT_EQ(p.At(0, half / 2), Gravity);
    EXPECT_EQ(p.At(0, half * 1.5), Gyro);
    EXPECT_EQ(p.At(170, half / 2), Lightened(Gravity));
    EXPECT_EQ(p.At(170, half * 1.5), Lightened(Gyro));
    // The inclination half band is the right half, the azimuth disc whole.
    EXPECT_EQ(p.At(100, l.rings - 0.5), Lightened(Inclination));
    EXPECT_EQ(p.At(260, l.rings - 0.5), Background);
    EXPECT_EQ(p.At(200, l.rings - 1.5), Lightened(Azimuth));
    // The centre disc keeps the background colour (no gravity box there).
    EXPECT_EQ(p.At(45, -2), Background);
}

TEST_F(CompassPainterTest, ScaleNumbersSitOnWhiteBoxesAtTheCentreDisc)
{
    // A number's box is centred on its point on the base radius; its white
    // shows just inside the box's edge, left of the number's text.
    const TPicture p = Paint(500, 400, nullptr);
    const QFontMetrics scale(PointSizeFont("Tahoma", p.layout.scaleFont));
    const int w = scale.horizontalAdvance(QStringLiteral("360")) + 4;
    for (const double degrees : {0.0, 90.0, 180.0, 270.0}) {
        const QPoint at = PointAt(500, 400, degrees, p.layout.base);
        EXPECT_EQ(PixelColour(p.image, at.x() - w / 2 + 1, at.y()), White) << degrees;
        EXPECT_EQ(PixelColour(p.image, at.x() - w / 2, at.y()), 0x000000u) << degrees << ": the box's outline";
    }
}

TEST_F(CompassPainterTest, NothingIsDrawnOnAnEmptyBox)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    painter.PaintNoStation(0, 10, canvas);
    const TCompassStation::TReading station = Station(30, 60);
    painter.PaintStation(10, 0, canvas, station);
    canvas.end();
    EXPECT_EQ(PixelColour(image, 5, 5), 0x000000u);
}

// A value is written darkened while its offset is set: count the text's
// pixels of each shade inside the value's line of the box.
TEST_F(CompassPainterTest, ValuesAreDarkenedWhileTheirOffsetIsSet)
{
    struct Case {
        const char* what;
        double inclinationOffset, azimuthOffset;
        bool inclinationDark, azimuthDark;
    } const cases[] = {
        {"no offsets", 0, 0, false, false},
        {"inclination offset", 2 * Deg, 0, true, false},
        {"azimuth offset", 0, 2 * Deg, false, true},
    };
    for (const auto& c : cases) {
        TCompassStation::TReading station = Station(30, 60);
        station.Orientation.SetOffsets(c.inclinationOffset, c.azimuthOffset, 0);
        const TPicture p = Paint(500, 400, &station);
        if (c.inclinationDark) SaveArtefact(p.image, "compass-station-inclination-offset");
        const auto count = [&](const TBox& box, std::uint32_t colour) {
            int n = 0;
            for (int y = box.top + box.labelHeight - 3; y < box.top + box.labelHeight + box.valueHeight; ++y)
                for (int x = box.left; x < box.left + box.width; ++x) n += PixelColour(p.image, x, y) == colour;
            return n;
        };
        // The value texts as the offsets make them; their widths only place the box.
        const TBox inclination =
            BoxAt(p.layout, 500, 400, true, false, QStringLiteral("INCLIN"), QString::fromUtf8("30.00\u00B0"));
        const TBox azimuth =
            BoxAt(p.layout, 500, 400, true, true, QStringLiteral("AZIMUTH"), QString::fromUtf8("60.00\u00B0"));
        EXPECT_EQ(count(inclination, Darkened(Inclination)) > 0, c.inclinationDark) << c.what;
        EXPECT_EQ(count(inclination, Inclination) > 0, !c.inclinationDark) << c.what;
        EXPECT_EQ(count(azimuth, Darkened(Azimuth)) > 0, c.azimuthDark) << c.what;
        EXPECT_EQ(count(azimuth, Azimuth) > 0, !c.azimuthDark) << c.what;
    }
}
