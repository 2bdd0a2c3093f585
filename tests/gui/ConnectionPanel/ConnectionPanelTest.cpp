// The connection status panel rendered offscreen: layout shares, texts,
// frame and bar colours, the link box per connection type, and the lamps.
#include <chrono>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "gui/ConnectionPanel/CommIndicator.h"
#include "gui/ConnectionPanel/ConnectionPresenter.h"
#include "gui/ConnectionPanel/DirectTypePresenter.h"
#include "gui/ConnectionPanel/LampShape.h"
#include "gui/ConnectionPanel/ModemTypePresenter.h"
#include "gui/ConnectionPanel/PanelColours.h"
#include "gui/ConnectionPanel/UnknownTypePresenter.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"

namespace {

// Sets up a connection over a fake driver and a fake tool, has the panel build its widgets from
// them, and checks texts, sizes and colours, many of them as pixels of a grabbed picture. A test
// brings the connection into the wanted state first and then calls Show, since the type of link
// box is settled when the panel is built. The lamp tests put a manual clock in place of the real
// one, so that time limits can be met to the millisecond. One test sends from a second thread to
// check that the lamps wake on this one.
const QColor Green = ToQColor(PanelColours::Green);
const QColor Red = ToQColor(PanelColours::Red);

// Lines is both what the tool reports and what decides validity: a first entry of "-" means
// nothing has been read. It must not become empty, as IsInfoValid looks at its front element.
class TFakeToolInfo : public IToolInfo {
public:
    // The name is the base of the panel's caption: "Quovane" appears there as "QuovaneTool".
    TFakeToolInfo() : IToolInfo("Quovane") {}
    void ResetInfo() override { Lines = {"-", "-", "-", "FFFFFFFF"}; }
    void WriteIdentity(std::vector<std::string>& lines) override { lines = Lines; }
    bool IsInfoValid() override { return Lines.front() != "-"; }
    std::vector<std::string> Lines = {"SN 1234", "V 2.10", "Rev C", "00000000"};
};

// The order of the members matters. The dispatcher and the driver come before the scopes that
// refer to them, and the panel is last, so it is destroyed while the connection, the tool and the
// host window it uses still exist.
class ConnectionPanel : public ::testing::Test {
protected:
    ConnectionPanel() { host.resize(800, 120); }

    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services{&dispatcher, nullptr};
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    TFakeToolInfo tool;
    QWidget host;
    TConnectionPresenter panel{active, tool};

    // Brings the link up and feeds status lines for both modems: upper-case keys reach the uphole
    // one, lower-case keys the downhole one. The validity flags are set after the lines so that
    // the arguments have the last word. A failed assertion here ends this helper but not the
    // calling test.
    void ConnectModem(bool upholeValid, bool downholeValid)
    {
        driver.SetDevices({{0, "WL0001", "KRV Wireline Interface R1"}});
        ASSERT_TRUE(active.bConnect());
        TModemState& modem = active.ConnectionState().ModemCommunicator();
        for (const char* line : {"SW\t1.008*", "HW\t3.0*", "SN\tW12-3456*", "sw\t1.008*", "hw\t3.0*", "sn\tW12-3457*"})
            modem.bParseStatusLine(line);
        modem.Uphole.SetStatusValid(upholeValid);
        modem.Downhole.SetStatusValid(downholeValid);
        active.ConnectionState().RecordReadSuccess();
    }

    // May be called again after a change of state or size, because each call builds the panel
    // anew. Events are served before the grab so that pending layout and painting are done.
    QImage Show()
    {
        host.show();
        panel.Build(&host);
        QApplication::processEvents();
        return host.grab().toImage();
    }

    // The colour in the middle of the frame strip at the left edge of a box.
    static QColor FrameColour(const QImage& image, QWidget* inner)
    {
        // The box's parent carries the frame. One pixel in from its left edge at half height lies
        // in the strip, and window coordinates fit the picture because Show grabs the top-level
        // window.
        const QWidget* outer = inner->parentWidget();
        const QPoint at = outer->mapTo(outer->window(), QPoint(1, outer->height() / 2));
        return image.pixelColor(at);
    }

    static QColor CentreColour(const QImage& image, QWidget* widget)
    {
        return image.pixelColor(widget->mapTo(widget->window(), widget->rect().center()));
    }
};

std::string Text(QLabel* label) { return label->text().toStdString(); }

}  // namespace

TEST_F(ConnectionPanel, ConnectedModemLinkShowsGreenFramesAndTheModemBoxes)
{
    ConnectModem(true, true);
    const QImage image = Show();

    EXPECT_EQ(panel.PcList()->Lines(), (std::vector<std::string>{"WL0001", "Modem", "D2XX"}));
    EXPECT_EQ(Text(panel.ToolCaption()), "QuovaneTool");
    EXPECT_EQ(panel.ToolList()->Lines(), tool.Lines);
    EXPECT_EQ(FrameColour(image, panel.PcBox()), Green);
    EXPECT_EQ(FrameColour(image, panel.ToolBox()), Green);

    auto* modem = dynamic_cast<TModemTypePresenter*>(&panel.LinkPresenter());
    ASSERT_NE(modem, nullptr);
    // The order is serial number, software, hardware, whatever order the status lines came in:
    // ConnectModem sends SW, HW, SN.
    EXPECT_EQ(modem->UpholeList()->Lines(), (std::vector<std::string>{"W12-3456", "1.008", "3.0"}));
    EXPECT_EQ(modem->DownholeList()->Lines(), (std::vector<std::string>{"W12-3457", "1.008", "3.0"}));
    EXPECT_EQ(FrameColour(image, modem->UpholeBox()), Green);
    EXPECT_EQ(FrameColour(image, modem->DownholeBox()), Green);
    EXPECT_EQ(modem->Bar()->Caption(), "Wireline");
    const QRect band = modem->Bar()->Band();
    // Probed just inside the band's corner instead of its centre, where the letters of the caption
    // could give another colour.
    const QPoint bandEdge = modem->Bar()->mapTo(&host, QPoint(band.left() + 1, band.top() + 1));
    EXPECT_EQ(image.pixelColor(bandEdge), Green);
}

TEST_F(ConnectionPanel, OnlyTheUpholeModemAnsweringLeavesTheWirelineRed)
{
    ConnectModem(true, false);
    const QImage image = Show();
    auto* modem = dynamic_cast<TModemTypePresenter*>(&panel.LinkPresenter());
    ASSERT_NE(modem, nullptr);
    EXPECT_EQ(FrameColour(image, modem->UpholeBox()), Green);
    EXPECT_EQ(FrameColour(image, modem->DownholeBox()), Red);
    EXPECT_EQ(modem->Bar()->Colour(), Red);
}

TEST_F(ConnectionPanel, NoLinkShowsRedFramesAndAPlainBar)
{
    const QImage image = Show();
    EXPECT_EQ(panel.PcList()->Lines(), (std::vector<std::string>{"-", "Not Connected", "D2XX"}));
    EXPECT_EQ(FrameColour(image, panel.PcBox()), Red);
    // The fake tool's information is valid here, its first line being "SN 1234", so the red shows
    // that valid tool data alone does not turn the frame green.
    EXPECT_EQ(FrameColour(image, panel.ToolBox()), Red);
    auto* plain = dynamic_cast<TUnknownTypePresenter*>(&panel.LinkPresenter());
    ASSERT_NE(plain, nullptr);
    // A horizontal band through the middle of the link box, nothing above it.
    TLinkBar* bar = plain->Bar();
    EXPECT_EQ(CentreColour(image, bar), Red);
    EXPECT_EQ(bar->Band().height(), 14);
    // Two pixels below the top of the bar is outside the 14-pixel band, so the colour must differ
    // there.
    EXPECT_NE(image.pixelColor(bar->mapTo(&host, QPoint(bar->width() / 2, 2))), Red);
}

TEST_F(ConnectionPanel, BoxesShareTheWidthOrTheHeight)
{
    Show();
    const auto width = [](QWidget* inner) { return inner->parentWidget()->width(); };
    // The boxes share 800 pixels as 20, 10, 50 and 20 percent: 160 + 80 + 400 + 160. One pixel is
    // allowed for rounding.
    EXPECT_NEAR(width(panel.PcBox()), 160, 1);
    EXPECT_NEAR(width(panel.LampBox()), 80, 1);
    EXPECT_NEAR(width(panel.LinkBox()), 400, 1);
    EXPECT_NEAR(width(panel.ToolBox()), 160, 1);
    // The lamp box is taller than wide here: send lamp above the reply lamp.
    const auto lampAt = [&](QWidget* lamp) { return lamp->mapTo(&host, QPoint()); };
    EXPECT_LT(lampAt(panel.Indicator().SendLamp()).y(), lampAt(panel.Indicator().ReplyLamp()).y());

    // With the sides swapped the same shares apply to the height, so 800 again gives 160 and 400.
    host.resize(120, 800);
    Show();
    const auto height = [](QWidget* inner) { return inner->parentWidget()->height(); };
    EXPECT_NEAR(height(panel.PcBox()), 160, 1);
    EXPECT_NEAR(height(panel.LinkBox()), 400, 1);
    // With no link, this presenter is also found as a TUnknownTypePresenter in other tests, so the
    // object has to be of both types.
    auto* plain = dynamic_cast<TDirectTypePresenter*>(&panel.LinkPresenter());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Bar()->Band().width(), 14);  // a vertical band
    // Now the lamp box is wider than tall: the lamps side by side.
    EXPECT_LT(lampAt(panel.Indicator().SendLamp()).x(), lampAt(panel.Indicator().ReplyLamp()).x());
}

TEST_F(ConnectionPanel, ASecondShowingRebuildsEverythingAndFollowsTheType)
{
    Show();
    // A QPointer turns null when its object is destroyed, which tells a real rebuild from widgets
    // merely hidden or reused.
    QPointer<QWidget> oldGrid = panel.StatusGrid();
    QPointer<TLampShape> oldLamp = panel.Indicator().ReplyLamp();
    EXPECT_NE(dynamic_cast<TUnknownTypePresenter*>(&panel.LinkPresenter()), nullptr);

    ConnectModem(true, true);
    Show();
    EXPECT_TRUE(oldGrid.isNull());
    EXPECT_TRUE(oldLamp.isNull());
    EXPECT_NE(panel.Indicator().ReplyLamp(), nullptr);
    EXPECT_NE(dynamic_cast<TModemTypePresenter*>(&panel.LinkPresenter()), nullptr);
    // ConnectModem has just recorded a read, so a lamp is lit and the timer has something to
    // follow.
    EXPECT_TRUE(panel.Indicator().IsTimerRunning());
}

TEST_F(ConnectionPanel, AListShowsOnlyTheLinesThatFit)
{
    TLineList list(nullptr);
    // Room for two and a half lines: the half line does not count, so two of the four lines set
    // remain, and Lines returns those instead of all that was given.
    list.resize(100, 2 * list.ItemHeight() + list.ItemHeight() / 2);
    list.SetLines(tool.Lines);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"SN 1234", "V 2.10"}));
}

// Look works out colours and countdown from the tracker and the clock alone, so no widget is
// needed.
TEST(CommIndicatorLook, LampsFollowTheTracker)
{
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock(clock);
    TConnectionTracker tracker;
    using PanelColours::Green, PanelColours::Idle, PanelColours::Red, PanelColours::Waiting;

    auto look = TCommIndicator::Look(tracker);
    EXPECT_EQ(look.Reply, Idle);
    EXPECT_EQ(look.Send, Idle);
    EXPECT_EQ(look.Countdown, "");

    tracker.SetReplyDeadline(clock.TickMs() + 5000);
    EXPECT_EQ(TCommIndicator::Look(tracker).Reply, Waiting);
    EXPECT_EQ(TCommIndicator::Look(tracker).Countdown, "5.0");
    // The clock is now one second past the deadline; the countdown stops at zero and does not go
    // negative.
    clock.Advance(6000);
    EXPECT_EQ(TCommIndicator::Look(tracker).Countdown, "0.0");  // passed, still pending

    tracker.RecordReadSuccess();
    EXPECT_EQ(TCommIndicator::Look(tracker).Reply, Green);
    // The limit is inclusive: at an age of exactly 350 ms the lamp is still lit, one millisecond
    // later it is not.
    clock.Advance(350);
    EXPECT_EQ(TCommIndicator::Look(tracker).Reply, Green);
    clock.Advance(1);
    // Idle and not Waiting: the successful read has also ended the pending reply.
    EXPECT_EQ(TCommIndicator::Look(tracker).Reply, Idle);
    tracker.RecordReadFailure();
    EXPECT_EQ(TCommIndicator::Look(tracker).Reply, Red);
    EXPECT_EQ(TCommIndicator::Look(tracker).Countdown, "");

    tracker.RecordTx();
    clock.Advance(350);
    EXPECT_EQ(TCommIndicator::Look(tracker).Send, Green);
    clock.Advance(1);
    EXPECT_EQ(TCommIndicator::Look(tracker).Send, Idle);
}

TEST_F(ConnectionPanel, TickPaintsTheLampsAndTheCountdown)
{
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock(clock);
    Show();
    TConnectionState& state = active.ConnectionState();
    // The clock stands still from here to the tick, so the countdown reads exactly "5.0".
    state.SetReplyDeadline(clock.TickMs() + 5000);
    state.RecordTx();
    panel.Indicator().Tick();
    EXPECT_EQ(panel.Indicator().ReplyLamp()->Colour(), ToQColor(PanelColours::Waiting));
    EXPECT_EQ(panel.Indicator().SendLamp()->Colour(), Green);
    EXPECT_EQ(Text(panel.Indicator().CountdownLabel()), "5.0");
    // A new picture is needed, as the one taken in Show dates from before the send.
    const QImage image = host.grab().toImage();
    EXPECT_EQ(CentreColour(image, panel.Indicator().SendLamp()), Green);
}

TEST_F(ConnectionPanel, IdleLampsRestTheirTimerUntilTheLinkIsUsed)
{
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock(clock);
    // Looked at before any event is served: the timer's own tick would
    // otherwise find the idle lamps first and rest it.
    host.show();
    panel.Build(&host);
    ASSERT_TRUE(panel.Indicator().IsTimerRunning());
    panel.Indicator().Tick();  // both lamps idle: nothing to follow
    EXPECT_FALSE(panel.Indicator().IsTimerRunning());

    // A send from another thread wakes the lamps on this one.
    TConnectionState& state = active.ConnectionState();
    // The thread is joined first, so the send is fully recorded, and its wake-up takes effect once
    // the loop below serves this thread's events.
    std::thread([&state] { state.RecordTx(); }).join();
    // The guard uses real time because the manual clock does not move by itself and would never
    // end the loop.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!panel.Indicator().IsTimerRunning() && std::chrono::steady_clock::now() < guard)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(panel.Indicator().IsTimerRunning());
    EXPECT_EQ(panel.Indicator().SendLamp()->Colour(), Green);

    // At exactly RecentMs the send still counts as recent, so the timer must go on; one
    // millisecond more lets it rest.
    clock.Advance(TCommIndicator::RecentMs);
    panel.Indicator().Tick();
    EXPECT_TRUE(panel.Indicator().IsTimerRunning()) << "still lit";
    clock.Advance(1);
    panel.Indicator().Tick();
    EXPECT_FALSE(panel.Indicator().IsTimerRunning());
    EXPECT_EQ(panel.Indicator().SendLamp()->Colour(), ToQColor(PanelColours::Idle));
}
