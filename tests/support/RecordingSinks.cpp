/*
 * Label and list controls that append what they receive, with the calling thread, to vectors under
 * a mutex and hand out copies. The label keeps its whole history and shows the last line as its
 * text. The list keeps both its present lines, which can be deleted, and a full record of appends,
 * which is not cut.
 */
#include "tests/support/RecordingSinks.h"

// Goes through SetLine with an empty detail so that history, details and threads stay equally
// long.
void TRecordingLabel::SetText(const std::string& text) { SetLine(text, std::string()); }

void TRecordingLabel::SetLine(const std::string& text, const std::string& detail)
{
    // One lock spans the three appends, so index i means the same call in each vector.
    std::lock_guard lock(mutex_);
    history_.push_back(text);
    details_.push_back(detail);
    threads_.push_back(std::this_thread::get_id());
}

std::vector<std::string> TRecordingLabel::Details() const
{
    std::lock_guard lock(mutex_);
    return details_;
}

std::string TRecordingLabel::Text() const
{
    std::lock_guard lock(mutex_);
    return history_.empty() ? std::string() : history_.back();
}

std::vector<std::string> TRecordingLabel::History() const
{
    std::lock_guard lock(mutex_);
    return history_;
}

std::vector<std::thread::id> TRecordingLabel::Threads() const
{
    std::lock_guard lock(mutex_);
    return threads_;
}

TRecordingList::TRecordingList(std::int32_t visibleLines, std::int32_t itemHeight)
    : height_(visibleLines * itemHeight), itemHeight_(itemHeight)
{
}

std::int32_t TRecordingList::Height() const { return height_; }
std::int32_t TRecordingList::ItemHeight() const { return itemHeight_; }

std::int32_t TRecordingList::Count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(lines_.size());
}

void TRecordingList::DeleteFirst()
{
    std::lock_guard lock(mutex_);
    // Removes from the present lines alone. After appending A and B and one deletion, Lines()
    // holds B while Appended() still holds A and B, and Threads() has two entries to match
    // Appended().
    if (!lines_.empty()) lines_.erase(lines_.begin());
}

void TRecordingList::Append(const std::string& line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    appended_.push_back(line);
    threads_.push_back(std::this_thread::get_id());
}

std::vector<std::string> TRecordingList::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> TRecordingList::Appended() const
{
    std::lock_guard lock(mutex_);
    return appended_;
}

std::vector<std::thread::id> TRecordingList::Threads() const
{
    std::lock_guard lock(mutex_);
    return threads_;
}
