#pragma once
// The one front through which the program reaches its settings: owns every
// group, loads and saves the settings INI file, writes and reads the survey
// file's "Settings" block, and gives the effective measurement parameters
// (the operator's, or the expert's where an override is on) and their
// texts for the tool's start menu. No lock of its own: each group locks
// itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/common/JsonHelper.h"

class TDisplaySettingsEx;
class TSurveySettings;
class TTimerSettings;
class TOptionSettings;
class TTestingSettings;
class TMeasurementSettings;
class TOffsetSettings;
class TMovementThresholdSettings;

class TSettingsManager {
public:
    explicit TSettingsManager(const std::string& settingsFolder);
    ~TSettingsManager();
    TSettingsManager(const TSettingsManager&) = delete;
    TSettingsManager& operator=(const TSettingsManager&) = delete;

    // False when a settings file is there but cannot be read: the settings
    // are then the defaults, IniReadError says why and the software log
    // tells it.
    bool LoadIni();
    std::string IniReadError() const;
    // Called at the end of every LoadIni, on the loading thread. The program
    // sets it once at start, so configuration kept elsewhere (the tool's
    // access rule) follows the INI file without the settings knowing of it.
    using TIniLoadedHook = std::function<void(const TSettingsManager&)>;
    static void SetIniLoadedHook(TIniLoadedHook hook);
    // Creates the settings folder when missing. Throws EIniFileError when the
    // file cannot be written.
    void SaveIni();
    std::string IniFilePath() const;
    std::string SettingsFolder() const;

    TDisplaySettingsEx& GetDisplaySettings() const { return *display_; }
    TSurveySettings& GetSurveySettings() const { return *survey_; }
    TTimerSettings& GetTimerSettings() const { return *timers_; }
    TOptionSettings& GetOptionSettings() const { return *options_; }
    TTestingSettings& GetTestingSettings() const { return *testing_; }
    TMeasurementSettings& GetToolMeasurementSettings() const { return *toolMeasurement_; }
    TOffsetSettings& GetOffsetSettings() const { return *offsets_; }

    // Adds the "Settings" block to the survey document's top-level object.
    void WriteJson(TJson& document);
    // Reads "Settings" (or the older "Survey Parameters"). False, changing
    // nothing, when the block is missing, has another identity or carries
    // an unsafe survey name; ReadJsonError then says why.
    bool ReadJson(const TJson& document);
    // Why ReadJson would refuse `document`, "" when it would take it; changes
    // nothing. With `latitudeRequired`, also refused when no latitude would
    // be set afterwards: the block gives none it can take and none is set now.
    std::string ReadJsonRefusal(const TJson& document, bool latitudeRequired = false) const;
    std::string ReadJsonError() const { return readJsonError_; }

    std::uint16_t GetBin0Count() const;
    std::uint16_t GetBin1Count() const;
    std::uint16_t GetBin2Count() const;
    std::uint16_t GetOptimalBin() const;
    std::uint16_t GetFilter() const;
    std::string GetFilterCodeText() const;
    bool IsFlipPlaneOptimal() const;
    std::uint16_t GetFlipCount() const;
    std::int32_t GetZAccelMean() const;
    std::int32_t GetXYAccelMean() const;
    std::int32_t GetZGyroMean() const;
    std::int32_t GetZHGyroMean() const;
    std::int32_t GetZAccelVariance() const;
    std::int32_t GetXYAccelVariance() const;
    std::int32_t GetZGyroVariance() const;
    std::int32_t GetZHGyroVariance() const;

    std::int32_t GyroMeasurementSeconds() const;
    std::int32_t WirelineMeasurementTimeout() const;
    std::int32_t MemoryMeasurementTimeout() const;
    std::int32_t AccelMeasurementSeconds() const;

    // Decimal, zero-filled on the left to at least `width`.
    static std::string ZeroFilledText(std::int64_t value, int width);
    std::string FlipCountText() const;
    std::string RestTimeText() const;
    std::string MaxRestReadingsText() const;
    std::string SearchBackText() const;
    std::string SearchForwardText() const;
    std::string ZAccelMeanText() const;
    std::string XYAccelMeanText() const;
    std::string ZGyroMeanText() const;
    std::string ZHGyroMeanText() const;
    std::string ZAccelVarianceText() const;
    std::string XYAccelVarianceText() const;
    std::string ZGyroVarianceText() const;
    std::string ZHGyroVarianceText() const;
    std::string SurveyNameText() const;

    bool ToolSettingsEqual(const TMeasurementSettings& measurement) const;
    bool ToolSettingsDiffer(const TMeasurementSettings& measurement) const;
    bool ToolSettingsUpToDate() const;
    // The tool's survey-settings packet carries no flip plane, so whoever
    // sends the settings records the flip plane it sent here; without it the
    // expert flip-plane override could never count as up to date.
    void RecordToolFlipPlaneSent();

    bool CanStartSurvey();
    bool UsePreferredAzimuth() const;
    bool PreferredAzimuthFromLastStation() const;

    // The "Settings" block of a survey file (the older "Survey Parameters"); null when none.
    static const TJson* SettingsBlock(const TJson& document);

    bool ToolGyroDebug = false;
    bool ToolMotionDetection = false;

private:
    // The block's survey settings, each one it lacks as set now: a block
    // read for its survey name leaves no value of the survey before behind.
    TJson SurveyBlockFilled(const TJson* block) const;
    const TSurveySettings& Effective(bool (TTestingSettings::*flag)() const) const;
    std::int32_t EffectiveThreshold(int which) const;

    std::unique_ptr<TDisplaySettingsEx> display_;
    std::unique_ptr<TSurveySettings> survey_;
    std::unique_ptr<TTimerSettings> timers_;
    std::unique_ptr<TOptionSettings> options_;
    std::unique_ptr<TTestingSettings> testing_;
    std::unique_ptr<TMeasurementSettings> toolMeasurement_;
    std::unique_ptr<TOffsetSettings> offsets_;
    std::string readJsonError_;
    std::string iniReadError_;
};
