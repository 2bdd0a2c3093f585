/*
 * Shows the steps of a long operation in a window and keeps the list of its lines, while the work
 * runs on another thread. The Add and Set calls pass their text to the window's thread, where it
 * becomes the current line; it moves into the list only when the next line replaces it. RunWorker
 * starts the worker, keeps the window alive until the worker ends and adds the closing lines.
 * Activate wraps a run and decides whether the window closes, and CountdownTick lowers the seconds
 * shown beside a step.
 */
#include "core/LongProgress/LongProgress.h"

#include <algorithm>
#include <charconv>

#include "core/Logging/LogFile.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "platform/UiServices.h"

TLongProgress::TLongProgress(TLogFile& softwareLog) : SoftwareLog(softwareLog) {}

TLongProgress::~TLongProgress() = default;

void TLongProgress::SetSink(ILongProgressSink* sink) { Sink = sink; }

void TLongProgress::OnUiThread(const std::function<void()>& call)
{
    // Refused only while the program shuts down: nothing is left to show then.
    (void)qvp::RunOnUiThread(call);
}

void TLongProgress::AddLine(const std::string& text, std::uint16_t kind, std::int32_t seconds)
{
    if (kind == KindFailure) SoftwareLog.Error(text, LogSource, __LINE__);
    else SoftwareLog.Info(text, LogSource, __LINE__);
    CurrentText = text;
    Number = seconds;
    CurrentKind = kind;
    // Captured by value, so the window's thread works on its own copies and not on the caller's
    // fields.
    OnUiThread([this, text, kind, seconds] {
        CommitCurrentLine();
        ShownText = text;
        ShownKind = kind;
        if (Sink) Sink->ShowCurrentLine(text, kind);
        // Zero means no time estimate and empties the number box; another value starts a countdown
        // from it.
        if (seconds != 0) ShowNumberValue(seconds, true);
        else {
            NumberBox.clear();
            CountingDown = false;
            if (Sink) Sink->ShowNumber(NumberBox);
        }
    });
}

void TLongProgress::AddSuccess(const std::string& text, std::int32_t seconds) { AddLine(text, KindSuccess, seconds); }
void TLongProgress::AddWarning(const std::string& text, std::int32_t seconds) { AddLine(text, KindWarning, seconds); }
void TLongProgress::AddFailure(const std::string& text, std::int32_t seconds) { AddLine(text, KindFailure, seconds); }
void TLongProgress::AddProgress(const std::string& text, std::int32_t seconds) { AddLine(text, KindProgress, seconds); }

void TLongProgress::SetCounterLine(const std::string& text, std::int32_t value)
{
    CurrentText = text;
    CurrentKind = KindProgress;
    Number = value;
    OnUiThread([this, text, value] {
        CommitCurrentLine();
        ShownText = text;
        ShownKind = KindProgress;
        if (Sink) Sink->ShowCurrentLine(text, KindProgress);
        // Shown without a countdown, so a counter starting at 0 reads "0" where AddLine would
        // leave the box empty.
        ShowNumberValue(value, false);
        if (Sink) Sink->ProcessMessages();
    });
}

void TLongProgress::SetCounterValue(std::int32_t value)
{
    Number = value;
    // No line is committed here, so a rising counter does not fill the list.
    OnUiThread([this, value] {
        ShowNumberValue(value, false);
        if (Sink) Sink->ProcessMessages();
    });
}

void TLongProgress::ShowMessageText(const std::string& text)
{
    MessageText = text;
    OnUiThread([this, text] {
        if (Sink) Sink->ShowMessage(text);
    });
}

void TLongProgress::ShowNumberValue(std::int32_t value, bool countDown)
{
    NumberBox = std::to_string(value);
    CountingDown = countDown;
    // The countdown measures from this moment, so each new number starts with a full period.
    CountdownFromMs = qvp::Clock().TickMs();
    if (Sink) Sink->ShowNumber(NumberBox);
}

void TLongProgress::CommitCurrentLine()
{
    // The kind's letter goes in front: a success "Survey name found." is stored as "SSurvey name
    // found.". An empty line adds no entry.
    const std::string entry = ShownText.empty() ? std::string() : KindLetter(ShownKind) + ShownText;
    if (!entry.empty()) {
        List.push_back(entry);
        if (Sink) Sink->AppendEntry(entry);
    }
    // The oldest entries leave the list and the window one for one, which keeps the two in step.
    while (List.size() > MaxEntries) {
        List.pop_front();
        if (Sink) Sink->RemoveFirstEntry();
    }
    if (Sink) {
        Sink->ScrollToEnd();
        Sink->ProcessMessages();
    }
}

void TLongProgress::ShowFinished(bool finished)
{
    {
        // The lock ends before the call to the window's thread, so that thread can ask IsRunning
        // meanwhile without waiting for this one.
        TMXLock lock(RunningMutex);
        Running = !finished;
    }
    OnUiThread([this, finished] {
        if (!finished) List.clear();
        if (!Sink) return;
        Sink->ShowFinishedLook(finished);
        if (!finished) Sink->ClearEntries();
        Sink->ScrollToEnd();
    });
}

bool TLongProgress::IsRunning()
{
    TMXLock lock(RunningMutex);
    return Running;
}

bool TLongProgress::IsDone()
{
    TMXLock lock(RunningMutex);
    return Done;
}

// Must run on the window's thread when there is a sink, as ProcessUntil handles the messages the
// worker's calls need. The worker is joined and destroyed before `succeeded` is asked, so the
// outcome is final by then.
bool TLongProgress::RunWorker(const std::function<std::unique_ptr<qvp::TThread>()>& start,
                              const std::function<bool()>& succeeded, const std::string& successText,
                              const std::string& failureText)
{
    ShowFinished(false);
    WorkerEnded = false;
    {
        std::unique_ptr<qvp::TThread> worker = start();
        // IsFinished also ends the wait for a worker that never calls WorkerEnding.
        if (Sink) Sink->ProcessUntil([this, &worker] { return WorkerEnded || worker->IsFinished(); });
        worker->WaitFor();
    }
    ShowFinished(true);
    const bool success = succeeded();
    const std::uint16_t kind = success ? KindSuccess : KindFailure;
    AddLine(success ? successText : failureText, kind, 0);
    AddLine("Finished.", kind, 0);
    // The empty line pushes "Finished." into the list and leaves ShownText empty, so a Restart
    // does not carry an old line into the cleared list.
    AddLine("", kind, 0);
    return success;
}

void TLongProgress::WorkerEnding()
{
    // Raised by the call itself, on the window's thread: the wait ends on it
    // and then joins this thread, which by then is no longer waiting for the
    // window. Raised here before the call, the join could come first.
    OnUiThread([this] { WorkerEnded = true; });
}

void TLongProgress::FormActivate()
{
    // Only the first activation starts a run; Restart goes to Activate directly.
    if (Activated) return;
    Activated = true;
    Activate();
}

void TLongProgress::Activate()
{
    if (IsRunning()) return;
    const bool succeeded = Run();
    // Done closes the window even after a failed run, while a success closes it unless the
    // operation asks to keep it open.
    if ((succeeded && !KeepOpenAfterSuccess()) || IsDone()) {
        if (Sink) Sink->PostClose();
        return;
    }
    if (!succeeded && Sink) Sink->ShowErrorBar();
}

void TLongProgress::CloseWindow()
{
    if (Sink) Sink->PostClose();
}

void TLongProgress::CancelBtnClick() { Stop(); }

void TLongProgress::RestartBtnClick() { Activate(); }

void TLongProgress::DoneBtnClick()
{
    Stop();
    {
        TMXLock lock(RunningMutex);
        Done = true;
    }
    if (Sink) Sink->PostClose();
}

// Entries keep their kind letter, and the line still shown as current is not among them.
std::string TLongProgress::ClipboardText() const
{
    std::string text;
    for (const auto& entry : List) {
        if (!text.empty()) text += '\n';
        text += entry;
    }
    return text;
}

void TLongProgress::CopyBtnClick()
{
    if (!Sink) return;
    Sink->CopyToClipboard(ClipboardText());
    Sink->PostClose();
}

void TLongProgress::CountdownTimerTimer()
{
    if (NumberBox.empty() || !CountingDown) return;
    std::int32_t n = 0;
    // The text has to be a number to its last character. The count may pass zero: "0" becomes "-1"
    // and then "-2".
    const auto [end, error] = std::from_chars(NumberBox.data(), NumberBox.data() + NumberBox.size(), n);
    if (error != std::errc() || end != NumberBox.data() + NumberBox.size()) return;
    NumberBox = std::to_string(n - 1);
    if (Sink) Sink->ShowNumber(NumberBox);
}

void TLongProgress::CountdownTick(std::uint64_t nowMs)
{
    // The count stands still while the operator is asked: the answer is no
    // part of the step's time (it went far below zero behind a question).
    if (TUserResponse::IsAsking()) {
        if (CountingDown) CountdownFromMs = std::max(CountdownFromMs, nowMs);
        return;
    }
    // A late tick catches up: after three and a half periods the number drops by 3, and the half
    // period stays for the next tick.
    while (CountingDown && nowMs >= CountdownFromMs + CountdownPeriodMs) {
        CountdownFromMs += CountdownPeriodMs;
        CountdownTimerTimer();
    }
}

std::string TLongProgress::KindLetter(std::uint16_t kind)
{
    switch (kind) {
    case KindSuccess: return "S";
    case KindWarning: return "W";
    case KindFailure: return "F";
    case KindProgress: return "N";
    default: return "";
    }
}

TKindColour TLongProgress::KindColour(const std::string& letter)
{
    if (letter == "S") return {34, 127, 34, false};
    if (letter == "W") return {127, 127, 34, false};
    if (letter == "F") return {127, 34, 34, false};
    // Progress lines and unknown letters take the default colour.
    return {};
}
