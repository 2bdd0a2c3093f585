/*
 * Stands in for the main window's dialogs. The connection options take the next answer from a
 * queue and apply it to the target they are given, while the other calls are recorded and return
 * at once, apart from the wizard's hook. One mutex guards the answers, the record and the status
 * sources, so tests can read them while another thread shows dialogs.
 */
#include "tests/support/ScriptedMainDialogs.h"

#include <gtest/gtest.h>

#include "core/MainServices/ConnectionOptionsTarget.h"

void TScriptedMainDialogs::AnswerConnectionOptions(const TConnectionAnswer& answer)
{
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<TScriptedMainDialogs::TShown> TScriptedMainDialogs::Shown() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

std::size_t TScriptedMainDialogs::UnusedAnswers() const
{
    std::lock_guard lock(mutex_);
    return answers_.size();
}

std::optional<TStatusWindowSources> TScriptedMainDialogs::StatusWindowSources() const
{
    std::lock_guard lock(mutex_);
    return statusSources_;
}

void TScriptedMainDialogs::Record(EKind kind, int mode)
{
    std::lock_guard lock(mutex_);
    shown_.push_back({kind, mode, std::this_thread::get_id()});
}

std::uint16_t TScriptedMainDialogs::ShowConnectionOptions(IConnectionOptionsTarget& manager)
{
    Record(EKind::ConnectionOptions);
    TConnectionAnswer answer;
    {
        // The lock covers only the queue, so the calls on the manager below run without it and may
        // lead back into this object.
        std::lock_guard lock(mutex_);
        if (answers_.empty()) {
            ADD_FAILURE() << "connection options shown without a scripted answer";
            return CodeCancel;
        }
        answer = answers_.front();
        answers_.pop_front();
    }
    // A scripted Cancel leaves the connection and power untouched, even if the answer names a
    // link.
    if (answer.Code == CodeCancel) return CodeCancel;
    // As the dialog does: the connection first, then the code.
    if (answer.Link == ELink::Usb) manager.UseD2XXConnection();
    if (answer.Link == ELink::Serial) manager.UseSerialConnection(answer.Port);
    // A power value the script leaves out is written back as the manager's current one, so a test
    // can change just one of the two.
    if (answer.Code == CodeUpdatePower)
        manager.SetWantedPower(answer.Power.value_or(manager.GetWantedPower()),
                               answer.LowPower.value_or(manager.GetWantedLowPower()));
    return answer.Code;
}

void TScriptedMainDialogs::ShowOffsetWizard(TQVTool&, TOffsetSettings&, ICommunicator& communicator, int mode)
{
    Record(EKind::OffsetWizard, mode);
    // Runs on the calling thread without the mutex, so the hook may call Shown or block.
    if (WhileOffsetWizardOpen) WhileOffsetWizardOpen(communicator, mode);
}

void TScriptedMainDialogs::ShowOffsetSettings() { Record(EKind::OffsetSettings); }

void TScriptedMainDialogs::CreateStatusWindow(const TStatusWindowSources& sources)
{
    // Record takes the same non-recursive mutex, so it has to finish before the lock below.
    Record(EKind::CreateStatusWindow);
    std::lock_guard lock(mutex_);
    statusSources_ = sources;
}

void TScriptedMainDialogs::ShowStatusWindow() { Record(EKind::ShowStatusWindow); }

void TScriptedMainDialogs::ReleaseStatusWindow() { Record(EKind::ReleaseStatusWindow); }
