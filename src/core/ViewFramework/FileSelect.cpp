/*
 * Asks for a save name on the user-interface thread and turns a refusal, a missing dialog service
 * or a std::exception into an empty name, which Execute reports as false.
 */
#include "core/ViewFramework/FileSelect.h"

#include <exception>

#include "core/Logging/LogManager.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/UiServices.h"

TFileSelect::TFileSelect(const std::string& title, const std::string& filter) : Title(title), Filter(filter) {}

bool TFileSelect::Execute()
{
    FileName.clear();
    // An export never replaces a file the operator did not agree to give up.
    const qvp::TFileDialogRequest request{Title, Filter, std::string(),
                                          qvp::fd::CreatePrompt | qvp::fd::OverwritePrompt, std::string()};
    std::string chosen;
    // Declared outside the try, so the question counts as waiting until Execute returns, also when
    // the dialog throws.
    const TUserResponse::TAsking asking;
    try {
        const bool shown = qvp::RunOnUiThread([&] {
            if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs()) chosen = dialogs->SaveFile(request);
        });
        if (!shown) chosen.clear();
    } catch (const std::exception& e) {
        TLogManager::Instance().SoftwareLog().Warn(std::string("File Select Failed: ") + e.what(), __FILE__, __LINE__);
        chosen.clear();
    }
    FileName = chosen;
    return !FileName.empty();
}
