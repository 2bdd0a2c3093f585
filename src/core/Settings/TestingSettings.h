/*
 * Keeps the expert switches and numbers in one lockable object and owns a second TSurveySettings
 * for the expert values. Set replaces the switches, the acceptance limit, the retry settings and
 * the expected Gt in one call, and the const getters hand them out one at a time. The survey
 * settings are not part of Set; callers change them through the reference from GetSurveySettings.
 */
#pragma once
// The expert options: overrides of the operator's measurement settings and
// thresholds (with their own survey settings holding the expert values),
// preferred-azimuth choices, debug packets and tool dialogue retries. Only
// RetryCount outlives the program.
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/MXLock.h"

class TIniFile;
class TSurveySettings;

class TTestingSettings {
public:
    static constexpr const char* Section = "Testing";

    TTestingSettings();
    // Must be defined where TSurveySettings is a complete type, because destroying expert_ deletes
    // it and only a forward declaration is visible here.
    ~TTestingSettings();
    TTestingSettings(const TTestingSettings&) = delete;
    TTestingSettings& operator=(const TTestingSettings&) = delete;

    void ResetDefaults();
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);

    // A number text that does not parse keeps the previous value.
    void Set(bool overrideBinCounts, bool overrideOptimalBin, bool overrideFilter, bool overrideFlipPlane,
             bool overrideFlipCount, bool alwaysUsePreferredAzimuth, bool preferredAzimuthFromLastStation,
             bool motionDetectionPackets, bool overrideMovementThresholds, bool gyroDebugPackets,
             const std::string& dataAcceptanceText, bool showNonForcedStations, const std::string& retryCountText,
             bool retryEnabled, const std::string& expectedGtText);

    bool OverrideBinCounts() const;
    bool OverrideOptimalBin() const;
    bool OverrideFilter() const;
    bool OverrideFlipPlane() const;
    bool OverrideFlipCount() const;
    bool OverrideMovementThresholds() const;
    bool AlwaysUsePreferredAzimuth() const;
    bool PreferredAzimuthFromLastStation() const;
    bool MotionDetectionPackets() const;
    bool GyroDebugPackets() const;
    std::int32_t GetDataAcceptanceLimit() const;
    bool ShowNonForcedStations() const;
    std::int32_t GetRetryCount() const;
    bool RetryEnabled() const;
    double GetExpectedGt() const;
    // 4 decimals.
    std::string ExpectedGtText() const;
    // Returns the owned object without taking mutex_, so this lock does not cover work done
    // through the reference. The reference is valid only as long as this object lives, and expert_
    // must already be filled.
    TSurveySettings& GetSurveySettings() const { return *expert_; }

private:
    // Mutable so that the const getters can lock it.
    mutable TMutex mutex_;
    bool overrideBinCounts_ = false;
    bool overrideOptimalBin_ = false;
    bool overrideFilter_ = false;
    bool overrideFlipPlane_ = false;
    bool overrideFlipCount_ = false;
    bool overrideMovementThresholds_ = false;
    bool alwaysUsePreferredAzimuth_ = false;
    bool preferredAzimuthFromLastStation_ = false;
    bool motionDetectionPackets_ = false;
    bool gyroDebugPackets_ = false;
    std::int32_t dataAcceptanceLimit_ = 999;
    bool showNonForcedStations_ = false;
    std::int32_t retryCount_ = 3;
    bool retryEnabled_ = true;
    double expectedGt_ = 1.0;
    std::unique_ptr<TSurveySettings> expert_;
};
