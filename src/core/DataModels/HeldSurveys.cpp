/*
 * Tracks the names of the surveys whose stations are held and the last one's settings, and picks
 * from these or the live settings what a survey file carries.
 */
#include "core/DataModels/HeldSurveys.h"

#include <utility>

void THeldSurveys::TookStations(TJson live, bool alone)
{
    if (alone) names_.clear();
    const std::string name = NameOf(live);
    // A name is held once and moves to the end when taken again: with A, B held, taking A gives B,
    // A.
    std::erase(names_, name);
    names_.push_back(name);
    settings_ = std::move(live);
}

void THeldSurveys::SettingsSet(TJson live)
{
    if (NamesLast(live)) settings_ = std::move(live);
}

void THeldSurveys::Clear()
{
    names_.clear();
    settings_ = TJson();
}

THeldSurveys::TFile THeldSurveys::FileFor(TJson live, EFileSettings settings)
{
    if (NamesLast(live)) {
        settings_ = live;
        return {std::move(live), false};
    }
    // Any save but the one offered before the next survey writes what the
    // operator set, a renamed survey's new name too.
    if (settings != EFileSettings::HeldSurvey || names_.empty() || !settings_.is_object())
        return {std::move(live), false};
    // If the last survey has a ToolFaceOffset of 1.5 and the live block, naming another survey,
    // has 2.0, the file gets the settings with 1.5 and its stations are computed again.
    return {settings_, !ComputeAlike(settings_, live)};
}

std::string THeldSurveys::NameOf(const TJson& settings) { return JsonReadString("Name", &settings); }

bool THeldSurveys::ComputeAlike(const TJson& one, const TJson& other)
{
    for (const char* key :
         {"Orientation", "Latitude", "Starting Azimuth", "ToolFaceOffset", "InclinationOffset", "AzimuthOffset"})
        if (JsonReadString(key, &one) != JsonReadString(key, &other)) return false;
    return true;
}

bool THeldSurveys::NamesLast(const TJson& settings) const
{
    return !names_.empty() && NameOf(settings) == names_.back();
}
