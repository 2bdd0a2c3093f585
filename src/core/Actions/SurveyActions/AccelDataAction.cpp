/*
 * Requests an accelerometer packet during a survey, turns its counts into an orientation with the
 * tool's calibration and hands that to the compass. CanExecute refuses idle and measuring tools;
 * Execute checks its pointers and leaves the work to GetAccelData. That returns false at the first
 * step that fails, before the compass is updated.
 */
#include "core/Actions/SurveyActions/AccelDataAction.h"

#include <array>
#include <exception>

#include "core/DataModels/CompassStation.h"
#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/MainServices/IMainPresenter.h"
#include "core/Packets/AccelDataPacket.h"
#include "core/Processing/QVDataProcessor.h"
#include "core/Processing/ResultType.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "core/ToolState/QVWaitingRestore.h"
#include "core/ViewFramework/ProgressView.h"

TAccelDataAction::TAccelDataAction(ICommunicator* communicator, TProgressView* progressView, IMainPresenter& main,
                                   TQVTool* tool)
    : IQVToolCommAction(communicator, progressView, tool), Main(&main)
{
}

TAccelDataAction::TAccelDataAction(const TAccelDataAction& other) = default;

TAccelDataAction::~TAccelDataAction() = default;

ICommAction* TAccelDataAction::Clone() const { return new TAccelDataAction(*this); }

bool TAccelDataAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // A missing tool has no state to object to, so it isn't refused here.
    if (!tool) return true;
    const char* refusal = nullptr;
    if (tool->IsIdle()) refusal = "Can only get accel data during a survey.";
    else if (tool->IsMeasuring()) refusal = "Can't get accel data during a measurement.";
    if (!refusal) return true;
    if (progressView) progressView->Finish(refusal);
    return false;
}

bool TAccelDataAction::Execute()
{
    if (!Communicator() || !ProgressView()) return false;
    const bool updated = GetAccelData(*Communicator(), GetQVTool(), *ProgressView(), SoftwareLog(),
                                      Main->GetSettingsManager().GetOffsetSettings());
    // On failure GetAccelData has already written a more specific line, and this one follows it.
    ProgressView()->Finish(updated ? "Accel data updated." : "Could not get accel data.");
    return updated;
}

bool TAccelDataAction::GetAccelData(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView,
                                    TLogFile& log, TOffsetSettings& offsets)
{
    // Set before the refresh event is posted, so that the refreshed views can show the wait.
    tool.SetWaitingFor(TQVWaitingState::AccelData);
    // Scoped to the function, so its destructor runs on the early returns below as well as at the
    // end.
    TQVWaitingRestore restore(&tool);
    Main->PostEvent(IMainPresenter::EventRefreshViews);
    log.Verbose("Get Accel Data Packet", LogSource, __LINE__);

    TAccelDataPacket packet(log, TLogManager::Instance().PacketsLog());
    // The model is dereferenced further down, so a request without one counts as failed.
    if (!packet.Request(RequestCharacter, communicator, Tries) || !packet.Model()) {
        log.Error("Could Not Get Accel Packet", LogSource, __LINE__);
        progressView.Finish("Could not get accel packet.");
        return false;
    }
    // Another tool's calibration, or one left unusable, would put a plainly
    // wrong orientation on the compass.
    if (!tool.HasCalibrationForSerial()) {
        log.Error("No Calibration Active", LogSource, __LINE__);
        progressView.Finish("Could not process accel data.");
        return false;
    }
    TResultType result;
    try {
        // Built inside the try block so that an exception from the calibration record or the
        // processing becomes a logged failure instead of leaving the action.
        const TQVDataProcessor processor(tool.Calibration().GetActiveRecord());
        std::array<std::int32_t, 3> counts{};
        std::int16_t temperature = 0;
        packet.Model()->GetAccelVector(counts, temperature);
        (void)processor.CalibrateSample(counts, temperature, result);
    } catch (const std::exception& e) {
        log.Error("Could Not Process Accel Packet", LogSource, __LINE__);
        log.Error(e.what(), LogSource, __LINE__);
        progressView.Finish("Could not process accel data.");
        return false;
    }
    // The offsets are handed over beside the calculated angles and not added to them here; adding
    // them at this point as well would risk counting them twice.
    const double toolFaceOffset = offsets.GetToolFace().GetOffset();
    const double inclinationOffset = offsets.GetInclination().GetOffset();
    TCompassStation::Instance().SetAccelResult(result.GetInclination(), inclinationOffset, result.GetGravityToolFace(),
                                               toolFaceOffset, result.GetTemperature());
    return true;
}
