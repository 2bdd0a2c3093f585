#pragma once
// A user-interface thread owned by the test: a thread of its own that runs
// every call handed to the dispatcher. Install it (and a TScriptedDialogs)
// with qvp::TUiServicesScope.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/QueuedUiDispatcher.h"

class TFakeUiThread : public qvp::TQueuedUiDispatcher {
public:
    TFakeUiThread();
    // Shuts down (waking any waiting caller with a refusal) and ends the thread.
    ~TFakeUiThread() override;

    std::thread::id ThreadId() const { return threadId_; }

    // Holds queued calls until Resume: the user-interface thread is "busy".
    // Called from another thread, it returns once a run of calls under way has
    // ended: that run would also take calls queued after the pause.
    void Pause();
    void Resume();

    // Runs `call` on the user-interface thread and waits; false when refused.
    bool Run(const std::function<void()>& call) { return Invoke(call); }

    // A modal loop, as a modal dialog runs one: on the user-interface thread
    // (inside a call it is running), runs every call queued meanwhile until
    // `done` holds, so a window's worker can post lines while the thread
    // that opened the window waits. Returns false, at once, off that thread
    // or when the dispatcher shuts down first.
    bool RunModalUntil(const std::function<bool()>& done);

    // Waits (up to a generous limit) until `count` calls are queued; false on
    // time-out. Uses real time only as a safety net against a hung test.
    bool WaitForQueued(std::size_t count);

    // Pending-events processing is counted so tests can see it was asked for.
    void ProcessPendingEvents() override;
    int ProcessPendingEventsCount() const;

private:
    void Wake() override;
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool paused_ = false;
    bool woken_ = false;
    bool draining_ = false;  // the loop is running queued calls
    int processCount_ = 0;
    std::thread::id threadId_;
    std::thread thread_;
};
