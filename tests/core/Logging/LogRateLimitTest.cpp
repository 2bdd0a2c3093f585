#include <gtest/gtest.h>

#include "core/Logging/LogRateLimit.h"

namespace {

using THeld = std::vector<std::pair<long, std::size_t>>;

}  // namespace

TEST(LogRateLimit, EachSourceGetsItsLinesAPeriodAndHearsOfTheRestOnce)
{
    TLogRateLimit limit;
    std::size_t logged = 0;
    for (std::size_t i = 0; i < TLogRateLimit::LinesPerPeriod + 4; ++i) {
        const TLogRateLimit::TVerdict verdict = limit.Take(42, 1000 + i);
        logged += verdict.Log;
        EXPECT_EQ(verdict.HeldBack, 0u) << i;
    }
    EXPECT_EQ(logged, TLogRateLimit::LinesPerPeriod);
    EXPECT_EQ(limit.HeldBack(), 4u);
    // Another source has lines of its own.
    EXPECT_TRUE(limit.Take(43, 1500).Log);
    // Nothing is over before the period is.
    EXPECT_EQ(limit.Flush(1000 + TLogRateLimit::PeriodMs - 1), THeld{});
    // The first line of the next period carries the count of the last.
    const TLogRateLimit::TVerdict next = limit.Take(42, 1000 + TLogRateLimit::PeriodMs);
    EXPECT_TRUE(next.Log);
    EXPECT_EQ(next.HeldBack, 4u);
    EXPECT_EQ(limit.HeldBack(), 0u);
    // A source that held nothing back is forgotten silently.
    EXPECT_EQ(limit.Flush(1500 + TLogRateLimit::PeriodMs), THeld{});
    EXPECT_EQ(limit.Sources(), 1u);
    // One line of this period is taken already.
    for (std::size_t i = 0; i < TLogRateLimit::LinesPerPeriod - 1 + 2; ++i) limit.Take(42, 2100);
    EXPECT_EQ(limit.Flush(1000 + 2 * TLogRateLimit::PeriodMs), (THeld{{42, 2u}}));
    EXPECT_EQ(limit.Sources(), 0u);
}

TEST(LogRateLimit, AllSourcesTogetherAreBoundedAndTooManySourcesShareOneCount)
{
    TLogRateLimit limit;
    std::size_t logged = 0;
    for (long source = 1; source <= static_cast<long>(TLogRateLimit::MaxSources) + 10; ++source)
        logged += limit.Take(source, 5000).Log;
    EXPECT_EQ(logged, TLogRateLimit::TotalPerPeriod);
    EXPECT_EQ(limit.Sources(), TLogRateLimit::MaxSources + 1);
    const THeld held = limit.Flush(5000 + TLogRateLimit::PeriodMs);
    std::size_t total = 0;
    for (const auto& [source, lines] : held) total += lines;
    EXPECT_EQ(total, TLogRateLimit::MaxSources + 10 - TLogRateLimit::TotalPerPeriod);
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front(), (std::pair<long, std::size_t>{-1, 10u}));
}
