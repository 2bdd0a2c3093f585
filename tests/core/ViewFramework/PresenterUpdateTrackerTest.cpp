/*
 * Checks how a view decides that its rows are out of date: the stamp of its last fill is compared
 * with the stamp of the model's last change. Stamps are unique and increasing across threads, so
 * they settle the order of a fill and a change even within one second.
 */
#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Stations/DataChangeTracker.h"
#include "core/ViewFramework/PresenterUpdateTracker.h"
#include "core/common/ChangeStamp.h"

namespace {

class TView : public TPresenterUpdateTracker {
public:
    using TPresenterUpdateTracker::MarkStale;
    bool NeedsRefill(const TDataChangeTracker& model) const { return model.ChangedSinceStamp(GetLastUpdateStamp()); }
};

}  // namespace

TEST(PresenterUpdateTracker, NeverFilledViewSeesEveryModelAsChanged)
{
    TView view;
    EXPECT_EQ(view.GetLastUpdateTime(), 0);
    EXPECT_EQ(view.GetLastUpdateTick(), 0u);
    EXPECT_EQ(view.GetLastUpdateStamp(), 0u);
    // Even a model that was never marked counts as changed against stamp 0, so a new view gets its
    // first fill.
    TDataChangeTracker untouched;
    EXPECT_TRUE(view.NeedsRefill(untouched));
}

TEST(PresenterUpdateTracker, ChangeInTheSecondOfTheLastFillStillCounts)
{
    TDataChangeTracker model;
    TView view;
    model.MarkChanged();
    view.MarkUpdated();
    EXPECT_FALSE(view.NeedsRefill(model));
    EXPECT_GT(view.GetLastUpdateTime(), 0);

    model.MarkChanged();  // almost always in the same second as the fill
    EXPECT_TRUE(view.NeedsRefill(model));
    view.MarkUpdated();
    EXPECT_FALSE(view.NeedsRefill(model));
}

TEST(PresenterUpdateTracker, FillStampedAtItsStartCatchesChangesMadeDuringIt)
{
    TDataChangeTracker model;
    TView view;
    // Drawn before the change, so the change gets the higher stamp. A stamp drawn after the rows
    // were read would hide it.
    const std::uint64_t fillStart = NextChangeStamp();
    model.MarkChanged();  // while the rows were being read
    view.MarkUpdated(fillStart);
    EXPECT_TRUE(view.NeedsRefill(model));
}

TEST(PresenterUpdateTracker, StaleViewRefillsAnUnchangedModel)
{
    TDataChangeTracker model;
    model.MarkChanged();
    TView view;
    view.MarkUpdated();
    ASSERT_FALSE(view.NeedsRefill(model));
    view.MarkStale();
    EXPECT_TRUE(view.NeedsRefill(model));
    EXPECT_EQ(view.GetLastUpdateTime(), 0);
}

TEST(ChangeStamp, StrictlyIncreasingAndUniqueAcrossThreads)
{
    constexpr int Threads = 4;
    constexpr int PerThread = 20000;
    std::vector<std::vector<std::uint64_t>> stamps(Threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&stamps, t] {
            for (int i = 0; i < PerThread; ++i) stamps[t].push_back(NextChangeStamp());
        });
    for (auto& w : workers) w.join();
    std::vector<std::uint64_t> all;
    for (const auto& s : stamps) {
        // Searches for a neighbour pair whose left stamp is not below the right one; finding none
        // proves a strict increase within that thread.
        EXPECT_TRUE(std::adjacent_find(s.begin(), s.end(), std::greater_equal<>()) == s.end());
        all.insert(all.end(), s.begin(), s.end());
    }
    // Sorting the 80,000 stamps puts equal ones side by side, so a duplicate between threads shows
    // up too.
    std::sort(all.begin(), all.end());
    EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end());
}

TEST(PresenterDataChangeTracker, CopyKeepsTheChangeStamp)
{
    TDataChangeTracker model;
    model.MarkChanged();
    // A copy with a fresh stamp would make views already filled from the same data refill for
    // nothing.
    const TDataChangeTracker copy(model);
    EXPECT_EQ(copy.GetLastChangeStamp(), model.GetLastChangeStamp());
    TDataChangeTracker assigned;
    assigned = model;
    EXPECT_EQ(assigned.GetLastChangeStamp(), model.GetLastChangeStamp());
}
