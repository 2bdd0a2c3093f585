/*
 * Checks and stores the values one survey runs with, and carries them to and from the ini and the
 * survey file's settings block. Angles are held in radians, with 9999 standing for not set; typed
 * degrees are converted and go through the same setters as loaded values. Of this class's own
 * fields, the two angles travel only in the JSON, the accel type only in the ini and the
 * orientation in both. Methods holding surveyMutex_ call others that take it again, so the mutex
 * has to allow re-entry by its own thread.
 */
#include "core/Settings/SurveySettings.h"

#include <algorithm>
#include <cmath>

#include "core/Logging/LogManager.h"
#include "core/Settings/DisplaySettings.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/SettingsText.h"
#include "core/common/Convert.h"
#include "core/common/IniFile.h"
#include "core/common/JsonText.h"
#include "platform/Regional.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr double kMaxLatitudeDegrees = 90.0;
constexpr double kMaxLatitude = 1.5707963267948966;

bool IsNotSet(double value) { return SameValue(value, NotSetAngle); }

// The earth-rate cosine and the solve only make sense on the globe.
bool OnTheGlobe(double radians) { return std::isfinite(radians) && std::fabs(radians) <= kMaxLatitude; }

}  // namespace

// Each limit is the first duration too long for its type. 100 seconds passes 5, 14, 29, 46 and 75
// and stops at 110, giving type 5; 110 itself gives type 6, and 360 or more runs off the table to
// 9. Zero and negative durations give 0.
int MeasurementTypeForSeconds(std::int32_t seconds)
{
    constexpr std::int32_t kLimits[] = {5, 14, 29, 46, 75, 110, 150, 210, 360};
    int type = 0;
    for (std::int32_t limit : kLimits) {
        if (seconds < limit) return type;
        ++type;
    }
    return type;
}

TSurveySettings::TSurveySettings()
    : measurement_(std::make_unique<TMeasurementSettings>()),
      thresholds_(std::make_unique<TMovementThresholdSettings>())
{
    ResetDefaults();
}

TSurveySettings::~TSurveySettings() = default;

void TSurveySettings::ResetDefaults()
{
    TMXLock lock(surveyMutex_);
    measurement_->ResetDefaults();
    thresholds_->ResetDefaults();
    TMemorySettings::ResetDefaults();
    // Has to follow the measurement reset, as it puts in the bins and flip count of type 9: long
    // bins and 14 flips.
    SetMeasurementType(9);
    orientation_ = Vertical;
    accelTypeSelect_ = 0;
    latitude_ = NotSetAngle;
    startingAzimuth_ = NotSetAngle;
}

void TSurveySettings::WriteIni(TIniFile& ini)
{
    TMXLock lock(surveyMutex_);
    measurement_->WriteIni(ini);
    thresholds_->WriteIni(ini);
    ini.WriteInteger(ConventionSection, "OrientationSelect", orientation_);
    ini.WriteInteger(ConventionSection, "AccelTypeSelect", accelTypeSelect_);
    TMemorySettings::WriteIni(ini);
}

void TSurveySettings::ReadIni(const TIniFile& ini)
{
    TMXLock lock(surveyMutex_);
    measurement_->ReadIni(ini);
    thresholds_->ReadIni(ini);
    orientation_ = ReadIniInt16(ini, ConventionSection, "OrientationSelect", orientation_);
    accelTypeSelect_ = ini.ReadInteger(ConventionSection, "AccelTypeSelect", accelTypeSelect_);
    TMemorySettings::ReadIni(ini);
}

void TSurveySettings::WriteJson(TJson& object)
{
    TMXLock lock(surveyMutex_);
    if (orientation_ == Vertical) object["Orientation"] = "Vertical";
    if (orientation_ == Horizontal) object["Orientation"] = "Horizontal";
    // Written even when not set, as the 9999 marker, because ReadJson refuses a block that lacks
    // the pair.
    object["Latitude"] = JsonDoubleText(latitude_);
    object["Starting Azimuth"] = JsonDoubleText(startingAzimuth_);
    TMemorySettings::WriteJson(object);
}

bool TSurveySettings::ReadJson(const TJson* value)
{
    const std::string orientation = JsonReadString("Orientation", value);
    const std::string latitude = JsonReadString("Latitude", value);
    const std::string azimuth = JsonReadString("Starting Azimuth", value);
    if (orientation.empty() || latitude.empty() || azimuth.empty()) return false;

    TMXLock lock(surveyMutex_);
    // Any text other than "Horizontal" is taken as vertical.
    SetHorizontal(orientation == "Horizontal");
    double radians = 0;
    // A 9999 or unreadable latitude is passed over quietly and one beyond the poles is logged. In
    // these cases the earlier latitude stays, so the result below can be true through a value this
    // block did not bring.
    if (qvp::TryParseDouble(latitude, radians) && !IsNotSet(radians) && !SetLatitude(radians)) {
        TLogManager::Instance().SoftwareLog().Warn("Survey File Latitude Out Of Range: " + latitude, __FILE__,
                                                   __LINE__);
    }
    // Unlike the latitude, a 9999 here is stored and clears an earlier azimuth.
    if (qvp::TryParseDouble(azimuth, radians)) SetStartingAzimuth(radians);
    TMemorySettings::ReadJson(value);
    return IsLatitudeSet();
}

// Repeats ReadJson's tests without storing, so the two have to change together. ReadJson's own
// result cannot tell this, as it also counts a latitude set before.
bool TSurveySettings::ReadsLatitude(const TJson* value)
{
    const std::string latitude = JsonReadString("Latitude", value);
    double radians = 0;
    return !JsonReadString("Orientation", value).empty() && !latitude.empty() &&
           !JsonReadString("Starting Azimuth", value).empty() && qvp::TryParseDouble(latitude, radians) &&
           !IsNotSet(radians) && OnTheGlobe(radians);
}

bool TSurveySettings::IsValid() const
{
    // One lock spans the tests, so orientation and angles belong to the same state.
    TMXLock lock(surveyMutex_);
    return IsLatitudeSet() && (orientation_ != Horizontal || IsStartingAzimuthSet());
}

void TSurveySettings::SetHorizontal(bool horizontal)
{
    TMXLock lock(surveyMutex_);
    orientation_ = horizontal ? Horizontal : Vertical;
}

std::int16_t TSurveySettings::GetOrientation() const { return ReadLocked(surveyMutex_, orientation_); }

bool TSurveySettings::IsHorizontal() const { return GetOrientation() == Horizontal; }

std::int32_t TSurveySettings::GetAccelTypeSelect() const { return ReadLocked(surveyMutex_, accelTypeSelect_); }

void TSurveySettings::SetAccelTypeSelect(std::int32_t type) { WriteLocked(surveyMutex_, accelTypeSelect_, type); }

bool TSurveySettings::SetMeasurementType(int type)
{
    struct TRow {
        void (TMeasurementSettings::*bins)();
        std::uint16_t flips;
    };
    // Indexed by type, so the row order matters: type 5 is long bins with 3 flips. Type 0 has no
    // bin setter and gets four zero bin counts instead.
    static constexpr TRow kTypes[] = {
        {nullptr, 0},
        {&TMeasurementSettings::SetShortBins, 1},
        {&TMeasurementSettings::SetMediumBins, 1},
        {&TMeasurementSettings::SetMediumBins, 2},
        {&TMeasurementSettings::SetLongBins, 2},
        {&TMeasurementSettings::SetLongBins, 3},
        {&TMeasurementSettings::SetLongBins, 4},
        {&TMeasurementSettings::SetLongBins, 5},
        {&TMeasurementSettings::SetLongBins, 7},
        {&TMeasurementSettings::SetLongBins, 14},
    };
    if (type < 0 || type > 9) return false;
    TMXLock lock(surveyMutex_);
    const TRow& row = kTypes[type];
    if (row.bins)
        (measurement_.get()->*row.bins)();
    else
        measurement_->SetBinCounts(0, 0, 0, 0);
    measurement_->SetFlipCount(row.flips);
    return true;
}

// Worked out from the present measurement duration, as no chosen type is stored; the answer
// follows changes made directly through GetMeasurementSettings.
int TSurveySettings::GetMeasurementType() const
{
    TMXLock lock(surveyMutex_);
    return MeasurementTypeForSeconds(measurement_->MeasurementSeconds());
}

bool TSurveySettings::SetLatitude(double radians)
{
    // Refuses the 9999 marker as well, so going back to not set takes ClearLatitude.
    if (!OnTheGlobe(radians)) return false;
    TMXLock lock(surveyMutex_);
    latitude_ = radians;
    return true;
}

void TSurveySettings::ClearLatitude() { WriteLocked(surveyMutex_, latitude_, NotSetAngle); }

bool TSurveySettings::SetLatitudeText(const std::string& degreesText)
{
    if (!LatitudeTextError(degreesText).empty()) return false;
    double degrees = 0;
    qvp::TryParseDouble(degreesText, degrees);
    // +-90 typed exactly must not miss by the last bit of the conversion.
    return SetLatitude(std::clamp(degrees * kRadiansPerDegree, -kMaxLatitude, kMaxLatitude));
}

std::string TSurveySettings::LatitudeTextError(const std::string& degreesText)
{
    double degrees = 0;
    if (!qvp::TryParseDouble(degreesText, degrees)) return "The latitude must be a number of degrees.";
    if (std::fabs(degrees) > kMaxLatitudeDegrees) return "The latitude must be between -90 and 90 degrees.";
    return {};
}

double TSurveySettings::GetLatitude() const { return ReadLocked(surveyMutex_, latitude_); }

bool TSurveySettings::SetStartingAzimuth(double radians)
{
    if (!std::isfinite(radians)) return false;
    TMXLock lock(surveyMutex_);
    // Kept out of the wrapping below, which would turn the marker into an ordinary angle.
    if (IsNotSet(radians)) {
        startingAzimuth_ = radians;
        return true;
    }
    // Angles at or below -4pi come out of fmod negative: bring them round too.
    double wrapped = std::fmod(radians + kFourPi, kTwoPi);
    // For -90 degrees, -1.5708 + 12.5664 leaves 4.7124, which is 270 degrees, and needs no
    // correction. For -5pi the sum is -pi, fmod keeps it negative, and this step makes it pi.
    if (wrapped < 0) wrapped += kTwoPi;
    // A tiny negative remainder plus 2pi can round to 2pi itself; storing 0 keeps the result below
    // 2pi.
    if (wrapped >= kTwoPi) wrapped = 0;
    startingAzimuth_ = wrapped;
    return true;
}

bool TSurveySettings::SetStartingAzimuthText(const std::string& degreesText)
{
    double degrees = 0;
    if (!qvp::TryParseDouble(degreesText, degrees)) return false;
    // The marker is tested after conversion, so a typed 9999 is an ordinary angle: 174.5 radians,
    // stored as 279 degrees.
    return SetStartingAzimuth(degrees * kRadiansPerDegree);
}

std::string TSurveySettings::StartingAzimuthTextError(const std::string& degreesText)
{
    double degrees = 0;
    if (!qvp::TryParseDouble(degreesText, degrees) || !std::isfinite(degrees))
        return "The starting azimuth must be a number of degrees.";
    return {};
}

double TSurveySettings::GetStartingAzimuth() const { return ReadLocked(surveyMutex_, startingAzimuth_); }

bool TSurveySettings::IsLatitudeSet() const { return !IsNotSet(GetLatitude()); }

bool TSurveySettings::IsStartingAzimuthSet() const { return !IsNotSet(GetStartingAzimuth()); }

std::string TSurveySettings::LatitudeText() const
{
    // Read once, so the test and the text use the same value even if another thread sets it in
    // between.
    const double latitude = GetLatitude();
    return IsNotSet(latitude) ? std::string() : RadiansToDegreesText(latitude, 2, 8);
}

std::string TSurveySettings::StartingAzimuthText() const
{
    const double azimuth = GetStartingAzimuth();
    return IsNotSet(azimuth) ? std::string() : RadiansToDegreesText(azimuth, 2, 8);
}

std::string TSurveySettings::LatitudeError() const { return IsLatitudeSet() ? "" : "Please set a latitude"; }

std::string TSurveySettings::StartingAzimuthError() const
{
    TMXLock lock(surveyMutex_);
    return (!IsStartingAzimuthSet() && orientation_ == Horizontal) ? "Please set a starting azimuth" : "";
}

// At 60 degrees the cosine is 0.5, giving about 7.52 degrees per hour. With no latitude the result
// is the same as at the equator.
double TSurveySettings::HorizontalEarthRate() const
{
    const double latitude = GetLatitude();
    return IsNotSet(latitude) ? EarthRate : std::cos(latitude) * EarthRate;
}

std::string TSurveySettings::HorizontalEarthRateText(int decimals) const
{
    return FixedText(HorizontalEarthRate(), decimals, 8);
}

std::string TSurveySettings::EarthRateText(int decimals) { return FixedText(EarthRate, decimals, 8); }
