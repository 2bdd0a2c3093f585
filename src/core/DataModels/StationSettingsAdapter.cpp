/*
 * Each call goes straight through to the settings manager, so a changed offset or flag counts from
 * the next call on, while stations already computed keep their values until they are reprocessed,
 * as TSurveyData::ReapplySettings does.
 */
#include "core/DataModels/StationSettingsAdapter.h"

#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/TestingSettings.h"

TSurveySettings& TStationSettingsAdapter::GetSurveySettings() const { return settings_.GetSurveySettings(); }

TDisplaySettingsEx& TStationSettingsAdapter::GetDisplaySettings() const { return settings_.GetDisplaySettings(); }

double TStationSettingsAdapter::GetInclinationOffset() const
{
    return settings_.GetOffsetSettings().GetInclination().GetOffset();
}

double TStationSettingsAdapter::GetAzimuthOffset() const
{
    return settings_.GetOffsetSettings().GetAzimuth().GetOffset();
}

double TStationSettingsAdapter::GetToolFaceOffset() const
{
    return settings_.GetOffsetSettings().GetToolFace().GetOffset();
}

// TWrittenStationSettings in SurveyData.cpp works this answer out itself, from the expert flag or
// the horizontal setting in the file's own block, so a change to the rule must reach both.
bool TStationSettingsAdapter::UsePreferredAzimuth() const { return settings_.UsePreferredAzimuth(); }

bool TStationSettingsAdapter::PreferredAzimuthFromLastStation() const
{
    return settings_.PreferredAzimuthFromLastStation();
}

double TStationSettingsAdapter::GetExpectedGt() const { return settings_.GetTestingSettings().GetExpectedGt(); }

std::string TStationSettingsAdapter::ExpectedGtText() const { return settings_.GetTestingSettings().ExpectedGtText(); }
