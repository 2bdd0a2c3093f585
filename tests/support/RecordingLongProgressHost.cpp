/*
 * Plays a modal window for a long operation: ShowModal gives the operation a recording sink,
 * activates it, then clicks buttons until the sink has counted a close request, and files what was
 * shown. The constructor installs the host and the destructor installs none, so an earlier host
 * does not come back.
 */
#include "tests/support/RecordingLongProgressHost.h"

#include <thread>

#include "core/LongProgress/LongProgress.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingLongProgressSink.h"

TRecordingLongProgressHost::TRecordingLongProgressHost(TFakeUiThread& ui) : ui_(ui) { Install(this); }

TRecordingLongProgressHost::~TRecordingLongProgressHost() { Install(nullptr); }

void TRecordingLongProgressHost::PressAfterRun(EButton button)
{
    std::lock_guard lock(mutex_);
    buttons_.push_back(button);
}

std::vector<TRecordingLongProgressHost::TShown> TRecordingLongProgressHost::Shown() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

void TRecordingLongProgressHost::ShowModal(TLongProgress& operation)
{
    TRecordingLongProgressSink window(ui_);
    operation.SetSink(&window);
    operation.FormActivate();
    while (window.CloseRequests() == 0) {
        EButton button = EButton::Done;
        {
            // Held just to take the next button, so a test can script more while the click below
            // is being handled.
            std::lock_guard lock(mutex_);
            if (!buttons_.empty()) {
                button = buttons_.front();
                buttons_.pop_front();
            }
        }
        if (button == EButton::Restart) operation.RestartBtnClick();
        else operation.DoneBtnClick();
    }
    // The sink is a local of this call, so the operation must let go of it before the return.
    operation.SetSink(nullptr);
    TShown shown;
    shown.Caption = operation.Caption();
    shown.Entries = window.Entries();
    shown.Lines = window.Lines();
    shown.CloseRequests = window.CloseRequests();
    shown.OnUiThread = window.AllOnUiThread() && std::this_thread::get_id() == ui_.ThreadId();
    std::lock_guard lock(mutex_);
    shown_.push_back(std::move(shown));
}
