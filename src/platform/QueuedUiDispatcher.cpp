/*
 * Hands calls from other threads to the user-interface thread and holds each caller until its call
 * has run or been refused. Invoke queues a pointer to an entry on its own stack, RunPending takes
 * it off and runs it unlocked, and changed_ tells the caller the outcome. The mutex guards the
 * queue, the entry states, the shutdown flag and the count of waiting callers, which must reach
 * zero before the destructor ends.
 */
#include "platform/QueuedUiDispatcher.h"

#include <algorithm>
#include <chrono>

namespace qvp {

TQueuedUiDispatcher::TQueuedUiDispatcher(std::thread::id uiThread) : uiThread_(uiThread) {}

TQueuedUiDispatcher::~TQueuedUiDispatcher()
{
    std::unique_lock lock(mutex_);
    shutDown_ = true;
    for (TCall* c : queue_) c->State = EState::Refused;
    queue_.clear();
    changed_.notify_all();
    // A refused caller still has to leave Invoke before the mutex goes away.
    changed_.wait(lock, [this] { return callers_ == 0; });
}

void TQueuedUiDispatcher::SetUiThread(std::thread::id uiThread)
{
    std::lock_guard lock(mutex_);
    uiThread_ = uiThread;
}

bool TQueuedUiDispatcher::IsUiThread() const
{
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == uiThread_;
}

bool TQueuedUiDispatcher::IsShutDown() const
{
    std::lock_guard lock(mutex_);
    return shutDown_;
}

std::size_t TQueuedUiDispatcher::QueuedCount() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

bool TQueuedUiDispatcher::Invoke(const std::function<void()>& call)
{
    std::unique_lock lock(mutex_);
    if (shutDown_) return false;
    if (std::this_thread::get_id() == uiThread_) {
        // Unlocked first, since the call may itself use Invoke, which locks the same mutex.
        lock.unlock();
        call();
        return true;
    }
    // Lives on this stack, so Invoke must not return while the queue or RunPending can still reach
    // it.
    TCall entry{&call, EState::Queued, nullptr};
    queue_.push_back(&entry);
    ++callers_;
    Wake();
    changed_.notify_all();  // a ServeUntil waiting for work
    changed_.wait(lock, [&] { return entry.State == EState::Done || entry.State == EState::Refused; });
    --callers_;
    const bool ran = entry.State == EState::Done;
    if (callers_ == 0) changed_.notify_all();
    lock.unlock();
    // An exception from the call surfaces here, in the thread that asked for it.
    if (entry.Error) std::rethrow_exception(entry.Error);
    return ran;
}

std::size_t TQueuedUiDispatcher::RunPending()
{
    std::size_t ran = 0;
    for (;;) {
        std::unique_lock lock(mutex_);
        if (queue_.empty()) return ran;
        TCall* entry = queue_.front();
        // Off the queue before it runs, so a nested RunPending takes the next entry and Shutdown
        // cannot refuse this one.
        queue_.pop_front();
        entry->State = EState::Running;
        lock.unlock();

        std::exception_ptr error;
        ++runningCalls_;
        try {
            (*entry->Call)();
        } catch (...) {
            error = std::current_exception();
        }
        --runningCalls_;

        lock.lock();
        entry->Error = error;
        // Set after Error and under the lock: once it is released the caller may leave and the
        // entry is gone.
        entry->State = EState::Done;
        changed_.notify_all();
        ++ran;
    }
}

void TQueuedUiDispatcher::ServeUntil(const std::function<bool()>& done)
{
    ++servingOnly_;
    while (!done()) {
        RunPending();
        std::unique_lock lock(mutex_);
        // `done` has no way to wake this thread: look again every millisecond.
        changed_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !queue_.empty(); });
    }
    --servingOnly_;
}

void TQueuedUiDispatcher::Shutdown()
{
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    // A call already running on the user-interface thread finishes normally;
    // only the ones still waiting for their turn are refused.
    for (TCall* c : queue_) c->State = EState::Refused;
    queue_.clear();
    changed_.notify_all();
}

}  // namespace qvp
