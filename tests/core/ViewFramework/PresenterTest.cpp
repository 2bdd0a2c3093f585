/*
 * Calls PostUpdate from a worker thread and checks that Update has run on the fake UI thread by
 * the time the call returns, and that after a shutdown the call returns without running Update.
 */
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/ViewFramework/Presenter.h"
#include "platform/UiServices.h"
#include "tests/support/FakeUiThread.h"

namespace {

class TCountingPresenter : public IPresenter {
public:
    void Update() override
    {
        ++Updates;
        Thread = std::this_thread::get_id();
    }
    std::atomic<int> Updates{0};
    // Not atomic, unlike the counter, so it is read only after the posting thread has been joined.
    std::thread::id Thread;
};

}  // namespace

TEST(Presenter, PostUpdateRunsUpdateOnTheUiThreadBeforeReturning)
{
    TFakeUiThread ui;
    qvp::TUiServicesScope services(&ui, nullptr);
    TCountingPresenter presenter;
    int seenAfterReturn = -1;
    std::thread([&] {
        presenter.PostUpdate();
        seenAfterReturn = presenter.Updates.load();
    }).join();
    EXPECT_EQ(seenAfterReturn, 1);
    EXPECT_EQ(presenter.Thread, ui.ThreadId());
}

TEST(Presenter, PostUpdateAtShutdownDoesNotRunUpdate)
{
    TFakeUiThread ui;
    qvp::TUiServicesScope services(&ui, nullptr);
    TCountingPresenter presenter;
    ui.Shutdown();
    std::thread([&] { presenter.PostUpdate(); }).join();
    EXPECT_EQ(presenter.Updates.load(), 0);
}
