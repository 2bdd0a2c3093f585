#pragma once
// The base of the long operations (auto-connect, memory download, survey
// start): one current line with a number box that counts down or counts,
// the list of finished lines marked by their kind, and the run contract.
// A worker thread reports through the line operations, which may be called
// from any thread: they store the values, then make every visible change
// in a synchronised call on the user-interface thread. The window
// (ILongProgressSink) only shows what this decides.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LongProgress/LongProgressSink.h"
#include "core/common/MXLock.h"

class TLogFile;

namespace qvp {
class TThread;
}

// A kind's block colour; `background` when the list's own colour shows.
struct TKindColour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool background = true;
    bool operator==(const TKindColour&) const = default;
};

class TLongProgress {
public:
    static constexpr std::uint16_t KindSuccess = 0;
    static constexpr std::uint16_t KindWarning = 1;
    static constexpr std::uint16_t KindFailure = 2;
    static constexpr std::uint16_t KindProgress = 3;
    static constexpr std::size_t MaxEntries = 50;
    static constexpr std::uint64_t CountdownPeriodMs = 1000;
    static constexpr const char* LogSource = "Forms\\LongProgressForm";

    explicit TLongProgress(TLogFile& softwareLog);
    virtual ~TLongProgress();
    TLongProgress(const TLongProgress&) = delete;
    TLongProgress& operator=(const TLongProgress&) = delete;

    // The window that shows this operation (user-interface thread); nullptr
    // detaches it. Run needs one: its wait serves the worker's calls.
    void SetSink(ILongProgressSink* sink);
    const std::string& Caption() const { return CaptionText; }
    // The caption of the button that stops the running operation.
    const std::string& StopCaption() const { return StopCaptionText; }

    // ---- line operations, any thread ----
    void AddLine(const std::string& text, std::uint16_t kind, std::int32_t seconds);
    void AddSuccess(const std::string& text, std::int32_t seconds = 0);
    void AddWarning(const std::string& text, std::int32_t seconds = 0);
    void AddFailure(const std::string& text, std::int32_t seconds = 0);
    void AddProgress(const std::string& text, std::int32_t seconds = 0);
    // A counter: shown as given, never counting down on its own.
    void SetCounterLine(const std::string& text, std::int32_t value);
    void SetCounterValue(std::int32_t value);
    void ShowMessageText(const std::string& text);

    void ShowFinished(bool finished);
    bool IsRunning();
    bool IsDone();

    // Starts the operation's worker, keeps the user-interface thread serving
    // it until it ends, writes the closing lines; true on success.
    virtual bool Run() = 0;
    // After a successful run: true keeps the window open for the operator to
    // read a result that is not the whole success (closed with Done).
    virtual bool KeepOpenAfterSuccess() const { return false; }
    // Asks the running operation to give up.
    virtual void Stop() = 0;

    // ---- handlers, user-interface thread ----
    // Each show of the window: the operation runs on the first only; a
    // question box closing during a run activates the window again and must
    // not start a second worker on the link.
    void FormActivate();
    void CancelBtnClick();
    void RestartBtnClick();
    void DoneBtnClick();
    void CopyBtnClick();
    // One period of the countdown timer.
    void CountdownTimerTimer();
    // Drives the countdown from the injectable clock: one timer period for
    // every CountdownPeriodMs since the number was shown or last stepped,
    // the time a question to the operator waits not counted.
    void CountdownTick(std::uint64_t nowMs);

    // The worker, as its last step: the wait of RunWorker ends now rather
    // than at the window's next look.
    void WorkerEnding();

    static std::string KindLetter(std::uint16_t kind);
    static TKindColour KindColour(const std::string& letter);

    // What the window shows (user-interface thread).
    const std::deque<std::string>& Entries() const { return List; }
    std::string ClipboardText() const;
    const std::string& NumberText() const { return NumberBox; }
    bool IsCountingDown() const { return CountingDown; }

protected:
    void SetCaption(const std::string& caption) { CaptionText = caption; }
    void SetStopCaption(const std::string& caption) { StopCaptionText = caption; }
    // The contract of Run: the running look, the worker made by `start`
    // served until it has finished, the finished look, then the closing
    // lines by `succeeded` with the outcome texts.
    bool RunWorker(const std::function<std::unique_ptr<qvp::TThread>()>& start, const std::function<bool()>& succeeded,
                   const std::string& successText, const std::string& failureText);
    void CommitCurrentLine();
    // User-interface thread: the window closes once the current handler returned.
    void CloseWindow();

private:
    void OnUiThread(const std::function<void()>& call);
    void ShowNumberValue(std::int32_t value, bool countDown);
    void Activate();

    TMutex RunningMutex;
    bool Done = false;
    bool Running = false;
    std::string CurrentText;
    std::int32_t Number = -1;
    std::uint16_t CurrentKind = KindProgress;
    TLogFile& SoftwareLog;
    std::string MessageText;

    std::string CaptionText = "Long Progress";
    // The connection's caption; the other operations name their own.
    std::string StopCaptionText = "Stop Connecting";
    ILongProgressSink* Sink = nullptr;
    bool Activated = false;
    std::atomic<bool> WorkerEnded{false};
    // User-interface thread only: the list and the number box.
    std::deque<std::string> List;
    std::string ShownText;
    std::uint16_t ShownKind = KindProgress;
    std::string NumberBox;
    bool CountingDown = false;
    std::uint64_t CountdownFromMs = 0;
};
