// The survey graph drawn offscreen. Every probed position is worked out here
// from the fixture's stations and the plot's layout rules, independently of
// the painter; screenshots land among the test's artefacts.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/Convert.h"
#include "gui/Painters/SurveyGraphPainter.h"
#include "gui/QtPlatform/Colours.h"
#include "platform/Regional.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

using P = TSurveyLogPainter;
constexpr int GraphW = 800;
constexpr int GraphH = 600;
constexpr double GraphM = 16;  // the plot margin
constexpr std::uint32_t ActiveColour = PadWells::ActiveColour;
constexpr std::uint32_t OffsetColour = PadWells::OffsetColour;
constexpr std::uint32_t FrameColour = 0x252525;
constexpr std::uint32_t MajorColour = 0x737373;

int TruncGraph(double v) { return static_cast<int>(std::trunc(v)); }

void MakeGraphFixture(TSurveyLogs& logs) { PadWells::Add(logs); }

struct TStationCopy {
    TSurveyLogStation station;
    TStationIdentity id;
};

// The fixture's stations as the model holds them, tie-ins included.
std::vector<TStationCopy> Stations(const TSurveyLogs& logs)
{
    std::vector<TStationCopy> all;
    std::vector<std::string> names;
    logs.GetSurveyLogNames(names);
    for (const std::string& name : names) {
        TSurveyLog log(0, "");
        logs.CopySurveyLog(name, log);
        all.push_back({log.CopyTieInStation(), {name, 0, true}});
        for (const TSurveyLogStation& s : log.CopyStations())
            all.push_back({s, {name, static_cast<std::int32_t>(s.GetIndex()), false}});
    }
    return all;
}

const TSurveyLogStation& Find(const std::vector<TStationCopy>& all, const TStationIdentity& id)
{
    for (const auto& s : all)
        if (s.id == id) return s.station;
    throw std::runtime_error("no such station in the fixture");
}

// Layout of view 9 (vertical section across, true vertical depth down) by the
// rules of the plot, for data that fills both directions.
struct TExpected {
    double scaleX = 0, scaleY = 0;
    float originX = 0, originY = 0;
    double tick = 0;  // equal scale: one tick for both directions
    int minorLines = 9;

    TExpected(const TSurveyLogs& logs, const TDisplaySettings& display, int majorDivisions, int minor)
        : minorLines(minor)
    {
        double minX = 99999, maxX = -99999, minY = 99999, maxY = -99999;
        for (const auto& s : Stations(logs)) {
            const double x = display.AxisValue(6, P::AxisVerticalSection, s.station);
            const double y = display.AxisValue(6, P::AxisTrueVerticalDepth, s.station);  // negated
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const double spanX = maxX - minX, spanY = maxY - minY;
        const double uppX = spanX / (GraphW - 2 * GraphM) * 1.2, uppY = spanY / (GraphH - 2 * GraphM) * 1.2;
        scaleX = scaleY = 1 / std::max(uppX, uppY);  // the equal-scale flag is on by default
        originX = static_cast<float>(GraphW / scaleX / 2);
        originY = static_cast<float>(GraphH / scaleY / 2);
        originX = static_cast<float>(originX - (maxX + minX) / 2);  // vertical section: subtract the centre
        originY = static_cast<float>(originY + (maxY + minY) / 2);  // depth, negated in the extents: add it
        originX = static_cast<float>(originX + GraphM / scaleX);
        originY = static_cast<float>(originY - GraphM / scaleY);
        double tickX = spanX / ((minor + 1) * majorDivisions), tickY = spanY / ((minor + 1) * majorDivisions);
        P::RoundTickStep(tickX);
        P::RoundTickStep(tickY);
        tick = std::max(tickX, tickY);
    }

    QPointF Point(const TDisplaySettings& display, const TSurveyLogStation& s) const
    {
        return {static_cast<float>(scaleX * (originX + display.AxisValue(9, P::AxisVerticalSection, s))),
                static_cast<float>(scaleY * (originY + display.AxisValue(9, P::AxisTrueVerticalDepth, s)))};
    }
    // The marker square: a size of 3 gives 6 pixels.
    QRect Square(const TDisplaySettings& display, const TSurveyLogStation& s, double size) const
    {
        const QPointF p = Point(display, s);
        return QRect(TruncGraph(p.x() - size + 0.5), TruncGraph(p.y() - size + 0.5), TruncGraph(2 * size), TruncGraph(2 * size));
    }
    // Grid lines of one direction as the plot steps through them.
    std::vector<int> Lines(int direction, bool majorOnly) const
    {
        const double scale = direction == 0 ? scaleX : scaleY;
        const double major = tick * (minorLines + 1);
        double v = direction == 0 ? originX : originY;
        const double start = direction == 0 ? 2 * GraphM : 0, end = direction == 0 ? GraphW : GraphH - 2 * GraphM;
        while (start < scale * v) v -= major;
        std::vector<int> lines;
        while (end > scale * v) {
            for (int i = 0; i < minorLines; ++i) {
                v += tick;
                if (!majorOnly) lines.push_back(TruncGraph(scale * v));
            }
            v += tick;
            lines.push_back(TruncGraph(scale * v));
        }
        return lines;
    }
};

class SurveyGraphPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinPlotFonts(); }
    void SetUp() override { MakeGraphFixture(logs); }

    QImage Render(TSurveyGraphPainter& painter, const std::optional<TStationIdentity>& selected = std::nullopt,
                  int majorDivisions = 4, int minorLines = 9)
    {
        QImage target(GraphW, GraphH, QImage::Format_RGB32);
        target.fill(Qt::magenta);
        QPainter canvas(&target);
        painter.Paint(GraphW, GraphH, canvas, P::AxisVerticalSection, P::AxisTrueVerticalDepth, majorDivisions, minorLines,
                      selected);
        return target;
    }

    TSurveyLogs logs;
    TDisplaySettings display;
};

// A row inside the frame above the wells that no horizontal grid line crosses.
int QuietRow(const TExpected& layout, int above)
{
    const std::vector<int> rows = layout.Lines(1, false);
    const std::set<int> busy(rows.begin(), rows.end());
    for (int y = 9; y < above; ++y)
        if (!busy.count(y - 1) && !busy.count(y) && !busy.count(y + 1)) return y;
    return -1;
}

}  // namespace

TEST_F(SurveyGraphPainterTest, FrameAxesGridMarkersAndLabelSitWhereTheLayoutPutsThem)
{
    TSurveyGraphPainter painter(logs, display);
    const QImage image = Render(painter);
    const std::string shot = SaveArtefact(image, "SurveyGraph");
    const TExpected layout(logs, display, 4, 9);
    const auto all = Stations(logs);

    // Frame from (2m, 5) to (GraphW - 5, GraphH - 2m), 3 pixels wide.
    EXPECT_EQ(PixelColour(image, 400, 5), FrameColour);
    EXPECT_EQ(PixelColour(image, TruncGraph(2 * GraphM), 300), FrameColour);
    EXPECT_EQ(PixelColour(image, GraphW - 5 - 1, 300), FrameColour);
    EXPECT_EQ(PixelColour(image, 400, TruncGraph(GraphH - 2 * GraphM) - 1), FrameColour);

    // Above the tie-ins only the grid and the zero axis cross the frame.
    const int tieInRow = TruncGraph(layout.Point(display, Find(all, {"Active", 0, true})).y());
    const int row = QuietRow(layout, tieInRow - 6);
    ASSERT_GT(row, 0) << "a row between the horizontal grid lines above the wells";
    const int zeroColumn = TruncGraph(layout.scaleX * layout.originX);
    EXPECT_EQ(PixelColour(image, zeroColumn, row), FrameColour) << "zero axis at x " << zeroColumn;
    int probed = 0;
    for (const int x : layout.Lines(0, true)) {
        if (x <= 2 * GraphM + 2 || x >= GraphW - 8 || std::abs(x - zeroColumn) <= 2) continue;
        EXPECT_EQ(PixelColour(image, x, row), MajorColour) << "major grid line at x " << x;
        ++probed;
    }
    EXPECT_GE(probed, 3) << "major lines either side of the zero axis";
    EXPECT_NE(PixelColour(image, zeroColumn + 5, row), FrameColour) << "between lines is not axis";

    // Markers: a filled circle in the active log's colour, an X in the
    // offset's own colour; the X's diagonals cross at its centre.
    const QPointF active300 = layout.Point(display, Find(all, {"Active", 300000, false}));
    EXPECT_EQ(PixelColour(image, TruncGraph(active300.x()), TruncGraph(active300.y())), ActiveColour);
    const QRect active100 = layout.Square(display, Find(all, {"Active", 100000, false}), 3);
    EXPECT_EQ(PixelColour(image, active100.x() + 5, active100.y() + 3), ActiveColour) << "circle, off the path";
    const QRect offset230 = layout.Square(display, Find(all, {"Offset", 230000, false}), 3);
    EXPECT_EQ(PixelColour(image, offset230.x() + 3, offset230.y() + 3), OffsetColour) << "X centre";
    EXPECT_EQ(PixelColour(image, offset230.x(), offset230.y()), OffsetColour) << "X corner, off the path";

    // The 0.8 link's label: a box in the collision scale's red around the
    // text, 2 pixels above and below its 14-pixel cell.
    const QPointF a = layout.Point(display, Find(all, {"Active", 100000, false}));
    const QPointF b = layout.Point(display, Find(all, {"Offset", 130000, false}));
    const double midX = (a.x() + b.x()) / 2, midY = (a.y() + b.y()) / 2;
    const int boxTop = TruncGraph(midY - 7 - 2);
    EXPECT_EQ(PixelColour(image, TruncGraph(midX), boxTop + 1), UpperRatioColour(0.8));
    EXPECT_EQ(ToQColor(PixelColour(image, TruncGraph(midX), boxTop + 1)).name().toStdString(), "#de2d26");
    EXPECT_EQ(PixelColour(image, TruncGraph(midX), boxTop), 0x000000u) << "the box's outline";
    // The link itself: black, 8 pixels out from the active station towards
    // the offset, within a pixel of the straight line.
    const double t = 8 / (a.x() - b.x());
    const int linkX = TruncGraph(a.x()) - 8, linkY = TruncGraph(a.y() + t * (b.y() - a.y()));
    bool black = false;
    for (int y = linkY - 1; y <= linkY + 1; ++y) black = black || PixelColour(image, linkX, y) == 0;
    EXPECT_TRUE(black) << "link at (" << linkX << ", " << linkY << ")";
    std::cout << "screenshot: " << shot << "\n";
}

TEST_F(SurveyGraphPainterTest, WithMarkersOffOnlyPathsAndLinksKeepTheLogColours)
{
    display.SetGraphOptions(true, true, true, false);
    TSurveyGraphPainter painter(logs, display);
    const QImage image = Render(painter);
    SaveArtefact(image, "SurveyGraphNoMarkers");
    const TExpected layout(logs, display, 4, 9);
    const auto all = Stations(logs);

    const QRect tieIn = layout.Square(display, Find(all, {"Active", 0, true}), 3);
    const QRect active100 = layout.Square(display, Find(all, {"Active", 100000, false}), 3);
    const QRect offset230 = layout.Square(display, Find(all, {"Offset", 230000, false}), 3);
    const QRect offset330 = layout.Square(display, Find(all, {"Offset", 330000, false}), 3);
    EXPECT_NE(PixelColour(image, active100.x() + 5, active100.y() + 3), ActiveColour);
    EXPECT_NE(PixelColour(image, tieIn.x() + 5, tieIn.y() + 3), ActiveColour);
    EXPECT_NE(PixelColour(image, offset230.x(), offset230.y()), OffsetColour);
    EXPECT_NE(PixelColour(image, offset330.x(), offset330.y()), OffsetColour);
    // The paths are still drawn through the stations, and so is the label.
    const QPointF active300 = layout.Point(display, Find(all, {"Active", 300000, false}));
    EXPECT_EQ(PixelColour(image, TruncGraph(active300.x()), TruncGraph(active300.y())), ActiveColour);
    const QPointF offset = layout.Point(display, Find(all, {"Offset", 230000, false}));
    EXPECT_EQ(PixelColour(image, TruncGraph(offset.x()), TruncGraph(offset.y())), OffsetColour);
}

// A selected station is drawn 10 pixels wide: an X stays open between its
// arms where a circle is filled.
TEST_F(SurveyGraphPainterTest, SelectedMarkerIsLargerAndKeepsItsShape)
{
    TSurveyGraphPainter painter(logs, display);
    const TExpected layout(logs, display, 4, 9);
    const auto all = Stations(logs);

    const TStationIdentity offset{"Offset", 230000, false};
    QImage image = Render(painter, offset);
    SaveArtefact(image, "SurveyGraphSelectedX");
    const QRect x = layout.Square(display, Find(all, offset), 5);
    ASSERT_EQ(x.width(), 10);
    EXPECT_EQ(PixelColour(image, x.x() + 1, x.y() + 1), OffsetColour) << "an arm";
    EXPECT_NE(PixelColour(image, x.x() + 5, x.y()), OffsetColour) << "open between the upper arms";

    const TStationIdentity active{"Active", 300000, false};
    image = Render(painter, active);
    SaveArtefact(image, "SurveyGraphSelectedCircle");
    const QRect circle = layout.Square(display, Find(all, active), 5);
    EXPECT_EQ(PixelColour(image, circle.x() + 5, circle.y()), ActiveColour) << "filled to its edge";
    // Above a normal marker, where only the selected one reaches.
    const QRect normal = layout.Square(display, Find(all, active), 3);
    EXPECT_EQ(PixelColour(image, normal.x() + 3, normal.y() - 3), ActiveColour);
    EXPECT_NE(PixelColour(Render(painter), normal.x() + 3, normal.y() - 3), ActiveColour);
}

TEST_F(SurveyGraphPainterTest, StationAtFindsTheMarkerOfTheLastPaint)
{
    TSurveyGraphPainter painter(logs, display);
    Render(painter);
    const TExpected layout(logs, display, 4, 9);
    const auto all = Stations(logs);
    for (const auto& s : all) {
        const QRect square = layout.Square(display, s.station, 3);
        const auto hit = painter.StationAt(square.x() + 2, square.y() + 2);
        ASSERT_TRUE(hit) << s.id.surveyName << " " << s.id.depthKey;
        // Both tie-ins sit on the pad: the earlier log's is met first.
        const TStationIdentity want = s.id.isTieIn ? TStationIdentity{"Active", 0, true} : s.id;
        EXPECT_EQ(*hit, want);
    }
    EXPECT_FALSE(painter.StationAt(GraphW - 20, 20));

    // A station measured after the paint is found only once it is drawn.
    TStationOrientation orientation;
    orientation.SetInclination(1.2);
    TBaseStation base(0, 1, 0);
    base.SetDepth(600);
    ASSERT_TRUE(logs.AddStationToActiveLog(orientation, base, TQualityControl(), ""));
    const TStationIdentity added{"Active", 600000, false};
    const QRect before = layout.Square(display, Find(Stations(logs), added), 3);
    EXPECT_FALSE(painter.StationAt(before.x() + 2, before.y() + 2));
    Render(painter);
    const TExpected after(logs, display, 4, 9);
    const QRect now = after.Square(display, Find(Stations(logs), added), 3);
    EXPECT_EQ(painter.StationAt(now.x() + 2, now.y() + 2), added);
}

// The labels of the main graph: each on a major line, the step a whole
// number of major steps, no text longer than 8 characters and none carrying
// the noise of summed steps.
TEST_F(SurveyGraphPainterTest, TickLabelsStandOnMajorLinesAtRoundValues)
{
    TSurveyGraphPainter painter(logs, display);
    Render(painter);
    const TExpected layout(logs, display, 4, 9);
    const double major = layout.tick * 10;
    for (int direction = 0; direction < 2; ++direction) {
        const auto& labels = painter.TickLabels(direction);
        ASSERT_GE(labels.size(), 2u) << direction;
        const double scale = direction == 0 ? layout.scaleX : layout.scaleY;
        const double origin = direction == 0 ? layout.originX : layout.originY;
        for (const auto& label : labels) {
            const std::string text = label.text.toStdString();
            EXPECT_LE(text.size(), 8u) << text;
            EXPECT_EQ(text.find('E'), std::string::npos) << text;
            double value = 0;
            ASSERT_TRUE(qvp::TryParseDouble(text, value)) << text;
            // View 9 reads depth positive downward: value = pixel / scale - origin.
            EXPECT_NEAR(value, label.pixel / scale - origin, 1e-6) << text;
            const double steps = value / major;
            EXPECT_NEAR(steps, std::round(steps), 1e-9) << text << " lies on a major line";
        }
        const double gap = (labels[1].pixel - labels[0].pixel) / scale;
        EXPECT_NEAR(gap / major, std::round(gap / major), 1e-9);
    }
}

// A short plan far from the origin: steps of hundredths of a metre give
// values of more than 8 characters, cut to their first 8.
TEST(SurveyGraphLabels, LongValuesAreCutToEightCharacters)
{
    PinPlotFonts();
    TSurveyLogs logs;
    TDisplaySettings display;
    AddLog(logs, {"Plan", TSurveyLogSettings::ProposedPlan, 0x808080, 10, {0, -20000, -12345.3, 0},
                  {{0.2, 90, 225}, {0.4, 90, 225}, {0.6, 90, 225}}});
    TSurveyGraphPainter painter(logs, display);
    QImage target(GraphW, GraphH, QImage::Format_RGB32);
    QPainter canvas(&target);
    painter.Paint(GraphW, GraphH, canvas, P::AxisEastWest, P::AxisNorthSouth, 3, 5, std::nullopt);
    SaveArtefact(target, "SurveyGraphLongLabels");
    int cut = 0;
    for (int direction = 0; direction < 2; ++direction) {
        const auto& labels = painter.TickLabels(direction);
        ASSERT_FALSE(labels.empty()) << direction;
        for (const auto& label : labels) {
            const std::string full = FloatGeneralText(label.value);
            EXPECT_EQ(label.text.toStdString(), full.substr(0, 8));
            EXPECT_EQ(full.rfind(direction == 0 ? "-12345" : "-20000", 0), 0u) << full << ": north positive";
            cut += full.size() > 8 ? 1 : 0;
        }
    }
    EXPECT_GT(cut, 0) << "some values were longer than a label";
}

// The distance labels choose their own font: whatever font a canvas starts
// with (the application's, on a first paint or a report's picture), the box
// fits the 14-pixel label font.
TEST_F(SurveyGraphPainterTest, DistanceLabelsSetTheirOwnFont)
{
    const QFont before = QGuiApplication::font();
    QFont large(QStringLiteral("DejaVu Sans Mono"));
    large.setPixelSize(30);
    QGuiApplication::setFont(large);
    TSurveyGraphPainter painter(logs, display);
    const QImage image = Render(painter);
    QGuiApplication::setFont(before);

    const TExpected layout(logs, display, 4, 9);
    const auto all = Stations(logs);
    const QPointF a = layout.Point(display, Find(all, {"Active", 100000, false}));
    const QPointF b = layout.Point(display, Find(all, {"Offset", 130000, false}));
    const int midX = TruncGraph((a.x() + b.x()) / 2);
    const double midY = (a.y() + b.y()) / 2;
    // A cell of 14 pixels and 2 above and below: outline rows at mid - 9 and mid + 9.
    EXPECT_EQ(PixelColour(image, midX, TruncGraph(midY - 9)), 0x000000u);
    EXPECT_EQ(PixelColour(image, midX, TruncGraph(midY - 9) + 1), UpperRatioColour(0.8));
    EXPECT_NE(PixelColour(image, midX, TruncGraph(midY - 9) - 1), UpperRatioColour(0.8));
    EXPECT_EQ(PixelColour(image, midX, TruncGraph(midY + 9) - 1), 0x000000u);
    EXPECT_NE(PixelColour(image, midX, TruncGraph(midY + 9) + 1), UpperRatioColour(0.8));
}

// Copying the view scales the pan by the size ratios; zoom goes across.
TEST_F(SurveyGraphPainterTest, CopyViewTakesZoomAndScaledPan)
{
    TSurveyGraphPainter shown(logs, display);
    Render(shown);
    shown.ZoomInAt(100, 100);
    shown.Pan(30, -12);
    TSurveyGraphPainter report(logs, display);
    report.CopyViewFrom(shown, 2, 0.5);
    EXPECT_DOUBLE_EQ(report.GetZoom(), shown.GetZoom());
    EXPECT_DOUBLE_EQ(report.PanX(), shown.PanX() * 2);
    EXPECT_DOUBLE_EQ(report.PanY(), shown.PanY() * 0.5);
}

// Without logs: white, a grid at tick 10 and 1 pixel per unit, titles and the frame.
TEST(SurveyGraphEmpty, NoLogsDrawsGridTitlesAndFrame)
{
    PinPlotFonts();
    TSurveyLogs logs;
    TDisplaySettings display;
    TSurveyGraphPainter painter(logs, display);
    QImage target(GraphW, GraphH, QImage::Format_RGB32);
    QPainter canvas(&target);
    painter.Paint(GraphW, GraphH, canvas, P::AxisVerticalSection, P::AxisTrueVerticalDepth, 4, 9, std::nullopt);
    SaveArtefact(target, "SurveyGraphEmpty");
    EXPECT_EQ(PixelColour(target, 400, 5), FrameColour);
    // Origin 0: the zero axis on column 0 is under the white band; major
    // lines every 100 pixels, minor ones every 10.
    EXPECT_EQ(PixelColour(target, 100, 200), MajorColour);
    EXPECT_EQ(PixelColour(target, 110, 203), 0xBDBDBDu);
    EXPECT_EQ(PixelColour(target, 150, 203), 0x969696u) << "the middle minor line";
    EXPECT_EQ(PixelColour(target, 115, 203), 0xFFFFFFu);
}
