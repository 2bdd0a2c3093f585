/*
 * Words the calibration library's question and error report and shows them through TUserResponse,
 * with the error also going to the software log.
 */
#include "core/Calibration/LibraryDialogs.h"

#include "core/Logging/LogManager.h"
#include "core/ViewFramework/UserResponse.h"
#include "platform/MessageBoxCodes.h"

bool ConfirmBox(const std::string& question, bool defaultYes)
{
    std::int32_t flags = qvp::mb::YesNo | qvp::mb::IconQuestion;
    if (!defaultYes)
        flags |= qvp::mb::DefaultButton2;
    return TUserResponse(ConfirmCaption, question, flags).Result == qvp::answer::Yes;
}

void ReportLibraryError(const std::string& source, int line, const std::string& message)
{
    const std::string text = "Exception caught: " + source + ":" + std::to_string(line) + "; " + message;
    // The log entry is written before the box is built, so it does not depend on the box being
    // shown.
    TLogManager::Instance().SoftwareLog().Error(text, __FILE__, __LINE__);
    TUserResponse(ProgramErrorCaption, text, qvp::mb::Ok);
}
