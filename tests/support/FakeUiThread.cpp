#include "FakeUiThread.h"

#include "WaitUntil.h"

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
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void TFakeUiThread::Resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_ = false;
        woken_ = true;
    }
    wake_.notify_all();
}

bool TFakeUiThread::WaitForQueued(std::size_t count)
{
    return WaitUntil([&] { return QueuedCount() >= count; });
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
            woken_ = false;
        }
        RunPending();
    }
}
