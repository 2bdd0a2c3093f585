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

TEST(LogRateLimit, AllSourcesTogetherAreBoundedNoticesIncludedAndTooManySourcesShareOneCount)
{
    TLogRateLimit limit;
    std::size_t logged = 0;
    const std::size_t sources = TLogRateLimit::MaxSources + 10;
    for (long source = 1; source <= static_cast<long>(sources); ++source) logged += limit.Take(source, 5000).Log;
    // The period keeps room for the act and for the one notice of the rest.
    EXPECT_EQ(logged, TLogRateLimit::TotalPerPeriod - TLogRateLimit::ActLines - 1);
    EXPECT_EQ(limit.Sources(), TLogRateLimit::MaxSources + 1);
    // The next period: one notice a source while the budget lasts, then one for all the rest.
    const THeld held = limit.Flush(5000 + TLogRateLimit::PeriodMs);
    std::size_t total = 0;
    for (const auto& [source, lines] : held) total += lines;
    EXPECT_EQ(total, sources - logged);
    EXPECT_EQ(limit.HeldBack(), 0u);
    EXPECT_EQ(held.size(), TLogRateLimit::TotalPerPeriod - TLogRateLimit::ActLines);
    ASSERT_FALSE(held.empty());
    // The sources past the limit shared one count, told first.
    EXPECT_EQ(held.front(), (std::pair<long, std::size_t>{-1, 10u}));
    EXPECT_EQ(held.back().first, TLogRateLimit::Untold);
    EXPECT_GT(held.back().second, 1u);
    // Nothing of that period is left for a later one.
    EXPECT_EQ(limit.Flush(5000 + 3 * TLogRateLimit::PeriodMs), THeld{});
}

TEST(LogRateLimit, OneActAPeriodAndTheRequestsMeanwhileJoinItAndGetOneMoreOnceItIsOver)
{
    TLogRateLimit limit;
    // Each request from a process of its own, with lines of others between.
    std::size_t granted = 0, logged = 0;
    for (long source = 1; source <= 40; ++source) {
        granted += limit.Act(source, 1000).Log;
        logged += limit.Take(1000 + source, 1000).Log;
    }
    EXPECT_EQ(granted, 1u);
    EXPECT_EQ(granted * TLogRateLimit::ActLines + logged, TLogRateLimit::TotalPerPeriod - 1);
    // The joined requests are held back, told like lines.
    EXPECT_EQ(limit.HeldBack(), 80u - granted - logged);
    // Within the period no other act; once it is over, one more for those that joined.
    EXPECT_FALSE(limit.FlushAct(1000 + TLogRateLimit::PeriodMs - 1));
    const THeld held = limit.Flush(1000 + TLogRateLimit::PeriodMs);
    EXPECT_TRUE(limit.FlushAct(1000 + TLogRateLimit::PeriodMs));
    EXPECT_EQ(held.size() + TLogRateLimit::ActLines, TLogRateLimit::TotalPerPeriod);
    EXPECT_FALSE(limit.FlushAct(1000 + 3 * TLogRateLimit::PeriodMs));
    // A request after a quiet period is granted at once.
    EXPECT_TRUE(limit.Act(7, 1000 + 5 * TLogRateLimit::PeriodMs).Log);
}
