// The planning and top-down views in a window: clicks, the window's wheel,
// the view actions, the report picture, and the top-down station steps.
// Station pixels come from a painter of the view's size drawn apart.
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Painters/PlanningPainter.h"
#include "gui/Presenters/PlanningPresenter.h"
#include "gui/Presenters/TopDownPresenter.h"
#include "gui/QtPlatform/PaintBox.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

// The size of the view under test. The reference painter in the click test draws at the same size,
// so the station pixels it reports are also valid click positions in the view.
constexpr int BoxW = 800;
constexpr int BoxH = 600;

// Counts the paint events of the widget it is installed on as an event filter.
class TPaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the watched widget still paints itself.
        return false;
    }
};

// Width of the run of `colour` through (x, y) along the row.
int RunWidth(const QImage& image, int x, int y, std::uint32_t colour)
{
    // A start pixel of another colour gives 0, which keeps "no marker here" apart from a run of
    // one pixel.
    if (PixelColour(image, x, y) != colour) return 0;
    int left = x, right = x;
    while (left > 0 && PixelColour(image, left - 1, y) == colour) --left;
    while (right + 1 < image.width() && PixelColour(image, right + 1, y) == colour) ++right;
    // Both ends are inclusive: a run over columns 3 to 7 gives 7 - 3 + 1 = 5.
    return right - left + 1;
}

// sendEvent delivers before it returns, so a caller can read the zoom on the next line. The delta
// is in eighths of a degree, which makes 120 one notch of a common wheel.
void SendWheel(QWidget* target, QPoint local, int delta)
{
    QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// `button` is the one that caused the event and `buttons` those held once it has happened. A press
// therefore names its button in both, a release leaves it out of `buttons`, and a move passes
// NoButton with the held ones in `buttons`.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// A window with the view on the left and a plain neighbour widget on the right. Each test makes
// its presenter as a local, so the presenter is gone before the window deletes the view.
class PlotPresenters : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PinPlotFonts(); }
    void SetUp() override
    {
        PadWells::Add(logs);
        window.resize(BoxW + 200, BoxH);
        box->setGeometry(0, 0, BoxW, BoxH);
        other->setGeometry(BoxW, 0, 200, BoxH);
        // Showing the window and serving its events here gets the first layout and paint done
        // before a test attaches a presenter.
        window.show();
        QApplication::processEvents();
    }

    // Declared before its two children because their initialisers take its address; as their
    // parent it also deletes them.
    QWidget window;
    TPaintBox* box = new TPaintBox(&window);
    QWidget* other = new QWidget(&window);
    TSurveyLogs logs;
    TDisplaySettings display;
};

}  // namespace

TEST_F(PlotPresenters, AClickOnAStationSelectsItAndDrawsItsLargerMarker)
{
    TPlanningPresenter presenter(box, logs, display);
    EXPECT_TRUE(box->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);

    // A second painter over the same logs and settings tells where a station lies without asking
    // the presenter being tested.
    TPlanningPainter reference(logs, display);
    QImage drawn(BoxW, BoxH, QImage::Format_RGB32);
    {
        QPainter canvas(&drawn);
        reference.Paint(BoxW, BoxH, canvas, true, true, true);
    }
    const TStationIdentity second{"Active", 200000, false};
    // The result of FindPlotted is dereferenced directly, so the identity above has to match a
    // station that the reference painter plotted.
    const QPointF p = reference.MainGraph().StationPoint(*reference.MainGraph().FindPlotted(second));
    const QPoint at(static_cast<int>(std::trunc(p.x())), static_cast<int>(std::trunc(p.y())));

    const QImage before = box->grab().toImage();
    // The right button goes first, while nothing is selected; after the left click a selection
    // would be there either way.
    QTest::mouseClick(box, Qt::RightButton, {}, at);
    EXPECT_FALSE(presenter.Painter().SelectedStation()) << "only the left button clicks";
    QTest::mouseClick(box, Qt::LeftButton, {}, at);
    EXPECT_EQ(presenter.Painter().SelectedStation(), second);
    const QImage after = box->grab().toImage();
    SaveArtefact(after, "planning_view_selected");
    // The row through the marker's centre: a 6-px circle with its 1-px rim
    // when plain, a 10-px one with its rim when selected.
    const int y = at.y();
    // Even with the rim counted on both sides the plain marker is 6 + 2 = 8 px wide, so 10
    // separates the two sizes.
    EXPECT_LT(RunWidth(before, at.x(), y, PadWells::ActiveColour), 10);
    // RunWidth gives 0 on a pixel of another colour, so this also proves that the marker covers
    // the clicked point.
    EXPECT_GE(RunWidth(after, at.x(), y, PadWells::ActiveColour), 10);
}

TEST_F(PlotPresenters, TheWindowsWheelZoomsOnlyOverTheView)
{
    TPlanningPresenter presenter(box, logs, display);
    QAction in, out, inSmall, outSmall;
    presenter.BindMouseWheel(&window);
    // The null stands in the place of `outSmall`, which stays unbound and so keeps its empty text.
    presenter.BindZoomActions(&in, &out, &inSmall, nullptr);
    EXPECT_EQ(in.text(), "Zoom &In");
    EXPECT_EQ(inSmall.text(), "Zoom In Small &Graph");
    EXPECT_EQ(outSmall.text(), "");
    (void)box->grab();
    const double start = presenter.Painter().MainGraph().GetZoom();

    TPaintCounter counter;
    // Installed after the grab above, so that paint is not counted.
    box->installEventFilter(&counter);
    // The position is local to the neighbour: (50, 50) there is (850, 50) in the window, to the
    // right of the view's 800 px.
    SendWheel(other, QPoint(50, 50), 120);
    // A repaint requested with update() waits in the event queue, so it must be served before the
    // count is read.
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(presenter.Painter().MainGraph().GetZoom(), start);
    EXPECT_GE(counter.paints, 1) << "the view repaints all the same";

    SendWheel(box, QPoint(BoxW / 2, BoxH / 4), 120);
    EXPECT_GT(presenter.Painter().MainGraph().GetZoom(), start);
    const double once = presenter.Painter().MainGraph().GetZoom();
    SendWheel(box, QPoint(BoxW / 2, BoxH / 4), -120);
    // The notch back has to reduce the zoom; an exact return to the start value is not required.
    EXPECT_LT(presenter.Painter().MainGraph().GetZoom(), once);
    box->removeEventFilter(&counter);
}

TEST_F(PlotPresenters, ViewActionsSwitchTheInsetOnlyAndResetTheZoom)
{
    TPlanningPresenter presenter(box, logs, display);
    QAction northEast, leftMd;
    presenter.BindViewActions(&northEast, &leftMd);
    EXPECT_EQ(northEast.text(), "View &North vs East");
    EXPECT_EQ(leftMd.text(), "View &Left vs MD");
    (void)box->grab();
    const double start = presenter.Painter().MainGraph().GetZoom();
    presenter.ZoomIn();
    presenter.ZoomInSmallGraph();
    // Guards the reset checks below: had the zoom not moved, finding it at `start` would prove
    // nothing.
    ASSERT_NE(presenter.Painter().MainGraph().GetZoom(), start);

    leftMd.trigger();
    SaveArtefact(box->grab().toImage(), "planning_view_left_md");
    // The main graph's axes are the same here as after the other action further down; the inset's
    // pair is what differs, 16 and 32 against 4 and 2.
    EXPECT_EQ(presenter.Painter().MainGraph().HorizontalAxis(), 8);
    EXPECT_EQ(presenter.Painter().MainGraph().VerticalAxis(), 1);
    EXPECT_EQ(presenter.Painter().InsetGraph().HorizontalAxis(), 16);
    EXPECT_EQ(presenter.Painter().InsetGraph().VerticalAxis(), 32);
    EXPECT_DOUBLE_EQ(presenter.Painter().MainGraph().GetZoom(), start);

    // The previous action put the zoom back, so it is moved again to give the second action
    // something to reset.
    presenter.ZoomIn();
    northEast.trigger();
    (void)box->grab();
    EXPECT_EQ(presenter.Painter().MainGraph().HorizontalAxis(), 8);
    EXPECT_EQ(presenter.Painter().MainGraph().VerticalAxis(), 1);
    EXPECT_EQ(presenter.Painter().InsetGraph().HorizontalAxis(), 4);
    EXPECT_EQ(presenter.Painter().InsetGraph().VerticalAxis(), 2);
    EXPECT_DOUBLE_EQ(presenter.Painter().MainGraph().GetZoom(), start);
}

TEST_F(PlotPresenters, OnlyTheLeftButtonDrags)
{
    TPlanningPresenter presenter(box, logs, display);
    (void)box->grab();
    // Read after the grab, so that the rectangle comes from a finished paint.
    const QRect legend = presenter.Painter().LegendRect();
    const QPoint on(legend.x() + 10, legend.y() + 5);
    const QPoint away = on - QPoint(200, 150);

    // The pointer arrives over the legend before any button goes down.
    SendMouse(box, QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    // The right button makes the same press, move and release as the left one below, so the button
    // is the one difference between the two drags.
    SendMouse(box, QEvent::MouseButtonPress, on, Qt::RightButton, Qt::RightButton);
    SendMouse(box, QEvent::MouseMove, away, Qt::NoButton, Qt::RightButton);
    SendMouse(box, QEvent::MouseButtonRelease, away, Qt::RightButton, Qt::NoButton);
    (void)box->grab();
    EXPECT_EQ(presenter.Painter().LegendRect(), legend);

    // The first drag ended away from the legend, so the pointer is brought back over it before the
    // next press.
    SendMouse(box, QEvent::MouseMove, on, Qt::NoButton, Qt::NoButton);
    SendMouse(box, QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
    (void)box->grab();
    // Asks for a changed position, not an exact landing place.
    EXPECT_NE(presenter.Painter().LegendRect().topLeft(), legend.topLeft()) << "the left button moves it";
}

TEST_F(PlotPresenters, TheReportPictureHasNoInfoBox)
{
    TPlanningPresenter presenter(box, logs, display);
    const QImage view = box->grab().toImage();
    const QRect info = presenter.Painter().InfoBoxRect();
    // Counts the pixels in the text colour of the info box. QRect's right() and bottom() are the
    // last column and row inside it, hence the <= in both loops.
    const auto countText = [](const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += PixelColour(image, x, y) == TSurveyInfoBoxPainter::TextColour ? 1 : 0;
        return n;
    };
    // Shows that the count finds the text in the view; without this, a count of 0 in the report
    // would mean little.
    ASSERT_GT(countText(view, info), 0) << "the view shows the info box";

    QImage picture(740, 980, QImage::Format_RGB32);
    // Magenta marks what stays unpainted; the last check looks for it at the centre of the
    // picture, (370, 490).
    picture.fill(Qt::magenta);
    presenter.PaintReport(picture);
    SaveArtefact(picture, "planning_report");
    EXPECT_EQ(picture.size(), QSize(740, 980));
    // Where the box would sit, scaled from the view to the picture, with room to spare.
    const QRect scaled(0, 0, (info.right() + 40) * 740 / BoxW, (info.bottom() + 40) * 980 / BoxH);
    // The area runs from the top left corner. With a box ending at (200, 100) in the view, it
    // would be 240 * 740 / 800 = 222 wide and 140 * 980 / 600 = 228 high.
    EXPECT_EQ(countText(picture, scaled), 0);
    EXPECT_NE(PixelColour(picture, 370, 490), 0xFF00FFu) << "the picture is drawn";
}

TEST_F(PlotPresenters, TopDownStepsThroughTheActiveStations)
{
    // Own logs with one active survey at depths 10, 20 and 30, so each step has a known target.
    TSurveyLogs three;
    AddLog(three, {"Active", TSurveyLogSettings::ActiveSurvey, 0xB4641E, 10, {0, 0, 0, 0},
                   {{10, 5, 30}, {20, 10, 30}, {30, 15, 30}}});
    TTopDownPresenter presenter(box, three, display);
    QAction next, previous, onStation, onAll;
    presenter.BindStationActions(&next, &previous);
    presenter.BindCenterActions(&onStation, nullptr);
    EXPECT_EQ(next.text(), "Next Station");
    EXPECT_EQ(previous.text(), "Previous Station");
    EXPECT_EQ(onStation.text(), "Center On Station");
    EXPECT_EQ(onAll.text(), "");
    // Making the presenter and binding its actions must not choose a station yet.
    ASSERT_FALSE(display.HasStationDepth());

    // With no depth set, the step counts from the first station: it lands on 20, not on 10.
    next.trigger();
    EXPECT_DOUBLE_EQ(display.GetStationDepth(), 20);
    next.trigger();
    EXPECT_DOUBLE_EQ(display.GetStationDepth(), 30);
    previous.trigger();
    EXPECT_DOUBLE_EQ(display.GetStationDepth(), 20);
    SaveArtefact(box->grab().toImage(), "top_down_view");

    onStation.trigger();
    EXPECT_TRUE(display.GetCenterOnStation());
    // Switching the centring on or off must leave the selected station as it was.
    EXPECT_DOUBLE_EQ(display.GetStationDepth(), 20);
    // Called directly, because its action was bound as null above.
    presenter.CenterOnAll();
    EXPECT_FALSE(display.GetCenterOnStation());
    EXPECT_DOUBLE_EQ(display.GetStationDepth(), 20);
}

// With no station to step to, both steps and a paint must do nothing to the depth instead of
// storing a made-up one.
TEST_F(PlotPresenters, TopDownWithoutLogsLeavesTheDepthUnset)
{
    TSurveyLogs none;
    TTopDownPresenter presenter(box, none, display);
    QAction next, previous;
    presenter.BindStationActions(&next, &previous);
    next.trigger();
    previous.trigger();
    (void)box->grab();
    EXPECT_FALSE(display.HasStationDepth());
}

TEST_F(PlotPresenters, TheFirstTopDownPaintSelectsTheFirstStation)
{
    TTopDownPresenter presenter(box, logs, display);
    (void)box->grab();
    // No action is triggered here: the paint alone sets the depth, to the 100 of the first station
    // in the fixture's logs.
    EXPECT_DOUBLE_EQ(display.GetStationDepth(), 100);
}
