/*
 * Fetches a gyro packet once more from a tool that is surveying. Execute marks the tool as
 * waiting, refreshes the views and takes the last station number from the tool.
 * RequestLastGyroData then asks for that station and, if its packet yields no station, for the
 * following one. The restore object lives until Execute returns, so it spans the whole exchange.
 */
#include "core/Actions/SurveyActions/LastGyroDataAction.h"

#include "core/Commands/SurveyCommands.h"
#include "core/Logging/LogFile.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/QVCommunicators/QVSurveyComm.h"
#include "core/Tool/QVTool.h"
#include "core/ToolState/QVWaitingRestore.h"
#include "core/ViewFramework/ProgressView.h"

TLastGyroDataAction::TLastGyroDataAction(ICommunicator* communicator, TQVTool* tool, IMainPresenter& main,
                                         TProgressView* progressView)
    : ICommAction(communicator, progressView, tool), Main(&main)
{
}

TLastGyroDataAction::TLastGyroDataAction(const TLastGyroDataAction& other) = default;

TLastGyroDataAction::~TLastGyroDataAction() = default;

ICommAction* TLastGyroDataAction::Clone() const { return new TLastGyroDataAction(*this); }

bool TLastGyroDataAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // A missing tool passes here, because Execute tests for it again and returns false before
    // anything is sent.
    if (!tool || !tool->IsIdle()) return true;
    if (progressView) progressView->Finish("Can only request last gyro data during a survey.");
    return false;
}

bool TLastGyroDataAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    TQVTool& tool = *Tool();
    tool.SetWaitingFor(TQVWaitingState::LastGyroData);
    TQVWaitingRestore restore(&tool);
    Main->PostEvent(IMainPresenter::EventRefreshViews);
    // Without a last station there is no number to ask for, so the tool is left alone.
    if (!tool.HasLastStation()) {
        SoftwareLog().Warn("No Previous Gyro Data To Get", LogSource, __LINE__);
        ProgressView()->Finish("No gyro data to get. Start a measurement to get gyro data.");
        return false;
    }
    return RequestLastGyroData(*Communicator(), tool.GetLastStationNumber(), *Main);
}

bool TLastGyroDataAction::RequestLastGyroData(ICommunicator& communicator, std::int32_t lastStation,
                                              IMainPresenter& main)
{
    ProgressView()->Start("Requesting last gyro data packet.");
    // With a last station of 12 the loop asks for 12, and for 13 only when the packet of 12 gave
    // NoStation. A request that fails ends the search at once instead of moving on to 13.
    for (const std::int32_t station : {lastStation, lastStation + 1}) {
        if (!RequestStationPacketWithRetries(communicator, station, RequestTries)) {
            SoftwareLog().Error("Did Not Find Gyro Packet.", LogSource, __LINE__);
            ProgressView()->Finish("Could not find last gyro packet.");
            return false;
        }
        switch (TakeSurveyGyroPacket(communicator, main)) {
        case EGyroPacketResult::StationAdded: ProgressView()->Finish("Gyro data packet retreived."); return true;
        // Said so already; a station after the one the survey holds is not there yet.
        case EGyroPacketResult::AlreadyInSurvey: return true;
        case EGyroPacketResult::NoStation: break;
        }
    }
    return false;
}
