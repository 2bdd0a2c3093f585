/*
 * Holds the testing overrides and limits under one mutex, together with an expert set of survey
 * settings that is reset along with them. Construction starts from the defaults; Set then replaces
 * the flags and takes three numbers as typed text. Only the retry count goes through the ini here,
 * so a load leaves the other values as they were.
 */
#include "core/Settings/TestingSettings.h"

#include <cmath>

#include "core/Settings/DisplaySettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/common/IniFile.h"
#include "platform/Regional.h"

TTestingSettings::TTestingSettings() : expert_(std::make_unique<TSurveySettings>()) { ResetDefaults(); }

TTestingSettings::~TTestingSettings() = default;

void TTestingSettings::ResetDefaults()
{
    TMXLock lock(mutex_);
    // Takes the expert settings' own lock while mutex_ is held. Code holding that lock must not
    // call into this class, or two threads could wait on each other.
    expert_->ResetDefaults();
    overrideBinCounts_ = overrideOptimalBin_ = overrideFilter_ = overrideFlipPlane_ = false;
    overrideFlipCount_ = overrideMovementThresholds_ = false;
    alwaysUsePreferredAzimuth_ = preferredAzimuthFromLastStation_ = false;
    motionDetectionPackets_ = gyroDebugPackets_ = false;
    dataAcceptanceLimit_ = 999;
    showNonForcedStations_ = false;
    retryCount_ = 3;
    retryEnabled_ = true;
    expectedGt_ = 1.0;
}

void TTestingSettings::WriteIni(TIniFile& ini)
{
    TMXLock lock(mutex_);
    ini.WriteInteger(Section, "RetryCount", retryCount_);
}

void TTestingSettings::ReadIni(const TIniFile& ini)
{
    TMXLock lock(mutex_);
    // The present count is the fallback for a missing key, 3 after a reset.
    retryCount_ = ini.ReadInteger(Section, "RetryCount", retryCount_);
}

void TTestingSettings::Set(bool overrideBinCounts, bool overrideOptimalBin, bool overrideFilter,
                           bool overrideFlipPlane, bool overrideFlipCount, bool alwaysUsePreferredAzimuth,
                           bool preferredAzimuthFromLastStation, bool motionDetectionPackets,
                           bool overrideMovementThresholds, bool gyroDebugPackets,
                           const std::string& dataAcceptanceText, bool showNonForcedStations,
                           const std::string& retryCountText, bool retryEnabled, const std::string& expectedGtText)
{
    // One lock covers the whole change, so a getter on another thread sees no half-stored set.
    TMXLock lock(mutex_);
    overrideBinCounts_ = overrideBinCounts;
    overrideOptimalBin_ = overrideOptimalBin;
    overrideFilter_ = overrideFilter;
    overrideFlipPlane_ = overrideFlipPlane;
    overrideFlipCount_ = overrideFlipCount;
    alwaysUsePreferredAzimuth_ = alwaysUsePreferredAzimuth;
    preferredAzimuthFromLastStation_ = preferredAzimuthFromLastStation;
    motionDetectionPackets_ = motionDetectionPackets;
    overrideMovementThresholds_ = overrideMovementThresholds;
    gyroDebugPackets_ = gyroDebugPackets;
    showNonForcedStations_ = showNonForcedStations;
    retryEnabled_ = retryEnabled;
    std::int32_t number = 0;
    // Text that does not parse leaves its field alone: after a reset, "abc" for the retry count
    // keeps 3, while "5" makes it 5. The shared number is read only after a successful parse, so
    // the first text's result cannot reach the retry count.
    if (qvp::TryParseInt(dataAcceptanceText, number)) dataAcceptanceLimit_ = number;
    if (qvp::TryParseInt(retryCountText, number)) retryCount_ = number;
    double gt = 0.0;
    // A parsed infinity or NaN is refused too, and the earlier value stays.
    if (qvp::TryParseDouble(expectedGtText, gt) && std::isfinite(gt)) expectedGt_ = gt;
}

// Each getter copies its field under the lock and lets go on return, so two calls in a row can
// straddle a Set and give one value from before it and one from after.
#define QV_TESTING_GETTER(type, name, field) \
    type TTestingSettings::name() const      \
    {                                        \
        TMXLock lock(mutex_);                \
        return field;                        \
    }

QV_TESTING_GETTER(bool, OverrideBinCounts, overrideBinCounts_)
QV_TESTING_GETTER(bool, OverrideOptimalBin, overrideOptimalBin_)
QV_TESTING_GETTER(bool, OverrideFilter, overrideFilter_)
QV_TESTING_GETTER(bool, OverrideFlipPlane, overrideFlipPlane_)
QV_TESTING_GETTER(bool, OverrideFlipCount, overrideFlipCount_)
QV_TESTING_GETTER(bool, OverrideMovementThresholds, overrideMovementThresholds_)
QV_TESTING_GETTER(bool, AlwaysUsePreferredAzimuth, alwaysUsePreferredAzimuth_)
QV_TESTING_GETTER(bool, PreferredAzimuthFromLastStation, preferredAzimuthFromLastStation_)
QV_TESTING_GETTER(bool, MotionDetectionPackets, motionDetectionPackets_)
QV_TESTING_GETTER(bool, GyroDebugPackets, gyroDebugPackets_)
QV_TESTING_GETTER(std::int32_t, GetDataAcceptanceLimit, dataAcceptanceLimit_)
QV_TESTING_GETTER(bool, ShowNonForcedStations, showNonForcedStations_)
QV_TESTING_GETTER(std::int32_t, GetRetryCount, retryCount_)
QV_TESTING_GETTER(bool, RetryEnabled, retryEnabled_)
QV_TESTING_GETTER(double, GetExpectedGt, expectedGt_)

#undef QV_TESTING_GETTER

std::string TTestingSettings::ExpectedGtText() const { return FixedText(GetExpectedGt(), 4, 8); }
