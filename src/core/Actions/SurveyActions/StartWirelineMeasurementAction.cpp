/*
 * Brings a tool in a running survey into a wireline measurement through a chain of steps, each of
 * which must succeed before the next one runs. Execute first fixes the station's depth on the tool
 * object, then goes through CheckModem, CheckToolVoltages and SendStartMeasurement, and a scope
 * guard drops the depth again if any of them fails. SendStartMeasurement blocks for the whole
 * accelerometer phase, so Execute returns only when the gyro phase begins. The packets of the
 * measurement are not read here.
 */
#include "core/Actions/SurveyActions/StartWirelineMeasurementAction.h"

#include <algorithm>
#include <limits>

#include "core/Commands/SurveyCommands.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/MainServices/IDepthPresenter.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/Packets/StatusPacket.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/QVCommunicators/ModemCommander.h"
#include "core/QVCommunicators/QVSystemUpdate.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "core/ToolState/QVWaitingRestore.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"

// With atPress the depth is read while the action is built, and Clone copies it along, so a depth
// changed later has no effect on this start. Without it Depth stays empty and Execute reads the
// depth when it runs.
TStartWirelineMeasurementAction::TStartWirelineMeasurementAction(TConnectionManager& manager, TQVTool* tool,
                                                                 IMainPresenter& main, TProgressView* progressView,
                                                                 bool atPress)
    : IQVToolCommAction(&manager.GetCommunicator(), progressView, tool), Main(&main), Manager(&manager),
      Depth(atPress ? std::optional<double>(main.GetDepthPresenter().GetCurrentDepth()) : std::nullopt)
{
}

TStartWirelineMeasurementAction::TStartWirelineMeasurementAction(const TStartWirelineMeasurementAction& other) =
    default;

TStartWirelineMeasurementAction::~TStartWirelineMeasurementAction() = default;

ICommAction* TStartWirelineMeasurementAction::Clone() const { return new TStartWirelineMeasurementAction(*this); }

bool TStartWirelineMeasurementAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    if (!tool) return true;
    const char* refusal = nullptr;
    // A tool that surveys without measuring matches neither test and leaves refusal null, which
    // means allowed.
    if (tool->IsIdle()) refusal = "Measurements can only be made during a survey.";
    else if (tool->IsMeasuring()) refusal = "A measurement is already started.";
    if (!refusal) return true;
    if (progressView) progressView->Finish(refusal);
    return false;
}

bool TStartWirelineMeasurementAction::Execute()
{
    if (!Communicator() || !ProgressView()) return false;
    TQVTool& tool = GetQVTool();
    TProgressView& progress = *ProgressView();
    SoftwareLog().Info("Starting Measurement", LogSource, __LINE__);
    // The station is taken at the depth of the press: its packets come over
    // minutes, while the operator may already give the next depth. A start
    // no one pressed follows the step a measurement's end made while it waited.
    tool.HoldMeasurementDepth(Depth ? *Depth : Main->GetDepthPresenter().GetCurrentDepth());
    // Ties the held depth to the outcome: each return before started is set, and an exception as
    // well, drops the depth, so a failed start leaves none behind on the tool.
    struct TDropUnlessStarted {
        TQVTool& tool;
        bool started = false;
        ~TDropUnlessStarted()
        {
            if (!started) tool.DropMeasurementDepth();
        }
    } hold{tool};
    tool.SetWaitingFor(TQVWaitingState::StartMeasurement);
    // Declared after the depth guard and therefore destroyed before it: on a failed start the
    // restore object acts first, then the depth is dropped.
    TQVWaitingRestore restore(&tool);
    Main->PostEvent(IMainPresenter::EventRefreshViews);

    // The modems come first because the voltages and the start command go over the same
    // communicator and depend on a working link.
    if (!CheckModem(*Communicator(), Manager->GetWantedPower(), Manager->GetWantedLowPower(), progress)) {
        progress.Finish("Unable to communicate with modem");
        return false;
    }
    if (!CheckToolVoltages(*Communicator(), tool, progress, SoftwareLog())) {
        progress.Finish("Unable to communicate with tool or batteries too low.");
        return false;
    }
    if (!SendStartMeasurement(*Communicator(), tool, progress, SoftwareLog())) return false;
    // Set only after the last step that can fail. From here on the destructor keeps the depth,
    // which the packets of this station still need.
    hold.started = true;
    progress.Finish("Measurement has started.");
    return true;
}

bool TStartWirelineMeasurementAction::CheckModem(ICommunicator& communicator, bool wantedPower, bool wantedLowPower,
                                                 TProgressView& progressView)
{
    if (!communicator.ConnectionState().IsModem()) return true;
    progressView.Start("Updating modem status.");
    // The status is fetched before the power is dealt with, and a failure of either ends the
    // check. Execute then reports that the modem can't be reached.
    if (!GetModemStatus(communicator, progressView)) return false;
    progressView.Finish("Modem status updated.");
    if (!UpdateModemPower(communicator, wantedPower, wantedLowPower, progressView)) return false;
    progressView.Finish("Modem state validated. Continuing measurement.");
    return true;
}

bool TStartWirelineMeasurementAction::CheckToolVoltages(ICommunicator& communicator, TQVTool& tool,
                                                        TProgressView& progressView, TLogFile& log)
{
    progressView.Progress(25, "Checking tool voltages.");
    log.Info("Checking Tool Voltages", LogSource, __LINE__);
    TQVSystemUpdate update(log, TLogManager::Instance().PacketsLog());
    TUserResponse question;
    // The readings are refreshed before the low-voltage test further down, which would otherwise
    // judge by whatever the tool object held from earlier.
    if (!update.UpdateToolInfo(communicator, tool, Tries)) {
        progressView.Finish("Could not get system voltages from tool. Can't start measurement.");
        log.Error("Can't Get System Voltages", LogSource, __LINE__);
        // Yes goes on without fresh readings and returns at once, so the low-voltage test is not
        // made in that case. Any other answer stops the start.
        if (question.Ask("Failed To Get Tool Voltages?",
                         "Unable to update the tool's voltages!\r\rPlease check communications before continuing.",
                         qvp::mb::YesNo | qvp::mb::IconError) == qvp::answer::Yes)
            return true;
        progressView.Finish("Aborting start measurement without system voltages.");
        return false;
    }
    if (!tool.IsLowVoltage()) return true;
    // Only the system voltage is tested, whatever the question says.
    if (question.Ask("Voltage on tool is too low!",
                     "The system voltage and battery voltage are both below operational levels for taking a "
                     "measurement. Check batteries. Are you sure you want to continue?",
                     qvp::mb::YesNo | qvp::mb::IconWarning) == qvp::answer::Yes)
        return true;
    progressView.Finish("Measurement stopped. Tool voltages are too low.");
    log.Warn("Measurement Stopped. Tool Voltages Are Too Low.", LogSource, __LINE__);
    return false;
}

bool TStartWirelineMeasurementAction::SendStartMeasurement(ICommunicator& communicator, TQVTool& tool,
                                                           TProgressView& progressView, TLogFile& log)
{
    // Sent before any measurement state is set, so this failure path has nothing to undo here. The
    // depth held by Execute is dropped by its guard.
    if (!StartWirelineMeasurement(communicator, Main->GetSettingsManager().IsFlipPlaneOptimal())) {
        // Nothing was started on the tool: waiting for its status and timing
        // a measurement would only end in the measurement's time-out.
        log.Error("Start Measurement Not Sent", LogSource, __LINE__);
        progressView.Finish("Could not send start measurement command.");
        return false;
    }
    progressView.Progress(50, "Preparing for measurement.");
    // The tool's accelerometer phase runs from the command on, so the status
    // read counts towards it.
    const std::int64_t t0 = qvp::UnixNow();
    // In seconds, like the clock value t0 it is added to in the wait below.
    const std::int64_t settle = Main->GetSettingsManager().AccelMeasurementSeconds();
    // The timeout covers the gyro phase alone, while the operator's clock gets both phases: a
    // settle time of 60 and a timeout of 300 mark 360 seconds. The sum is made in 64 bits and
    // capped at the largest 32-bit value, so a very long setting can't wrap round to a negative
    // duration.
    const std::int32_t timeout = Main->GetSettingsManager().WirelineMeasurementTimeout();
    // For the operator the measurement runs from the command on: the clock
    // shows the accelerometer phase too, not 00:00:00 until the gyro phase.
    tool.MarkMeasurementCommand(static_cast<std::int32_t>(std::min<std::int64_t>(settle + timeout, std::numeric_limits<std::int32_t>::max())));
    // The flag is set and the refresh posted before the status read and the settle wait, since
    // both block this method and the change would otherwise be announced only after them.
    tool.SetAwaitingPacket(true);
    Main->PostEvent(IMainPresenter::EventRefreshViews);

    log.Verbose("Wait For Status", LogSource, __LINE__);
    TStatusPacket status(log);
    // The status names the station before the one now being measured, hence the one added: a
    // status of 12 makes the current station 13. A failed read is only logged; the station number
    // is then left as it was and the start goes on, because the command has already gone out.
    if (status.ReadOnce(communicator))
        tool.SetLastStationNumber(static_cast<std::int32_t>(status.GetStationNumber()) + 1);
    else
        log.Error("Unexpected Response From Tool", LogSource, __LINE__);

    while (qvp::UnixNow() < t0 + settle) qvp::Clock().SleepMs(SettleStepMs);

    // Reached once the settle time since the command has passed. With a settle time of 60 and a
    // status read of 4 seconds the loop above waits about 56 more; a read that took longer than 60
    // skips the loop. Starting the time-out only now gives the gyro phase its full length.
    tool.StartWirelineMeasurement(timeout);
    progressView.Finish("Measurement started. Waiting for data packet from tool");
    log.Info("Measurement Started", LogSource, __LINE__);
    return true;
}
