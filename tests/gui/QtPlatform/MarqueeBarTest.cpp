// The busy bar offscreen: pixel probes where a frame must put the moving
// block and where it must not be, frames stepped by hand, the frame timer
// following the busy and visible states, a range shown as a plain bar
// shows it, and no animation of the style behind any of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractAnimation>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QProgressBar>

#include "gui/QtPlatform/MarqueeBar.h"
#include "tests/gui/Forms/FormTestTools.h"
#include "tests/gui/QtPlatform/MarqueeGeometry.h"

namespace {

constexpr int BarWidth = 200;
constexpr int BarHeight = 24;
const TMarqueeGeometry Designed(QRect(0, 0, BarWidth, BarHeight));

void MakeBusy(TMarqueeBar& bar)
{
    bar.setTextVisible(false);
    bar.setRange(0, 0);
    bar.resize(BarWidth, BarHeight);
}

struct TEventCount : QObject {
    QEvent::Type Type;
    int Count = 0;
    explicit TEventCount(QEvent::Type type) : Type(type) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == Type) ++Count;
        return false;
    }
};

}  // namespace

TEST(MarqueeBar, TheBlockIsWhereItsFrameMustPutIt)
{
    // Frames at the start, in the middle, where the block just reaches the
    // right end, and where it has wrapped round to the left.
    for (const int frame : {0, 1, 7, 15, 16, 18, 19}) {
        SCOPED_TRACE(frame);
        TMarqueeBar bar;
        MakeBusy(bar);
        for (int i = 0; i < frame; ++i) bar.Step();
        ASSERT_EQ(bar.Frame(), frame);
        const QImage image = bar.grab().toImage();
        if (frame == 7 || frame == 18)
            image.save(
                QString::fromStdString((ArtefactDir() / ("MarqueeBar-" + std::to_string(frame) + ".png")).string()));
        const QColor highlight = bar.palette().color(QPalette::Highlight);
        const TMarqueeGeometry::TProbes probes = Designed.Probe(image, frame, highlight);
        EXPECT_EQ(probes.Wrong, std::vector<std::string>{});
        EXPECT_GT(probes.OnBlock, 3 * (Designed.BlockWidth - 4));
        EXPECT_GT(probes.Off, 3 * (Designed.Track.width() - Designed.BlockWidth - 4));
        // Outside the track the block never shows.
        for (const int x : {0, BarWidth / 2, BarWidth - 1})
            for (const int y : {0, BarHeight - 1}) EXPECT_NE(image.pixelColor(x, y), highlight) << x << "," << y;
    }
}

TEST(MarqueeBar, StepsWrapAfterAPassAndTheTimerMovesTheBlock)
{
    TMarqueeBar bar;
    MakeBusy(bar);
    const QImage first = bar.grab().toImage();
    bar.Step();
    EXPECT_NE(bar.grab().toImage(), first) << "a step moves the block";
    for (int i = 1; i < 20; ++i) bar.Step();
    EXPECT_EQ(bar.Frame(), 0);
    EXPECT_EQ(bar.grab().toImage(), first) << "a whole pass brings it back";

    bar.show();
    ASSERT_TRUE(bar.IsMarqueeRunning());
    const int start = bar.Frame();
    EXPECT_TRUE(SpinUntil([&] { return bar.Frame() != start; })) << "the bar's own timer steps it";
}

// A step repaints where the block was, to clear it, and where it now is;
// the rest of the groove is left as it was drawn.
TEST(MarqueeBar, AStepRepaintsWhereTheBlockWasAndIs)
{
    struct TPainted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } painted;
    TMarqueeBar bar;
    MakeBusy(bar);
    bar.installEventFilter(&painted);
    bar.show();
    ASSERT_TRUE(SpinUntil([&] { return !painted.region.isEmpty(); }));
    // From a frame in the middle and from one whose block wraps.
    for (const int from : {6, 17}) {
        SCOPED_TRACE(from);
        while (bar.Frame() != from) bar.Step();
        QCoreApplication::sendPostedEvents();
        bar.repaint();
        painted.region = QRegion();
        bar.Step();
        ASSERT_TRUE(SpinUntil([&] { return !painted.region.isEmpty(); }));
        // Were the timer to step it too, that would only add its next block.
        const QRegion wanted = Designed.Block(from) + Designed.Block(from + 1);
        EXPECT_TRUE(wanted.subtracted(painted.region).isEmpty()) << "all of the old and the new block";
        const int clear = Designed.Track.left() + (from == 6 ? 170 : 100);
        EXPECT_FALSE(painted.region.contains(QPoint(clear, Designed.Track.center().y()))) << "not the whole groove";
    }
    bar.removeEventFilter(&painted);
}

TEST(MarqueeBar, TheTimerRunsOnlyWhileBusyAndVisible)
{
    QWidget window;
    auto* bar = new TMarqueeBar(&window);
    MakeBusy(*bar);
    EXPECT_FALSE(bar->IsMarqueeRunning()) << "never shown";
    window.show();
    EXPECT_TRUE(bar->IsMarqueeRunning());
    window.hide();
    EXPECT_FALSE(bar->IsMarqueeRunning()) << "its window hidden";
    window.show();
    ASSERT_TRUE(bar->IsMarqueeRunning());
    bar->hide();
    EXPECT_FALSE(bar->IsMarqueeRunning()) << "the bar hidden";
    bar->show();
    ASSERT_TRUE(bar->IsMarqueeRunning());
    bar->setRange(0, 100);
    bar->setValue(30);
    EXPECT_TRUE(SpinUntil([&] { return !bar->IsMarqueeRunning(); })) << "a range of its own";
    bar->setRange(0, 0);
    EXPECT_TRUE(SpinUntil([&] { return bar->IsMarqueeRunning(); })) << "busy again";
    window.showMinimized();
    EXPECT_TRUE(SpinUntil([&] { return !bar->IsMarqueeRunning(); })) << "its window minimised";
    window.showNormal();
    EXPECT_TRUE(SpinUntil([&] { return bar->IsMarqueeRunning(); })) << "its window restored";
}

TEST(MarqueeBar, LeavingBusyShowsTheValueAsAPlainBarDoes)
{
    TMarqueeBar bar;
    MakeBusy(bar);
    bar.show();
    for (int i = 0; i < 5; ++i) bar.Step();
    (void)bar.grab();
    bar.setRange(0, 100);
    bar.setValue(40);
    QProgressBar plain;
    plain.setTextVisible(false);
    plain.setRange(0, 100);
    plain.setValue(40);
    plain.resize(BarWidth, BarHeight);
    plain.show();
    EXPECT_EQ(bar.grab().toImage(), plain.grab().toImage());
}

TEST(MarqueeBar, NoStyleAnimationRunsBehindTheBusyBar)
{
    TMarqueeBar bar;
    MakeBusy(bar);
    TEventCount updates(QEvent::StyleAnimationUpdate);
    bar.installEventFilter(&updates);
    bar.show();
    // Three frames of its own: the event loop has run through many of the
    // display's frames.
    int steps = 0;
    int last = bar.Frame();
    ASSERT_TRUE(SpinUntil([&] {
        if (bar.Frame() != last) ++steps, last = bar.Frame();
        return steps >= 3;
    }));
    EXPECT_EQ(updates.Count, 0);
    EXPECT_TRUE(bar.findChildren<QAbstractAnimation*>().isEmpty());
    bar.removeEventFilter(&updates);
}
