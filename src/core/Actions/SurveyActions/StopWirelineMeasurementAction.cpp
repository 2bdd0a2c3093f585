/*
 * Requests the end of a running wireline measurement without waiting for it. Execute asks the
 * operator and SendStopMeasurement sends the command, then leaves two marks on the tool object:
 * the waiting state and the stop-after-packet flag. No restore object is used, because both marks
 * must outlast this action. When it returns true after a sent stop, the program's measurement is
 * still running.
 */
#include "core/Actions/SurveyActions/StopWirelineMeasurementAction.h"

#include "core/Commands/SurveyCommands.h"
#include "core/Logging/LogFile.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"

TStopWirelineMeasurementAction::TStopWirelineMeasurementAction(ICommunicator* communicator,
                                                               TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TStopWirelineMeasurementAction::TStopWirelineMeasurementAction(const TStopWirelineMeasurementAction& other) =
    default;

TStopWirelineMeasurementAction::~TStopWirelineMeasurementAction() = default;

ICommAction* TStopWirelineMeasurementAction::Clone() const { return new TStopWirelineMeasurementAction(*this); }

bool TStopWirelineMeasurementAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // A survey alone is not enough: between two measurements there is nothing to stop, and the
    // request is refused.
    if (!tool || tool->IsWirelineMeasurementRunning()) return true;
    if (progressView) progressView->Finish("No measurement running.");
    return false;
}

bool TStopWirelineMeasurementAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    // Asked before anything is sent or marked, so a declined stop leaves the measurement exactly
    // as it was.
    if (!ConfirmStopMeasurement()) {
        SoftwareLog().Info("Stop Measurement Cancelled", LogSource, __LINE__);
        ProgressView()->Finish("Stop Measurement Cancelled.");
        return true;
    }
    return SendStopMeasurement(*Communicator(), *Tool(), *ProgressView(), SoftwareLog());
}

bool TStopWirelineMeasurementAction::ConfirmStopMeasurement()
{
    TUserResponse question;
    return question.Ask("Stop Measurement?", "Are you sure you want to stop this measurement?",
                        qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes;
}

bool TStopWirelineMeasurementAction::SendStopMeasurement(ICommunicator& communicator, TQVTool& tool,
                                                         TProgressView& progressView, TLogFile& log)
{
    log.Verbose("Exiting Measurement", LogSource, __LINE__);
    // The marks further down are set only after the command went out. Set earlier, a failed send
    // would leave the views showing a stop the tool was never told about.
    if (!StopWirelineMeasurement(communicator)) {
        // The measurement goes on and ends by its time-out.
        log.Warn("Not Connected", LogSource, __LINE__);
        progressView.Finish("Must be connected to tool to stop measurement.");
        return false;
    }
    progressView.Finish("Stop signal sent. Waiting for tool to complete flip.");
    log.Info("Measurement Stopping", LogSource, __LINE__);
    // Left set: the views show the stop until the tool's packet has come.
    tool.SetWaitingForStopMeasurement();
    // Ends the measurement after the next packet instead of now, so the data of the flip in
    // progress is still taken.
    tool.SetStopAfterPacket(true);
    return true;
}
