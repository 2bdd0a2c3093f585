/*
 * Counts requests against finished saves: Request() raises requested_ and wakes the thread, Run()
 * saves while covered_ lags behind, and WaitForSaves() waits for covered_ to reach the count it
 * saw on entry. mutex_ guards the counters, the stop flag and the thread handle, and is released
 * during both callbacks.
 */
#include "core/DataModels/BackgroundSave.h"

#include <exception>

#include "platform/Thread.h"

TBackgroundSave::TBackgroundSave(std::function<std::string()> save, std::function<void(const std::string&)> failed)
    : save_(std::move(save)), failed_(std::move(failed))
{
}

TBackgroundSave::~TBackgroundSave()
{
    std::thread ending;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        ending = std::move(thread_);
    }
    changed_.notify_all();
    // Joined without holding mutex_, which Run() needs in order to finish.
    if (ending.joinable()) ending.join();
}

void TBackgroundSave::Request()
{
    {
        std::lock_guard lock(mutex_);
        ++requested_;
        if (!thread_.joinable() && !stopping_) thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
}

void TBackgroundSave::WaitForSaves()
{
    std::unique_lock lock(mutex_);
    const std::uint64_t wanted = requested_;
    changed_.wait(lock, [&] { return covered_ >= wanted || !thread_.joinable(); });
}

void TBackgroundSave::Run()
{
    qvp::SetCurrentThreadName("SurveySave");
    std::unique_lock lock(mutex_);
    for (;;) {
        // A request made before the end is still saved: the stations it
        // stands for must reach the disk.
        changed_.wait(lock, [&] { return requested_ > covered_ || stopping_; });
        if (requested_ == covered_) return;
        // If requested_ is 3 here and two more requests arrive during the save, covered_ becomes 3
        // and one further save covers both 4 and 5.
        const std::uint64_t covering = requested_;
        lock.unlock();
        std::string failure;
        try {
            failure = save_();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        lock.lock();
        // A failed save counts as covered too, so it is not tried again until the next request.
        covered_ = covering;
        changed_.notify_all();
        if (failure.empty()) continue;
        lock.unlock();
        failed_(failure);
        lock.lock();
    }
}
