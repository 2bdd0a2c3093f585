#pragma once
// What the operator sets for one survey: orientation, latitude, starting
// azimuth, measurement type and movement thresholds, with the memory-survey
// settings of the base class.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Settings/MemorySettings.h"

class TMeasurementSettings;
class TMovementThresholdSettings;

// Degrees per hour.
inline constexpr double EarthRate = 15.041067178670318;
inline constexpr double NotSetAngle = 9999.0;

// The measurement type (0..9) whose duration class holds `seconds`.
int MeasurementTypeForSeconds(std::int32_t seconds);

class TSurveySettings : public TMemorySettings {
public:
    static constexpr const char* ConventionSection = "ConventionSelect";
    static constexpr std::int16_t Vertical = 0;
    static constexpr std::int16_t Horizontal = 1;

    TSurveySettings();
    ~TSurveySettings();
    TSurveySettings(const TSurveySettings&) = delete;
    TSurveySettings& operator=(const TSurveySettings&) = delete;

    void ResetDefaults();
    // Sections MovementDetect, ConventionSelect and DataDump, in this order.
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);
    // Pairs Orientation, Latitude and Starting Azimuth of the survey file's
    // settings block.
    void WriteJson(TJson& object);
    // False, changing nothing, when a pair is missing; else whether a
    // latitude is set afterwards.
    bool ReadJson(const TJson* value);
    // Whether ReadJson of `value` takes its latitude: the pairs are there
    // and the latitude is one SetLatitude takes.
    static bool ReadsLatitude(const TJson* value);

    bool IsValid() const;
    void SetHorizontal(bool horizontal);
    std::int16_t GetOrientation() const;
    bool IsHorizontal() const;
    std::int32_t GetAccelTypeSelect() const;
    void SetAccelTypeSelect(std::int32_t type);

    bool SetMeasurementType(int type);
    int GetMeasurementType() const;

    // Latitudes lie in -90..90 degrees; anything else (or not a number) is
    // refused and the stored latitude stays.
    bool SetLatitude(double radians);
    bool SetLatitudeText(const std::string& degreesText);
    // Back to "not set", as after a reset; for restoring an earlier state.
    void ClearLatitude();
    // Why a typed latitude is refused, or "" when it is accepted.
    static std::string LatitudeTextError(const std::string& degreesText);
    double GetLatitude() const;
    // Any finite angle, turned into 0..2pi; 9999 (not set) is kept as it is.
    bool SetStartingAzimuth(double radians);
    bool SetStartingAzimuthText(const std::string& degreesText);
    // Why a typed starting azimuth is refused, or "" when it is accepted.
    static std::string StartingAzimuthTextError(const std::string& degreesText);
    double GetStartingAzimuth() const;

    bool IsLatitudeSet() const;
    bool IsStartingAzimuthSet() const;
    std::string LatitudeText() const;
    std::string StartingAzimuthText() const;
    std::string LatitudeError() const;
    std::string StartingAzimuthError() const;

    // Degrees per hour; the full earth rate when no latitude is set.
    double HorizontalEarthRate() const;
    std::string HorizontalEarthRateText(int decimals) const;
    static std::string EarthRateText(int decimals);

    TMeasurementSettings& GetMeasurementSettings() const { return *measurement_; }
    TMovementThresholdSettings& GetMovementThresholds() const { return *thresholds_; }

private:
    std::unique_ptr<TMeasurementSettings> measurement_;
    std::unique_ptr<TMovementThresholdSettings> thresholds_;
    mutable TMutex surveyMutex_;
    std::int16_t orientation_ = Vertical;
    std::int32_t accelTypeSelect_ = 0;
    double latitude_ = NotSetAngle;
    double startingAzimuth_ = NotSetAngle;
};
