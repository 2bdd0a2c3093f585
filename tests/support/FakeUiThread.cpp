/*
 * Runs a dispatcher's queued calls on a thread the object owns. Wake raises woken_; Loop lowers it
 * and drains the queue through RunPending, while Pause holds the loop back by making its wait
 * condition false. RunModalUntil does the same draining nested inside a running call. The flags
 * are shared under mutex_, and wake_ serves both the loop and a waiting Pause.
 */
#include "tests/support/FakeUiThread.h"

#include <chrono>

#include "tests/support/WaitUntil.h"

TFakeUiThread::TFakeUiThread() : qvp::TQueuedUiDispatcher(std::thread::id())
{
    thread_ = std::thread([this] { Loop(); });
    threadId_ = thread_.get_id();
    SetUiThread(threadId_);
}

TFakeUiThread::~TFakeUiThread()
{
    Shutdown();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TFakeUiThread::Pause()
{
    std::unique_lock lock(mutex_);
    paused_ = true;
    // On its own thread draining_ is true because of the very call now running, so waiting for it
    // would only end at the time-out.
    if (std::this_thread::get_id() == threadId_) return;
    // The guard is against a hang only.
    wake_.wait_for(lock, std::chrono::seconds(90), [this] { return !draining_ || stop_; });
}

void TFakeUiThread::Resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
        // A modal loop may have cleared woken_ during the pause, so it is raised again to make
        // sure the queue gets a pass.
        woken_ = true;
    }
    wake_.notify_all();
}

bool TFakeUiThread::WaitForQueued(std::size_t count)
{
    return WaitUntil([&] { return QueuedCount() >= count; });
}

bool TFakeUiThread::RunModalUntil(const std::function<bool()>& done)
{
    if (std::this_thread::get_id() != threadId_) return false;
    for (;;) {
        RunPending();
        if (done()) return true;
        if (IsShutDown()) return false;
        // Wake() is called with the dispatcher's queue locked, so this lock
        // is never taken before the queue's.
        std::unique_lock lock(mutex_);
        if (stop_) return false;
        // `done` may turn true without anything being queued, so the wait
        // also looks again after a moment.
        wake_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stop_ || (woken_ && !paused_); });
        woken_ = false;
    }
}

void TFakeUiThread::ProcessPendingEvents()
{
    std::lock_guard lock(mutex_);
    ++processCount_;
}

int TFakeUiThread::ProcessPendingEventsCount() const
{
    std::lock_guard lock(mutex_);
    return processCount_;
}

void TFakeUiThread::Wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void TFakeUiThread::Loop()
{
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || (woken_ && !paused_); });
            if (stop_) return;
            // Cleared before the drain: a call queued while RunPending runs raises it again and
            // gets another pass.
            woken_ = false;
            // Set under the same lock as the pause check, so Pause either sees the run under way
            // or keeps it from starting.
            draining_ = true;
        }
        RunPending();
        {
            std::lock_guard lock(mutex_);
            draining_ = false;
        }
        wake_.notify_all();
    }
}
