// Generated survey listings through the survey log's options dialog, in a
// metric and a feet program: each is stored as it means, or the import asks
// or refuses quoting the words that carry its meaning; never a different
// unit, column or convention without a word. The grammar and the judge are
// written apart from the program's reader (ListingGrammar.h).
//
// QV_LISTING_SEED=<n> runs that one listing and prints it with what was
// asked and stored; QV_LISTING_COUNT=<n> runs n listings from seed 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

#include "tests/gui/Forms/ListingGrammar.h"
#include "tests/gui/Forms/ListingImportDriver.h"

namespace {

#ifdef QV_SANITIZED
// A sanitized build looks for memory faults along the same paths with a
// quarter of the listings: all of them there take a few minutes of CPU, most
// of the hang guard on a busy two-core machine. The plain build and the fuzz
// target run them all and more.
constexpr std::uint64_t ListingCount = 2500;
#else
constexpr std::uint64_t ListingCount = 10000;
#endif

std::uint64_t ListingsFromEnvironment(const char* name, std::uint64_t otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

lgram::TListing ListingOfSeed(std::uint64_t seed)
{
    lgram::TSeededChoices choices(seed);
    return lgram::Generate(choices);
}

// A plain listing, and what the judge says of results it must tell apart.
TEST(SurveyLogListingsJudge, TellsStoredAsMeantFromEveryMixUpAndANamedRefusalFromASilentOne)
{
    lgram::TListing l;
    l.Meant = {{300, 7, 40}, {600, 18, 53}};
    l.Columns = {{lgram::EKind::Depth, "MD (ft)", "", {300 / 0.3048, 600 / 0.3048}},
                 {lgram::EKind::Inclination, "Inc", "", {7, 18}},
                 {lgram::EKind::Azimuth, "Azi", "", {40, 53}},
                 {lgram::EKind::Tvd, "TVD (ft)", "", {268 / 0.3048, 547 / 0.3048}}};
    l.Carrying = {"ft", "TVD (ft)", "Azi"};
    l.DepthCarrying = {"ft", "MD (ft)"};
    lgram::TImportResult r;
    r.Stored = l.Meant;
    EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::Stored);
    r.Questions = {"Load the table?"};
    EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::StoredAfterQuestion);

    const std::pair<std::vector<lgram::TStation>, const char*> wrong[] = {
        {{{300 / 0.3048, 7, 40}, {600 / 0.3048, 18, 53}}, "unasked, depth: feet read as metres"},
        {{{268, 7, 40}, {547, 18, 53}}, "unasked, depth: from the TVD column"},
        {{{300, 83, 40}, {600, 72, 53}}, "unasked, inclination: an inclination read as a dip"},
        {{{300, 7, 40}, {600, 18, 40}}, "unasked, azimuth: another value"},
        {{{1, 7, 40}, {300, 7, 40}, {600, 18, 53}}, "unasked, a line that is no station stored as one"},
        {{{300, 7, 40}, {600 / 0.3048, 18, 53}}, "unasked, depth: feet read as metres"},
        {{{300, 7, 40}}, "unasked, stations lost"},
    };
    for (const auto& [stored, why] : wrong) {
        SCOPED_TRACE(why);
        r = {};
        r.Stored = stored;
        const lgram::TVerdict v = lgram::Judge(l, r);
        EXPECT_EQ(v.Outcome, lgram::EOutcome::Wrong);
        EXPECT_EQ(v.WrongClass, why);
    }
    // Stored otherwise after a question that named the text carrying the
    // difference, and for the depths' unit the unit they are read in: told.
    // A question naming another word, or not the unit read, a message after
    // the store, or a pick of another column does not tell it.
    const std::vector<lgram::TStation> feetAsMetres = wrong[0].first, fromTvd = wrong[1].first;
    const std::tuple<std::vector<lgram::TStation>, std::vector<std::string>, const char*> told[] = {
        {feetAsMetres, {"The depth column \"MD (ft)\" is read in metres: \"ft\" is no unit this program reads."}, ""},
        {feetAsMetres, {"Depths are read in metres, as the Depth Unit says: \"ft\" in its heading is no unit."}, ""},
        {fromTvd, {"The columns picked by position:\rDepth: column 4 \"TVD (ft)\"\rLoad the table?"}, ""},
        {feetAsMetres,
         {"The depth column \"MD (ft)\" is read in feet: \"ft\" is no unit this program reads."},
         "after a question naming the text, depth: feet read as metres"},
        {feetAsMetres,
         {"Depths are read in metres: \"Azi\" in the heading \"Azi\" is not understood."},
         "after a question naming the text, depth: feet read as metres"},
        {feetAsMetres,
         {"The columns picked by position:\rDepth: column 1 \"MD (ft)\"\rDepths are read in metres.\rLoad?"},
         "after a question not naming it, depth: feet read as metres"},
        {fromTvd,
         {"The columns picked by position:\rDepth: column 1 \"MD (ft)\"\rLoad the table?"},
         "after a question not naming it, depth: from the TVD column"},
        {fromTvd,
         {"The columns picked by position:\rInclination: column 4 \"TVD (ft)\"\rLoad the table?"},
         "after a question not naming it, depth: from the TVD column"},
        {fromTvd,
         {"Line 4: \"TVD (ft)\" names vertical depths. Load the table?"},
         "after a question naming the text, depth: from the TVD column"},
    };
    for (const auto& [stored, questions, why] : told) {
        SCOPED_TRACE(questions.front());
        r = {};
        r.Stored = stored;
        r.Questions = questions;
        const lgram::TVerdict v = lgram::Judge(l, r);
        EXPECT_EQ(v.Outcome, *why ? lgram::EOutcome::Wrong : lgram::EOutcome::StoredAsAsked);
        EXPECT_EQ(v.WrongClass, why);
    }
    r = {};
    r.Stored = feetAsMetres;
    r.Messages = {"Depths are read in metres, as the Depth Unit says: \"ft\" in its heading is no unit."};
    EXPECT_EQ(lgram::Judge(l, r).WrongClass, "unasked, depth: feet read as metres");
    // Stored up to a second heading the question named by its line: told, so no mix-up.
    l.SecondHeadingLine = 4;
    l.StationsAboveSecondHeading = 1;
    r = {};
    r.Stored = {l.Meant[0]};
    r.Questions = {"Line 4 is a second heading: the lines below it are not read."};
    EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::StoredAboveSecondHeading);
    r.Questions = {"Line 5 is a second heading: the lines below it are not read."};
    EXPECT_EQ(lgram::Judge(l, r).WrongClass, "after a question not naming it, stations lost");
    l.SecondHeadingLine = 0;
    // Nothing stored: a refusal must quote a carrying word, whole.
    r = {};
    r.RedLine = "The depth column \"MD (ft)\" cannot be read.";
    EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::Refused);
    r.RedLine = "The depth column \"MD (left)\" cannot be read.";
    EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::RefusedOtherwise);
    // Nothing stored for another reason loses nothing, and is counted apart.
    r.RedLine = "Pick different columns for each data type";
    EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::RefusedOtherwise);
    // A line that carries the meaning is named by its number, alone or within a list or a range.
    l.CarryingLines = {3};
    for (const char* said :
         {"Line 3 gives \"mm\".", "Lines 1, 3 passed over.", "Lines 2\u20134 passed over.", "as line 3 says"}) {
        r.RedLine = said;
        EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::Refused) << said;
    }
    for (const char* said :
         {"Line 33 gives \"mm\".", "Lines 1, 2 passed over.", "Lines 4\u20135 passed over.", "Pipeline 3"}) {
        r.RedLine = said;
        EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::RefusedOtherwise) << said;
    }
    // A line stored as a station, after a question naming that line or another.
    r = {};
    r.Stored = wrong[4].first;
    r.Questions = {"Line 3 is passed over as no heading."};
    EXPECT_EQ(lgram::Judge(l, r).Outcome, lgram::EOutcome::StoredAsAsked);
    r.Questions = {"Line 2 is passed over as no heading."};
    EXPECT_EQ(lgram::Judge(l, r).WrongClass, "after a question not naming it, a line that is no station stored as one");
}

// The grammar writes what it says it means: the listing's lines hold the
// depth column's values in the order of the meant stations, and a seed gives
// the same listing every time.
TEST(SurveyLogListingsGrammar, ASeedGivesOneListingWhoseStationLinesHoldTheMeantValues)
{
    std::size_t withUnitRows = 0, withSecondHeading = 0, foreign = 0;
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE(seed);
        const lgram::TListing l = ListingOfSeed(seed);
        EXPECT_EQ(ListingOfSeed(seed).Text, l.Text);
        ASSERT_GE(l.Columns.size(), 3u);
        ASSERT_LE(l.Columns.size(), 6u);
        for (const lgram::TColumn& col : l.Columns) {
            ASSERT_EQ(col.Written.size(), l.Meant.size());
            for (const double value : col.Written) EXPECT_NE(l.Text.find(lgram::Number(value)), std::string::npos);
        }
        for (const std::string& f : l.Features) {
            withUnitRows += f.rfind("units row:", 0) == 0;
            withSecondHeading += f.rfind("second heading:", 0) == 0;
            foreign += f == "depth name: Tiefe";
        }
    }
    // Every kind of form is reached.
    EXPECT_GT(withUnitRows, 0u);
    EXPECT_GT(withSecondHeading, 0u);
    EXPECT_GT(foreign, 0u);
}

// Listings still stored wrong, by seed. Open work, not accepted behaviour:
// the list may only shrink. None is open among the listings a run takes by
// default.
const std::set<std::uint64_t>& OpenWrongSeeds()
{
    static const std::set<std::uint64_t> seeds = {};
    return seeds;
}

TEST(SurveyLogListings, EachIsStoredAsItMeansOrAskedOrRefusedQuotingTheWordsThatCarryIt)
{
    lgram::TListingImport import;
    lgram::TTally tally;
    const std::uint64_t one = ListingsFromEnvironment("QV_LISTING_SEED", 0);
    const std::uint64_t first = one ? one : 1;
    const std::uint64_t last = one ? one : ListingsFromEnvironment("QV_LISTING_COUNT", ListingCount);
    std::set<std::uint64_t> wrong;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        const lgram::TListing l = ListingOfSeed(seed);
        const lgram::TImportResult r = import.Import(l);
        const lgram::TVerdict v = lgram::Judge(l, r);
        tally.Add(seed, l, r, v);
        if (v.Outcome == lgram::EOutcome::Wrong) wrong.insert(seed);
        if (one)
            std::cout << "seed " << seed << ": " << lgram::OutcomeName(v.Outcome) << " " << v.WrongClass << "\n"
                      << lgram::Describe(l, r) << "\n";
    }
    std::cout << tally.Report(false);
    // A listing stored wrong that is not among the known open ones is a new
    // fault; one of those that now goes in right leaves the list, so the list
    // only shrinks.
    std::string news, mended;
    for (const std::uint64_t seed : wrong)
        if (!OpenWrongSeeds().contains(seed)) news += " " + std::to_string(seed);
    for (const std::uint64_t seed : OpenWrongSeeds())
        if (seed >= first && seed <= last && !wrong.contains(seed)) mended += " " + std::to_string(seed);
    EXPECT_EQ(news, "") << "listings stored wrong that are not known open ones" << (one ? "" : tally.Report(true));
    EXPECT_EQ(mended, "") << "listings that now go in right: take them off the open list";
}

}  // namespace
