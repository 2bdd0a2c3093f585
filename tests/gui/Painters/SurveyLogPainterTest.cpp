// The plot base without drawing: tick rounding, fitting the scale, the
// mapping between axis values and pixels, zoom and pan, and hit testing.
#include <cmath>
#include <vector>

#include <QPainter>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Painters/SurveyLogPainter.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

using P = TSurveyLogPainter;
constexpr std::uint16_t ViewTvdVs = P::AxisTrueVerticalDepth | P::AxisVerticalSection;
constexpr std::uint16_t ViewNsEw = P::AxisNorthSouth | P::AxisEastWest;
constexpr std::uint16_t ViewMdLr = P::AxisMeasuredDepth | P::AxisLeftRight;

// Every log is active unless the case says otherwise; 0 colour is black.
TLogSpec Log(const std::string& name, std::array<double, 4> tieIn, std::vector<std::array<double, 3>> stations)
{
    return TLogSpec{name, TSurveyLogSettings::ActiveSurvey, 0x000000, 10, tieIn, std::move(stations)};
}

// View 6 of an 800 x 600 bitmap at one pixel per unit (the unit scale of a
// failed fit), axis values (0, 0) at (400, 300): east right, north up.
void OnePixelPerUnit(P& painter)
{
    painter.RefreshSnapshot();
    painter.SetAxes(P::AxisEastWest, P::AxisNorthSouth);
    painter.SetSize(800, 600);
    EXPECT_FALSE(painter.ComputeScale(0, 0));
    painter.CenterOnValue(0, 0);
}

// Draws a bitmap of one colour with a square of another and hands it on.
class TKeyedPainter : public TSurveyLogPainter {
public:
    using TSurveyLogPainter::TSurveyLogPainter;
    void Draw(QPainter& target, QColor background, QColor square)
    {
        SetSize(40, 30);
        Canvas().fill(background);
        QPainter canvas(&Canvas());
        canvas.fillRect(10, 10, 5, 5, square);
        canvas.end();
        DrawBitmap(target);
    }
};

class SurveyLogPainterTest : public ::testing::Test {
protected:
    TSurveyLogs logs;
    TDisplaySettings display;
};

}  // namespace

TEST(SurveyLogPainter, TickStepsRoundToRoundNumbers)
{
    struct Case {
        double step;
        double want;
    } const cases[] = {
        {0, 100},   {-3, 100},  {0.000009, 100}, {0.37, 0.4}, {0.123, 0.1}, {0.0153, 0.02}, {1, 1},
        {5.4, 5},   {10.4, 10}, {12, 10},        {37, 40},    {45, 50},     {83, 90},       {84, 100},
        {10, 10},   {10.6, 10},  // 10.6 rounds to 11, times 1.2 is 13.2, cut to its leading digit
        {0.95, 1},  {2500, 3000},
    };
    for (const auto& c : cases) {
        double step = c.step;
        P::RoundTickStep(step);
        EXPECT_DOUBLE_EQ(step, c.want) << "from " << c.step;
    }
}

TEST_F(SurveyLogPainterTest, ScaleFallsBackToOnePixelPerUnitTimesTheZoom)
{
    struct Case {
        const char* what;
        bool withLogs;
        int width, height;
        double spanX, spanY;
    } const cases[] = {
        {"no survey logs", false, 800, 600, 100, 100},
        {"bitmap two margins wide", true, 32, 600, 100, 100},
        {"bitmap two margins high", true, 800, 32, 100, 100},
        {"all stations on one point", true, 800, 600, 0, 0.0000009},
    };
    for (const auto& c : cases) {
        TSurveyLogs caseLogs;
        if (c.withLogs) AddLog(caseLogs, Log("A", {0, 0, 0, 0}, {}));
        P painter(caseLogs, display);
        painter.RefreshSnapshot();
        painter.SetSize(c.width, c.height);
        EXPECT_FALSE(painter.ComputeScale(c.spanX, c.spanY)) << c.what;
        for (int i = 0; i < 5; ++i) painter.ZoomIn();
        EXPECT_DOUBLE_EQ(painter.GetScale(0), 1.1) << c.what;
        EXPECT_DOUBLE_EQ(painter.GetScale(1), 1.1) << c.what;
    }
}

// 100 units across and 10 down in a square whose inner side is 400 pixels.
TEST_F(SurveyLogPainterTest, EqualScaleFlagOfTheViewDecides)
{
    AddLog(logs, Log("A", {0, 0, 0, 0}, {}));
    struct Case {
        std::uint16_t horizontal, vertical;
        bool nsew, tvdvs, mdlr;
        bool equal;
    } const cases[] = {
        {P::AxisVerticalSection, P::AxisTrueVerticalDepth, false, true, false, true},
        {P::AxisVerticalSection, P::AxisTrueVerticalDepth, true, false, true, false},
        {P::AxisEastWest, P::AxisNorthSouth, true, false, false, true},
        {P::AxisEastWest, P::AxisNorthSouth, false, true, true, false},
        {P::AxisLeftRight, P::AxisMeasuredDepth, false, false, true, true},
        {P::AxisLeftRight, P::AxisMeasuredDepth, true, true, false, false},
        // A view of no flag never shares the scale.
        {P::AxisLeftRight, P::AxisTrueVerticalDepth, true, true, true, false},
    };
    for (const auto& c : cases) {
        display.SetGraphOptions(c.nsew, c.tvdvs, c.mdlr, true);
        P painter(logs, display);
        painter.RefreshSnapshot();
        painter.SetAxes(c.horizontal, c.vertical);
        painter.SetSize(432, 432);
        ASSERT_TRUE(painter.ComputeScale(100, 10));
        const double across = 1 / (100.0 / 400 * 1.2);
        const double down = 1 / (10.0 / 400 * 1.2);
        EXPECT_DOUBLE_EQ(painter.GetScale(0), across) << painter.View();
        EXPECT_DOUBLE_EQ(painter.GetScale(1), c.equal ? across : down) << painter.View();
    }
}

// A straight vertical well has no vertical section: that direction takes the
// depth's scale, so the well fits the bitmap instead of one pixel per metre.
TEST_F(SurveyLogPainterTest, ADirectionWithoutExtentTakesTheOtherDirectionsScale)
{
    std::vector<std::array<double, 3>> vertical;
    for (int depth = 100; depth <= 3000; depth += 100) vertical.push_back({double(depth), 0, 0});
    AddLog(logs, Log("Vertical", {0, 0, 0, 0}, vertical));
    for (const bool equal : {true, false}) {
        display.SetGraphOptions(true, equal, true, true);
        P painter(logs, display);
        painter.RefreshSnapshot();
        painter.SetAxes(P::AxisVerticalSection, P::AxisTrueVerticalDepth);
        painter.SetSize(800, 600);
        const double spanX = painter.MaxAxisValue(P::AxisVerticalSection) - painter.MinAxisValue(P::AxisVerticalSection);
        const double spanY =
            painter.MaxAxisValue(P::AxisTrueVerticalDepth) - painter.MinAxisValue(P::AxisTrueVerticalDepth);
        EXPECT_DOUBLE_EQ(spanX, 0);
        EXPECT_NEAR(spanY, 3000, 1e-6);
        ASSERT_TRUE(painter.ComputeScale(spanX, spanY));
        const double down = 1 / (spanY / (600 - 32) * 1.2);
        EXPECT_DOUBLE_EQ(painter.GetScale(1), down) << "equal " << equal;
        EXPECT_DOUBLE_EQ(painter.GetScale(0), down) << "equal " << equal;
        EXPECT_LT(3000 * painter.GetScale(1), 600 - 32) << "the well fits between the margins";
    }
}

TEST_F(SurveyLogPainterTest, ExtentsCoverEveryLogWithDepthNegated)
{
    P empty(logs, display);
    empty.RefreshSnapshot();
    EXPECT_EQ(empty.MinAxisValue(P::AxisEastWest), 99999);
    EXPECT_EQ(empty.MaxAxisValue(P::AxisEastWest), -99999);

    // A log without stations still counts its tie-in; a collision log counts too.
    AddLog(logs, Log("B", {0, 0, -40, 25}, {}));
    TLogSpec c = Log("C", {0, 10, 30, 0}, {{100, 0, 0}});
    c.type = TSurveyLogSettings::CollisionDetectSurvey;
    AddLog(logs, c);
    P painter(logs, display);
    painter.RefreshSnapshot();
    EXPECT_DOUBLE_EQ(painter.MinAxisValue(P::AxisEastWest), -40);
    EXPECT_DOUBLE_EQ(painter.MaxAxisValue(P::AxisEastWest), 30);
    // True vertical depth enters negated whatever the painter's view.
    painter.SetAxes(P::AxisVerticalSection, P::AxisTrueVerticalDepth);
    EXPECT_DOUBLE_EQ(painter.MinAxisValue(P::AxisTrueVerticalDepth), -100);
    EXPECT_DOUBLE_EQ(painter.MaxAxisValue(P::AxisTrueVerticalDepth), -0.0);
    EXPECT_DOUBLE_EQ(painter.MinAxisValue(P::AxisNorthSouth), -10);
}

// Axis values to pixels and back in the three views in use: north, true
// vertical depth and measured depth come back positive.
TEST_F(SurveyLogPainterTest, PixelsAndAxisValuesRoundTrip)
{
    struct Case {
        std::uint16_t horizontal, vertical;
        double x, y;              // the quantities, as a user reads them
        double plottedX, plottedY;  // as the view plots them
    } const cases[] = {
        {P::AxisVerticalSection, P::AxisTrueVerticalDepth, 120, 850, 120, 850},
        {P::AxisEastWest, P::AxisNorthSouth, 40, 75, 40, -75},
        {P::AxisLeftRight, P::AxisMeasuredDepth, -15, 1200, -15, -1200},
    };
    AddLog(logs, Log("A", {0, 0, 0, 0}, {}));
    for (const auto& c : cases) {
        P painter(logs, display);
        painter.RefreshSnapshot();
        painter.SetAxes(c.horizontal, c.vertical);
        painter.SetSize(800, 600);
        ASSERT_TRUE(painter.ComputeScale(1000, 2000));
        painter.CenterOn(300, 200, -100, -2000);
        const double sx = painter.GetScale(0);
        const double sy = painter.GetScale(1);

        const QPointF p = painter.ToPixel(c.plottedX, c.plottedY);
        const QPoint pixel(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
        const auto [vx, vy] = painter.ValueAt(pixel);
        EXPECT_NEAR(vx, c.x, 0.5 / sx + 1e-3) << painter.View();
        EXPECT_NEAR(vy, c.y, 0.5 / sy + 1e-3) << painter.View();

        // From a pixel to values and back to the same pixel.
        const QPoint start(317, 241);
        const auto [ax, ay] = painter.ValueAt(start);
        // Only true vertical depth is plotted as it reads; north and measured depth negated.
        const double backY = c.vertical == P::AxisTrueVerticalDepth ? ay : -ay;
        const QPointF again = painter.ToPixel(ax, backY);
        EXPECT_NEAR(again.x(), start.x(), 1e-3) << painter.View();
        EXPECT_NEAR(again.y(), start.y(), 1e-3) << painter.View();
    }
}

TEST_F(SurveyLogPainterTest, CenteringPutsTheValuesMidBitmap)
{
    AddLog(logs, Log("A", {0, 0, 0, 0}, {}));
    P painter(logs, display);
    painter.RefreshSnapshot();
    painter.SetAxes(P::AxisEastWest, P::AxisNorthSouth);
    painter.SetSize(800, 600);
    ASSERT_TRUE(painter.ComputeScale(400, 400));  // equal scale: 1/(400/568*1.2) both ways
    painter.CenterOnValue(25, -60);
    const QPointF p = painter.ToPixel(25, -60);
    EXPECT_NEAR(p.x(), 400, 1e-3);
    EXPECT_NEAR(p.y(), 300, 1e-3);

    // The extents' mid-point lands mid-bitmap, depth negated in the extents.
    painter.SetAxes(P::AxisVerticalSection, P::AxisTrueVerticalDepth);
    painter.CenterOn(80, -100, 20, -500);
    const QPointF mid = painter.ToPixel(50, 300);
    EXPECT_NEAR(mid.x(), 400, 1e-3);
    EXPECT_NEAR(mid.y(), 300, 1e-3);
}

TEST_F(SurveyLogPainterTest, MarkerSquaresTruncateTowardZero)
{
    struct Case {
        double east, north;
        double size;
        QRect want;
    } const cases[] = {
        {10.3, -20.8, 3, QRect(407, 318, 6, 6)},    // 410.3 - 2.5 = 407.8, 320.8 - 2.5 = 318.3
        {-405.7, 0, 3, QRect(-8, 297, 6, 6)},     // -5.7 - 2.5 = -8.2 truncates to -8, not -9
        {0.6, 0.6, 5, QRect(396, 294, 10, 10)},   // a selected marker: 10 pixels
        {0, 0, 3.6, QRect(396, 296, 7, 7)},       // the side truncates 7.2
    };
    P painter(logs, display);
    OnePixelPerUnit(painter);
    for (const auto& c : cases) {
        TSurveyLogStation station;
        station.SetCoordinates(c.north, c.east, 0);
        EXPECT_EQ(painter.StationRect(station, c.size), c.want) << c.east << " " << c.north;
    }
    // A point's square moves by half the size and is `size` wide.
    EXPECT_EQ(painter.PointRect(10.3, 20.8, 6), QRect(407, 318, 6, 6));
    EXPECT_EQ(painter.PointRect(-405.7, 0, 6), QRect(-8, 297, 6, 6));
}

TEST_F(SurveyLogPainterTest, ZoomStopsPastItsLimits)
{
    P painter(logs, display);
    for (int i = 0; i < 1000; ++i) painter.ZoomIn();
    EXPECT_GT(painter.GetZoom(), 7);
    EXPECT_LE(painter.GetZoom(), 7.02 + 1e-9);
    for (int i = 0; i < 1000; ++i) painter.ZoomOut();
    EXPECT_LT(painter.GetZoom(), 0.25);
    EXPECT_GE(painter.GetZoom(), 0.23 - 1e-9);
    for (int i = 0; i < 1000; ++i) painter.ZoomInAt(0, 0);
    EXPECT_LE(painter.GetZoom(), 7.02 + 1e-9);
    painter.ResetView();
    EXPECT_EQ(painter.GetZoom(), 1.0);
    EXPECT_EQ(painter.PanX(), 0);
    EXPECT_EQ(painter.PanY(), 0);
}

// Zooming at a point first pans a tenth of the way from the bitmap's integer
// middle to it, in whole pixels, at the scale before the zoom step.
TEST_F(SurveyLogPainterTest, ZoomAtAPointPansInWholePixelsFirst)
{
    P painter(logs, display);
    painter.RefreshSnapshot();
    painter.SetSize(801, 601);  // middle (400, 300)
    EXPECT_FALSE(painter.ComputeScale(0, 0));
    painter.ZoomInAt(3, 3);  // Pan(trunc(39.7), trunc(29.7)) at 1 pixel per unit
    EXPECT_DOUBLE_EQ(painter.PanX(), -39);
    EXPECT_DOUBLE_EQ(painter.PanY(), -29);
    EXPECT_DOUBLE_EQ(painter.GetZoom(), 1.02);
    painter.ZoomOutAt(799, 3);  // Pan(trunc(39.9), trunc(-29.7)) at 1.02 pixels per unit
    EXPECT_DOUBLE_EQ(painter.PanX(), -39 - 39 / 1.02);
    EXPECT_DOUBLE_EQ(painter.PanY(), -29 + 29 / 1.02);
    EXPECT_DOUBLE_EQ(painter.GetZoom(), 1.0);
}

// The drawn plot follows a drag: the origin moves by the dragged pixels.
TEST_F(SurveyLogPainterTest, PanMovesTheDrawingWithThePointer)
{
    AddLog(logs, Log("A", {0, 0, 0, 0}, {{500, 30, 45}}));
    for (const auto& [h, v] : {std::pair{P::AxisVerticalSection, P::AxisTrueVerticalDepth},
                              std::pair{P::AxisEastWest, P::AxisNorthSouth},
                              std::pair{P::AxisLeftRight, P::AxisMeasuredDepth}}) {
        P painter(logs, display);
        painter.RefreshSnapshot();
        painter.SetAxes(h, v);
        painter.SetSize(800, 600);
        ASSERT_TRUE(painter.ComputeScale(300, 500));
        painter.CenterOn(100, 0, -100, -500);
        const QPointF before = painter.ToPixel(10, 20);
        painter.Pan(12, -7);
        painter.CenterOn(100, 0, -100, -500);
        const QPointF after = painter.ToPixel(10, 20);
        EXPECT_NEAR(after.x() - before.x(), 12, 1e-3) << painter.View();
        EXPECT_NEAR(after.y() - before.y(), -7, 1e-3) << painter.View();
    }
}

// The stations of a case all lie on one pixel unless said otherwise.
TEST_F(SurveyLogPainterTest, HitsGoByNameThenTieInThenDepth)
{
    const auto hit = [&](TSurveyLogs& caseLogs, QPoint point) {
        P painter(caseLogs, display);
        OnePixelPerUnit(painter);
        return painter.StationHit(point, 3);
    };
    const QPoint centre(400, 300);
    {
        // Logs B and A both hold a station and a tie-in there.
        TSurveyLogs caseLogs;
        AddLog(caseLogs, Log("B", {0, 0, 0, 0}, {{0.2, 0, 0}}));
        AddLog(caseLogs, Log("A", {0, 0, 0, 0}, {{0.2, 0, 0}}));
        EXPECT_EQ(hit(caseLogs, centre), (TStationIdentity{"A", 0, true}));
    }
    {
        // Two stations 0.2 m apart, built east from the tie-in: the shallower wins.
        TSurveyLogs caseLogs;
        AddLog(caseLogs, Log("A", {0, 0, 0, 0}, {{50.2, 90, 90}, {50, 90, 90}}));
        TSurveyLog log(0, "");
        ASSERT_TRUE(caseLogs.CopySurveyLog("A", log));
        const double east = log.CopyStations().at(0).GetEastWest();
        ASSERT_GT(east, 20) << "well away from the tie-in";
        EXPECT_EQ(hit(caseLogs, QPoint(400 + static_cast<int>(east), 300)), (TStationIdentity{"A", 50000, false}));
    }
    {
        // A station at depth 0 under its tie-in: the tie-in is met first and
        // is not that station, although both carry key 0.
        TSurveyLogs caseLogs;
        AddLog(caseLogs, Log("A", {0, 0, 0, 0}, {{0, 0, 0}}));
        const auto first = hit(caseLogs, centre);
        ASSERT_TRUE(first);
        EXPECT_EQ(*first, (TStationIdentity{"A", 0, true}));
        EXPECT_NE(*first, (TStationIdentity{"A", 0, false}));
    }
    {
        // A tie-in 30 m north and 10 m above a station at depth 0 that turned south.
        TSurveyLogs caseLogs;
        AddLog(caseLogs, Log("A", {-10, 30, 0, 0}, {{0, 90, 180}}));
        const TStationIdentity station{"A", 0, false};
        const TStationIdentity tieIn{"A", 0, true};
        TSurveyLog log(0, "");
        ASSERT_TRUE(caseLogs.CopySurveyLog("A", log));
        const std::vector<TSurveyLogStation> stations = log.CopyStations();
        ASSERT_EQ(stations.size(), 1u);
        const QPoint below(400 + static_cast<int>(stations[0].GetEastWest()),
                           300 - static_cast<int>(std::lround(stations[0].GetNorthSouth())));
        EXPECT_EQ(hit(caseLogs, below), station);
        EXPECT_EQ(hit(caseLogs, QPoint(400, 270)), tieIn);
    }
}

// The marker square holds its left and top edges, not its right and bottom.
TEST_F(SurveyLogPainterTest, HitSquareIsHalfOpen)
{
    AddLog(logs, Log("A", {0, 10.3, -20.8, 0}, {}));  // at (379.2, 289.7): square (376, 287) to (382, 293)
    P painter(logs, display);
    OnePixelPerUnit(painter);
    struct Case {
        QPoint point;
        bool hit;
    } const cases[] = {
        {{376, 287}, true},  {{381, 292}, true},  {{382, 287}, false},
        {{376, 293}, false}, {{375, 290}, false}, {{378, 286}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(painter.StationHit(c.point, 3).has_value(), c.hit) << c.point.x() << "," << c.point.y();
}

// Hits and extents keep to the snapshot of the last refresh; a refresh takes
// the logs again only after they changed.
TEST_F(SurveyLogPainterTest, SnapshotIsTakenAgainOnlyAfterAChange)
{
    AddLog(logs, Log("A", {0, 0, 0, 0}, {}));
    P painter(logs, display);
    EXPECT_TRUE(painter.RefreshSnapshot());
    EXPECT_FALSE(painter.RefreshSnapshot());
    logs.EditSurveyLog("A", [](TSurveyLog& log) {
        log.AddStation(TSurveyLogStation(50, 0, 0));
        log.Recalculate();
    });
    EXPECT_DOUBLE_EQ(painter.MinAxisValue(P::AxisTrueVerticalDepth), 0) << "still the old snapshot";
    EXPECT_TRUE(painter.RefreshSnapshot());
    EXPECT_DOUBLE_EQ(painter.MinAxisValue(P::AxisTrueVerticalDepth), -50);
    EXPECT_FALSE(painter.RefreshSnapshot());
    logs.Clear();
    EXPECT_TRUE(painter.RefreshSnapshot()) << "a cleared collection is seen although its change time stays";
    EXPECT_EQ(painter.MaxAxisValue(P::AxisTrueVerticalDepth), -99999);
}

// The base's own bitmap leaves out the colour of its bottom-left pixel when
// drawn; a copy's bitmap is opaque.
TEST_F(SurveyLogPainterTest, BitmapOfTheBaseIsKeyedOnItsBottomLeftPixel)
{
    TKeyedPainter keyed(logs, display);
    TKeyedPainter opaque(keyed);
    for (TKeyedPainter* painter : {&keyed, &opaque}) {
        QImage target(40, 30, QImage::Format_RGB32);
        target.fill(Qt::magenta);
        QPainter canvas(&target);
        painter->Draw(canvas, QColor(0x38, 0, 0), Qt::white);
        canvas.end();
        EXPECT_EQ(target.pixelColor(12, 12), QColor(Qt::white));
        EXPECT_EQ(target.pixelColor(0, 29), painter == &keyed ? QColor(Qt::magenta) : QColor(0x38, 0, 0));
        EXPECT_EQ(target.pixelColor(30, 5), painter == &keyed ? QColor(Qt::magenta) : QColor(0x38, 0, 0));
    }
}
