// The top-down view drawn offscreen: the split, the rose's rings and spokes
// at the radius worked out from the picture's size, the scale, the centring,
// the marker under the pointer and the station panel. The button face is
// pinned; screenshots land among the test's artefacts.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Painters/TopDownPainter.h"
#include "gui/QtPlatform/Fonts.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

constexpr std::uint32_t TopDownActive = 0xB4641E;
constexpr std::uint32_t TopDownOffset = 0x1E8C28;
constexpr std::uint32_t PlanColour = 0x2080E0;
constexpr std::uint32_t ButtonFace = 0xF0F0F0;
constexpr double TopDownM = 16;

int TruncTopDown(double v) { return static_cast<int>(std::trunc(v)); }

void PinButtonFace()
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Button, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::WindowText, Qt::black);
    QGuiApplication::setPalette(palette);
}

// Three wells from one pad, each with a station at 300 m: the active one
// east, the offset south, the plan north-east of its own tie-in.
void MakeTopDownFixture(TSurveyLogs& logs)
{
    AddLog(logs, {"Active", TSurveyLogSettings::ActiveSurvey, TopDownActive, 10, {0, 0, 0, 0},
                  {{100, 0, 0}, {200, 20, 90}, {300, 40, 90}, {400, 50, 90}}});
    AddLog(logs, {"Offset", TSurveyLogSettings::CollisionDetectSurvey, TopDownOffset, 10, {0, 0, 30, 0},
                  {{100, 0, 0}, {200, 15, 180}, {300, 30, 180}}});
    AddLog(logs, {"Plan", TSurveyLogSettings::ProposedPlan, PlanColour, 10, {0, 0, -30, 0},
                  {{150, 10, 45}, {300, 30, 45}}});
}

QImage Render(TTopDownPainter& painter, int w, int h)
{
    QImage target(w, h, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    QPainter canvas(&target);
    painter.Paint(canvas, w, h);
    return target;
}

bool AnyNearTopDown(const QImage& image, int x, int y, std::uint32_t colour, int reach = 1)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (PixelColour(image, x + dx, y + dy) == colour) return true;
    return false;
}

// Columns of a row holding the colour, within [from, to).
std::vector<int> ColumnsOf(const QImage& image, int y, int from, int to, std::uint32_t colour)
{
    std::vector<int> columns;
    for (int x = from; x < to; ++x)
        if (PixelColour(image, x, y) == colour) columns.push_back(x);
    return columns;
}

class TopDownPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PinPlotFonts();
        PinButtonFace();
    }
    void SetUp() override
    {
        MakeTopDownFixture(logs);
        display.SetStationDepth(300);
    }

    TSurveyLogs logs;
    TDisplaySettings display;
};

}  // namespace

TEST(TopDownSplit, WideViewsPutThePanelRightOthersBelow)
{
    struct {
        int w, h;
        QRect compass, panel;
    } cases[] = {
        {1000, 500, {0, 0, 800, 500}, {800, 0, 200, 500}},
        {500, 1000, {0, 0, 500, 800}, {0, 800, 500, 200}},
        {600, 600, {0, 0, 600, 480}, {0, 480, 600, 120}},  // a square counts as upright
        {999, 501, {0, 0, 799, 501}, {799, 0, 200, 501}},
    };
    for (const auto& c : cases) {
        const auto split = TTopDownPainter::Split(c.w, c.h);
        EXPECT_EQ(split.compass, c.compass) << c.w << " x " << c.h;
        EXPECT_EQ(split.panel, c.panel) << c.w << " x " << c.h;
    }
}

TEST(TopDownScale, OneScaleSpansTheBoxDiagonalAndAPointIsWidened)
{
    using C = TTopDownCompassPainter;
    EXPECT_NEAR(C::RadiusFor(800, 500, TopDownM), 229.32, 1e-9);
    EXPECT_NEAR(C::MarkerSizeFor(229.32), 229.32 / 28, 1e-12);
    // A box of one point is widened by 10 each way: spans 20 + k.
    EXPECT_DOUBLE_EQ(C::UnitsPerPixelFor(5, 5, -3, -3, 400, 8), std::sqrt(28.0 * 28 + 28.0 * 28) / 200);
    // Only one direction without extent: nothing is widened.
    EXPECT_DOUBLE_EQ(C::UnitsPerPixelFor(5, 5, 10, 0, 400, 8), std::sqrt(8.0 * 8 + 18.0 * 18) / 200);
    EXPECT_DOUBLE_EQ(C::UnitsPerPixelFor(10, 0, 5, 0, 400, 8), std::sqrt(18.0 * 18 + 13.0 * 13) / 200);
    EXPECT_DOUBLE_EQ(C::UnitsPerPixelFor(10, 0, 5, 0, 0, 8), 1.0);
}

// Without logs the rose is centred and shows its rings, spokes and labels.
TEST(TopDownRose, RingsAndSpokesAtTheRadiusOfTheCompassArea)
{
    PinPlotFonts();
    PinButtonFace();
    TSurveyLogs logs;
    TDisplaySettings display;
    TTopDownPainter painter(logs, display);
    const QImage image = Render(painter, 1000, 500);
    SaveArtefact(image, "TopDownEmpty");
    const double cx = 400, cy = 250, r = 229.32;
    EXPECT_EQ(PixelColour(image, TruncTopDown(cx), TruncTopDown(cy - r)), 0x000000u) << "ring 1 at the top";
    EXPECT_TRUE(AnyNearTopDown(image, TruncTopDown(cx) + 6, TruncTopDown(cy - r), 0x000000)) << "ring 1 beside the north spoke";
    const double r2 = r - r / 7;
    EXPECT_TRUE(AnyNearTopDown(image, TruncTopDown(cx) + 6, TruncTopDown(cy + r2) - 1, TTopDownCompassPainter::InnerRing))
        << "ring 2 at the bottom";
    EXPECT_FALSE(AnyNearTopDown(image, TruncTopDown(cx) + 6, TruncTopDown(cy + r2) - 1, 0x000000)) << "ring 2 is not black";
    // Spokes between ring 1 and ring 2, clear of the ring labels.
    const double d = r - r / 14;
    EXPECT_EQ(PixelColour(image, TruncTopDown(cx), TruncTopDown(cy - d)), 0x000000u) << "north spoke";
    EXPECT_EQ(PixelColour(image, TruncTopDown(cx + d), TruncTopDown(cy)), 0x000000u) << "east spoke";
    const double a = 22.5 * std::numbers::pi / 180;
    EXPECT_TRUE(AnyNearTopDown(image, TruncTopDown(cx + std::cos(a) * d), TruncTopDown(cy - std::sin(a) * d), TTopDownCompassPainter::MinorSpoke))
        << "the 22.5 degree spoke east of north-east's neighbour";
    EXPECT_NE(PixelColour(image, TruncTopDown(cx + std::cos(a) * d), TruncTopDown(cy - std::sin(a) * d) - 6),
              TTopDownCompassPainter::MinorSpoke);
    // Outside the rose the compass area is the button face; the panel is white.
    EXPECT_EQ(PixelColour(image, 5, 495), ButtonFace);
    EXPECT_EQ(PixelColour(image, 795, 480), ButtonFace);
    EXPECT_EQ(PixelColour(image, 900, 480), 0xFFFFFFu);
    ASSERT_EQ(painter.Panel().WrittenLines().size(), 1u);
    EXPECT_EQ(painter.Panel().WrittenLines()[0], TTopDownStationInfoPainter::EmptyText);
}

TEST_F(TopDownPainterTest, CentringPutsTheActiveStationInTheMiddle)
{
    display.SetCenterOnStation(true);
    TTopDownPainter painter(logs, display);
    const QImage image = Render(painter, 1000, 500);
    SaveArtefact(image, "TopDownCentred");
    // The active log's marker: a circle about (400, 250) of half side R / 28.
    const double k = 229.32 / 28;
    const std::vector<int> row = ColumnsOf(image, 250, 370, 430, TopDownActive);
    ASSERT_GE(row.size(), 2u);
    EXPECT_EQ(row.front(), TruncTopDown(400 - k + 0.5)) << "left edge of the circle";
    EXPECT_NEAR((row.front() + row.back()) / 2.0, 400, 1.0);
    int top = -1, bottom = -1;
    for (int y = 220; y < 280; ++y)
        if (PixelColour(image, 400, y) == TopDownActive) (top < 0 ? top : bottom) = y;
    EXPECT_NEAR((top + bottom) / 2.0, 250, 1.0);
}

TEST_F(TopDownPainterTest, ThePointerOverAMarkerGrowsItAndShowsItsStation)
{
    display.SetCenterOnStation(true);
    TTopDownPainter painter(logs, display);
    Render(painter, 1000, 500);
    ASSERT_EQ(painter.Panel().WrittenLines().at(1).toStdString(), "Active");

    // Where the offset's station lies: the box of the listed stations and 0,
    // one scale over its diagonal in 500 - 2m pixels, the active station in
    // the middle; north up.
    std::vector<TSurveyLogStation> near;
    logs.GetStationsNearDepth(300, 30, near);
    ASSERT_EQ(near.size(), 3u);
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
    for (const auto& s : near) {
        maxX = std::max(maxX, s.GetEastWest()), minX = std::min(minX, s.GetEastWest());
        maxY = std::max(maxY, -s.GetNorthSouth()), minY = std::min(minY, -s.GetNorthSouth());
    }
    const double k = 229.32 / 28;
    const double upp = std::hypot(maxX - minX + k, maxY - minY + k) / ((500 - 2 * TopDownM) / 2);
    const TSurveyLogStation& active = near[0];
    const TSurveyLogStation& offset = near[1];
    ASSERT_EQ(offset.GetSurveyName(), "Offset");
    const double px = 400 + (offset.GetEastWest() - active.GetEastWest()) / upp;
    const double py = 250 - (offset.GetNorthSouth() - active.GetNorthSouth()) / upp;
    const int left = TruncTopDown(px - k + 0.5), top = TruncTopDown(py - k + 0.5), side = TruncTopDown(2 * k);

    // An X: its arms reach the square's corners; grown by trunc(k / 2) under the pointer.
    const int grow = TruncTopDown(k / 2);
    QImage image = Render(painter, 1000, 500);
    EXPECT_TRUE(AnyNearTopDown(image, left, top, TopDownOffset)) << "the X's corner";
    EXPECT_FALSE(AnyNearTopDown(image, left - grow, top - grow, TopDownOffset)) << "not grown";
    painter.SetMousePosition(left + side / 2, top + side / 2 + 1);
    image = Render(painter, 1000, 500);
    SaveArtefact(image, "TopDownHover");
    // The ring labels and the panel four times larger, to read them.
    SaveArtefact(image.copy(340, 40, 120, 190).scaled(480, 760), "TopDownRingLabelsMagnified");
    SaveArtefact(image.copy(800, 0, 200, 110).scaled(800, 440), "TopDownPanelMagnified");
    EXPECT_TRUE(AnyNearTopDown(image, left - grow, top - grow, TopDownOffset)) << "grown under the pointer";
    EXPECT_EQ(painter.Panel().WrittenLines().at(1).toStdString(), "Offset");
    EXPECT_EQ(painter.Panel().WrittenLines().at(0).toStdString(),
              "Station " + std::to_string(offset.GetStationNumber()));

    painter.SetMousePosition(900, 20);
    image = Render(painter, 1000, 500);
    EXPECT_FALSE(AnyNearTopDown(image, left - grow, top - grow, TopDownOffset));
    EXPECT_EQ(painter.Panel().WrittenLines().at(1).toStdString(), "Active");
}

TEST_F(TopDownPainterTest, PanelLinesOfAStation)
{
    TTopDownPainter painter(logs, display);
    const QImage image = Render(painter, 1000, 500);
    SaveArtefact(image, "TopDown");
    const auto& lines = painter.Panel().WrittenLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].toStdString(), "Active");
    EXPECT_EQ(lines[2].toStdString(), "Depth: 300.00");
    EXPECT_EQ(lines[3].toStdString().rfind("N(+)/S(-): ", 0), 0u);
    EXPECT_EQ(lines[5].toStdString().rfind("TVD: ", 0), 0u);
    EXPECT_NE(lines[5].toStdString().find(" m"), std::string::npos);
    // A flat panel under a square rose.
    const QImage flat = Render(painter, 500, 500);
    SaveArtefact(flat, "TopDownFlatPanel");
    EXPECT_EQ(painter.Panel().WrittenLines().size(), 6u);
}

// On the small pictures of an 800 x 600 window the panel is narrow or
// flat; a name wide in pixels though short in letters must show whole all
// the same. Each line is drawn clipped to its cell: the cell must hold the
// whole line in the font it was drawn in and lie in the panel's content (6
// inside its edges, below the title); nothing but the frame in the margins.
TEST_F(TopDownPainterTest, EveryLineShowsWholeInsideTheContentOfASmallPanel)
{
    ASSERT_TRUE(logs.RenameSurveyLog("Active", "Newcomer Well WM"));
    const QImage probe(1, 1, QImage::Format_RGB32);
    const int titleHeight =
        QFontMetrics(PointSizeFont(QStringLiteral("Tahoma"), TTopDownStationInfoPainter::TitleFontSize), &probe)
            .height();
    for (const QSize size : {QSize(1000, 500), QSize(780, 330), QSize(640, 260), QSize(500, 520), QSize(420, 470)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        TTopDownPainter painter(logs, display);
        const QImage image = Render(painter, size.width(), size.height());
        const QRect panelRect = TTopDownPainter::Split(size.width(), size.height()).panel;
        const QImage panel = image.copy(panelRect);
        SaveArtefact(panel, "TopDownPanel" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const TTopDownStationInfoPainter& info = painter.Panel();
        ASSERT_EQ(info.WrittenLines().size(), 6u);
        EXPECT_EQ(info.WrittenLines()[1].toStdString(), "Newcomer Well WM");
        const int w = panel.width();
        const QRect content(6, 5 + titleHeight + 6, w - 12, panel.height() - 6 - (5 + titleHeight + 6));
        const QFontMetrics metrics(info.WrittenFont(), &probe);
        ASSERT_EQ(info.WrittenCells().size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            const QString& line = info.WrittenLines()[i + 1];
            SCOPED_TRACE(line.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(line), info.WrittenCells()[i].width()) << "cut by its cell";
            EXPECT_TRUE(content.contains(info.WrittenCells()[i])) << "outside the content";
        }
        for (int y = content.top(); y <= content.bottom(); ++y) {
            for (int x = 0; x < w; ++x) {
                if (x >= 6 && x < w - 6) continue;
                // The frame's sides, one pixel wide, 3 inside the panel's edges.
                const bool frame = x == 3 || x == w - 4;
                const std::uint32_t expected = frame ? TTopDownStationInfoPainter::FrameColour : 0xFFFFFFu;
                ASSERT_EQ(PixelColour(panel, x, y), expected) << "text in the margin at " << x << ", " << y;
            }
        }
    }
}

// A renamed log's station keeps leading to its log: centred as the active
// one, in the log's colour, under the log's new name.
TEST_F(TopDownPainterTest, ARenamedLogKeepsItsStationCentredAndColoured)
{
    display.SetCenterOnStation(true);
    ASSERT_TRUE(logs.RenameSurveyLog("Active", "Renamed"));
    TTopDownPainter painter(logs, display);
    const QImage image = Render(painter, 1000, 500);
    EXPECT_EQ(painter.Panel().WrittenLines().at(1).toStdString(), "Renamed");
    const std::vector<int> row = ColumnsOf(image, 250, 370, 430, TopDownActive);
    ASSERT_GE(row.size(), 2u);
    EXPECT_NEAR((row.front() + row.back()) / 2.0, 400, 1.0);
}

TEST_F(TopDownPainterTest, NoStationNearTheDepthLeavesTheOriginAndTheHint)
{
    display.SetStationDepth(5000);
    TTopDownPainter painter(logs, display);
    const QImage image = Render(painter, 1000, 500);
    ASSERT_EQ(painter.Panel().WrittenLines().size(), 1u);
    EXPECT_EQ(painter.Panel().WrittenLines()[0], TTopDownStationInfoPainter::EmptyText);
    EXPECT_TRUE(ColumnsOf(image, 250, 0, 800, TopDownActive).empty());
}

TEST(TopDownPanelLayout, OneColumnWhenAllFitElseColumnsAcross)
{
    using S = TTopDownStationInfoPainter;
    // Tall: 5 lines of 12 with gaps of 3 need (5 + 1) x 15 = 90 < 444.
    auto layout = S::LayoutLines(QRect(6, 25, 182, 444), 5, 100, 12);
    EXPECT_EQ(layout.header, QRect(6, 25, 182, 12));
    ASSERT_EQ(layout.lines.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(layout.lines[i], QRect(6, 40 + 15 * i, 182, 12)) << i;
    // Flat: 69 high; columns of the longest line's width, 3 apart.
    layout = S::LayoutLines(QRect(6, 25, 482, 69), 5, 100, 12);
    EXPECT_EQ(layout.header, QRect(6, 25, 100, 12));
    const std::vector<QRect> flat = {{6, 40, 100, 12}, {6, 55, 100, 12}, {6, 70, 100, 12}, {109, 25, 100, 12},
                                     {109, 40, 100, 12}};
    EXPECT_EQ(layout.lines, flat);
    // Exactly (lines + 1) x 15 high is not enough for one column.
    layout = S::LayoutLines(QRect(6, 25, 482, 90), 5, 100, 12);
    EXPECT_EQ(layout.header.width(), 100);
    // Lower than one line: nothing.
    layout = S::LayoutLines(QRect(6, 25, 482, 11), 5, 100, 12);
    EXPECT_TRUE(layout.header.isNull());
    EXPECT_TRUE(layout.lines.empty());
}
