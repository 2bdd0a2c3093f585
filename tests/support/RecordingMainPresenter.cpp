/*
 * Records posted events and forced refreshes, with their threads, under one mutex, and lets a test
 * wait for events from another thread. PostEvent stores the event before it notifies, so a woken
 * waiter finds it in the count.
 */
#include "tests/support/RecordingMainPresenter.h"

#include "core/Logging/LogManager.h"

void TRecordingMainPresenter::PostEvent(EEvent event)
{
    {
        std::lock_guard lock(mutex_);
        events_.push_back({event, std::this_thread::get_id()});
    }
    posted_.notify_all();
}

void TRecordingMainPresenter::RefreshViewsForced()
{
    std::lock_guard lock(mutex_);
    refreshes_.push_back(std::this_thread::get_id());
}

TLogFile& TRecordingMainPresenter::GetSoftwareLog()
{
    // Chosen afresh at each call, so a log handed in later takes effect from the next call.
    return SoftwareLog ? *SoftwareLog : TLogManager::Instance().SoftwareLog();
}

std::vector<TRecordingMainPresenter::TEvent> TRecordingMainPresenter::Events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<IMainPresenter::EEvent> TRecordingMainPresenter::EventCodes() const
{
    std::lock_guard lock(mutex_);
    std::vector<EEvent> codes;
    for (const TEvent& e : events_) codes.push_back(e.Code);
    return codes;
}

std::vector<std::thread::id> TRecordingMainPresenter::Refreshes() const
{
    std::lock_guard lock(mutex_);
    return refreshes_;
}

bool TRecordingMainPresenter::WaitForEvents(std::size_t count, std::chrono::seconds limit) const
{
    std::unique_lock lock(mutex_);
    // The count is the total since construction, not new events: with two already posted, waiting
    // for 2 returns at once and waiting for 3 needs one more.
    return posted_.wait_for(lock, limit, [&] { return events_.size() >= count; });
}
