// The survey buttons on the program's tool thread against the simulated
// tool over a pseudo-terminal: a pressed start reaches the wire, and the
// next refresh turns the buttons to the running survey.
#include <algorithm>
#include <filesystem>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QObject>

#include <gtest/gtest.h>

#include "core/Settings/SurveySettings.h"
#include "gui/Presenters/QVThreadPresenter.h"
#include "gui/Presenters/SurveyActionsPresenter.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/ToolThread/ToolHarness.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimCalibration.h"
#include "tests/support/CountingSettingsPresenter.h"
#include "tests/support/RecordingLongProgressHost.h"
#include "tests/support/WaitUntil.h"

namespace {

// Joins a simulated tool on a pseudo-terminal, the harness's tool and the presenter thread under
// test. The test body stays on its own thread and hands connection work over through OnToolThread.
class SurveyButtonsOverPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
        // The digest repeats the calibration's serial so that both describe the same tool, and
        // both are in place before Reconnect below opens the link.
        link.sim.SetCalibrationRecord(cal.RecordBytes());
        qvsim::TSimDigest digest;
        digest.serial = cal.serial;
        link.sim.SetDigest(digest);
        // What the settings ask of a survey start: a latitude and a folder to write in.
        ASSERT_TRUE(h.settings.GetSurveySettings().SetLatitude(0.9));
        std::filesystem::create_directories(h.folder.Path() / "surveys");
        const std::string port = link.PortName();
        // ASSERT_TRUE inside the lambda leaves only the lambda: if Reconnect fails, the direct
        // state and the command modes are not set, but SetUp still goes on to bind the actions.
        OnToolThread([this, port] {
            TConnectionManager& manager = thread->ConnectionManager();
            manager.UseSerialConnection(port);
            ASSERT_TRUE(manager.Reconnect());
            manager.GetActiveConnection().ConnectionState().SetDirect();
            manager.GetCommunicator().EnablePrefixedCommands();
            manager.GetCommunicator().EnableOnesComplement();
        });
        presenter.BindMemoryActions(&memorySurvey, &memoryMeasurement, &download, &viewTimeDepth);
        presenter.BindWirelineActions(&wirelineSurvey, &wirelineMeasurement, &lastGyro, &accel);
    }
    void TearDown() override
    {
        thread->StopTimer();
        // Closing while the tool surveys asks whether to reset it: no.
        if (h.tool.IsInSurvey()) h.progress.dialogs.Press(qvp::answer::No);
        // The No has to be given before this, because the question comes up while the thread
        // object closes. Checking framing errors afterwards also covers what closing sent. The
        // presenter was built on *thread, so nothing may call it from here on.
        thread.reset();
        EXPECT_TRUE(link.sim.FramingErrors().empty());
    }
    // Runs `work` as a queued action and waits until it has run and been popped.
    void OnToolThread(const std::function<void()>& work)
    {
        ASSERT_TRUE(RunAsQueuedAction(*thread, work, WaitUntil));
    }
    // Matches a whole command, not a part of one.
    bool Sent(const std::string& command) const
    {
        const auto commands = link.sim.Commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    // Members are built in this order and destroyed in reverse: the thread takes h's parts, and
    // the presenter takes h and *thread, so each must stay below what it uses.
    TLinkClock clock{ELink::Pty};
    TToolHarness h;
    TSimToolLink link{ELink::Pty};
    TRecordingLongProgressHost windows{h.progress.ui};
    QObject owner;
    // Held by pointer so that TearDown can end it while the harness and the link still exist.
    std::unique_ptr<TQVThreadPresenter> thread =
        std::make_unique<TQVThreadPresenter>(h.main, nullptr, &owner, h.packetsLog, h.commLog);
    TCountingSettingsPresenter settingsPresenter;
    TSurveyActionsPresenter presenter{h.tool, *thread, h.settings, settingsPresenter};
    QAction memorySurvey, memoryMeasurement, download, viewTimeDepth;
    QAction wirelineSurvey, wirelineMeasurement, lastGyro, accel;
};

}  // namespace

TEST_F(SurveyButtonsOverPty, StartWirelineSurveyPutsTheStartOnTheWireAndTurnsTheButtons)
{
    presenter.Refresh();
    ASSERT_EQ(wirelineSurvey.text(), "Start Wireline Survey");
    ASSERT_TRUE(wirelineSurvey.isEnabled());
    EXPECT_FALSE(wirelineMeasurement.isEnabled());
    // The baseline for the check after the press: without it, a start sent during connection would
    // pass as the button's.
    ASSERT_FALSE(Sent("terminal 0x01"));

    wirelineSurvey.trigger();
    // The press only starts work that the tool thread finishes, so both conditions are awaited:
    // the survey state can turn while the action is still queued.
    ASSERT_TRUE(WaitUntil([&] { return h.tool.IsWirelineSurvey() && !thread->HasItems(); }))
        << (h.ProgressTexts().empty() ? std::string() : h.ProgressTexts().back());
    EXPECT_TRUE(Sent("terminal 0x01")) << "the wireline survey start";
    // The latitude and folder from SetUp satisfy the start, so the settings are not brought up.
    EXPECT_EQ(settingsPresenter.Shown, 0);

    presenter.Refresh();
    EXPECT_EQ(wirelineSurvey.text(), "Stop Wireline Survey");
    EXPECT_TRUE(wirelineSurvey.isEnabled());
    EXPECT_EQ(wirelineMeasurement.text(), "Start Measurement");
    EXPECT_TRUE(wirelineMeasurement.isEnabled());
    EXPECT_FALSE(viewTimeDepth.isEnabled());
}
