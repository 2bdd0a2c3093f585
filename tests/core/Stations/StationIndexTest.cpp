// Nearest stations through the index against the plain search of every
// station, on random logs full of ties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/Stations/DepthKey.h"
#include "core/Stations/StationIndex.h"
#include "core/Stations/SurveyLogStation.h"

namespace {

using TStationMap = std::map<int, TSurveyLogStation>;

// One generated log. An index made by IndexOf points into it, so the log must outlive the index
// and must not be moved meanwhile.
struct TOffsetLog {
    TStationMap stations;
    TSurveyLogStation tieIn;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares two distance maps entry by entry, in order. The sizes are asserted first because the
// loop tests only g against its end; w would run past its own if want were shorter. A failed
// assertion leaves this helper only, and the calling test goes on.
void ExpectSameEntries(const TSurveyLogStation::TDistanceMap& got, const TSurveyLogStation::TDistanceMap& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (auto g = got.begin(), w = want.begin(); g != got.end(); ++g, ++w) {
        EXPECT_EQ(g->first, w->first);
        EXPECT_EQ(g->second.surveyName, w->second.surveyName);
        EXPECT_EQ(g->second.stationKey, w->second.stationKey);
        EXPECT_EQ(g->second.isTieIn, w->second.isTieIn);
        EXPECT_TRUE(SameBits(g->second.components.totalDistance, w->second.components.totalDistance));
        EXPECT_TRUE(SameBits(g->second.ratio, w->second.ratio));
    }
}

// Coordinates on a coarse lattice give many exactly equal distances; a jitter
// below a millimetre gives distances equal only in whole millimetres.
std::array<double, 3> Place(std::mt19937_64& rng, double jitter)
{
    // Half-unit steps over -3 to 3, with the third coordinate centred on 100, leave so few places
    // that equal distances are common.
    std::uniform_int_distribution<int> cell(-6, 6);
    std::uniform_real_distribution<double> small(-jitter, jitter);
    return {cell(rng) * 0.5 + small(rng), cell(rng) * 0.5 + small(rng), 100 + cell(rng) * 0.5 + small(rng)};
}

// Makes a random log of up to count stations; count must be at least 1, because the tie-in is
// built from the first station.
TOffsetLog MakeLog(std::mt19937_64& rng, int count, double jitter)
{
    TOffsetLog log;
    std::uniform_int_distribution<int> depthKey(1, 4 * count);
    for (int k = 0; k < count; ++k) {
        // Keys are multiples of 250 and stand for thousandths, so key 1250 is depth 1.25. A key
        // drawn twice keeps its first station, since emplace does not overwrite, so the log can
        // end up smaller than count.
        const int key = depthKey(rng) * 250;
        TSurveyLogStation s(key / 1000.0, 0, 0);
        s.SetIndex(static_cast<std::uint32_t>(key));
        const auto at = Place(rng, jitter);
        s.SetCoordinates(at[0], at[1], at[2]);
        log.stations.emplace(key, s);
    }
    // The tie-in shares its depth key with a station and, now and then, its place.
    const auto& shared = log.stations.begin()->second;
    log.tieIn = TSurveyLogStation(shared.GetDepth(), 0, 0);
    log.tieIn.SetIndex(shared.GetIndex());
    // About one time in three the tie-in lies exactly on the first station. Both then have the
    // same distance from everywhere, so only the tie-breaking rule decides between them.
    const auto at = rng() % 3 == 0 ? shared.GetCoordinates() : Place(rng, jitter);
    log.tieIn.SetCoordinates(at[0], at[1], at[2]);
    return log;
}

// Hands the stations over in key order with the tie-in last. The points hold addresses of the
// map's stations and of log.tieIn, so a temporary log must not be passed.
TStationIndex IndexOf(const TOffsetLog& log)
{
    std::vector<TStationIndex::TPoint> points;
    for (const auto& [key, s] : log.stations) points.push_back({s.GetCoordinates(), &s, false});
    points.push_back({log.tieIn.GetCoordinates(), &log.tieIn, true});
    return TStationIndex(std::move(points));
}

}  // namespace

TEST(StationIndex, NearestEqualsThePlainSearchOnRandomLogsWithTies)
{
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937_64 rng(2025);
    int tiesSeen = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Rounds alternate between exact lattice points, shifts of up to 0.4 mm that tie only
        // after rounding to millimetres, and shifts of up to 0.3 m that break up most lattice
        // ties.
        const double jitter = round % 3 == 0 ? 0.0 : (round % 3 == 1 ? 0.0004 : 0.3);
        const int count = 1 + static_cast<int>(rng() % 400);
        const TOffsetLog offset = MakeLog(rng, count, jitter);
        const TStationIndex index = IndexOf(offset);
        for (int q = 0; q < 100; ++q) {
            TSurveyLogStation here(q, 0, 0);
            const auto at = Place(rng, jitter);
            here.SetCoordinates(at[0], at[1], at[2]);

            // Both start as copies of the same station and get the same last argument, so a
            // difference can come only from the way the nearest station was found.
            TSurveyLogStation plain(here), indexed(here);
            plain.AddNearestCollisionDistance("Offset", offset.stations, offset.tieIn, 7.5);
            indexed.AddNearestCollisionDistance("Offset", index, 7.5);
            ExpectSameEntries(indexed.GetCollisionDistances(), plain.GetCollisionDistances());

            // How often more than one station shares the nearest key.
            const int nearestKey = plain.GetCollisionDistances().begin()->first;
            int sharing = 0;
            for (std::size_t k = 0; k < index.Size(); ++k) {
                const auto there = index.Point(k).at;
                const double dn = there[0] - at[0], de = there[1] - at[1], dv = there[2] - at[2];
                // Counts the points whose distance rounds to the winning millimetre key. The
                // winner itself is one of them, so a tie needs more than one.
                sharing += DepthKey(std::sqrt(dn * dn + de * de + dv * dv)) == nearestKey ? 1 : 0;
            }
            tiesSeen += sharing > 1 ? 1 : 0;
        }
    }
    // Guards the test itself: among the 6000 queries more than 500 must have had a tie, or the
    // comparison would say little about tie-breaking.
    EXPECT_GT(tiesSeen, 500);
}

TEST(StationIndex, PlanEntriesEqualThePlainSearchInContentAndOrder)
{
    std::mt19937_64 rng(77);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const double jitter = round % 2 ? 0.0 : 0.0004;
        TOffsetLog plainPlan = MakeLog(rng, 1 + static_cast<int>(rng() % 200), jitter);
        // A second plan with equal stations is needed because the calls below record their entries
        // in the plan's stations, and each search must write to its own set. The index is built
        // only after this plan is filled, as it points into it.
        TOffsetLog indexedPlan;
        for (const auto& [key, s] : plainPlan.stations) indexedPlan.stations.emplace(key, s);
        indexedPlan.tieIn = plainPlan.tieIn;
        const TStationIndex index = IndexOf(indexedPlan);
        // The active log's stations, in key order, at places that tie often.
        TOffsetLog active = MakeLog(rng, 300, jitter);
        // Both plans receive the active stations in the same order, so entries that compete for
        // one place meet in the same sequence on both sides.
        for (const auto& [key, s] : active.stations) {
            s.AddNearestPlanDistance("Active", "Plan", plainPlan.stations, plainPlan.tieIn, 4.0);
            s.AddNearestPlanDistance("Active", "Plan", indexedPlan.stations, indexedPlan.tieIn, index, 4.0);
        }
        for (const auto& [key, s] : plainPlan.stations)
            ExpectSameEntries(indexedPlan.stations.at(key).GetPlanDistances(), s.GetPlanDistances());
        // The tie-in is kept outside the map, so the loop above does not reach it.
        ExpectSameEntries(indexedPlan.tieIn.GetPlanDistances(), plainPlan.tieIn.GetPlanDistances());
    }
}

TEST(StationIndex, ALogOfOnlyItsTieInAnswersWithIt)
{
    // Built by hand, since MakeLog needs a station. The tie-in is then the sole point, with order
    // 0, and its distance of 5 from the origin (3, 4, 0) gives key 5000.
    TOffsetLog lone;
    lone.tieIn.SetCoordinates(3, 4, 0);
    const TStationIndex index = IndexOf(lone);
    const auto nearest = index.Nearest({0, 0, 0});
    EXPECT_EQ(nearest.order, 0u);
    EXPECT_EQ(nearest.key, 5000);
    EXPECT_TRUE(index.Point(nearest.order).isTieIn);
}
