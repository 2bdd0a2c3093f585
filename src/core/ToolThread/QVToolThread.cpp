/*
 * Runs the loop that alternates between queued actions and what the tool sends by itself. Execute
 * repeats Turn, which takes one action through ProcessNext or waits, and then gives the received
 * bytes to the terminal or to the measurement handling, as the tool's state decides. Key presses,
 * dialogs and device changes reach the link as pushed actions, while the memory measurement calls
 * work on the tool state and the survey document directly. Construct sets everything up before it
 * starts the thread, and the destructor stops the sources of new calls and the thread before the
 * members go.
 */
#include "core/ToolThread/QVToolThread.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "core/Actions/ConnectionActions/ConnectionFormAction.h"
#include "core/Actions/ConnectionActions/DeviceAddedAction.h"
#include "core/Actions/ConnectionActions/PortRemovedAction.h"
#include "core/Actions/FormActions/OffsetsFormAction.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/Logging/LogFile.h"
#include "core/MainServices/IDepthPresenter.h"
#include "core/MainServices/IMainDialogs.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/MainServices/TerminalSink.h"
#include "core/QVCommunicators/QVSurveyComm.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/Settings/TimerSettings.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "platform/DeviceWatcher.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SerialDevicePath.h"
#include "platform/Thread.h"
#include "platform/UiServices.h"

namespace {
// The same text as LogSource in the base class's source file, so the log lines of both carry one
// source name.
constexpr const char* ThreadLogSource = "QVToolThread";
}

TQVToolThread::TQVToolThread(IMainPresenter& main, ITerminalSink* terminal) : TQVToolActions(main), Terminal(terminal)
{
    Construct();
}

TQVToolThread::TQVToolThread(IMainPresenter& main, ITerminalSink* terminal, TLogFile& packetsLog,
                             TLogFile& communicationLog)
    : TQVToolActions(main, packetsLog, communicationLog), Terminal(terminal)
{
    Construct();
}

void TQVToolThread::Construct()
{
    // A local that the lambda below captures by reference. This holds because RunOnUiThread
    // returns only after the call has been made.
    TStatusWindowSources sources;
    sources.SettingsFolder = SettingsManager.GetOptionSettings().GetSettingsFolder();
    sources.DisplaySettings = &SettingsManager.GetDisplaySettings();
    sources.Connection = &Manager->GetActiveConnection();
    sources.Tool = QueueTool();
    sources.Modems = &Manager->GetActiveConnection().ConnectionState().ModemCommunicator();
    sources.OffsetSettings = &SettingsManager.GetOffsetSettings();
    (void)qvp::RunOnUiThread([&] { MainPresenter.GetDialogs().CreateStatusWindow(sources); });
    // A station's save runs beside this thread; its failure is told as the
    // measurement's own, and in a message that neither this thread nor the
    // saving thread waits for.
    SurveyData.SetSaveFailureHandler([this](const std::string& why) {
        // The handler uses this object, which is why the destructor waits for running saves and
        // then removes it.
        ReportFailure("Measurement Data", why);
        MainPresenter.PostEvent(IMainPresenter::EventSaveFailed);
        MainPresenter.PostEvent(IMainPresenter::EventRefreshViews);
    });
    // Last, because Execute may run at once and needs the handler and the members in place. It is
    // called from this class's constructor, not the base's, so that the override of Execute
    // already applies.
    Start();
}

TQVToolThread::~TQVToolThread()
{
    // The watcher goes first, so that no device change can push an action while the thread is
    // ending.
    WatchDevices(nullptr);
    // The body uses this object's members.
    Terminate();
    WaitFor();
    // A save still running could call the failure handler, so the saves are awaited before the
    // handler is taken away and this object is destroyed.
    SurveyData.WaitForSaves();
    SurveyData.SetSaveFailureHandler(nullptr);
}

void TQVToolThread::WatchDevices(qvp::IDeviceWatcher* watcher)
{
    // Subscription is a number given out by the old watcher, so it must be returned there before
    // Watcher is overwritten.
    if (Watcher) Watcher->Unsubscribe(Subscription);
    Watcher = watcher;
    Manager->SetDeviceWatcher(watcher);
    // The manager has been given the null pointer by now, and Watcher is null, so a later call
    // does not unsubscribe a second time.
    if (!Watcher) return;
    Subscription = Watcher->Subscribe([this](qvp::EDeviceChange change, const std::string& path) {
        if (change == qvp::EDeviceChange::Arrival) DeviceArrival(path);
        else DeviceRemoved(path);
    });
}

void TQVToolThread::DeviceArrival(const std::string& devicePath)
{
    // Other devices leave a log line only; the operator sees nothing and no connection is tried.
    if (!qvp::IsSerialDevicePath(devicePath)) {
        SoftwareLog.Info("Device Added", ThreadLogSource, __LINE__);
        return;
    }
    QueueProgressView()->Finish("Device Added");
    // With a link already open the arrival is only shown, so a second serial device does not
    // disturb the connection in use.
    if (!IsConnected()) Push(std::make_unique<TDeviceAddedAction>(*Manager, QueueProgressView(), QueueTool()));
}

void TQVToolThread::DeviceRemoved(const std::string& devicePath)
{
    if (!qvp::IsSerialDevicePath(devicePath)) return;
    QueueProgressView()->Finish("Device Removed");
    // The paths are compared as exact strings. If the link uses ttyUSB0 and ttyUSB1 is pulled out,
    // the operator sees the message and the link stays open.
    if (devicePath != Manager->GetCommunicator().PortName()) return;
    // Closing here could pull the port from under a read of this thread or
    // of a long operation: the read is stopped, the close queued.
    CancelCurrentAction();
    Push(std::make_unique<TPortRemovedAction>(*Manager, devicePath, QueueProgressView(), QueueTool(),
                                              [this] { RefreshConnectionViews(); }));
}

void TQVToolThread::QueueInclinationOffset() { QueueOffsetWizard(false); }
void TQVToolThread::QueueToolFaceOffset() { QueueOffsetWizard(true); }

void TQVToolThread::QueueOffsetWizard(bool toolFace)
{
    auto action = std::make_unique<TOffsetsFormAction>(&Manager->GetCommunicator(), QueueTool(), MainPresenter,
                                                       SettingsManager, QueueProgressView());
    // The mode is chosen while `action` still owns the object; after the push the pointer is
    // empty.
    if (toolFace) action->SetToolFaceMode();
    else action->SetInclinationMode();
    Push(std::move(action));
}

void TQVToolThread::Execute()
{
    qvp::SetCurrentThreadName(ThreadName);
    // Terminated is looked at between turns only, so a turn that has begun is carried to its end.
    while (!Terminated()) {
        // Whatever escapes a turn (a survey file that cannot be written, a
        // broken packet handler) is reported; the thread goes on, and a
        // running measurement keeps its time-out.
        try {
            Turn();
        } catch (const std::exception& e) {
            // ProcessNext already catches what its action throws, so failures arriving here come
            // from the rest of the turn, chiefly from handling received data. The refresh is
            // posted here because the turn was cut short.
            ReportFailure("Measurement Data", e.what());
            MainPresenter.PostEvent(IMainPresenter::EventRefreshViews);
        } catch (...) {
            ReportFailure("Measurement Data", "unknown exception");
            MainPresenter.PostEvent(IMainPresenter::EventRefreshViews);
        }
    }
    try {
        // Runs once, after the last turn and still on this thread, which can therefore use the
        // link without a rival.
        OnExit();
    } catch (const std::exception& e) {
        SoftwareLog.Error(std::string("Exception On Exit: ") + e.what(), ThreadLogSource, __LINE__);
    }
}

void TQVToolThread::Turn()
{
    // A stop requested during the previous action ends that action only.
    Manager->GetActiveConnection().ConnectionState().SetOverrideCancel(false);
    // One action at most per turn: with two queued, the tool's state and its received bytes are
    // looked at between them. The wait is entered only when nothing was queued.
    if (!ProcessNext()) WaitWhenIdle(Manager->GetCommunicator(), *QueueTool());
    // Taken after the action, which may have switched the link.
    ICommunicator& communicator = Manager->GetCommunicator();
    TQVTool& tool = *QueueTool();
    // The state is read after the action, which may have changed it, and picks a single reader for
    // the received bytes. Otherwise the terminal could swallow a gyro packet.
    if (tool.IsIdle() || tool.IsSurveying()) {
        PumpTerminalText(communicator);
    } else if (tool.IsMeasuring()) {
        CheckMeasurementTimeout(communicator, tool, MainPresenter);
        ProcessMeasurementData(communicator, tool, MainPresenter);
    } else {
        // The qualified name calls the base class's Reset even if TQVTool has one of its own.
        // WaitWhenIdle does not wait in such a state, so this line is reached without delay.
        tool.TQVState::Reset();
    }
}

void TQVToolThread::WaitWhenIdle(ICommunicator& communicator, TQVTool& tool)
{
    const bool measuring = tool.IsMeasuring();
    // A state the turn resets needs no wait.
    if (!measuring && !tool.IsIdle() && !tool.IsSurveying()) return;
    std::uint64_t limit = qvp::IClock::Forever;
    // Only a running wireline measurement with a duration of zero or more limits the wait. In the
    // other cases it lasts until there is work or received data.
    if (measuring && tool.IsWirelineMeasurementRunning() && tool.GetMeasurementDuration() >= 0) {
        // The time is up once the whole second after start + duration has begun.
        const std::int64_t end = (tool.GetMeasurementStartTime() + tool.GetMeasurementDuration()) * 1000;
        // Times are in seconds and the clock in milliseconds. Start 1000 and duration 60 give an
        // end of 1060000; at 1059250 the wait is 750 ms.
        const std::int64_t left = end - qvp::Clock().UnixMilliseconds();
        // An end already past gives a negative rest, which would become a huge wait when cast to
        // unsigned, so it is made 0.
        limit = left > 0 ? static_cast<std::uint64_t>(left) : 0;
    }
    // The turn reads what the tool sends in each of these states.
    ICommActionsQueue::WaitForWork(&communicator, limit);
}

void TQVToolThread::PumpTerminalText(ICommunicator& communicator)
{
    // Checked before the sleep, so a turn without received data is not held up by the burst wait.
    if (communicator.iRxQueueCount() == 0) return;
    // Let the rest of a burst arrive, so it is read at once.
    qvp::Clock().SleepMs(BurstWaitMs);
    std::vector<std::uint8_t> buffer(ICommunicator::DrainBufferSize);
    const std::size_t count = communicator.iRxInput(buffer.data(), buffer.size());
    if (count == 0) return;
    // In ASCII mode only the first `count` bytes are used, as the rest of the buffer is zero
    // filling. Otherwise the communicator supplies the text of its last read, so no other read may
    // come in between.
    const std::string text = communicator.IsReadAscii()
                                 ? std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count))
                                 : communicator.LastReceivedText();
    (void)qvp::RunOnUiThread([&] { AppendTerminalText(text); });
}

void TQVToolThread::AppendTerminalText(const std::string& text)
{
    if (Terminal) Terminal->AppendToolText(text);
}

void TQVToolThread::CheckMeasurementTimeout(ICommunicator& communicator, TQVTool& tool, IMainPresenter& main)
{
    // Both conditions are needed: a memory measurement is not ended here but by
    // FinishMemoryMeasurement.
    if (!tool.IsMeasurementTimeUp() || !tool.IsWirelineMeasurementRunning()) return;
    // The program stops waiting; the tool is only asked for what it may
    // have sent unseen.
    tool.StopMeasurement();
    // Posted before the request, so the views need not wait for the tool to show the stop. The
    // second refresh covers what the request brought in.
    main.PostEvent(IMainPresenter::EventRefreshViews);
    RequestLastGyroPacket(communicator, main);
    main.PostEvent(IMainPresenter::EventRefreshViews);
}

void TQVToolThread::ProcessMeasurementData(ICommunicator& communicator, TQVTool& tool, IMainPresenter& main)
{
    if (communicator.iRxQueueCount() == 0) return;
    // On false the flags below stay as they are, and the measurement goes on under its time-out.
    if (!ProcessSurveyGyroPacket(communicator, main)) return;
    tool.SetAwaitingPacket(false);
    tool.ClearAll();
    main.PostEvent(IMainPresenter::EventRefreshViews);
    // Must come before the continuous-mode check, which queues no new start while a wireline
    // measurement is running.
    if (tool.IsStopAfterPacket()) EndMeasurement(main);
    if (SettingsManager.GetTimerSettings().IsContinuous() && !tool.IsWirelineMeasurementRunning()) {
        SoftwareLog.Info("Continuous Mode", ThreadLogSource, __LINE__);
        // Only queued here; a later turn runs it through ProcessNext.
        QueueAutoWirelineMeasurement();
    }
    qvp::Beep(BeepFrequencyHz, BeepDurationMs);
}

void TQVToolThread::QueueConnectionCommand()
{
    const int retries = SettingsManager.GetTestingSettings().GetRetryCount();
    Push(std::make_unique<TConnectionFormAction>(*Manager, QueueTool(), retries, QueueProgressView()));
}

void TQVToolThread::SendKey(std::uint8_t byte) { QueueSendChar(byte); }

void TQVToolThread::ShowStatusWindow()
{
    (void)qvp::RunOnUiThread([this] { MainPresenter.GetDialogs().ShowStatusWindow(); });
}

void TQVToolThread::StartMemoryMeasurement()
{
    // The entry is taken at the depth current now, whatever is typed during the countdown.
    QueueTool()->HoldMeasurementDepth(MainPresenter.GetDepthPresenter().GetCurrentDepth());
    // Follows the holding of the depth, so the measurement does not run without one.
    QueueTool()->StartMemoryMeasurement(SettingsManager.MemoryMeasurementTimeout());
    SoftwareLog.Info("Starting Memory Measurement", ThreadLogSource, __LINE__);
    QueueProgressView()->Finish("Starting memory measurement.");
    MainPresenter.PostEvent(IMainPresenter::EventRefreshViews);
}

void TQVToolThread::FinishMemoryMeasurement()
{
    TQVTool& tool = *QueueTool();
    // The rest time is added to the start: a start of 5000 with a rest of 10 is entered as 5010.
    const std::int64_t rest = SettingsManager.GetSurveySettings().GetRestTime();
    const std::int64_t start = tool.GetMeasurementStartTime();
    IDepthPresenter& depthPresenter = MainPresenter.GetDepthPresenter();
    const std::optional<double> measured = tool.GetMeasurementDepth();
    // The test is for presence, not for value, so a measured depth of 0 counts and does not fall
    // back to the current depth.
    const double depth = measured ? *measured : depthPresenter.GetCurrentDepth();
    const std::int64_t elapsed = tool.GetMeasurementElapsed();
    // The tool takes its reading once it has rested.
    SurveyData.AddTimeDepthEntry(static_cast<std::int32_t>(start + rest), static_cast<std::int32_t>(elapsed), depth);
    // Start time, depth and elapsed time have all been read by now, because they belong to the
    // measurement that ends here.
    tool.StopMeasurement();
    // Written after the entry was added, so the exported log includes it. A refused name or a
    // survey file error is logged there and the steps below still follow.
    WriteTimeDepthLog();
    SoftwareLog.Info("Memory Measurement Timestamps Added To Survey", ThreadLogSource, __LINE__);
    QueueProgressView()->Finish("Memory Measurement added to survey.");
    // Has to precede the restart below, because StartMemoryMeasurement holds whatever depth is
    // current at that moment.
    depthPresenter.StepDepthAfterMeasurement(depth);
    if (SettingsManager.GetTimerSettings().IsContinuous()) {
        SoftwareLog.Info("Continuous Mode Starting New Measurement", ThreadLogSource, __LINE__);
        StartMemoryMeasurement();
    }
    MainPresenter.PostEvent(IMainPresenter::EventRefreshViews);
}

void TQVToolThread::WriteTimeDepthLog()
{
    const TOptionSettings& options = SettingsManager.GetOptionSettings();
    const std::string name = options.GetSurveyName();
    // The name becomes part of the path: only a set, safe name in a set folder.
    std::string refused = name.empty() ? std::string("No Survey Name") : TOptionSettings::SurveyNameSafetyError(name);
    // `refused` is both the flag and the reason. The folder is checked only if the name passed, so
    // the log names the first obstacle.
    if (refused.empty() && options.GetSurveyDataDirectory().empty()) refused = "No Survey Data Folder";
    if (!refused.empty()) {
        SoftwareLog.Error("Time/Depth Log Not Saved: " + refused, ThreadLogSource, __LINE__);
        return;
    }
    try {
        SurveyData.ExportTimeDepthLog(options.SurveyFilePathWithExtension(TSurveyData::TimeDepthLogSuffix));
    } catch (const ESurveyFileError& e) {
        // The entry stays in the document and goes out with the next save.
        SoftwareLog.Error(std::string("Time/Depth Log Not Saved: ") + e.what(), ThreadLogSource, __LINE__);
    }
}

void TQVToolThread::OnExit()
{
    TQVTool& tool = *QueueTool();
    // The question is put only if a survey is on and the link is open, since the reset has to be
    // sent to the tool. Any answer but Yes leaves the survey running.
    if (tool.IsInSurvey() && IsConnected()) {
        TUserResponse question;
        if (question.Ask("Reset Tool?",
                         "Click 'Yes' to reset the tool back into terminal mode before exiting. This will stop the "
                         "survey which may take several seconds to complete.",
                         qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes)
            EscapeToTerminal(Manager->GetCommunicator());
    }
    (void)qvp::RunOnUiThread([this] { MainPresenter.GetDialogs().ReleaseStatusWindow(); });
    SoftwareLog.Info("Exited ZarnDolvikTool", ThreadLogSource, __LINE__);
}
