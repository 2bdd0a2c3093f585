#include "core/QVCommunicators/SettingsUpdater.h"

#include <array>

#include "core/Commands/SurveyCommands.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/TestingSettings.h"

bool TSettingsUpdater::SendSurveySettings(ICommunicator& communicator, TSettingsManager& settings)
{
    const TTestingSettings& expert = settings.GetTestingSettings();
    if (!SendFilterCode(communicator, settings.GetFilterCodeText())) return false;
    if (!SendBinCounts(communicator, settings.GetBin0Count(), settings.GetBin1Count(), settings.GetBin2Count(),
                       settings.GetOptimalBin()))
        return false;
    const std::int32_t limit = expert.GetDataAcceptanceLimit();
    if (limit < 0 || !SendDataAcceptanceLimit(communicator, static_cast<std::uint32_t>(limit))) return false;
    if (!SendFlipCount(communicator, settings.GetFlipCount())) return false;

    // The debug switches count as the tool's whether or not they went out;
    // a later status shows what the tool really does.
    const bool gyroDebug = expert.GyroDebugPackets();
    SendGyroDebugPackets(communicator, gyroDebug);
    settings.ToolGyroDebug = gyroDebug;
    const bool motionDebug = expert.MotionDetectionPackets();
    SendMotionDebugPackets(communicator, motionDebug);
    settings.ToolMotionDetection = motionDebug;

    if (!Request(communicator)) return false;
    // The packet has no flip plane: the one just in force is what the tool holds.
    settings.RecordToolFlipPlaneSent();
    // A packet that cannot be applied in full shows in the comparison below.
    ApplyToSettings(settings.GetToolMeasurementSettings());
    return settings.ToolSettingsUpToDate();
}

bool TSettingsUpdater::ApplyToSettings(TMeasurementSettings& measurement) const
{
    const TSurveySettingsModel* model = Model();
    if (!model) return false;
    std::array<std::uint16_t, 3> bins{};
    std::uint16_t optimalBin = 0;
    std::uint16_t filterCode = 0;
    std::int16_t flips = 0;
    model->GetMeasurementSettings(bins, optimalBin, filterCode, flips);
    if (!measurement.SetBinCounts(bins[0], bins[1], bins[2], optimalBin)) return false;
    const std::int32_t filter = TMeasurementSettings::FilterFromToolCode(filterCode);
    if (filter < 0 || filter > UINT16_MAX || !measurement.SetFilter(static_cast<std::uint16_t>(filter))) return false;
    measurement.SetFlipCount(static_cast<std::uint16_t>(flips));
    return true;
}
