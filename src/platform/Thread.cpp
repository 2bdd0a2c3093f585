/*
 * Runs Execute at most once on a thread of its own: Start launches Body, and WaitFor joins it or
 * waits for its end, with one mutex guarding the handle, the id and the stored exception.
 */
#include "platform/Thread.h"

#include <pthread.h>

#include <string>

namespace qvp {

TThread::~TThread()
{
    Terminate();
    WaitFor();
}

void TThread::Start()
{
    std::lock_guard lock(mutex_);
    if (started_.exchange(true)) return;
    // The mutex is held until the id is stored, so a WaitFor called from inside Execute finds its
    // own id and returns.
    thread_ = std::thread([this] { Body(); });
    threadId_ = thread_.get_id();
}

void TThread::Body()
{
    try {
        Execute();
    } catch (...) {
        // An exception leaving the thread's function would call std::terminate, so it is kept for
        // FatalException.
        std::lock_guard lock(mutex_);
        fatal_ = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    finished_ = true;
    done_.notify_all();
}

void TThread::WaitFor()
{
    std::thread joining;
    {
        std::unique_lock lock(mutex_);
        if (!started_ || std::this_thread::get_id() == threadId_) return;
        if (!thread_.joinable()) {
            // Another caller is joining it: wait for the body's end as well.
            done_.wait(lock, [this] { return finished_.load(); });
            return;
        }
        // Moved out so the join runs without the mutex, which Body needs to finish; joining under
        // it would deadlock.
        joining = std::move(thread_);
    }
    joining.join();
}

std::thread::id TThread::ThreadId() const
{
    std::lock_guard lock(mutex_);
    return threadId_;
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard lock(mutex_);
    return fatal_;
}

void SetCurrentThreadName(const char* name)
{
    // The kernel keeps 15 characters and the terminating NUL.
    const std::string kept = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), kept.c_str());
}

}  // namespace qvp
