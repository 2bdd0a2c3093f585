#pragma once
// A long operation's window as a record: what it was told to show, in
// order, and on which thread. Waits for the worker in the fake
// user-interface thread's modal loop.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/LongProgress/LongProgressSink.h"

class TFakeUiThread;

class TRecordingLongProgressSink : public ILongProgressSink {
public:
    explicit TRecordingLongProgressSink(TFakeUiThread& ui);

    void AppendEntry(const std::string& entry) override;
    void RemoveFirstEntry() override;
    void ClearEntries() override;
    void ScrollToEnd() override {}
    void ShowCurrentLine(const std::string& text, std::uint16_t kind) override;
    void ShowNumber(const std::string& text) override;
    void ShowFinishedLook(bool finished) override;
    void ShowErrorBar() override;
    void PostClose() override;
    void ShowMessage(const std::string& text) override;
    void CopyToClipboard(const std::string& text) override;
    void ProcessMessages() override {}
    void ProcessUntil(const std::function<bool()>& done) override;

    // Called inside ShowMessage, as a window activated again when its box closes.
    std::function<void()> OnMessageClosed;

    std::vector<std::string> Entries() const;
    // Every current line shown, kind letter first ("N" for an empty kind too).
    std::vector<std::string> Lines() const;
    std::vector<std::string> Numbers() const;
    std::vector<std::string> Messages() const;
    std::string Clipboard() const;
    int CloseRequests() const;
    int ErrorBars() const;
    std::vector<bool> FinishedLooks() const;
    // Whether every call came on the user-interface thread.
    bool AllOnUiThread() const;

private:
    void Note();

    TFakeUiThread& ui_;
    mutable std::mutex mutex_;
    std::vector<std::string> entries_, lines_, numbers_, messages_;
    std::string clipboard_;
    int closeRequests_ = 0;
    int errorBars_ = 0;
    std::vector<bool> finishedLooks_;
    bool offThread_ = false;
};
