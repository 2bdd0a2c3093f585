// Seeded random days of an operator with survey data and survey files (loads
// of the survey's own file, of older copies and of other surveys' files,
// reprocess, Clear All, CSV import, Survey Settings, survey starts, stations,
// downloads, Data > Save, the save before a new survey, the close's Yes, the
// signal close, another program replacing or editing the file), each checked
// after every operation by the oracle of SurveyWritesModel.h. A finding is
// told with its seed, the shortest operation list that still gives it, and
// every question asked on the way.
//
// QV_SURVEY_WRITES_SEQUENCES and QV_SURVEY_WRITES_FIRST_SEED run more
// sequences, or others, than the suite's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "core/Logging/LogManager.h"
#include "tests/core/DataModels/SurveyWritesModel.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

std::uint32_t FromEnvironment(const char* name, std::uint32_t otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) : otherwise;
}

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
    return text;
}

struct TQuietLog {
    TQuietLog() { TLogManager::Instance().SoftwareLog().SetLevel(LogError); }
    ~TQuietLog() { TLogManager::Instance().SoftwareLog().SetLevel(was); }
    const std::uint16_t was = TLogManager::Instance().SoftwareLog().GetLevel();
};

// Findings still open, by seed; open work, not accepted behaviour: the list
// may only shrink. None is open among the seeds a run takes by default.
const std::set<std::uint32_t>& OpenFindingSeeds()
{
    static const std::set<std::uint32_t> seeds = {};
    return seeds;
}

#ifdef QV_SANITIZED
// A sanitized build looks for memory faults along the same paths with a
// quarter of the sequences: all of them there take minutes of CPU, most of the
// hang guard on a busy two-core machine. The plain build and the fuzz target
// run them all and more.
constexpr std::uint32_t DefaultSequences = 250;
#else
constexpr std::uint32_t DefaultSequences = 1000;
#endif

TEST(SurveyWritesModel, NoWriteCarriesAnotherSourceOrDropsAPartUnasked)
{
    const TQuietLog quiet;
    // In memory where the system offers it: every operation writes files.
    const std::string root = MakeFuzzFolder() + "/run";
    const std::uint32_t first = FromEnvironment("QV_SURVEY_WRITES_FIRST_SEED", 1);
    const std::uint32_t count = FromEnvironment("QV_SURVEY_WRITES_SEQUENCES", DefaultSequences);
    // The first seed of each kind of finding that is not a known open one.
    std::map<std::string, std::uint32_t> found;
    std::set<std::uint32_t> open;
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        const std::optional<swmodel::TFinding> finding = swmodel::RunFresh(root, swmodel::RandomOps(seed));
        if (!finding) continue;
        if (OpenFindingSeeds().contains(seed)) open.insert(seed);
        else found.emplace(finding->kind, seed);
    }
    // A known open finding that no longer shows leaves the list, so it only shrinks.
    for (const std::uint32_t seed : OpenFindingSeeds())
        EXPECT_TRUE(seed < first || seed >= first + count || open.contains(seed))
            << "seed " << seed << " no longer finds anything: take it off the open list";
    for (const auto& [kind, seed] : found) {
        const std::vector<swmodel::TOp> shortest = swmodel::Shrink(root, swmodel::RandomOps(seed), kind);
        std::string trace;
        const std::optional<swmodel::TFinding> finding = swmodel::RunFresh(root, shortest, &trace);
        ADD_FAILURE() << "seed " << seed << ": " << kind << "\n"
                      << (finding ? finding->text : std::string("(not found again once shortened)")) << "\n"
                      << "shortest operations (as fuzz input: " << Hex(swmodel::EncodeOps(shortest)) << "):\n"
                      << trace;
    }
    std::printf("%u sequences from seed %u, %zu kinds of finding\n", count, first, found.size());
}

}  // namespace
