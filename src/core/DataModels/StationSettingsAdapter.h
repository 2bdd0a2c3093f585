#pragma once
// The program's settings as the raw-station set reads them: the settings
// manager's groups, the offsets in force, the expert preferred-azimuth
// choices and the expected Gt. Holds no values of its own.
#include <string>

#include "core/DataModels/StationSettings.h"

class TSettingsManager;

class TStationSettingsAdapter : public IStationSettings {
public:
    explicit TStationSettingsAdapter(TSettingsManager& settings) : settings_(settings) {}

    TSurveySettings& GetSurveySettings() const override;
    TDisplaySettingsEx& GetDisplaySettings() const override;
    double GetInclinationOffset() const override;
    double GetAzimuthOffset() const override;
    double GetToolFaceOffset() const override;
    bool UsePreferredAzimuth() const override;
    bool PreferredAzimuthFromLastStation() const override;
    double GetExpectedGt() const override;
    std::string ExpectedGtText() const override;

private:
    TSettingsManager& settings_;
};
