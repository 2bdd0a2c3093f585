// A snapshot of the settings groups puts back every value a dialog edits,
// including values that cannot be typed back (an unset latitude or offset).
#include <functional>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/MovementThresholdSettings.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsSnapshot.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TimerSettings.h"

namespace {

// A complete set of settings groups at their defaults. All() hands out pointers to its members, so
// a snapshot must not be used after the set it was taken from is gone.
struct TGroups {
    TDisplaySettingsEx display;
    TSurveySettings survey;
    TOptionSettings options{"/tmp/unused/"};
    TTimerSettings timers;
    TOffsetSettings offsets;
    TSettingsSnapshot::TGroups All() { return {&display, &survey, &options, &timers, &offsets}; }
};

TEST(SettingsSnapshot, RestoreUndoesEveryEdit)
{
    // Each edit has to change something from the defaults, or the check that the edit is seen
    // fails. A new value that a dialog can edit should get a row here.
    const std::pair<const char*, std::function<void(TGroups&)>> edits[] = {
        {"display options", [](TGroups& g) { g.display.SetDisplayOptions(5, false, true, false); }},
        {"graph options",
         [](TGroups& g) {
             // The current values are negated instead of fixed ones being set, so this stays a
             // real change whatever the defaults are.
             g.display.SetGraphOptions(!g.display.GetEqualScaleNSEW(), !g.display.GetEqualScaleTVDVS(),
                                       !g.display.GetEqualScaleMDLR(), !g.display.GetDisplayGraphStations());
         }},
        {"measurement type", [](TGroups& g) { g.survey.SetMeasurementType(2); }},
        {"filter", [](TGroups& g) { g.survey.GetMeasurementSettings().SetFilter(1); }},
        {"orientation", [](TGroups& g) { g.survey.SetHorizontal(true); }},
        {"latitude set", [](TGroups& g) { g.survey.SetLatitudeText("12"); }},
        {"starting azimuth set", [](TGroups& g) { g.survey.SetStartingAzimuthText("90"); }},
        {"thresholds", [](TGroups& g) { g.survey.GetMovementThresholds().SetAll(1, 2, 3, 4, 5, 6, 7, 8); }},
        {"rest", [](TGroups& g) { g.survey.SetRestTime(30); g.survey.SetMaxRestReadings(9); }},
        {"memory", [](TGroups& g) { g.survey.SetIgnoreTimeDepthLog(true); g.survey.SetSearchWindow(180, 10); }},
        {"name", [](TGroups& g) { g.options.SetSurveyName("Other"); }},
        {"directory", [](TGroups& g) { g.options.SetSurveyDataDirectory("/elsewhere/"); }},
        {"timers", [](TGroups& g) { g.timers.Set(9, true, 900, true, true); }},
        {"azimuth offset", [](TGroups& g) { g.offsets.SetAzimuthOffsetText("1.5"); }},
        {"process choices", [](TGroups& g) { g.offsets.SetUseGridAzimuth(true); g.offsets.SetUseOffsetInclination(true); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        // A new set for each edit, so that a value one edit left behind cannot hide or cause a
        // failure in the next.
        TGroups groups;
        // The texts are kept apart from the snapshot, because its own Matches() could not reveal a
        // value that it fails to record. They are also the two that may stand for "unset".
        const std::string latitude = groups.survey.LatitudeText();
        const std::string azimuth = groups.offsets.GetAzimuth().OffsetText();
        TSettingsSnapshot snapshot(groups.All());
        edit(groups);
        // Without this check an edit that did nothing, or a value the snapshot does not cover,
        // would pass the restore test unnoticed.
        EXPECT_FALSE(snapshot.Matches()) << "the edit is seen";
        snapshot.Restore();
        EXPECT_TRUE(snapshot.Matches());
        EXPECT_EQ(groups.survey.LatitudeText(), latitude);
        EXPECT_EQ(groups.offsets.GetAzimuth().OffsetText(), azimuth);
    }
}

TEST(SettingsSnapshot, GroupsLeftOutAreNeitherTakenNorRestored)
{
    TGroups groups;
    // A null pointer leaves that group out. The places follow the order used in All(): display,
    // survey, options, timers, offsets.
    TSettingsSnapshot snapshot({nullptr, &groups.survey, &groups.options, nullptr, nullptr});
    groups.timers.Set(9, true, 900, true, true);
    EXPECT_TRUE(snapshot.Matches());
    snapshot.Restore();
    // The edited value is still 9, so restoring did not touch the group that was left out.
    EXPECT_EQ(groups.timers.GetAccelTimer(), 9);
}

}  // namespace
