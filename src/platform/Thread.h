#pragma once
// The thread base of the tool thread and the long-operation workers: the
// body (Execute) runs on a thread of its own once Start is called; Terminate
// only asks it to end, the body looks at Terminated() and returns; WaitFor
// joins it.
//
// A body that waits for work waits on Wakeup() (with the other descriptors it
// watches): Terminate and Wake raise it, so an idle thread sleeps until
// something happens instead of looking again every few milliseconds.
//
// Start is called by the most-derived class when its construction is
// complete, never by a base constructor, so the body never runs on a
// half-built object. For the same reason a derived class whose body uses
// its own members calls Terminate and WaitFor in its own destructor; the
// base destructor does both only as a last resort.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Wakeup.h"

namespace qvp {

class TThread {
public:
    TThread() = default;
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the body; a second call does nothing.
    void Start();
    void Terminate()
    {
        terminated_ = true;
        wakeup_.Signal();
    }
    // Any thread: the body has something new to look at.
    void Wake() { wakeup_.Signal(); }
    bool Terminated() const { return terminated_.load(); }
    // Returns once the body has returned; at once when it never started or
    // when called from the body's own thread.
    void WaitFor();
    bool IsStarted() const { return started_.load(); }
    bool IsFinished() const { return finished_.load(); }
    std::thread::id ThreadId() const;
    // What escaped the body, if anything; the thread then ended quietly
    // instead of ending the process.
    std::exception_ptr FatalException() const;

protected:
    virtual void Execute() = 0;
    // Raised by Terminate and Wake; the body clears it before it looks at
    // its work and waits on it when there is none.
    TWakeup& Wakeup() { return wakeup_; }

private:
    void Body();

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::thread thread_;
    std::thread::id threadId_;
    std::exception_ptr fatal_;
    TWakeup wakeup_;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};

// Names the calling thread (at most 15 characters are kept), so debuggers,
// top and the benchmarks can tell the program's threads apart.
void SetCurrentThreadName(const char* name);

}  // namespace qvp
