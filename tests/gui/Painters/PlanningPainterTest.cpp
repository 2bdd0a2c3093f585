// The planning view drawn offscreen: where the inset, the legend and the info
// box land, what shows through their keyed parts, the drag rules and the
// selection kept across changes of the logs. Positions are worked out here
// from the view's layout rules; screenshots land among the test's artefacts.
#include <atomic>
#include <cmath>
#include <latch>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/Convert.h"
#include "gui/Painters/PlanningPainter.h"
#include "gui/QtPlatform/Fonts.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

using P = TSurveyLogPainter;
constexpr int W = 1000;
constexpr int H = 600;
constexpr int M = 16;
constexpr std::uint32_t Key = 0x000038;

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

void MakeFixture(TSurveyLogs& logs) { PadWells::Add(logs); }

QImage Render(TPlanningPainter& painter, int w = W, int h = H, bool inset = true, bool legend = true,
              bool info = true)
{
    QImage target(w, h, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    QPainter canvas(&target);
    painter.Paint(w, h, canvas, inset, legend, info);
    return target;
}

int CountKeyPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += PixelColour(image, x, y) == Key ? 1 : 0;
    return n;
}

// The legend's row height: the line height of its 10-point font.
int LegendRowHeight()
{
    return QFontMetrics(PointSizeFont(QStringLiteral("Tahoma"), TSurveyLegendPainter::FontSize)).height();
}

bool AnyNear(const QImage& image, int x, int y, std::uint32_t colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (PixelColour(image, x + dx, y + dy) == colour) return true;
    return false;
}

class PlanningPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinPlotFonts(); }
    void SetUp() override { MakeFixture(logs); }

    TSurveyLogs logs;
    TDisplaySettings display;
};

}  // namespace

TEST_F(PlanningPainterTest, FirstPaintPutsTheOverlaysInTheirCorners)
{
    TPlanningPainter painter(logs, display);
    const QImage image = Render(painter);
    SaveArtefact(image, "Planning");

    // The inset: 40 % of the view, clamped from (0, 2000) to the frame's
    // left edge and above the bottom band: (2m, H - 240 - 2m).
    const int iw = Trunc(W * 0.4), ih = Trunc(H * 0.4);
    ASSERT_EQ(iw, 400);
    ASSERT_EQ(ih, 240);
    EXPECT_EQ(painter.InsetRect(), QRect(32, 328, 400, 240));
    TSurveyGraphPainter alone(logs, display);
    QImage inset(iw, ih, QImage::Format_RGB32);
    {
        QPainter canvas(&inset);
        alone.Paint(iw, ih, canvas, P::AxisEastWest, P::AxisNorthSouth, 3, 5, std::nullopt);
    }
    SaveArtefact(inset, "PlanningInsetAlone");
    int differing = 0;
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) differing += image.pixel(32 + x, 328 + y) != inset.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the inset is the inset graph, opaque, at (32, 328)";
    EXPECT_EQ(painter.InsetGraph().SnapshotStamp(), painter.MainGraph().SnapshotStamp())
        << "both graphs draw one copy of the logs";

    // The legend: a square of 0.4 x 600 = 240; two short names share one row
    // starting at y 7, so the box ends at 7 + row + 2; it sits at the right
    // edge, its bottom 2m above the picture's.
    const int s = 240;
    const int h = Trunc(7 + LegendRowHeight() + 2.5);
    const int ly = Trunc(H - h - 2.0 * M);
    EXPECT_EQ(painter.LegendRect(), QRect(W - s, ly, s, h));
    EXPECT_TRUE(AnyNear(image, W - s + 100, ly + 5, 0x000000)) << "the legend's top frame line";
    EXPECT_TRUE(AnyNear(image, W - s + 5, ly + 100 > ly + h ? ly + h / 2 : ly + 10, 0x000000)) << "its left line";

    // The info box at the frame's left edge, 3 from the top.
    EXPECT_EQ(painter.InfoBoxRect().topLeft(), QPoint(32, 3));
    EXPECT_TRUE(AnyNear(image, 32 + 40, 3 + 3, 0x000000)) << "the info box's top frame line";

    // Under the keyed parts the main graph shows: below the legend's box and
    // right of the info box, the picture is the main graph alone.
    TPlanningPainter plain(logs, display);
    const QImage main = Render(plain, W, H, false, false, false);
    SaveArtefact(main, "PlanningMainOnly");
    for (int y = ly + h + 5; y < H; ++y)
        ASSERT_EQ(image.pixel(W - s + 50, y), main.pixel(W - s + 50, y)) << "below the legend's box at y " << y;
    const QRect info = painter.InfoBoxRect();
    for (int x = info.right() + 8; x < info.right() + 60; ++x)
        ASSERT_EQ(image.pixel(x, 20), main.pixel(x, 20)) << "right of the info box at x " << x;
    EXPECT_EQ(CountKeyPixels(image), 0);
}

TEST_F(PlanningPainterTest, FortyLogsStopTheLegendAboveItsKeyStrip)
{
    for (int i = 0; i < 38; ++i)
        AddLog(logs, {"Neighbouring well number " + std::to_string(i), TSurveyLogSettings::CollisionDetectSurvey,
                      static_cast<std::uint32_t>(0x101010 * (i % 15)), 10, {0, 5.0 * i, 3.0 * i, 0},
                      {{100, 10, 10.0 * i}}});
    TPlanningPainter painter(logs, display);
    const QImage image = Render(painter);
    SaveArtefact(image, "PlanningFortyLogs");
    EXPECT_EQ(CountKeyPixels(image), 0);
    // The box leaves its frame, a white strip of 5 and a row of key below it.
    const QRect legend = painter.LegendRect();
    EXPECT_LT(legend.height() + 5, 240);
    EXPECT_GT(legend.height(), 240 - 5 - LegendRowHeight() - 3 - 1) << "rows go on until the bound";
    TPlanningPainter plain(logs, display);
    const QImage main = Render(plain, W, H, false, false, false);
    EXPECT_EQ(image.pixel(legend.x() + 20, legend.y() + 239), main.pixel(legend.x() + 20, legend.y() + 239))
        << "the square's last row is key and shows the graph";
}

// On a small picture (the planning page of an 800 x 600 window) the
// legend's square is narrower than a well's name: the legend grows as wide
// as the name needs, as far as the picture allows, instead of shrinking to
// an empty frame over the axis labels.
TEST(PlanningLegendOnASmallPicture, AWideNameWidensTheLegendInsteadOfLeavingABar)
{
    PinPlotFonts();
    TSurveyLogs logs;
    TDisplaySettings display;
    constexpr std::uint32_t Colour = 0x2080E0;
    const std::string name = "Newcomer Well";
    AddLog(logs, {name, TSurveyLogSettings::ActiveSurvey, Colour, 10, {0, 0, 0, 0}, {{100, 10, 20}, {200, 12, 22}}});
    const int row = LegendRowHeight();
    const int marker = Trunc(1.5 * row);
    const int nameWidth =
        QFontMetrics(PointSizeFont(QStringLiteral("Tahoma"), TSurveyLegendPainter::FontSize)).horizontalAdvance(
            QString::fromStdString(name));
    for (const QSize size : {QSize(1000, 600), QSize(560, 300), QSize(400, 240)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        TPlanningPainter painter(logs, display);
        const QImage image = Render(painter, size.width(), size.height(), false, true, false);
        SaveArtefact(image, "PlanningLegend" + std::to_string(size.width()));
        const QRect legend = painter.LegendRect();
        // One row: from y 7, a row, and 2 below it.
        EXPECT_EQ(legend.height(), Trunc(7 + row + 2.5));
        // The row: from x 7, the marker column, the name and its padding of 10.
        EXPECT_GE(legend.width(), 7 + marker + nameWidth + 10);
        EXPECT_TRUE(QRect(0, 0, size.width(), size.height()).contains(legend));
        // The log's marker in the middle of the marker column.
        EXPECT_TRUE(AnyNear(image, legend.x() + 7 + marker / 2, legend.y() + 7 + row / 2, Colour));
        EXPECT_EQ(CountKeyPixels(image), 0);
    }
}

// Rows of the legend as a function of the name widths: the marker column a,
// each cell a + width + 5 wide, the first row from x 7, later rows from x 5.
TEST(PlanningLegendLayout, RowsFillGreedilyAndStopAtATooWideNameOrTheBound)
{
    const int cy = 16, a = 24;
    struct TCase {
        const char* what;
        std::vector<int> widths;
        int width, height;
        std::vector<QRect> cells;
        int contentHeight;
    };
    const std::vector<TCase> cases = {
        {"all in one row", {20, 30}, 240, 240, {{7, 7, 49, 16}, {56, 7, 59, 16}}, 25},
        // 7 + 49 = 56; 56 + 59 = 115; 115 + 100 + 34 > 200 waits; 115 + 40 + 34 fits.
        {"a wider name waits for the next row",
         {20, 30, 40, 100},
         200,
         240,
         {{7, 7, 49, 16}, {56, 7, 59, 16}, {115, 7, 69, 16}, {5, 25, 129, 16}},
         43},
        {"a name too wide even for an empty row hides itself and the wider ones",
         {20, 200, 300},
         200,
         240,
         {{7, 7, 49, 16}},
         25},
        // Rows of 16 + 2: the third would end at 61, and 61 + 5 reaches the
        // last row of a 66-high square, so it is not started.
        {"no row reaches the key strip", {150, 150, 150, 150}, 200, 66, {{7, 7, 179, 16}, {5, 25, 179, 16}}, 43},
        {"no room for a first row", {10}, 200, 30, {}, 7},
    };
    for (const TCase& c : cases) {
        const auto layout = TSurveyLegendPainter::LayoutRows(c.widths, c.width, c.height, cy, a);
        std::vector<QRect> cells;
        for (const auto& [index, cell] : layout.cells) cells.push_back(cell);
        EXPECT_EQ(cells, c.cells) << c.what;
        EXPECT_EQ(layout.contentHeight, c.contentHeight) << c.what;
        EXPECT_LT(layout.contentHeight + 5, c.height) << c.what << ": key rows remain";
    }
}

TEST_F(PlanningPainterTest, DragsPanAndMoveByTheFirstMatchingRule)
{
    TPlanningPainter painter(logs, display);
    Render(painter);
    const QRect inset = painter.InsetRect();
    const QRect legend = painter.LegendRect();

    // Empty main graph space: a drag pans the main graph.
    const double panX = painter.MainGraph().PanX();
    EXPECT_EQ(painter.StartDrag(600, 100), TPlanningPainter::RegionMainGraph);
    painter.TrackMouse(600, 100, false);
    painter.TrackMouse(620, 100, true);
    painter.EndDrag();
    EXPECT_NE(painter.MainGraph().PanX(), panX);
    EXPECT_EQ(painter.InsetRect(), inset);

    // The inset's plot area pans the inset graph only.
    const double insetPan = painter.InsetGraph().PanX();
    const double mainPan = painter.MainGraph().PanX();
    const QPoint plot(inset.x() + 2 * M + 10, inset.y() + 20);
    EXPECT_EQ(painter.StartDrag(plot.x(), plot.y()), TPlanningPainter::RegionInsetPlot);
    painter.TrackMouse(plot.x(), plot.y(), false);
    painter.TrackMouse(plot.x() + 15, plot.y(), true);
    painter.EndDrag();
    EXPECT_NE(painter.InsetGraph().PanX(), insetPan);
    EXPECT_EQ(painter.MainGraph().PanX(), mainPan);

    // Its left margin moves it: 20 right, 30 up.
    const QPoint margin(inset.x() + 5, inset.y() + 100);
    EXPECT_EQ(painter.StartDrag(margin.x(), margin.y()), TPlanningPainter::RegionInsetMargin);
    painter.TrackMouse(margin.x(), margin.y(), false);
    painter.TrackMouse(margin.x() + 20, margin.y() - 30, true);
    painter.EndDrag();
    EXPECT_EQ(painter.InsetRect().topLeft(), inset.topLeft() + QPoint(20, -30));

    // The legend stands at the right edge (x = W - 240): a move further right
    // is refused, one left is taken.
    const QPoint onLegend(legend.x() + 30, legend.y() + 10);
    EXPECT_EQ(painter.StartDrag(onLegend.x(), onLegend.y()), TPlanningPainter::RegionLegend);
    painter.TrackMouse(onLegend.x(), onLegend.y(), false);
    painter.TrackMouse(onLegend.x() + 10, onLegend.y(), true);
    EXPECT_EQ(painter.LegendRect().x(), W - 240);
    painter.TrackMouse(onLegend.x() - 5, onLegend.y(), true);
    EXPECT_EQ(painter.LegendRect().x(), W - 240 - 15);
    painter.EndDrag();

    // The info box moves with its own flag.
    const QRect info = painter.InfoBoxRect();
    EXPECT_EQ(painter.StartDrag(info.x() + 10, info.y() + 10), TPlanningPainter::RegionInfoBox);
    painter.TrackMouse(info.x() + 10, info.y() + 10, false);
    painter.TrackMouse(info.x() + 60, info.y() + 50, true);
    painter.EndDrag();
    EXPECT_EQ(painter.InfoBoxRect().topLeft(), info.topLeft() + QPoint(50, 40));
}

TEST_F(PlanningPainterTest, ALegendLeftOutsideBySmallerPaintsIsDraggedBack)
{
    TPlanningPainter painter(logs, display);
    Render(painter);
    ASSERT_EQ(painter.LegendRect().x(), W - 240);
    // A smaller picture without the legend leaves it where it was, outside
    // the new range [0, 600 - 240].
    Render(painter, 600, 400, true, false, true);
    const QRect legend = painter.LegendRect();
    ASSERT_GT(legend.x(), 600 - 240);
    EXPECT_EQ(painter.StartDrag(legend.x() + 10, legend.y() + 5), TPlanningPainter::RegionLegend);
    painter.TrackMouse(legend.x() + 10, legend.y() + 5, false);
    // Outside its range every move is taken, even further out.
    painter.TrackMouse(legend.x() + 15, legend.y() + 5, true);
    EXPECT_EQ(painter.LegendRect().x(), legend.x() + 5);
    painter.TrackMouse(legend.x() - 400, legend.y() + 5, true);
    EXPECT_EQ(painter.LegendRect().x(), legend.x() + 5 - 415);
    // Back inside, the strict rule holds again: not onto the edge of the range.
    const int inside = painter.LegendRect().x();
    ASSERT_LT(inside, 600 - 240);
    painter.TrackMouse(legend.x() - 400 + (600 - 240 - inside), legend.y() + 5, true);
    EXPECT_EQ(painter.LegendRect().x(), inside);
    painter.EndDrag();
}

TEST_F(PlanningPainterTest, ClicksSelectInTheGraphsOnly)
{
    TPlanningPainter painter(logs, display);
    Render(painter);
    const TSurveyGraphPainter& main = painter.MainGraph();
    // Find a station marker of the main graph by its own hit test of a
    // point computed from the graph's mapping.
    const auto station = [&](const TStationIdentity& id) {
        const TSurveyLogStation* s = main.FindPlotted(id);
        EXPECT_NE(s, nullptr);
        const QPointF p = main.StationPoint(*s);
        return QPoint(Trunc(p.x()), Trunc(p.y()));
    };
    const TStationIdentity deep{"Active", 400000, false};
    const QPoint at = station(deep);
    ASSERT_EQ(painter.HitTest(at.x(), at.y()), TPlanningPainter::RegionMainGraph);
    painter.SelectStationAt(at.x(), at.y());
    EXPECT_EQ(painter.SelectedStation(), deep);

    const QRect inset = painter.InsetRect();
    painter.SelectStationAt(inset.x() + 3, inset.y() + 50);  // its margin
    EXPECT_EQ(painter.SelectedStation(), deep);
    const QRect info = painter.InfoBoxRect();
    painter.SelectStationAt(info.x() + 5, info.y() + 5);
    EXPECT_EQ(painter.SelectedStation(), deep);

    Render(painter);
    const auto& lines = painter.InfoBox().WrittenLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].toStdString(), "Station 0");
    EXPECT_EQ(lines[1].toStdString(), "MD: 400.00 m");

    painter.SelectStationAt(W - 30, 30);  // empty graph space
    EXPECT_FALSE(painter.SelectedStation());
}

TEST_F(PlanningPainterTest, HoverShowsAStationAndTheCursorValuesOtherwise)
{
    TPlanningPainter painter(logs, display);
    Render(painter);
    const TSurveyLogStation* s = painter.MainGraph().FindPlotted({"Offset", 230000, false});
    ASSERT_NE(s, nullptr);
    const QPointF p = painter.MainGraph().StationPoint(*s);
    painter.TrackMouse(Trunc(p.x()), Trunc(p.y()), false);
    EXPECT_EQ(painter.PointerStation(), (TStationIdentity{"Offset", 230000, false}));
    Render(painter);
    EXPECT_EQ(painter.InfoBox().WrittenLines().at(1).toStdString(), "MD: 230.00 m");

    painter.TrackMouse(W - 30, 30, false);
    EXPECT_FALSE(painter.PointerStation());
    Render(painter);
    const auto& lines = painter.InfoBox().WrittenLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].toStdString(), "Station Info");
    EXPECT_EQ(lines[3].toStdString(), "items to rearrange.");
    // The main graph's values under (W - 30, 30): vertical section across, depth down.
    const auto [vx, vy] = painter.MainGraph().ValueAt(QPoint(W - 30, 30));
    EXPECT_EQ(lines[4].toStdString(), "X: " + FloatFixedText(vx, 3, 7));
    EXPECT_EQ(lines[5].toStdString(), "Y: " + FloatFixedText(vy, 3, 7));
}

// The info box reads inclination in the zero convention of the grids: from
// the vertical under the oil-and-gas convention, as dip otherwise.
TEST_F(PlanningPainterTest, InfoBoxShowsInclinationInTheGridsConvention)
{
    TPlanningPainter painter(logs, display);
    Render(painter);
    struct {
        std::int32_t depth;  // of a station of the active log, in millimetres
        bool oilGas, positiveDown;
        const char* inc;
    } cases[] = {{100000, true, false, "0.00"},  {100000, false, false, "-90.00"}, {100000, false, true, "90.00"},
                 {200000, true, false, "30.00"}, {200000, false, false, "-60.00"}, {200000, false, true, "60.00"}};
    for (const auto& c : cases) {
        const TStationIdentity station{"Active", c.depth, false};
        const QPointF p = painter.MainGraph().StationPoint(*painter.MainGraph().FindPlotted(station));
        painter.SelectStationAt(Trunc(p.x()), Trunc(p.y()));
        ASSERT_EQ(painter.SelectedStation(), station);
        display.SetZeroConvention(c.oilGas, c.positiveDown);
        Render(painter);
        const std::string line = painter.InfoBox().WrittenLines().at(6).toStdString();
        EXPECT_EQ(line.substr(line.find(" Inc: ")), std::string(" Inc: ") + c.inc) << line;
    }
}

TEST_F(PlanningPainterTest, SmallGraphZoomLeavesTheMainGraph)
{
    TPlanningPainter painter(logs, display);
    Render(painter);
    painter.ZoomInSmallGraph();
    EXPECT_DOUBLE_EQ(painter.InsetGraph().GetZoom(), 1.02);
    EXPECT_DOUBLE_EQ(painter.MainGraph().GetZoom(), 1.0);
    painter.ZoomInAt(600, 100);  // the main graph
    EXPECT_DOUBLE_EQ(painter.MainGraph().GetZoom(), 1.02);
    const QRect legend = painter.LegendRect();
    painter.ZoomInAt(legend.x() + 5, legend.y() + 5);  // nothing under a legend
    EXPECT_DOUBLE_EQ(painter.MainGraph().GetZoom(), 1.02);
    EXPECT_DOUBLE_EQ(painter.InsetGraph().GetZoom(), 1.02);
    painter.ResetView();
    EXPECT_DOUBLE_EQ(painter.MainGraph().GetZoom(), 1.0);
    EXPECT_DOUBLE_EQ(painter.InsetGraph().GetZoom(), 1.0);
}

TEST_F(PlanningPainterTest, ReportOfAViewNeverPaintedKeepsTheInitialPositions)
{
    TPlanningPainter view(logs, display);
    TPlanningPainter report(logs, display);
    report.CopyViewFrom(view, 740, 980);
    EXPECT_EQ(report.InsetRect().topLeft(), QPoint(0, 2000));
    EXPECT_EQ(report.LegendRect().topLeft(), QPoint(2000, 2000));
    EXPECT_EQ(report.InfoBoxRect().topLeft(), QPoint(10, 3));
    // Its own paint clamps them: the inset to the bottom-left of the frame.
    Render(report, 740, 980, true, true, false);
    EXPECT_EQ(report.InsetRect().topLeft(), QPoint(32, Trunc(980 - Trunc(980 * 0.4) - 32.0)));
}

TEST_F(PlanningPainterTest, ReportPictureShowsTheDraggedLegendAndTheZoomScaled)
{
    TPlanningPainter view(logs, display);
    Render(view);
    const QRect legend = view.LegendRect();
    view.StartDrag(legend.x() + 10, legend.y() + 5);
    view.TrackMouse(legend.x() + 10, legend.y() + 5, false);
    view.TrackMouse(legend.x() - 290, legend.y() - 200, true);
    view.EndDrag();
    for (int i = 0; i < 10; ++i) view.ZoomInAt(600, 300);
    const QImage shown = Render(view);
    SaveArtefact(shown, "PlanningArranged");
    const QPoint moved = view.LegendRect().topLeft();
    ASSERT_EQ(moved, legend.topLeft() + QPoint(-300, -205));

    TPlanningPainter report(logs, display);
    report.CopyViewFrom(view, 740, 980);
    const QImage picture = Render(report, 740, 980, true, true, false);
    SaveArtefact(picture, "PlanningReport");
    // Legend side in the report: 0.4 x 740 = 296; positions scale by 0.74 and 980/600.
    const int s = 296;
    const QPoint expected(std::min(Trunc(moved.x() * 0.74), 740 - s), std::min(Trunc(moved.y() * (980.0 / 600)), 980 - s));
    EXPECT_EQ(report.LegendRect().topLeft(), expected);
    EXPECT_TRUE(AnyNear(picture, expected.x() + 100, expected.y() + 5, 0x000000)) << "the legend's top frame line";
    EXPECT_DOUBLE_EQ(report.MainGraph().GetZoom(), view.MainGraph().GetZoom());
    EXPECT_DOUBLE_EQ(report.MainGraph().PanX(), view.MainGraph().PanX() * 0.74);
    EXPECT_DOUBLE_EQ(report.MainGraph().PanY(), view.MainGraph().PanY() * (980.0 / 600));
    // No info box: its corner shows the main graph as the same report draws it alone.
    TPlanningPainter plain(logs, display);
    plain.CopyViewFrom(view, 740, 980);
    const QImage main = Render(plain, 740, 980, false, false, false);
    for (int x = 32; x < 150; ++x) ASSERT_EQ(picture.pixel(x, 6), main.pixel(x, 6)) << x;
    EXPECT_EQ(CountKeyPixels(picture), 0);
}

TEST_F(PlanningPainterTest, SelectionFollowsTheLogsAcrossThreadsDeletesAndNewDocuments)
{
    TPlanningPainter painter(logs, display);
    Render(painter);
    const TStationIdentity chosen{"Offset", 230000, false};
    const QPointF p = painter.MainGraph().StationPoint(*painter.MainGraph().FindPlotted(chosen));
    painter.SelectStationAt(Trunc(p.x()), Trunc(p.y()));
    ASSERT_EQ(painter.SelectedStation(), chosen);

    std::atomic<bool> stop{false};
    std::latch started(1);
    std::thread tool([&] {
        started.count_down();
        for (int n = 0; !stop.load() && n < 400; ++n) {
            TStationOrientation orientation;
            orientation.SetInclination(0.5);
            TBaseStation base(0, n + 1, 0);
            base.SetDepth(600 + n);
            logs.AddStationToActiveLog(orientation, base, TQualityControl(), "");
        }
    });
    started.wait();
    for (int i = 0; i < 30; ++i) {
        Render(painter);
        ASSERT_EQ(painter.SelectedStation(), chosen);
        ASSERT_EQ(painter.InfoBox().WrittenLines().at(1).toStdString(), "MD: 230.00 m");
    }
    stop.store(true);
    tool.join();

    ASSERT_TRUE(logs.DeleteSurveyLog("Offset"));
    Render(painter);
    EXPECT_FALSE(painter.SelectedStation());
    EXPECT_EQ(painter.InfoBox().WrittenLines().at(0).toStdString(), "Station Info");

    // A new document whose log and depth happen to match shows nothing either.
    const TStationIdentity again{"Active", 300000, false};
    const QPointF q = painter.MainGraph().StationPoint(*painter.MainGraph().FindPlotted(again));
    painter.SelectStationAt(Trunc(q.x()), Trunc(q.y()));
    ASSERT_EQ(painter.SelectedStation(), again);
    logs.Clear();
    MakeFixture(logs);
    Render(painter);
    EXPECT_FALSE(painter.SelectedStation());
}

// The info box's lines as the picture shows them: runs of rows holding ink
// (text drawn dark on the box's white) between its frame lines.
std::vector<int> InkLineHeights(const QImage& image, const QRect& box)
{
    std::vector<int> heights;
    int run = 0;
    // Inside the frame (2 pixels wide, 3 in from the box's corner).
    for (int y = box.top() + 6; y <= box.bottom() - 4; ++y) {
        bool ink = false;
        for (int x = box.left() + 6; x <= box.right() - 6 && !ink; ++x) ink = qGray(image.pixel(x, y)) < 200;
        if (ink) {
            ++run;
        } else if (run > 0) {
            heights.push_back(run);
            run = 0;
        }
    }
    if (run > 0) heights.push_back(run);
    return heights;
}

// Renders the view at w x h and selects the deep station of the "Active" log
// where the main graph draws it; the picture with it selected.
QImage WithDeepStationSelected(TPlanningPainter& painter, int w, int h)
{
    Render(painter, w, h);
    const TSurveyLogStation* s = painter.MainGraph().FindPlotted({"Active", 400000, false});
    EXPECT_NE(s, nullptr);
    if (!s) return {};
    const QPointF p = painter.MainGraph().StationPoint(*s);
    painter.SelectStationAt(Trunc(p.x()), Trunc(p.y()));
    return Render(painter, w, h);
}

TEST(PlanningEmpty, WithoutLogsTheLegendInvitesAndTheInfoBoxHelps)
{
    PinPlotFonts();
    TSurveyLogs logs;
    TDisplaySettings display;
    TPlanningPainter painter(logs, display);
    const QImage image = Render(painter);
    SaveArtefact(image, "PlanningEmpty");
    // "Create a Survey..." in one row: the box ends 10 below the row's height.
    EXPECT_EQ(painter.LegendRect().height(), Trunc(LegendRowHeight() + 10.0));
    EXPECT_EQ(painter.LegendRect().x(), W - 240);
    const auto& lines = painter.InfoBox().WrittenLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].toStdString(), "Select a station");
    EXPECT_EQ(lines[2].toStdString(), "for details. Drag");
    EXPECT_EQ(CountKeyPixels(image), 0);

    // Its text reads as the legend's does: one run of ink rows a line, and
    // "Select a station" (capital and ascenders, no descender) as high as
    // the legend's 10-point text stands. At 7 points it stood 7 pixels.
    const std::vector<int> ink = InkLineHeights(image, painter.InfoBoxRect());
    ASSERT_EQ(ink.size(), lines.size());
    const QFontMetrics legend(PointSizeFont(QStringLiteral("Tahoma"), TSurveyLegendPainter::FontSize));
    EXPECT_GE(ink[1], legend.tightBoundingRect(QStringLiteral("Select a station")).height() - 1);
    EXPECT_GE(ink[1], 9);
    EXPECT_GT(ink[0], ink[1]) << "the title stands out";
}

// The info box as a picture shows it, worked out from its pixels alone:
// where it differs from the same view drawn without it, the frame's black
// bounds an inner area, and whatever is neither the frame's black nor the
// box's white is the text's ink.
struct TDrawnInfoBox {
    QRect drawn;                   // every pixel the box changed
    int top = 0, bottom = 0;       // the rows inside the frame
    std::vector<int> left, right;  // per row from `top`: the columns inside the frame
    std::vector<QPoint> ink;
};

TDrawnInfoBox FindDrawnInfoBox(const QImage& withBox, const QImage& without)
{
    TDrawnInfoBox box;
    for (int y = 0; y < withBox.height(); ++y)
        for (int x = 0; x < withBox.width(); ++x)
            if (withBox.pixel(x, y) != without.pixel(x, y)) box.drawn |= QRect(x, y, 1, 1);
    if (box.drawn.isEmpty()) return box;
    const auto black = [&](int x, int y) { return PixelColour(withBox, x, y) == 0x000000; };
    // Walks from `from` in steps of `step` onto the first black run and off it;
    // the first pixel past it, or where `count` steps end.
    const auto pastFrame = [&](QPoint from, QPoint step, int count) {
        QPoint p = from;
        int n = 0;
        for (; n < count && !black(p.x(), p.y()); ++n) p += step;
        for (; n < count && black(p.x(), p.y()); ++n) p += step;
        return p;
    };
    const QRect d = box.drawn;
    const int middle = d.center().x();
    box.top = pastFrame({middle, d.top()}, {0, 1}, d.height()).y();
    box.bottom = pastFrame({middle, d.bottom()}, {0, -1}, d.height()).y();
    for (int y = box.top; y <= box.bottom; ++y) {
        box.left.push_back(pastFrame({d.left(), y}, {1, 0}, d.width()).x());
        box.right.push_back(pastFrame({d.right(), y}, {-1, 0}, d.width()).x());
    }
    for (int y = d.top(); y <= d.bottom(); ++y)
        for (int x = d.left(); x <= d.right(); ++x) {
            const std::uint32_t c = PixelColour(withBox, x, y);
            if (withBox.pixel(x, y) != without.pixel(x, y) && c != 0x000000 && c != 0xFFFFFF) box.ink.push_back({x, y});
        }
    return box;
}

// Every pixel of ink inside the frame, with a pixel of the box's white
// between it and the frame: a letter the frame covers or touches is lost.
::testing::AssertionResult InkClearOfTheFrame(const TDrawnInfoBox& box)
{
    if (box.drawn.isEmpty()) return ::testing::AssertionFailure() << "no info box drawn";
    if (box.ink.empty())
        return ::testing::AssertionFailure() << "no text drawn in " << box.drawn.width() << " x " << box.drawn.height();
    std::vector<QPoint> stray;
    for (const QPoint& p : box.ink) {
        const bool inside = p.y() > box.top && p.y() < box.bottom &&
                            p.x() > box.left[static_cast<std::size_t>(p.y() - box.top)] &&
                            p.x() < box.right[static_cast<std::size_t>(p.y() - box.top)];
        if (!inside) stray.push_back(p);
    }
    if (stray.empty()) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << stray.size() << " pixels of ink on or outside the frame, at";
    for (std::size_t i = 0; i < std::min<std::size_t>(stray.size(), 8); ++i)
        failure << " (" << stray[i].x() << ", " << stray[i].y() << ")";
    return failure;
}

// A well reaching far out under a long name: a station's coordinates there
// make the widest lines the box shows.
constexpr const char* FarWell = "Extended reach lateral number twenty-seven";

TEST_F(PlanningPainterTest, TheInfoBoxTextStaysInsideItsFrameWhateverItShows)
{
    AddLog(logs, {FarWell,
                  TSurveyLogSettings::CollisionDetectSurvey,
                  0x3C14A0,
                  10,
                  {0, -24000, -31000, 0},
                  {{100, 0, 0}, {8000, 88, 225}, {9500, 89, 225}}});
    struct TCase {
        const char* name;
        int w, h;
        // The station selected (at the narrow size the pad's stations share a
        // few pixels: the first of them), none: the help under the pointer.
        std::string log;
        int depthKey;
        std::size_t lines;
    };
    const TCase cases[] = {
        {"PlanningInfoBoxStation", W, H, "Active", 400000, 8},
        {"PlanningInfoBoxFarStation", W, H, FarWell, 9500000, 8},
        {"PlanningInfoBoxNarrowText", 500, 240, "Active", 400000, 8},
        {"PlanningInfoBoxHelpFarOut", W, H, "", 0, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlanningPainter painter(logs, display);
        // Neither the inset nor the legend over the main graph's far corner.
        Render(painter, c.w, c.h, false, false, true);
        if (c.log.empty()) {
            // The pointer in the main graph's lower left corner, far from the pad.
            painter.TrackMouse(4 * M, c.h - 3 * M, false);
            ASSERT_FALSE(painter.SelectedStation());
        } else {
            const TSurveyLogStation* s = painter.MainGraph().FindPlotted({c.log, c.depthKey, false});
            ASSERT_NE(s, nullptr);
            const QPointF p = painter.MainGraph().StationPoint(*s);
            painter.SelectStationAt(Trunc(p.x()), Trunc(p.y()));
            ASSERT_TRUE(painter.SelectedStation()) << "drawn at " << p.x() << ", " << p.y();
        }
        const QImage image = Render(painter, c.w, c.h, false, false, true);
        const QImage without = Render(painter, c.w, c.h, false, false, false);
        SaveArtefact(image, c.name);
        const auto& lines = painter.InfoBox().WrittenLines();
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(InkLineHeights(image, painter.InfoBoxRect()).size(), lines.size());
        EXPECT_TRUE(InkClearOfTheFrame(FindDrawnInfoBox(image, without)));
    }
}

TEST_F(PlanningPainterTest, InANarrowViewTheInfoBoxKeepsItsFrameWithSmallerText)
{
    // The box may take 4/5 of 3/4 of the view's height across: 144 pixels here.
    constexpr int w = 500;
    constexpr int h = 240;
    TPlanningPainter painter(logs, display);
    const QImage image = WithDeepStationSelected(painter, w, h);
    SaveArtefact(image, "PlanningInfoBoxNarrow");
    const QRect box = painter.InfoBoxRect();
    ASSERT_FALSE(painter.InfoBox().WrittenLines().empty());
    EXPECT_LE(box.width() + 3, (4 * ((3 * h) / 4)) / 5);
    // Its right frame line is drawn: the box was not cut off.
    for (int y = box.top() + 10; y < box.bottom() - 10; y += 10)
        EXPECT_TRUE(AnyNear(image, box.right() + 1, y, 0x000000)) << "right frame line at y " << y;
}
