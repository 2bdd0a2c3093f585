/*
 * Puts questions to the user through the installed dialogs and stores the answer in the object.
 * Ask handles message boxes; the file questions fill the fields and share AskFile, and AskSaveName
 * loops over both. A question runs on the user-interface thread while the caller waits, with a
 * TAsking alive in the caller to raise the count that IsAsking reads. Without a dialog, the
 * outcome is a refusal or an empty name.
 */
#include "core/ViewFramework/UserResponse.h"

#include <atomic>

#include "core/Logging/LogManager.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace {

// Takes the caller's line, because __LINE__ in here would always name this function.
void WarnInLog(const std::string& text, int line)
{
    TLogManager::Instance().SoftwareLog().Warn(text, __FILE__, line);
}

// A count and not a flag: with two threads asking, the first answer brings it from 2 to 1 and
// IsAsking stays true.
std::atomic<int> gQuestionsWaiting{0};

}  // namespace

TUserResponse::TUserResponse() = default;

TUserResponse::TUserResponse(const std::string& caption, const std::string& text, std::int32_t flags)
{
    Ask(caption, text, flags);
}

TUserResponse::~TUserResponse() = default;

std::int32_t TUserResponse::Ask(const std::string& caption, const std::string& text, std::int32_t flags)
{
    Caption = caption;
    Text = text;
    Flags = flags;
    // A question nobody can read gets no consent.
    if (text.empty()) {
        Result = qvp::RefusalAnswer(flags);
        WarnInLog("Empty Question Not Shown: " + caption, __LINE__);
        return Result;
    }
    // Starts as the refusal, which stands if the call is refused or no dialogs are installed.
    std::int32_t answer = qvp::RefusalAnswer(flags);
    const TAsking asking;
    const bool shown = qvp::RunOnUiThread([&] {
        if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs()) answer = dialogs->MessageBox(text, caption, flags);
        else WarnInLog("No Dialogs To Ask: " + caption, __LINE__);
    });
    if (!shown) WarnInLog("Question Refused, Program Closing: " + caption, __LINE__);
    Result = answer;
    return Result;
}

bool TUserResponse::AskOpenFile(const std::string& title, const std::string& filter)
{
    Caption = title;
    Filter = filter;
    return AskFile(false, qvp::fd::ReadOnly | qvp::fd::PathMustExist | qvp::fd::FileMustExist);
}

bool TUserResponse::AskSaveFile(const std::string& title, const std::string& filter,
                                const std::string& defaultExtension, EExisting existing)
{
    Caption = title;
    Filter = filter;
    DefaultExtension = defaultExtension;
    return AskFile(true, qvp::fd::CreatePrompt | (existing == EExisting::Ask ? qvp::fd::OverwritePrompt : 0u));
}

bool TUserResponse::AskSaveName(const std::string& title, const std::string& filter,
                                const std::string& defaultExtension,
                                const std::function<std::string(const std::string&)>& question)
{
    // Ends on a cancelled dialog or a Yes. At shutdown the refused question counts as No, and the
    // refused dialog of the next round then ends the loop.
    for (;;) {
        Caption = title;
        Filter = filter;
        DefaultExtension = defaultExtension;
        if (!AskFile(true, qvp::fd::ReachPrompt)) return false;
        const std::string chosen = FileName;
        if (Ask(title, question(chosen), qvp::mb::YesNo | qvp::mb::IconQuestion) == qvp::answer::Yes) {
            FileName = chosen;
            return true;
        }
        // Offered again, as the dialog's own questions do.
        FileName = chosen;
    }
}

bool TUserResponse::AskFile(bool save, std::uint32_t options)
{
    // A name set before asking is offered in the dialog.
    qvp::TFileDialogRequest request{Caption, Filter, save ? DefaultExtension : std::string(), options, FileName};
    // Cleared after the request is built from it, so a dialog that throws leaves no old name
    // behind as if chosen.
    FileName.clear();
    std::string chosen;
    const TAsking asking;
    // An error inside the dialog reaches this thread through the call.
    const bool shown = qvp::RunOnUiThread([&] {
        if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
            chosen = save ? dialogs->SaveFile(request) : dialogs->OpenFile(request);
        else WarnInLog("No Dialogs To Ask: " + Caption, __LINE__);
    });
    if (!shown) WarnInLog("File Question Refused, Program Closing: " + Caption, __LINE__);
    FileName = chosen;
    return !FileName.empty();
}

bool TUserResponse::IsAsking() { return gQuestionsWaiting.load() > 0; }

TUserResponse::TAsking::TAsking() { ++gQuestionsWaiting; }

TUserResponse::TAsking::~TAsking() { --gQuestionsWaiting; }
