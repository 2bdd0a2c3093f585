/*
 * Routes the library's questions and error reports through one replaceable handler, held under a
 * mutex. With no handler set, a box is logged and answered by its default button, so callers get
 * an answer either way.
 */
#include "common/Dialogs.h"

#include <mutex>
#include <utility>

#include "Logging/LogManager.h"

namespace {

std::mutex HandlerMutex;
TLibraryBoxHandler Handler;

int DefaultAnswer(unsigned flags)
{
    // The low four bits hold the button set; the icon and default-button flags lie above them.
    if ((flags & 0xF) == LibraryBox::YesNo)
        return (flags & LibraryBox::DefaultButton2) ? LibraryBox::IdNo : LibraryBox::IdYes;
    return LibraryBox::IdOk;
}

}  // namespace

int LibraryMessageBox(const std::string& caption, const std::string& text, unsigned flags)
{
    TLibraryBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex);
        // Copied so that the box runs outside the lock: a handler that sets another handler would
        // otherwise block on this mutex.
        handler = Handler;
    }
    if (handler)
        return handler(caption, text, flags);
    const int answer = DefaultAnswer(flags);
    TLogManager::Instance().SoftwareLog().Warn(
        "No User Interface For Box \"" + caption + "\": " + text + " Answered: " + std::to_string(answer), __FILE__,
        __LINE__);
    return answer;
}

TLibraryBoxHandler SetLibraryBoxHandler(TLibraryBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex);
    return std::exchange(Handler, std::move(handler));
}

bool ConfirmBox(const std::string& question, bool defaultYes)
{
    unsigned flags = LibraryBox::YesNo | LibraryBox::IconQuestion;
    if (!defaultYes)
        flags |= LibraryBox::DefaultButton2;
    return LibraryMessageBox(LibraryBox::ConfirmCaption, question, flags) == LibraryBox::IdYes;
}

void ReportLibraryError(const std::string& source, int line, const std::string& message)
{
    const std::string text = "Exception caught: " + source + ":" + std::to_string(line) + "; " + message;
    // Logged before the box, which may wait for an answer.
    TLogManager::Instance().SoftwareLog().Error(text, __FILE__, __LINE__);
    LibraryMessageBox(LibraryBox::ErrorCaption, text, LibraryBox::Ok);
}
