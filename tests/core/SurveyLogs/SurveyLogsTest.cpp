/*
 * Exercises a collection of survey logs through its public calls: adding, renaming, editing,
 * distance search, JSON and copies for display. Two helpers build the input: one fills a log and
 * recalculates its positions, the other combines three such logs into a shared fixture. Distances
 * appear on stations after UpdateDistances or an edit made through the collection, so tests change
 * the logs first, then take copies and inspect those. Expected values come from hand-worked
 * numbers, a plain search over the stations, or a second route to the same result, such as a full
 * recalculation or a live log set against its snapshot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>

#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/common/ChangeStamp.h"
#include "tests/support/TestAngles.h"

namespace {


// Adds a log, gives it its settings and tie-in, then its stations as depth, inclination and
// azimuth, angles in degrees. The tie-in comes first because positions are built from it
// downwards, and Recalculate runs last, once the stations are in. The name must be new: on a
// duplicate the assertion leaves this helper but not the calling test, which goes on with an
// unfilled log.
void AddLog(TSurveyLogs& logs, const std::string& name, std::uint16_t type, double east, double threshold,
            const std::vector<std::array<double, 3>>& stations, double tieInDepth = 0, double tieInTvd = 0)
{
    ASSERT_TRUE(logs.AddSurveyLog(name));
    logs.EditSurveyLog(name, [&](TSurveyLog& log) {
        TSurveyLogStation tieIn(tieInDepth, 0, 0);
        tieIn.SetCoordinates(0, east, tieInTvd);
        // The log's own colour is passed back in, so the one it received when it was added
        // survives the change of settings.
        log.SetSettings(tieIn, 0, 0, type, threshold, 0, log.GetSurveyColour());
        for (const auto& [depth, inc, azi] : stations) log.AddStation(TSurveyLogStation(depth, inc * Deg, azi * Deg));
        log.Recalculate();
    });
}

// Active well building towards the east; two neighbours: one straight down
// 20 m east of it, and a sidetrack tied on at 300 m, 60 m to the east,
// heading away, so the active stations near 300 m are nearest its tie-in.
void MakeFixture(TSurveyLogs& logs)
{
    // The wells bend at different rates: the active one gains 3 degrees per 30 m station and is
    // capped at 80 degrees from the 27th on, the sidetrack gains 2.5 per 25 m and is capped at 60
    // from the 24th. The straight well's stations sit 7.5 m off the active depths, at 37.5, 67.5
    // and so on to 1207.5 m.
    std::vector<std::array<double, 3>> active, straight, sidetrack;
    for (int k = 1; k <= 40; ++k) {
        active.push_back({k * 30.0, std::min(3.0 * k, 80.0), 88.0});
        straight.push_back({k * 30.0 + 7.5, 0.5, 10.0 * k});
        sidetrack.push_back({300 + k * 25.0, std::min(2.5 * k, 60.0), 85.0});
    }
    // Active goes in first because the first log added becomes the active one, which tests editing
    // the active log rely on. The offsets are added B before A, so a result listed by name differs
    // from one listed by insertion.
    AddLog(logs, "Active", TSurveyLogSettings::ActiveSurvey, 0, 10, active);
    AddLog(logs, "Offset B", TSurveyLogSettings::CollisionDetectSurvey, 20, 8, straight);
    AddLog(logs, "Offset A", TSurveyLogSettings::CollisionDetectSurvey, 60, 12, sidetrack, 300, 295);
}

// The winning station: its unrounded distance in metres, its key, and whether it is the tie-in
// rather than a measured station.
struct TBruteForce {
    double distance;
    int key;
    bool tieIn;
};

// The nearest station of a log by plain search: stations in key order, then
// the tie-in, compared in whole millimetres, the earlier winning a tie.
TBruteForce Nearest(const TSurveyLogStation& from, const TSurveyLog& log)
{
    // Starting from infinity and the largest int lets the first candidate win whatever its
    // distance. The tie-in is considered too, so a log without stations still gives a result.
    TBruteForce best{std::numeric_limits<double>::infinity(), 0, false};
    int bestMm = std::numeric_limits<int>::max();
    const auto consider = [&](const TSurveyLogStation& s, bool tieIn) {
        const double d = std::sqrt(std::pow(s.GetNorthSouth() - from.GetNorthSouth(), 2) +
                                   std::pow(s.GetEastWest() - from.GetEastWest(), 2) +
                                   std::pow(s.GetTrueVerticalDepth() - from.GetTrueVerticalDepth(), 2));
        // Rounds to the nearest millimetre: 12.3456 m gives 12346 and 12.3454 m gives 12345.
        // Without this, two stations equally far in millimetres could be told apart by rounding
        // noise and the wrong one expected.
        const int mm = static_cast<int>(std::floor(d * 1000 + 0.5));
        // Strictly less, so a later station at the same millimetre distance does not displace the
        // earlier one.
        if (mm < bestMm) {
            bestMm = mm;
            best = {d, static_cast<int>(s.GetIndex()), tieIn};
        }
    };
    for (const auto& s : log.CopyStations()) consider(s, false);
    consider(log.CopyTieInStation(), true);
    return best;
}

}  // namespace

// An empty name is accepted and replaced by "SurveyLog", which is then taken like any other name.
// Colours are packed with the first component in the lowest byte and depend on how many logs came
// before.
TEST(SurveyLogs, FirstLogBecomesActiveAndLogsGetTheirOwnColours)
{
    TSurveyLogs logs;
    EXPECT_TRUE(logs.AddSurveyLog(""));
    EXPECT_EQ(logs.GetActiveSurveyLogName(), "SurveyLog");
    EXPECT_EQ(logs.GetSurveyColour("SurveyLog"), 213u + 7u * 256 + 142u * 65536);
    EXPECT_FALSE(logs.AddSurveyLog("SurveyLog"));
    EXPECT_TRUE(logs.AddSurveyLog("Second"));
    // Adding a second log does not take the active role away from the first.
    EXPECT_EQ(logs.GetActiveSurveyLogName(), "SurveyLog");
    EXPECT_EQ(logs.GetSurveyColour("Second"), 1u + 190u * 256 + 202u * 65536);
    EXPECT_EQ(DefaultSurveyColour(2), 228u + 156u * 256 + 3u * 65536);
    EXPECT_EQ(logs.GetSurveyColour("Missing"), 0u);
}

// Deleting the active log does not promote the one that remains. Calls on the active log must then
// refuse or return zero, even though B still exists.
TEST(SurveyLogs, DeletingTheActiveLogLeavesNoActiveLog)
{
    TSurveyLogs logs;
    logs.AddSurveyLog("A");
    logs.AddSurveyLog("B");
    EXPECT_TRUE(logs.DeleteSurveyLog("A"));
    EXPECT_EQ(logs.GetActiveSurveyLogName(), "");
    EXPECT_FALSE(logs.DeleteSurveyLog("A"));
    TStationOrientation o;
    // The station is given a depth of 10 m, so the refusal below comes from the missing active
    // log.
    TBaseStation base(1, 1, 100000);
    base.SetDepth(10);
    EXPECT_FALSE(logs.AddStationToActiveLog(o, base, TQualityControl(), "raw"));
    EXPECT_FALSE(logs.SetStationDepth(10000, 5));
    EXPECT_FALSE(logs.RemoveStationFromActiveLog(10000));
    EXPECT_EQ(logs.GetActiveStationCount(), 0);
    EXPECT_EQ(logs.GetFirstStationDepth(), 0);
}

TEST(SurveyLogs, RenamingKeepsTheActiveLogAndRefusesClashes)
{
    TSurveyLogs logs;
    logs.AddSurveyLog("A");
    logs.AddSurveyLog("B");
    EXPECT_TRUE(logs.RenameSurveyLog("A", "C"));
    EXPECT_EQ(logs.GetActiveSurveyLogName(), "C");
    EXPECT_EQ(logs.GetSurveyLog("C").GetSurveyName(), "C");
    // The tie-in carries its own copy of the survey name, so a rename has to reach it as well as
    // the settings.
    EXPECT_EQ(logs.GetSurveyLog("C").CopyTieInStation().GetSurveyName(), "C");
    EXPECT_FALSE(logs.RenameSurveyLog("B", "C"));
    EXPECT_FALSE(logs.RenameSurveyLog("Missing", "D"));
    std::vector<std::string> names;
    logs.GetSurveyLogNames(names);
    // Names come back in alphabetical order: C was added first, as A, yet B is listed before it.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C"}));
}

TEST(SurveyLogs, TypeQuestionsAnswerFalseForAMissingLog)
{
    TSurveyLogs logs;
    EXPECT_FALSE(logs.IsProposedPlan("nowhere"));
    EXPECT_FALSE(logs.IsCollisionDetectSurvey("nowhere"));
    // Settings of an unknown name: the first log's; an empty collection gets one.
    EXPECT_EQ(logs.GetSurveyLog("x").GetSurveyName(), "SurveyLog");
    // The lookup of "x" above created this log. Asking for settings can therefore change an empty
    // collection, while the two type questions before it did not.
    EXPECT_TRUE(logs.HasSurveyLog("SurveyLog"));
    logs.AddSurveyLog("Alpha");
    // "First" means first by name: Alpha was added later but sorts before SurveyLog.
    EXPECT_EQ(logs.GetSurveyLog("x").GetSurveyName(), "Alpha");
}

// A measured station arrives in parts: orientation, depth and station number, quality figures and
// raw text. The collection joins them into one station of the active log and computes its position
// at once, without a separate Recalculate.
TEST(SurveyLogs, MeasuredStationGoesIntoTheActiveLogAndIsComputed)
{
    TSurveyLogs logs;
    logs.AddSurveyLog("Main");
    TStationOrientation o;
    o.SetAngles(3 * Deg, 0, 0, 0);
    TBaseStation base(1, 4, 100000);
    base.SetDepth(30);
    TQualityControl q;
    q.SetAccelComponents(0, 0, 1);
    ASSERT_TRUE(logs.AddStationToActiveLog(o, base, q, "raw"));
    TSurveyLog copy(0, "");
    ASSERT_TRUE(logs.CopyActiveSurveyLog(copy));
    const auto stations = copy.CopyStations();
    ASSERT_EQ(stations.size(), 1u);
    // The path from vertical at the surface to 3 degrees at 30 m is a circular arc. Its radius is
    // 30 / 0.0523599 = 572.96 m, and the shift north is 572.96 * (1 - cos 3 degrees) = 0.785219 m.
    EXPECT_NEAR(stations[0].GetNorthSouth(), 0.785219, 1e-6);
    EXPECT_EQ(stations[0].GetRawData(), "raw");
    EXPECT_EQ(stations[0].GetStationNumber(), 4);
    // Nothing passed in above names the log; the station takes its survey name from the log it
    // enters.
    EXPECT_EQ(stations[0].GetSurveyName(), "Main");
}

TEST(SurveyLogs, NearestCollisionStationsMatchABruteForceSearch)
{
    TSurveyLogs logs;
    MakeFixture(logs);
    // Distances must be worked out before the copies are taken, since a copy holds the entries its
    // stations had at that moment.
    ASSERT_TRUE(logs.UpdateDistances());
    TSurveyLog active(0, ""), offsetA(0, ""), offsetB(0, "");
    ASSERT_TRUE(logs.CopySurveyLog("Active", active));
    ASSERT_TRUE(logs.CopySurveyLog("Offset A", offsetA));
    ASSERT_TRUE(logs.CopySurveyLog("Offset B", offsetB));
    int tieInWins = 0;
    for (const TSurveyLogStation& s : active.CopyStations()) {
        SCOPED_TRACE(s.GetDepth());
        const auto entries = s.GetCollisionDistances();
        // One entry for each collision log, however many of its stations are close by: only the
        // nearest is recorded.
        ASSERT_EQ(entries.size(), 2u);
        const TBruteForce a = Nearest(s, offsetA), b = Nearest(s, offsetB);
        for (const auto& [key, entry] : entries) {
            const TBruteForce& expected = entry.surveyName == "Offset A" ? a : b;
            EXPECT_EQ(entry.stationKey, expected.key);
            EXPECT_EQ(entry.isTieIn, expected.tieIn);
            EXPECT_NEAR(entry.components.totalDistance, expected.distance, 1e-9);
            // The map key is the distance itself turned into a key, not a depth, which is what
            // sorts the entries by nearness.
            EXPECT_EQ(key, DepthKey(expected.distance));
            // The ratio divides by the threshold of the neighbour, 12 for Offset A and 8 for
            // Offset B, and not by the active log's own 10. At 6 m from Offset A it would be 0.5.
            EXPECT_NEAR(entry.ratio, expected.distance / (entry.surveyName == "Offset A" ? 12 : 8), 1e-12);
            tieInWins += entry.isTieIn ? 1 : 0;
        }
        // The nearer log comes first.
        EXPECT_LE(entries.begin()->first, std::next(entries.begin())->first);
    }
    // The fixture really exercises both the stations and the tie-ins.
    EXPECT_GT(tieInWins, 0);
    // The offsets' own stations hold no entries.
    for (const auto& s : offsetA.CopyStations()) EXPECT_TRUE(s.GetCollisionDistances().empty());

    // A survey long enough for its distances to be computed on several threads.
    TSurveyLogs longSurvey;
    std::vector<std::array<double, 3>> many, straight;
    // Three times ParallelRun stations, 0.4 m apart, are enough to split the work. The results
    // must not depend on where one thread's share ends and the next begins.
    for (int k = 1; k <= static_cast<int>(3 * TSurveyLog::ParallelRun); ++k)
        many.push_back({k * 0.4, std::min(0.03 * k, 80.0), 88.0});
    for (int k = 1; k <= 40; ++k) straight.push_back({k * 30.0 + 7.5, 0.5, 10.0 * k});
    AddLog(longSurvey, "Active", TSurveyLogSettings::ActiveSurvey, 0, 10, many);
    AddLog(longSurvey, "Offset B", TSurveyLogSettings::CollisionDetectSurvey, 20, 8, straight);
    ASSERT_TRUE(longSurvey.UpdateDistances());
    ASSERT_TRUE(longSurvey.CopySurveyLog("Active", active));
    ASSERT_TRUE(longSurvey.CopySurveyLog("Offset B", offsetB));
    for (const TSurveyLogStation& s : active.CopyStations()) {
        const auto entries = s.GetCollisionDistances();
        // Assertions are used in this loop so that one wrong station stops it, instead of
        // thousands reporting the same failure.
        ASSERT_EQ(entries.size(), 1u) << s.GetDepth();
        const TBruteForce expected = Nearest(s, offsetB);
        ASSERT_EQ(entries.begin()->second.stationKey, expected.key) << s.GetDepth();
        ASSERT_EQ(entries.begin()->first, DepthKey(expected.distance)) << s.GetDepth();
    }
}

// Sends the fixture through JSON and compares station by station, then repeats the trip to see
// that the text has settled.
TEST(SurveyLogs, WrittenAndReadBackCompareEqual)
{
    TSurveyLogs logs;
    MakeFixture(logs);
    logs.UpdateDistances();
    TJson file = TJson::object();
    ASSERT_TRUE(logs.WriteJson(file));
    std::vector<std::string> order;
    for (const auto& [k, v] : file["Survey Logs"].items()) order.push_back(k);
    // The members are written in name order, although Offset B was added before Offset A.
    EXPECT_EQ(order, (std::vector<std::string>{"Active", "Offset A", "Offset B"}));

    TSurveyLogs back;
    ASSERT_TRUE(back.ReadJson(&file, 0));
    // The distances are worked out from the stations just read, so equal entries below also show
    // that positions, types and thresholds survived the trip.
    back.UpdateDistances();
    for (const std::string& name : order) {
        SCOPED_TRACE(name);
        TSurveyLog a(0, ""), b(0, "");
        ASSERT_TRUE(logs.CopySurveyLog(name, a));
        ASSERT_TRUE(back.CopySurveyLog(name, b));
        const auto sa = a.CopyStations(), sb = b.CopyStations();
        ASSERT_EQ(sa.size(), sb.size());
        for (std::size_t i = 0; i < sa.size(); ++i) {
            EXPECT_TRUE(sa[i] == sb[i]) << i;
            const auto ea = sa[i].GetCollisionDistances(), eb = sb[i].GetCollisionDistances();
            // The loop below steps through both maps but tests only one end, so their sizes must
            // agree first.
            ASSERT_EQ(ea.size(), eb.size());
            for (auto x = ea.begin(), y = eb.begin(); x != ea.end(); ++x, ++y) {
                EXPECT_EQ(x->first, y->first);
                EXPECT_EQ(x->second.stationKey, y->second.stationKey);
            }
        }
        EXPECT_EQ(a.GetSurveyColour(), b.GetSurveyColour());
        EXPECT_EQ(a.GetSurveyLogType(), b.GetSurveyLogType());
        EXPECT_DOUBLE_EQ(a.GetMinDistanceThreshold(), b.GetMinDistanceThreshold());
        // The tie-in summary holds depth, coordinates and angles only.
        const TSurveyLogTieIn ta = a.CopyTieInStation(), tb = b.CopyTieInStation();
        EXPECT_DOUBLE_EQ(ta.GetDepth(), tb.GetDepth());
        EXPECT_DOUBLE_EQ(ta.GetEastWest(), tb.GetEastWest());
        EXPECT_DOUBLE_EQ(ta.GetTrueVerticalDepth(), tb.GetTrueVerticalDepth());
        // The casts select the comparison of the orientation part alone; comparing whole tie-ins
        // would bring in fields the summary does not hold.
        EXPECT_TRUE(static_cast<const TStationOrientation&>(ta) == static_cast<const TStationOrientation&>(tb));
    }
    TJson again = TJson::object();
    back.WriteJson(again);
    TSurveyLogs third;
    third.ReadJson(&again, 0);
    TJson last = TJson::object();
    third.WriteJson(last);
    // Compares the second writing with the third. What was read from a file must write out as the
    // same text again, or saving repeatedly would keep altering it.
    EXPECT_EQ(JsonValueText(last), JsonValueText(again));
}

// The member is called "y" while the names inside it say "x". The member's name wins in the
// settings and in the tie-in, so the two cannot disagree with the name the log is found under.
TEST(SurveyLogs, TheMemberNameDecidesTheLogName)
{
    // The type and the depth are given as text, so reading has to accept numbers in quotes. The
    // type "2" comes back as a proposed plan.
    const TJson file = TJson::parse(R"({"Survey Logs":{"y":{"Survey Name":"x","Survey Log Type":"2",
                                         "Tie In Station":{"SurveyName":"x","Depth":"12"}},
                                         "z":"not an object"}})");
    TSurveyLogs logs;
    ASSERT_TRUE(logs.ReadJson(&file, 1));
    const TSurveyLogSettings s = logs.GetSurveyLog("y");
    EXPECT_EQ(s.GetSurveyName(), "y");
    EXPECT_EQ(s.CopyTieInStation().GetSurveyName(), "y");
    EXPECT_DOUBLE_EQ(s.CopyTieInStation().GetDepth(), 12);
    EXPECT_TRUE(logs.IsProposedPlan("y"));
    EXPECT_TRUE(logs.HasSurveyLog("z"));  // added, its value not read
    // A null file is refused with false rather than read as an empty one.
    EXPECT_FALSE(logs.ReadJson(nullptr, 1));
}

TEST(SurveyLogs, ActiveLogsAreNeverComparedAndPlansOnlyWithActiveLogs)
{
    TSurveyLogs logs;
    // The four wells are vertical and parallel, at 0, 5, 50 and 1 m east, so the distance between
    // stations at equal depth is simply the difference in east.
    AddLog(logs, "A1", TSurveyLogSettings::ActiveSurvey, 0, 10, {{30, 0, 0}});
    AddLog(logs, "A2", TSurveyLogSettings::ActiveSurvey, 5, 10, {{30, 0, 0}});
    AddLog(logs, "C", TSurveyLogSettings::CollisionDetectSurvey, 50, 10, {{30, 0, 0}});
    AddLog(logs, "P", TSurveyLogSettings::ProposedPlan, 1, 4, {{30, 0, 0}, {60, 0, 0}});
    logs.UpdateDistances();
    TSurveyLog a1(0, ""), c(0, ""), p(0, "");
    logs.CopySurveyLog("A1", a1);
    logs.CopySurveyLog("C", c);
    logs.CopySurveyLog("P", p);
    const auto entries = a1.CopyStations()[0].GetCollisionDistances();
    // A2 is only 5 m away and would come before C if active logs were compared with each other;
    // the plan at 1 m is not listed among the collision entries either.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.begin()->second.surveyName, "C");
    EXPECT_TRUE(c.CopyStations()[0].GetPlanDistances().empty());
    // Both active logs' 30 m stations are nearest to the plan's 30 m station.
    const auto plan = p.CopyStations()[0].GetPlanDistances();
    // Plan distances are kept on the plan's stations, one entry per active log, and not on the
    // active stations that were compared.
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan.begin()->second.surveyName, "A1");
    // A1 is 1 m from the plan and the plan's threshold is 4, so the ratio is 1 / 4. A1's own
    // threshold of 10 would have given 0.1.
    EXPECT_NEAR(plan.begin()->second.ratio, 0.25, 1e-9);
    // A2 is 5 - 1 = 4 m from the plan, so it follows A1.
    EXPECT_EQ(std::next(plan.begin())->second.surveyName, "A2");
}

TEST(SurveyLogs, IncrementalUpdatesGiveTheSameDistancesAsAFullOne)
{
    TSurveyLogs logs;
    MakeFixture(logs);
    AddLog(logs, "Plan", TSurveyLogSettings::ProposedPlan, 3, 5, {{100, 10, 80}, {400, 40, 85}, {900, 70, 88}});
    logs.UpdateDistances();
    // Edits through the collection update only what follows the edited station.
    TStationOrientation o;
    o.SetAngles(50 * Deg, 0, 95 * Deg, 0);
    TBaseStation base(0, 99, 100000);
    // Falls between the active stations at 510 and 540 m, so the new station is inserted in the
    // middle and those below it have to move.
    base.SetDepth(512.5);
    ASSERT_TRUE(logs.AddStationToActiveLog(o, base, TQualityControl(), ""));
    // Keys are depths in millimetres, so 600000 is the station at 600 m. Its new depth of 615 m
    // keeps it between its neighbours at 570 and 630 m.
    ASSERT_TRUE(logs.SetStationDepth(600000, 615));
    ASSERT_TRUE(logs.RemoveStationFromActiveLog(900000));
    ASSERT_TRUE(logs.SetManualAzimuth(300000, 120 * Deg));
    // Turns the north position and distance entries of the stations in all logs into one text, so
    // a difference in any log shows up, also in the offsets and the plan.
    const auto snapshot = [](TSurveyLogs& l) {
        TJson out = TJson::object();
        std::vector<std::string> names;
        l.GetSurveyLogNames(names);
        for (const auto& name : names) {
            TSurveyLog log(0, "");
            l.CopySurveyLog(name, log);
            for (const auto& s : log.CopyStations()) {
                std::string text = JsonValueText(TJson(s.GetNorthSouth()));
                for (const auto& [k, e] : s.GetCollisionDistances())
                    text += "|" + std::to_string(k) + e.surveyName + std::to_string(e.stationKey);
                for (const auto& [k, e] : s.GetPlanDistances())
                    text += "|" + std::to_string(k) + e.surveyName + std::to_string(e.stationKey);
                out[name].push_back(text);
            }
        }
        return JsonValueText(out);
    };
    // Must be taken before the full update, which recalculates these same logs in place and would
    // wipe out whatever the edits had left.
    const std::string incremental = snapshot(logs);
    logs.UpdateActiveLog();  // full recalculation and distances
    EXPECT_EQ(snapshot(logs), incremental);
}

TEST(SurveyLogs, StationsNearADepthOnePerLog)
{
    TSurveyLogs logs;
    MakeFixture(logs);
    std::vector<TSurveyLogStation> near;
    // Looks 2 m to either side of 301 m. Offset A is found through its tie-in at 300 m, because
    // its own stations begin at 325 m.
    logs.GetStationsNearDepth(301, 2, near);
    ASSERT_EQ(near.size(), 2u);  // Active at 300 m, Offset A at 300 m; Offset B is at 307.5 m
    EXPECT_DOUBLE_EQ(near[0].GetDepth(), 300);
    EXPECT_EQ(near[0].GetSurveyName(), "Active");
}

TEST(SurveyLogs, ClearKeepsTheChangeTime)
{
    TSurveyLogs logs;
    logs.AddSurveyLog("A");
    // Read before Clear, so the comparison shows that clearing left the time as it was.
    const std::int32_t at = logs.GetLastChangeTime();
    logs.Clear();
    EXPECT_TRUE(logs.IsEmpty());
    EXPECT_EQ(logs.GetLastChangeTime(), at);
    EXPECT_EQ(logs.GetActiveSurveyLogName(), "");
}

TEST(SurveyLogs, ChangeStampSeesChangesOfTheCollectionAndOfEachLog)
{
    TSurveyLogs logs;
    logs.AddSurveyLog("A");
    logs.AddSurveyLog("B");
    // A stamp drawn now is later than the changes made so far, so nothing counts as changed until
    // the next edit.
    std::uint64_t shown = NextChangeStamp();
    EXPECT_FALSE(logs.ChangedSinceStamp(shown));
    // A log changed in place: only its own stamp moves.
    logs.EditSurveyLog("B", [](TSurveyLog& log) { log.AddStation(TSurveyLogStation(30, 0, 0)); });
    EXPECT_TRUE(logs.ChangedSinceStamp(shown));
    // A fresh stamp separates the rename from the edit before it, which would otherwise be enough
    // to make the next check pass.
    shown = NextChangeStamp();
    logs.RenameSurveyLog("A", "C");
    EXPECT_TRUE(logs.ChangedSinceStamp(shown));
}

TEST(SurveyLogs, SnapshotHoldsEveryLogWithItsDistancesAndTheActiveName)
{
    TSurveyLogs logs;
    MakeFixture(logs);
    logs.UpdateDistances();
    ASSERT_TRUE(logs.SetActiveSurveyLog("Active"));
    TSurveyLogsSnapshot snapshot;
    EXPECT_FALSE(snapshot.IsTaken());
    logs.CopySurveyLogs(snapshot);
    EXPECT_TRUE(snapshot.IsTaken());
    EXPECT_EQ(snapshot.activeName, "Active");
    ASSERT_EQ(snapshot.logs.size(), 3u);
    EXPECT_EQ(snapshot.Find("Missing"), nullptr);

    for (const auto& [name, copy] : snapshot.logs) {
        TSurveyLog live(0, "");
        ASSERT_TRUE(logs.CopySurveyLog(name, live));
        const std::vector<TSurveyLogStation> stations = live.CopyStations();
        // The tie-in first, then the stations by depth, each with its entries.
        std::vector<int> keys;
        std::size_t entries = 0;
        // The name is bound again in the capture because not every compiler lets a lambda capture
        // a structured binding directly.
        copy.VisitStations([&, &name = name](const TSurveyLogStation& station, int key, bool isTieIn) {
            // No keys have been collected on the first visit alone, so this demands that the
            // tie-in comes first and does not come again.
            EXPECT_EQ(isTieIn, keys.empty()) << name;
            if (isTieIn) {
                EXPECT_EQ(key, 0);
                EXPECT_DOUBLE_EQ(station.GetEastWest(), live.CopyTieInStation().GetEastWest()) << name;
            } else {
                // The tie-in's key is already in the list, hence the minus one: at the first
                // station the list has one key and the index is 0.
                const TSurveyLogStation& same = stations.at(keys.size() - 1);
                EXPECT_EQ(key, static_cast<int>(same.GetIndex())) << name;
                EXPECT_DOUBLE_EQ(station.GetNorthSouth(), same.GetNorthSouth()) << name << " " << key;
                const auto mine = station.GetCollisionDistances();
                const auto theirs = same.GetCollisionDistances();
                // Leaves only this visit when it fails, but that is enough to keep the paired loop
                // below from running past the shorter map.
                ASSERT_EQ(mine.size(), theirs.size()) << name << " " << key;
                for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b) {
                    EXPECT_EQ(a->second.surveyName, b->second.surveyName);
                    EXPECT_EQ(a->second.stationKey, b->second.stationKey);
                    EXPECT_DOUBLE_EQ(a->second.ratio, b->second.ratio);
                }
                entries += mine.size();
            }
            keys.push_back(key);
        });
        EXPECT_EQ(keys.size(), stations.size() + 1) << name;
        // Skips the first key, the tie-in's 0, which is not a depth and takes no part in the
        // order.
        EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end())) << name;
        if (name == "Active") {
            EXPECT_EQ(entries, 2 * stations.size()) << "one entry per collision log";
        }
    }

    // The copy is its own: later changes reach the live logs only.
    EXPECT_FALSE(logs.ChangedSinceStamp(snapshot.stamp));
    // 37.5 m is the first station of Offset B, so the live log drops to 39 while the snapshot must
    // still count 40.
    logs.EditSurveyLog("Offset B", [](TSurveyLog& log) { log.RemoveStation(DepthKey(37.5)); });
    EXPECT_TRUE(logs.ChangedSinceStamp(snapshot.stamp));
    EXPECT_EQ(snapshot.Find("Offset B")->GetStationCount(), 40);
}

TEST(SurveyLogs, ClearMovesTheChangeStampButNotTheChangeTime)
{
    TSurveyLogs logs;
    logs.AddSurveyLog("A");
    TSurveyLogsSnapshot snapshot;
    logs.CopySurveyLogs(snapshot);
    const std::int32_t at = logs.GetLastChangeTime();
    logs.Clear();
    EXPECT_EQ(logs.GetLastChangeTime(), at);
    // Views drawn from a snapshot must not keep showing the removed logs.
    EXPECT_TRUE(logs.ChangedSinceStamp(snapshot.stamp));
    // Taken again over the old snapshot, it must drop the logs it held and take a new stamp, or
    // the view would redraw for ever.
    logs.CopySurveyLogs(snapshot);
    EXPECT_TRUE(snapshot.logs.empty());
    EXPECT_EQ(snapshot.activeName, "");
    EXPECT_FALSE(logs.ChangedSinceStamp(snapshot.stamp));
}

TEST(SurveyLogs, ClearedSinceStampSeesOnlyAClear)
{
    TSurveyLogs logs;
    logs.AddSurveyLog("A");
    // Drawn after A was added, so the span under test holds just the adding of B, its rename and
    // later the clear.
    const std::uint64_t before = NextChangeStamp();
    logs.AddSurveyLog("B");
    logs.RenameSurveyLog("B", "C");
    EXPECT_FALSE(logs.ClearedSinceStamp(before)) << "adding and renaming are not a new document";
    logs.Clear();
    EXPECT_TRUE(logs.ClearedSinceStamp(before));
    // A stamp later than the clear no longer sees it, so a clear is reported once to a caller that
    // renews its stamp.
    EXPECT_FALSE(logs.ClearedSinceStamp(NextChangeStamp()));
}

// A renamed log's stations were measured under its old name; the station
// near a depth still names the log that holds it.
TEST(SurveyLogs, StationsNearADepthNameTheirLogAfterARename)
{
    TSurveyLogs logs;
    MakeFixture(logs);
    ASSERT_TRUE(logs.RenameSurveyLog("Active", "Renamed"));
    std::vector<TSurveyLogStation> near;
    logs.GetStationsNearDepth(301, 2, near);
    ASSERT_EQ(near.size(), 2u);
    // Results follow the order of log names. Active used to come before Offset A, but under its
    // new name it comes after.
    EXPECT_EQ(near[0].GetSurveyName(), "Offset A");
    EXPECT_EQ(near[1].GetSurveyName(), "Renamed");
    EXPECT_DOUBLE_EQ(near[1].GetDepth(), 300);
}

namespace {

// What a view reads of each station of a log: key, position and the
// distance entries, one line per station.
std::vector<std::string> StationLines(const std::function<void(
                                          const std::function<void(const TSurveyLogStation&, int, bool)>&)>& visit)
{
    // The walk is passed in as a function because live logs and copies both offer VisitStations
    // but are different types. The same formatting for both makes their lines directly comparable.
    std::vector<std::string> lines;
    visit([&](const TSurveyLogStation& s, int key, bool isTieIn) {
        std::string line = std::to_string(key) + (isTieIn ? "t " : " ") + JsonValueText(TJson(s.GetNorthSouth())) +
                           " " + JsonValueText(TJson(s.GetEastWest())) + " " +
                           JsonValueText(TJson(s.GetTrueVerticalDepth()));
        // A collision entry of 20 m to the station at 37.5 m of Offset B reads " c20000Offset
        // B37500". The letters c and p keep an entry from passing for one of the other kind.
        for (const auto& [k, e] : s.GetCollisionDistances())
            line += " c" + std::to_string(k) + e.surveyName + std::to_string(e.stationKey);
        for (const auto& [k, e] : s.GetPlanDistances())
            line += " p" + std::to_string(k) + e.surveyName + std::to_string(e.stationKey);
        lines.push_back(line);
    });
    return lines;
}

// "" when both list the same lines, else the first that differs.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // Runs to the end of the longer list, so a missing or extra station is reported against
    // "(none)" instead of being overlooked.
    for (std::size_t n = 0; n < std::max(a.size(), b.size()); ++n) {
        const std::string left = n < a.size() ? a[n] : "(none)";
        const std::string right = n < b.size() ? b[n] : "(none)";
        if (left != right) return "line " + std::to_string(n) + ": " + left + " | " + right;
    }
    return {};
}

// The stations of a log in a snapshot, by key, where they lie in memory.
std::map<int, const TSurveyLogStation*> StationObjects(const TSurveyLogsSnapshot& snapshot, const std::string& name)
{
    // Equal addresses for a key in two snapshots mean one shared station, which comparing values
    // could not show. The pointers hold only while the snapshot keeps its stations, and the log
    // must be in it, as the result of Find is used unchecked.
    std::map<int, const TSurveyLogStation*> objects;
    snapshot.Find(name)->VisitStations([&](const TSurveyLogStation& s, int key, bool isTieIn) {
        if (!isTieIn) objects[key] = &s;
    });
    return objects;
}

}  // namespace

// A snapshot taken again over the last one shares the stations of every
// log that did not change and of the part of a log above its first change;
// everything else is taken afresh, and the earlier snapshot keeps what it held.
TEST(SurveyLogs, SnapshotTakenAgainSharesOnlyWhatDidNotChange)
{
    TSurveyLogs logs;
    std::vector<std::array<double, 3>> active, offset, plan;
    // 600 stations a metre apart fill several blocks, so an edit can leave some blocks shared
    // while others are replaced.
    for (int k = 1; k <= 600; ++k) {
        active.push_back({k * 1.0, std::min(0.2 * k, 60.0), 90.0});
        offset.push_back({k * 1.0, 0.5, 10.0});
    }
    for (int k = 1; k <= 30; ++k) plan.push_back({k * 20.0, std::min(4.0 * k, 60.0), 92.0});
    AddLog(logs, "Active", TSurveyLogSettings::ActiveSurvey, 0, 10, active);
    AddLog(logs, "Offset", TSurveyLogSettings::CollisionDetectSurvey, 30, 10, offset);
    AddLog(logs, "Plan", TSurveyLogSettings::ProposedPlan, 5, 4, plan);
    ASSERT_TRUE(logs.SetActiveSurveyLog("Active"));
    logs.UpdateDistances();

    const auto live = [&](const std::string& name) {
        TSurveyLog log(0, "");
        EXPECT_TRUE(logs.CopySurveyLog(name, log));
        return StationLines([&](const auto& visit) { log.VisitStations(visit); });
    };
    const auto taken = [](const TSurveyLogsSnapshot& snapshot, const std::string& name) {
        return StationLines([&](const auto& visit) { snapshot.Find(name)->VisitStations(visit); });
    };
    // Lists the keys found in both snapshots at the same address. A station that was copied with
    // equal values does not count as shared.
    const auto sharedKeys = [](const TSurveyLogsSnapshot& a, const TSurveyLogsSnapshot& b, const std::string& name) {
        const auto before = StationObjects(a, name);
        const auto after = StationObjects(b, name);
        std::vector<int> keys;
        for (const auto& [key, object] : after) {
            const auto it = before.find(key);
            if (it != before.end() && it->second == object) keys.push_back(key);
        }
        return keys;
    };
    // The first `count` stations of a log in a snapshot, by key.
    const auto firstKeys = [](const TSurveyLogsSnapshot& snapshot, const std::string& name, std::size_t count) {
        // The map is ordered by key, so the first ones are the shallowest stations. A shared list
        // equal to this is an unbroken run from the top.
        std::vector<int> keys;
        for (const auto& [key, object] : StationObjects(snapshot, name))
            if (keys.size() < count) keys.push_back(key);
        return keys;
    };

    TSurveyLogsSnapshot first;
    logs.CopySurveyLogs(first);
    // Kept as text, so it stays as it was even if a later snapshot wrongly wrote into shared
    // stations.
    const std::vector<std::string> planBefore = taken(first, "Plan");

    // A station measured at the bottom: the offset log is untouched, the
    // active log changes at its end, the plan's nearest station takes an entry.
    TStationOrientation o;
    o.SetAngles(60 * Deg, 0, 90 * Deg, 0);
    TBaseStation base(0, 601, 0);
    base.SetDepth(601);
    ASSERT_TRUE(logs.AddStationToActiveLog(o, base, TQualityControl(), ""));
    // Starting from a copy of the first gives the new snapshot something to share with, while the
    // first stays available for comparison.
    TSurveyLogsSnapshot second = first;
    logs.CopySurveyLogs(second);

    EXPECT_EQ(sharedKeys(first, second, "Offset").size(), 600u) << "an unchanged log is shared whole";
    const auto sharedAbove = sharedKeys(first, second, "Active");
    EXPECT_GE(sharedAbove.size(), 300u) << "the stations well above the new one are shared";
    EXPECT_EQ(sharedAbove, firstKeys(first, "Active", sharedAbove.size()));
    EXPECT_EQ(second.Find("Active")->GetStationCount(), 601);
    EXPECT_EQ(first.Find("Active")->GetStationCount(), 600) << "the earlier snapshot keeps what it held";
    EXPECT_EQ(FirstDifference(taken(first, "Plan"), planBefore), "");
    // The plan was not edited, yet its copy must be renewed: the station at 601 m adds an entry to
    // the plan's nearest station, and a check on edits to the plan alone would miss it.
    EXPECT_NE(FirstDifference(taken(second, "Plan"), planBefore), "") << "the plan's new entry is taken";
    for (const char* name : {"Active", "Offset", "Plan"})
        EXPECT_EQ(FirstDifference(taken(second, name), live(name)), "") << name;

    // An edit high up the active log: what lies above it stays shared, the
    // rest is taken again with the positions recalculated below the edit.
    ASSERT_TRUE(logs.SetManualAzimuth(DepthKey(300), 100 * Deg));
    TSurveyLogsSnapshot third = second;
    logs.CopySurveyLogs(third);
    const auto sharedActive = sharedKeys(second, third, "Active");
    // Guards the call of back() below, which has no meaning on an empty list.
    ASSERT_FALSE(sharedActive.empty());
    EXPECT_EQ(sharedActive, firstKeys(second, "Active", sharedActive.size()));
    // The edited station itself must not be shared. Sharing goes by blocks, so it may well stop
    // some way above 300 m.
    EXPECT_LT(sharedActive.back(), DepthKey(300));
    for (const char* name : {"Active", "Offset", "Plan"})
        EXPECT_EQ(FirstDifference(taken(third, name), live(name)), "") << name;

    // A log deleted and made again with the same name and stations is another
    // log: nothing of the old one's copy is lent to it.
    ASSERT_TRUE(logs.DeleteSurveyLog("Offset"));
    AddLog(logs, "Offset", TSurveyLogSettings::CollisionDetectSurvey, 30, 10, offset);
    TSurveyLogsSnapshot fourth = third;
    logs.CopySurveyLogs(fourth);
    EXPECT_TRUE(sharedKeys(third, fourth, "Offset").empty());
    EXPECT_EQ(FirstDifference(taken(fourth, "Offset"), live("Offset")), "");
}

// The grids and the plots take the active log's copy at every refresh: each
// taker gets the same stations while the log is unchanged, a changed log's
// new copy keeps the blocks above the change, and a snapshot for the plots
// shares them too.
TEST(SurveyLogs, TheActiveLogsCopyIsSharedByEveryTaker)
{
    TSurveyLogs logs;
    std::vector<std::array<double, 3>> active, offset;
    for (int k = 1; k <= 600; ++k) active.push_back({k * 1.0, std::min(0.2 * k, 60.0), 90.0});
    for (int k = 1; k <= 10; ++k) offset.push_back({k * 50.0, 0.5, 10.0});
    AddLog(logs, "Active", TSurveyLogSettings::ActiveSurvey, 0, 10, active);
    AddLog(logs, "Offset", TSurveyLogSettings::CollisionDetectSurvey, 30, 10, offset);
    ASSERT_TRUE(logs.SetActiveSurveyLog("Active"));

    TSurveyLogCopy grid, other;
    ASSERT_TRUE(logs.CopyActiveSurveyLog(grid));
    ASSERT_TRUE(logs.CopyActiveSurveyLog(other));
    ASSERT_EQ(grid.StationCount(), 600u);
    ASSERT_EQ(grid.Blocks().size(), 3u);
    // The lists hold pointers to blocks, so equality here means the same objects in memory. Blocks
    // with equal contents at other addresses would fail.
    EXPECT_EQ(other.Blocks(), grid.Blocks()) << "the same blocks, not copies";
    TSurveyLogsSnapshot snapshot;
    logs.CopySurveyLogs(snapshot);
    EXPECT_EQ(snapshot.Find("Active")->Blocks(), grid.Blocks());

    // A comment moves no station and alters no distance, but the block holding it must still be
    // replaced for the new text to be seen.
    ASSERT_TRUE(logs.SetComment(DepthKey(590), "near the bottom"));
    TSurveyLogCopy changed;
    ASSERT_TRUE(logs.CopyActiveSurveyLog(changed));
    EXPECT_EQ(changed.Blocks()[0], grid.Blocks()[0]);
    EXPECT_EQ(changed.Blocks()[1], grid.Blocks()[1]);
    EXPECT_NE(changed.Blocks()[2], grid.Blocks()[2]);
    EXPECT_EQ(changed.FindStation(DepthKey(590))->GetComment(), "near the bottom");
    EXPECT_EQ(grid.FindStation(DepthKey(590))->GetComment(), "") << "an earlier copy keeps what it held";
    logs.CopySurveyLogs(snapshot);
    // The snapshot was filled before the comment was set; taken again, it picks up the blocks
    // already made for the active log's copy.
    EXPECT_EQ(snapshot.Find("Active")->Blocks(), changed.Blocks());

    // Another active log, then none.
    ASSERT_TRUE(logs.SetActiveSurveyLog("Offset"));
    ASSERT_TRUE(logs.CopyActiveSurveyLog(other));
    EXPECT_EQ(other.StationCount(), 10u);
    logs.Clear();
    EXPECT_FALSE(logs.CopyActiveSurveyLog(other));
    // A refused copy also empties its target, so a caller that ignores the result does not go on
    // showing the ten stations from before.
    EXPECT_EQ(other.StationCount(), 0u);
}

// A long log's copy (a survey file just loaded) is made a run of blocks at a
// time on several threads: every station, its plotted values and the entries
// that break a threshold land where a copy made in one go puts them, and so
// do the blocks taken again below an edit.
TEST(SurveyLogs, ALongLogsCopyHoldsEveryStationInItsPlace)
{
    TSurveyLogs logs;
    std::vector<std::array<double, 3>> active, offset;
    // Three full runs of blocks and 77 stations more, so the last block is only partly filled and
    // the split does not come out even. That odd block is the + 1 in the count expected below.
    const int count = static_cast<int>(TSurveyLogCopy::BlockSize * TSurveyLogCopy::ParallelBlocks * 3 + 77);
    // The azimuth drifts by a thousandth of a degree per station, so the path keeps turning and a
    // station put in the wrong place shows in its position.
    for (int k = 1; k <= count; ++k) active.push_back({k * 1.0, std::min(0.02 * k, 60.0), 90.0 + 0.001 * k});
    for (int k = 1; k <= 400; ++k) offset.push_back({k * 20.0, 0.5, 10.0});
    AddLog(logs, "Active", TSurveyLogSettings::ActiveSurvey, 0, 10, active);
    AddLog(logs, "Offset", TSurveyLogSettings::CollisionDetectSurvey, 8, 10, offset);
    ASSERT_TRUE(logs.SetActiveSurveyLog("Active"));
    logs.UpdateDistances();

    // Compares a copy with the live log as it is now, so it has to be called before the next
    // change. Its assertions leave this check only, not the test.
    const auto check = [&](const TSurveyLogCopy& copy, const char* when) {
        TSurveyLog live(0, "");
        ASSERT_TRUE(logs.CopySurveyLog("Active", live));
        EXPECT_EQ(FirstDifference(StationLines([&](const auto& visit) { copy.VisitStations(visit); }),
                                  StationLines([&](const auto& visit) { live.VisitStations(visit); })),
                  "")
            << when;
        ASSERT_EQ(copy.StationCount(), static_cast<std::size_t>(count)) << when;
        std::size_t breaking = 0, entries = 0;
        for (std::size_t n = 0; n < copy.StationCount(); ++n) {
            const TSurveyLogStation& station = copy.Station(n);
            // Position and key must lead to each other: the n-th key is that station's own, and
            // looking it up gives n again.
            ASSERT_EQ(copy.Key(n), static_cast<int>(station.GetIndex())) << when << " " << n;
            ASSERT_EQ(copy.Find(copy.Key(n)), n) << when;
            EXPECT_EQ(copy.Value(n, TStationPosition::EValue::TrueVerticalDepth), station.GetTrueVerticalDepth())
                << when << " " << n;
            // A ratio of exactly 1 counts as breaking the threshold. The active station at 1 m
            // lies about 8.06 m from the offset's tie-in, which against a threshold of 10 gives
            // about 0.81.
            for (const auto& [key, entry] : station.GetCollisionDistances()) breaking += entry.ratio <= 1.0 ? 1 : 0;
        }
        for (const auto& block : copy.Blocks()) {
            // The smallest value is read through an iterator below, which would point at nothing
            // in an empty block.
            ASSERT_FALSE(block->keys.empty());
            const auto& depths = block->Values(TStationPosition::EValue::TrueVerticalDepth);
            EXPECT_EQ(block->Minimum(TStationPosition::EValue::TrueVerticalDepth),
                      *std::min_element(depths.begin(), depths.end()))
                << when;
            // The station number in an entry counts from the start of its block, not of the log.
            // With a single offset log, a station's first collision entry is also its only one.
            for (const auto& entry : block->thresholdEntries) {
                EXPECT_EQ(entry.entry.stationKey,
                          block->stations.at(entry.station).GetCollisionDistances().begin()->second.stationKey)
                    << when;
                ++entries;
            }
        }
        EXPECT_GT(breaking, 0u) << when << ": the offset comes within its threshold";
        // Counted once over the stations and once over the blocks: an entry lost or doubled where
        // two threads' shares meet would make the totals differ.
        EXPECT_EQ(entries, breaking) << when;
    };

    TSurveyLogCopy whole;
    ASSERT_TRUE(logs.CopyActiveSurveyLog(whole));
    EXPECT_EQ(whole.Blocks().size(), TSurveyLogCopy::ParallelBlocks * 3 + 1);
    check(whole, "whole");

    ASSERT_TRUE(logs.SetComment(DepthKey(300), "high up"));
    TSurveyLogCopy again;
    ASSERT_TRUE(logs.CopyActiveSurveyLog(again));
    // The first block ends above 300 m. The blocks from the edit down are made again, and the same
    // check has to hold for the mixture of old and new ones.
    EXPECT_EQ(again.Blocks()[0], whole.Blocks()[0]) << "the block above the edit is shared";
    EXPECT_EQ(again.FindStation(DepthKey(300))->GetComment(), "high up");
    check(again, "after an edit");
}
