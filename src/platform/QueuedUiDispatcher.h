#pragma once
// The queue behind both dispatchers (Qt's and the tests' fake): callers wait
// on their own entry; the user-interface thread runs entries in the order
// they were queued. A derived class only says how to wake that thread, and
// calls Shutdown() first thing in its destructor so no caller can reach a
// half-destroyed Wake().
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/UiDispatcher.h"

namespace qvp {

class TQueuedUiDispatcher : public IUiDispatcher {
public:
    ~TQueuedUiDispatcher() override;
    TQueuedUiDispatcher(const TQueuedUiDispatcher&) = delete;
    TQueuedUiDispatcher& operator=(const TQueuedUiDispatcher&) = delete;

    [[nodiscard]] bool Invoke(const std::function<void()>& call) override;
    bool IsUiThread() const override;
    void Shutdown() override;
    bool IsShutDown() const override;

    // Calls queued and not yet started (tests wait for a worker to get here).
    std::size_t QueuedCount() const;

    // On the user-interface thread, while it waits for a worker to end: runs
    // the queued calls, and nothing else, until `done` says so. Timers and
    // input stay unserved, so nothing fires into objects being taken down;
    // ProcessPendingEvents does nothing meanwhile.
    void ServeUntil(const std::function<bool()>& done);
    bool IsServingOnly() const { return servingOnly_.load() > 0; }
    // Whether the user-interface thread is inside a queued call now (a
    // worker waits for it to return).
    bool IsRunningCall() const { return runningCalls_.load() > 0; }

protected:
    // uiThread: the thread that will run the calls.
    explicit TQueuedUiDispatcher(std::thread::id uiThread);
    void SetUiThread(std::thread::id uiThread);

    // On the user-interface thread: runs every queued call, oldest first.
    // Re-entrant: a modal loop inside a call may run the next ones.
    std::size_t RunPending();

    // Asks the user-interface thread to call RunPending soon. Called with the
    // queue locked, so it must only post, never run anything.
    virtual void Wake() = 0;

private:
    enum class EState { Queued, Running, Done, Refused };
    struct TCall {
        const std::function<void()>* Call;
        EState State = EState::Queued;
        std::exception_ptr Error;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TCall*> queue_;
    std::thread::id uiThread_;
    bool shutDown_ = false;
    std::size_t callers_ = 0;  // threads inside Invoke, waited for on destruction
    std::atomic<int> servingOnly_{0};
    std::atomic<int> runningCalls_{0};
};

}  // namespace qvp
