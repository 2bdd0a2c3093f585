/*
 * Takes gyro packets from the tool into the survey and moves the measurement along with them. The
 * packet routines all lead to TakeGyroDataPacket; the others supply its arguments, narrow its
 * result to a bool, or first ask the tool to send a packet again. The link between taking and
 * asking again is the last station number in the tool record, written after a normally added
 * station and read by RequestLastGyroDataPacket. Ending a measurement changes only the program's
 * side, while a reset clears the program first and then addresses the tool.
 */
#include "core/QVCommunicators/QVSurveyComm.h"

#include <optional>

#include "core/Commands/SurveyCommands.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/Logging/LogManager.h"
#include "core/MainServices/IDepthPresenter.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/Packets/GyroDataPacket.h"
#include "core/Packets/RxPacketException.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"

using QVSurveyComm::LogSource;

namespace {

std::int32_t Elapsed(TQVTool& tool) { return static_cast<std::int32_t>(tool.GetMeasurementElapsed()); }

// Every packet of a measurement takes the depth it began at, not what the
// depth box holds when the packet comes.
double StationDepth(TQVTool& tool, IDepthPresenter& depth)
{
    // The depth presenter's current value serves only as the fallback when no measurement depth is
    // recorded.
    const std::optional<double> measured = tool.GetMeasurementDepth();
    return measured ? *measured : depth.GetCurrentDepth();
}

}  // namespace

// Outcomes are settled in order: fatal flags, a receive error, a packet without a usable reading,
// a reading already held. Only what passes all of these is added in the normal way and can end the
// measurement. The fatal path also answers StationAdded, so that result does not tell a caller
// that the survey is still running.
EGyroPacketResult TakeGyroDataPacket(ICommunicator& communicator, TSurveyData& survey, IDepthPresenter& depth,
                                     TQVTool& tool, TProgressView& progress, int flipThreshold, TLogFile& log)
{
    TGyroDataPacket packet(log, TLogManager::Instance().PacketsLog());
    std::uint8_t type = 0;
    try {
        packet.vRxPacket(communicator, type);
    } catch (const EFatalPacketFlagSet& e) {
        log.Error("Fatal Flags Set. Resetting Tool", LogSource, __LINE__);
        log.Error(e.Message(), LogSource, __LINE__);
        progress.Finish("ERROR: Tool reported fatal error.Stopping survey. Check log files.");
        TUserResponse box;
        box.Ask("Fatal Flag Set",
                "Tool has reported an error in operation.\r\nCheck tool voltages. May be fixed by changing "
                "batteries.\r\n\r\nIf this problem persists, contact customer support. Resetting tool and software.",
                qvp::mb::Ok | qvp::mb::IconWarning);
        // The failed reading stays in the survey with its error flags; the
        // survey file is left as it was.
        if (const TGyroDataModel* model = packet.Model())
            survey.AddRawStation(*model, Elapsed(tool), StationDepth(tool, depth));
        // Has to follow the storing of the station: the reset forgets the measurement that Elapsed
        // and StationDepth read from.
        ResetToolAndSoftware(communicator, tool, progress);
        return EGyroPacketResult::StationAdded;
    } catch (const ERxPacketException& e) {
        log.Error(e.Message(), LogSource, __LINE__);
        progress.Finish("Could not update gyro data. Check communication.");
        return EGyroPacketResult::NoStation;
    }

    // Such a packet leaves survey, depth and measurement untouched. The test for a missing model
    // also protects the dereference below.
    if (type == '?' || type == 'M' || !packet.Model()) {
        log.Info("Other Data Packet Received", LogSource, __LINE__);
        return EGyroPacketResult::NoStation;
    }
    log.Info("Gyro Data Packet Received", LogSource, __LINE__);
    const TGyroDataModel& model = *packet.Model();
    // Zero means no match; any other value is the raw station's number in the grid. The check
    // comes before AddRawStation and EndMeasurement, so a packet received twice cannot step the
    // depth twice.
    if (const std::int32_t held = survey.GetRawStations()->FindReadingOf(model); held != 0) {
        const std::string number = std::to_string(model.GetStationNumber());
        log.Info("Station " + number + " Already In Survey As Raw Station " + std::to_string(held), LogSource,
                 __LINE__);
        // Named by the raw-data grid's number, the one the operator can find.
        progress.Finish("Station " + std::to_string(held) + " is already in the survey: not added again.");
        return EGyroPacketResult::AlreadyInSurvey;
    }
    // Stored before EndMeasurement can run, so that elapsed time and depth are still taken from
    // the measurement this reading belongs to.
    survey.AddRawStation(*packet.Model(), Elapsed(tool), StationDepth(tool, depth));
    log.Verbose("Station Added To Survey", LogSource, __LINE__);
    if (packet.IsMeasurementFinished(flipThreshold)) {
        log.Info("Measurement Finished", LogSource, __LINE__);
        progress.Finish("Finished processing gyro data.");
        EndMeasurement(tool, progress, log, depth);
        // After packet 7, a finished measurement leaves 7 here and an unfinished one leaves 8. A
        // later request therefore asks for 7 and then 8, or for 8 and then 9.
        tool.SetLastStationNumber(packet.GetStationNumber());
    } else {
        log.Info("Measurement Not Finished", LogSource, __LINE__);
        progress.Finish("Data processed. Station added.");
        // The next packet of this measurement comes as the next station.
        tool.SetLastStationNumber(packet.GetStationNumber() + 1);
    }
    // Saved on the saving thread: a long survey's file would keep the next
    // packet waiting here.
    survey.RequestSurveySave();
    return EGyroPacketResult::StationAdded;
}

bool ProcessGyroDataPacket(ICommunicator& communicator, TSurveyData& survey, IDepthPresenter& depth, TQVTool& tool,
                           TProgressView& progress, int flipThreshold, TLogFile& log)
{
    // NoStation and AlreadyInSurvey both become false; a caller that must tell them apart needs
    // TakeGyroDataPacket itself.
    return TakeGyroDataPacket(communicator, survey, depth, tool, progress, flipThreshold, log) ==
           EGyroPacketResult::StationAdded;
}

EGyroPacketResult TakeSurveyGyroPacket(ICommunicator& communicator, IMainPresenter& main)
{
    // The flip count is read from the settings at each call, so a changed value applies from the
    // next packet on.
    return TakeGyroDataPacket(communicator, main.GetSurveyData(), main.GetDepthPresenter(), main.GetTool(),
                              main.GetProgressView(), main.GetSettingsManager().GetFlipCount(), main.GetSoftwareLog());
}

bool ProcessSurveyGyroPacket(ICommunicator& communicator, IMainPresenter& main)
{
    return TakeSurveyGyroPacket(communicator, main) == EGyroPacketResult::StationAdded;
}

bool RequestLastGyroDataPacket(ICommunicator& communicator, TSurveyData& survey, TQVTool& tool,
                               TProgressView& progress, IDepthPresenter& depth, IMainPresenter& main,
                               TSettingsManager& settings, TLogFile& log)
{
    tool.SetWaitingFor(TQVWaitingState::LastGyroData);
    // The destructor calls ClearAll on every way out, including the early returns and an exception
    // from the survey document, so no exit needs its own cleanup.
    struct TClearWaiting {
        TQVTool& tool;
        ~TClearWaiting() { tool.ClearAll(); }
    } clearWaiting{tool};
    // Posted after the waiting state is set, so that a refresh handled during the request finds
    // it.
    main.PostEvent(IMainPresenter::EventRefreshViews);

    if (!tool.HasLastStation() || !tool.IsInSurvey()) {
        progress.Finish("No gyro data to get. Start a measurement to get gyro data.");
        return false;
    }
    progress.Start("Requesting last gyro data packet.");
    // An intermediate packet records the number after its own as the last
    // station, so the last and the next cover a missed final packet and a
    // missed intermediate one.
    const std::int32_t last = tool.GetLastStationNumber();
    for (const std::int32_t station : {last, last + 1}) {
        // With 8 recorded, station 8 is asked for first, and only a reply that gives no station
        // leads on to 9. A request that fails all its tries ends the search at once, without
        // asking for 9.
        if (!RequestStationPacketWithRetries(communicator, station, QVSurveyComm::LastStationTries)) {
            progress.Finish("Could not find last gyro packet.");
            return false;
        }
        switch (TakeGyroDataPacket(communicator, survey, depth, tool, progress, settings.GetFlipCount(), log)) {
        case EGyroPacketResult::StationAdded: return true;
        case EGyroPacketResult::AlreadyInSurvey: return false;
        case EGyroPacketResult::NoStation: break;
        }
    }
    // Reached when both requests were answered but neither packet gave a station.
    return false;
}

bool RequestLastGyroPacket(ICommunicator& communicator, IMainPresenter& main)
{
    return RequestLastGyroDataPacket(communicator, main.GetSurveyData(), main.GetTool(), main.GetProgressView(),
                                     main.GetDepthPresenter(), main, main.GetSettingsManager(),
                                     main.GetSoftwareLog());
}

void EndMeasurement(TQVTool& tool, TProgressView& progress, TLogFile& log, IDepthPresenter& depth)
{
    log.Verbose("Stopping Measurement", LogSource, __LINE__);
    progress.Finish("Measurement stopped.");
    // The depth presenter is given the depth the measurement began at, if one is recorded, so a
    // depth changed meanwhile is not mistaken for it. This is done before StopMeasurement, while
    // the measurement is still on record.
    if (const std::optional<double> measured = tool.GetMeasurementDepth()) depth.StepDepthAfterMeasurement(*measured);
    else depth.StepDepth();
    tool.StopMeasurement();
    log.Info("Measurement Stopped", LogSource, __LINE__);
}

void EndMeasurement(IMainPresenter& main)
{
    EndMeasurement(main.GetTool(), main.GetProgressView(), main.GetSoftwareLog(), main.GetDepthPresenter());
}

void ResetToolAndSoftware(ICommunicator& communicator, TQVTool& tool, TProgressView& progress)
{
    progress.Start("Requesting reset and waiting for tool response.");
    // The survey state, not the tool's identity: TQVToolInfo::Reset would
    // forget the digest instead.
    tool.TQVState::Reset();
    // The program's state is already cleared at this point, so a silent tool changes only the
    // message shown.
    if (ResetToolToTerminal(communicator))
        progress.Finish("Tool and software have been reset.");
    else
        progress.Finish("No reply from tool for reset request. Software has reset.");
}
