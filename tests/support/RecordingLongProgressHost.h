#pragma once
// Shows long operations in recording windows for tests of the tool actions:
// installed for its lifetime, it runs each operation in a
// TRecordingLongProgressSink on the fake user-interface thread, presses the
// buttons the test scripted while a window stays open after its run (Done
// when none is left), and keeps what each window showed.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/LongProgress/LongProgressHost.h"

class TFakeUiThread;

class TRecordingLongProgressHost : public ILongProgressHost {
public:
    enum class EButton { Restart, Done };

    struct TShown {
        std::string Caption;
        std::vector<std::string> Entries;  // the list at the end, kind letter first
        std::vector<std::string> Lines;    // every current line, kind letter first
        int CloseRequests = 0;
        bool OnUiThread = false;
    };

    explicit TRecordingLongProgressHost(TFakeUiThread& ui);
    ~TRecordingLongProgressHost() override;
    TRecordingLongProgressHost(const TRecordingLongProgressHost&) = delete;
    TRecordingLongProgressHost& operator=(const TRecordingLongProgressHost&) = delete;

    void ShowModal(TLongProgress& operation) override;

    // Pressed, in order, while a window is still open after a run.
    void PressAfterRun(EButton button);
    std::vector<TShown> Shown() const;

private:
    TFakeUiThread& ui_;
    mutable std::mutex mutex_;
    std::deque<EButton> buttons_;
    std::vector<TShown> shown_;
};
