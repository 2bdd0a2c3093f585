/*
 * Queues outgoing bytes as chunks stamped with a due time and releases them once the time the
 * caller passes in has reached it. Sending stamps and appends at the back, while the queries and
 * TakeDue look at the front, which is enough because due times do not decrease along the queue.
 * One mutex guards the queue, the last due time and the history.
 */
#include "tests/sim/lib/SimOutput.h"

#include <algorithm>

#include "platform/Clock.h"

namespace qvsim {

void TSimOutput::Send(const std::string& text) { Push(0, {text.begin(), text.end()}); }
void TSimOutput::Send(const std::vector<std::uint8_t>& bytes) { Push(0, bytes); }
void TSimOutput::SendAfter(std::uint64_t delayMs, const std::string& text) { Push(delayMs, {text.begin(), text.end()}); }
void TSimOutput::SendAfter(std::uint64_t delayMs, const std::vector<std::uint8_t>& bytes) { Push(delayMs, bytes); }

void TSimOutput::Push(std::uint64_t delayMs, std::vector<std::uint8_t> bytes)
{
    // An empty chunk with a delay is still queued and acts as a pause: what is sent next waits for
    // it.
    if (bytes.empty() && delayMs == 0) return;
    const std::uint64_t now = qvp::Clock().TickMs();
    std::lock_guard lock(mutex_);
    // With chunks waiting, the delay counts from the last one's due time: at 400 with the last due
    // at 1000, a delay of 50 gives 1050. An empty queue gives 450, so a stale time left by Clear
    // holds nothing back.
    const std::uint64_t after = chunks_.empty() ? now : std::max(now, lastDueMs_);
    lastDueMs_ = after + delayMs;
    history_.insert(history_.end(), bytes.begin(), bytes.end());
    chunks_.push_back({lastDueMs_, std::move(bytes)});
}

void TSimOutput::SendHangUp()
{
    const std::uint64_t now = qvp::Clock().TickMs();
    std::lock_guard lock(mutex_);
    lastDueMs_ = chunks_.empty() ? now : std::max(now, lastDueMs_);
    chunks_.push_back({lastDueMs_, {}, true});
}

bool TSimOutput::HangUpDue(std::uint64_t nowMs) const
{
    std::lock_guard lock(mutex_);
    return !chunks_.empty() && chunks_.front().hangUp && chunks_.front().dueMs <= nowMs;
}

std::optional<std::uint64_t> TSimOutput::NextDueMs() const
{
    std::lock_guard lock(mutex_);
    if (chunks_.empty()) return std::nullopt;
    return chunks_.front().dueMs;
}

bool TSimOutput::HasDue(std::uint64_t nowMs) const
{
    std::lock_guard lock(mutex_);
    return !chunks_.empty() && !chunks_.front().hangUp && chunks_.front().dueMs <= nowMs;
}

std::vector<std::uint8_t> TSimOutput::TakeDue(std::uint64_t nowMs)
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> due;
    // A hang-up is not popped here, so it stays at the front and blocks later chunks until Clear.
    while (!chunks_.empty() && !chunks_.front().hangUp && chunks_.front().dueMs <= nowMs) {
        due.insert(due.end(), chunks_.front().bytes.begin(), chunks_.front().bytes.end());
        chunks_.pop_front();
    }
    return due;
}

bool TSimOutput::Empty() const
{
    std::lock_guard lock(mutex_);
    return chunks_.empty();
}

void TSimOutput::Clear()
{
    std::lock_guard lock(mutex_);
    chunks_.clear();
}

std::vector<std::uint8_t> TSimOutput::History() const
{
    std::lock_guard lock(mutex_);
    return history_;
}

}  // namespace qvsim
