#pragma once
// What the raw-station set reads of the program's settings: offsets, the
// survey settings (latitude, starting azimuth, flip count, earth rates), the
// expert preferred-azimuth choice, the expected Gt and the display
// conventions. The settings manager provides it; every value is read at the
// moment it is needed, under the lock of the group that holds it.
#include <string>

class TDisplaySettingsEx;
class TSurveySettings;

class IStationSettings {
public:
    virtual ~IStationSettings() = default;

    virtual TSurveySettings& GetSurveySettings() const = 0;
    virtual TDisplaySettingsEx& GetDisplaySettings() const = 0;

    // Applied offsets in radians; 0 while an offset is not set.
    virtual double GetInclinationOffset() const = 0;
    virtual double GetAzimuthOffset() const = 0;
    virtual double GetToolFaceOffset() const = 0;

    // The expert flag "Always use preferred azimuth?", or a horizontal survey.
    virtual bool UsePreferredAzimuth() const = 0;
    // The expert "Preferred Azimuth Value": true for "Last Station" (the
    // azimuth of the last station with a result), false for "Starting Azimuth".
    virtual bool PreferredAzimuthFromLastStation() const = 0;

    // In g; the text with 4 decimals.
    virtual double GetExpectedGt() const = 0;
    virtual std::string ExpectedGtText() const = 0;
};
