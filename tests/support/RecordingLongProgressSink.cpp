/*
 * Turns each display call on a long operation's window into an entry in a list, a counter or a
 * stored string, under one mutex, and notes whether the call came from the fake user-interface
 * thread. The getters return copies under the same mutex, so a test can read from its own thread
 * while the operation runs. ProcessUntil does not record a display: it lends the thread to the
 * fake modal loop.
 */
#include "tests/support/RecordingLongProgressSink.h"

#include "core/LongProgress/LongProgress.h"
#include "tests/support/FakeUiThread.h"

TRecordingLongProgressSink::TRecordingLongProgressSink(TFakeUiThread& ui) : ui_(ui) {}

void TRecordingLongProgressSink::Note()
{
    // The flag is set and never cleared, so one call from another thread makes AllOnUiThread()
    // false for the rest of the sink's life.
    if (std::this_thread::get_id() != ui_.ThreadId()) offThread_ = true;
}

void TRecordingLongProgressSink::AppendEntry(const std::string& entry)
{
    std::lock_guard lock(mutex_);
    Note();
    entries_.push_back(entry);
}

void TRecordingLongProgressSink::RemoveFirstEntry()
{
    std::lock_guard lock(mutex_);
    Note();
    // An empty list is left as it is, since erasing at begin() would then be undefined.
    if (!entries_.empty()) entries_.erase(entries_.begin());
}

void TRecordingLongProgressSink::ClearEntries()
{
    std::lock_guard lock(mutex_);
    Note();
    entries_.clear();
}

void TRecordingLongProgressSink::ShowCurrentLine(const std::string& text, std::uint16_t kind)
{
    std::lock_guard lock(mutex_);
    Note();
    const std::string letter = TLongProgress::KindLetter(kind);
    // Lines() can rely on a leading letter: with an empty kind letter, "Ready" is kept as
    // "NReady". Entries, by contrast, are kept just as they were given.
    lines_.push_back((letter.empty() ? std::string("N") : letter) + text);
}

void TRecordingLongProgressSink::ShowNumber(const std::string& text)
{
    std::lock_guard lock(mutex_);
    Note();
    numbers_.push_back(text);
}

void TRecordingLongProgressSink::ShowFinishedLook(bool finished)
{
    std::lock_guard lock(mutex_);
    Note();
    finishedLooks_.push_back(finished);
}

void TRecordingLongProgressSink::ShowErrorBar()
{
    std::lock_guard lock(mutex_);
    Note();
    ++errorBars_;
}

void TRecordingLongProgressSink::PostClose()
{
    std::lock_guard lock(mutex_);
    Note();
    // Nothing closes here; whoever runs the window, as TRecordingLongProgressHost::ShowModal does,
    // watches this count.
    ++closeRequests_;
}

void TRecordingLongProgressSink::ShowMessage(const std::string& text)
{
    {
        std::lock_guard lock(mutex_);
        Note();
        messages_.push_back(text);
    }
    // Called after the lock is released: the mutex is not recursive, so a callback that used this
    // sink again under it would deadlock.
    if (OnMessageClosed) OnMessageClosed();
}

void TRecordingLongProgressSink::CopyToClipboard(const std::string& text)
{
    std::lock_guard lock(mutex_);
    Note();
    clipboard_ = text;
}

void TRecordingLongProgressSink::ProcessUntil(const std::function<bool()>& done)
{
    Note();
    // The mutex must stay free during the loop, because work run there may call the sink and
    // `done` may read it.
    ui_.RunModalUntil(done);
}

std::vector<std::string> TRecordingLongProgressSink::Entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> TRecordingLongProgressSink::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> TRecordingLongProgressSink::Numbers() const
{
    std::lock_guard lock(mutex_);
    return numbers_;
}

std::vector<std::string> TRecordingLongProgressSink::Messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::string TRecordingLongProgressSink::Clipboard() const
{
    std::lock_guard lock(mutex_);
    return clipboard_;
}

int TRecordingLongProgressSink::CloseRequests() const
{
    std::lock_guard lock(mutex_);
    return closeRequests_;
}

int TRecordingLongProgressSink::ErrorBars() const
{
    std::lock_guard lock(mutex_);
    return errorBars_;
}

std::vector<bool> TRecordingLongProgressSink::FinishedLooks() const
{
    std::lock_guard lock(mutex_);
    return finishedLooks_;
}

bool TRecordingLongProgressSink::AllOnUiThread() const
{
    std::lock_guard lock(mutex_);
    return !offThread_;
}
