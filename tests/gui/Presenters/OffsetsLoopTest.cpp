// The whole way to a new offset: the offsets dialog's "Set Tool Face Offset"
// queues the offsets action on the program's tool thread, which shows the
// wizard on the user-interface thread, writes the settings file and opens
// the offsets dialog again through the settings presenter. The real dialogs
// are shown; a timer on the user-interface thread plays the operator.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "tests/support/CapturedLog.h"
#include "tests/gui/Forms/ConnectionFormsTestSupport.h"  // PumpUntil
#include "core/DataModels/SurveyData.h"
#include "core/MainServices/IMainDialogs.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "gui/Presenters/QVThreadPresenter.h"
#include "gui/Presenters/SettingsPresenter.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/Settings/OffsetsPanel.h"
#include "gui/Settings/QtSettingsDialogs.h"
#include "gui/Settings/SetOffset.h"
#include "gui/Settings/SettingsOffsets.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/synth/SimSynthGyro.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/RecordingDepthPresenter.h"
#include "tests/support/RecordingMainPresenter.h"
#include "tests/support/RecordingSurveyViews.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"
#include "tests/core/ToolThread/ToolHarness.h"  // TTestAction
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace {

namespace fs = std::filesystem;

// The main window's dialogs as far as this loop needs them.
class TLoopDialogs : public IMainDialogs {
public:
    std::uint16_t ShowConnectionOptions(IConnectionOptionsTarget&) override
    {
        ADD_FAILURE() << "no connection options here";
        return CodeCancel;
    }
    void ShowOffsetWizard(TQVTool& tool, TOffsetSettings& offsets, ICommunicator& communicator, int mode) override
    {
        TSetOffset wizard(nullptr, tool, offsets, communicator, mode);
        wizard.exec();
    }
    void ShowOffsetSettings() override { Presenter->ShowOffsetSettings(); }
    void CreateStatusWindow(const TStatusWindowSources&) override {}
    void ShowStatusWindow() override {}
    void ReleaseStatusWindow() override {}

    TSettingsPresenter* Presenter = nullptr;
};

class OffsetsLoop : public ::testing::Test {
protected:
    OffsetsLoop()
    {
        main.SurveyData = &survey;
        main.SettingsManager = &settings;
        main.Tool = &tool;
        main.ProgressView = &progress;
        main.DepthPresenter = &depth;
        main.SoftwareLog = &log.Log();
        main.Dialogs = &dialogs;
        thread = std::make_unique<TQVThreadPresenter>(main, nullptr, &owner, packetsLog.Log(), commLog.Log());
        presenter = std::make_unique<TSettingsPresenter>(settings, tool, views, *thread, qtDialogs, log.Log());
        dialogs.Presenter = presenter.get();
    }
    ~OffsetsLoop() override
    {
        thread->StopTimer();
        thread->Terminate();
        EXPECT_TRUE(PumpUntil([this] { return thread->IsFinished(); }));
        thread.reset();
        served.Stop();
    }
    // Runs `work` on the tool thread and serves this thread until it has run.
    void OnToolThread(const std::function<void()>& work)
    {
        ASSERT_TRUE(RunAsQueuedAction(*thread, work, [](const std::function<bool()>& c) { return PumpUntil(c); }));
    }

    TScaledClock fast{0.1};
    qvsim::TSimTool sim;
    TSimLink served{sim};
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs messages;  // none expected
    qvp::TUiServicesScope services{&dispatcher, &messages};
    qvp::TFakeD2XXDriver driver;  // no USB device: the tool is not connected
    qvp::TD2XXDriverOverride useDriver{driver};
    TTempDir folder;
    TCapturedLog log, packetsLog, commLog;
    TSettingsManager settings{folder.Path().string()};
    TQVTool tool{(folder.Path() / "data").string()};
    TSurveyData survey{settings, tool.Calibration(), log};
    TProgressView progress;
    TRecordingDepthPresenter depth{100.0, 10.0};
    TLoopDialogs dialogs;
    TRecordingMainPresenter main;
    QObject owner;
    std::unique_ptr<TQVThreadPresenter> thread;
    TRecordingSurveyViews views;
    TQtSettingsDialogs qtDialogs;
    std::unique_ptr<TSettingsPresenter> presenter;
};

TEST_F(OffsetsLoop, TheWizardFromTheOffsetsDialogEndsInTheDialogShowingTheNewOffset)
{
    ASSERT_FALSE(fs::exists(settings.IniFilePath()));
    // The operator, step by step, acting on each modal window as it opens.
    int step = 0;
    std::string firstShown, lastShown, wizardCaption;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* offsetsDialog = dynamic_cast<TSettingsOffsets*>(modal); offsetsDialog && step == 0) {
            ++step;
            firstShown = offsetsDialog->Offsets->ToolFaceEdit->text().toStdString();
            QTest::mouseClick(offsetsDialog->Offsets->SetToolFaceBtn, Qt::LeftButton);
        } else if (auto* wizard = dynamic_cast<TSetOffset*>(modal); wizard && step == 1) {
            ++step;
            wizardCaption = wizard->windowTitle().toStdString();
            // Whatever was written before, the action writes the file after the wizard.
            fs::remove(settings.IniFilePath());
            QTest::mouseClick(wizard->SelectManuallyBtn, Qt::LeftButton);
            wizard->ManualOffsetEdit->setText("-2.5");
            QTest::mouseClick(wizard->ManualSetAsOffsetBtn, Qt::LeftButton);
            wizard->DoneAction->trigger();
        } else if (offsetsDialog && step == 2) {
            ++step;
            lastShown = offsetsDialog->Offsets->ToolFaceEdit->text().toStdString();
            QTest::mouseClick(offsetsDialog->DoneBtn, Qt::LeftButton);
        }
    });
    operatorTimer.start(2);
    QAction software, offsetsAction;
    presenter->BindActions(&software, nullptr, nullptr, nullptr, &offsetsAction, nullptr);

    offsetsAction.trigger();
    ASSERT_TRUE(PumpUntil([&] { return step == 3 && views.Refreshed == 2 && !thread->HasItems(); }))
        << "step " << step << ", refreshed " << views.Refreshed;

    EXPECT_EQ(firstShown, "Not Set");
    EXPECT_EQ(wizardCaption, "Set Tool Face Offset");
    EXPECT_EQ(lastShown, "-2.50");
    EXPECT_TRUE(fs::exists(settings.IniFilePath()));
    EXPECT_EQ(settings.GetOffsetSettings().GetToolFace().OffsetText(), "-2.50");
    // Each offsets dialog recomputed the stations with the offsets it closed on.
    EXPECT_EQ(views.Reapplied, 2);
    EXPECT_EQ(messages.AskedCount(), 0u);
}

// The wizard measures over the offsets action's own link while the tool
// thread waits for it: the simulated tool on a pseudo-terminal is the
// program's connected tool, in a wireline survey.
TEST_F(OffsetsLoop, TheWizardMeasuresOverTheLinkOfTheWaitingToolThread)
{
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
    sim.SetCalibrationRecord(cal.RecordBytes());
    const std::string port = served.PortName();
    bool loaded = false;
    OnToolThread([&] {
        TConnectionManager& manager = thread->ConnectionManager();
        manager.UseSerialConnection(port);
        if (!manager.Reconnect()) return;
        manager.GetActiveConnection().ConnectionState().SetDirect();
        tool.SetDigest(cal.serial, 2.1, 3.0, 10.0, 0, 0xFFFFFFFF, 0);
        loaded = tool.LoadCalibration(manager.GetCommunicator());
        tool.StartSurvey(true);
        manager.GetCommunicator().SetReadBinary();
    });
    ASSERT_TRUE(loaded);
    sim.SetTerminalMode(false);
    qvsim::TSynthPose pose;
    pose.inclinationDeg = 90.0;
    pose.azimuthDeg = 60.0;
    pose.latitudeDeg = 52.0;
    for (const double toolFace : {12.0, 102.0, 192.0, 282.0}) {
        pose.toolFaceDeg = toolFace;
        sim.QueueAccel(qvsim::SynthAccel(cal, pose));
    }

    int step = 0;
    bool toolThreadWaiting = false;
    QTimer operatorTimer;
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        auto* wizard = dynamic_cast<TSetOffset*>(QApplication::activeModalWidget());
        if (wizard && step == 0) {
            ++step;
            // The offsets action is still running: it waits for the wizard.
            toolThreadWaiting = thread->HasItems();
            QTest::mouseClick(wizard->SelectWirelineBtn, Qt::LeftButton);
            for (const char* name : {"WirelineToolFaceUpBtn", "WirelineToolFaceRightBtn", "WirelineToolFaceDownBtn",
                                     "WirelineToolFaceLeftBtn"})
                QTest::mouseClick(wizard->findChild<QPushButton*>(QString::fromUtf8(name)), Qt::LeftButton);
            QTest::mouseClick(wizard->WirelineToolFaceSetBtn, Qt::LeftButton);
            wizard->DoneAction->trigger();
        } else if (auto* offsetsDialog = dynamic_cast<TSettingsOffsets*>(QApplication::activeModalWidget());
                   offsetsDialog && step == 1) {
            ++step;
            QTest::mouseClick(offsetsDialog->DoneBtn, Qt::LeftButton);
        }
    });
    operatorTimer.start(2);

    thread->QueueToolFaceOffset();
    ASSERT_TRUE(PumpUntil([&] { return step == 2 && views.Refreshed == 1 && !thread->HasItems(); }))
        << "step " << step;

    EXPECT_TRUE(toolThreadWaiting);
    EXPECT_EQ(settings.GetOffsetSettings().GetToolFace().OffsetText(), "12.00");
    const auto commands = sim.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), std::string("survey a")), 4)
        << ::testing::PrintToString(commands);
    EXPECT_EQ(messages.AskedCount(), 0u);
    // Closing while the tool surveys asks whether to reset it: no.
    messages.Press(qvp::answer::No);
}

}  // namespace
