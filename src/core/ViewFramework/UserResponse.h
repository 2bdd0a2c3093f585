#pragma once
// A question to the user from any thread: a message box, an open-file or a
// save-file dialog, shown on the user-interface thread while the asking
// thread waits. The caller then reads Result or FileName.
#include <cstdint>
#include <functional>
#include <string>

class TUserResponse {
public:
    TUserResponse();
    // Asks at once, as Ask.
    TUserResponse(const std::string& caption, const std::string& text, std::int32_t flags);
    ~TUserResponse();

    // Shows the message box and stores the pressed button's code in Result
    // (1 OK, 2 Cancel, 6 Yes, 7 No...), which it also returns. A question
    // that cannot be shown (empty text, program closing, no user interface)
    // is answered as a refusal: No for Yes/No boxes, Cancel otherwise.
    std::int32_t Ask(const std::string& caption, const std::string& text, std::int32_t flags);
    // True when a file was chosen; its full name is then in FileName. A
    // FileName set before asking is the name the dialog offers.
    bool AskOpenFile(const std::string& title, const std::string& filter);
    // What the save dialog does when the operator names a file that is there:
    // takes it, or asks "<name> already exists. Do you want to replace it?".
    enum class EExisting { Take, Ask };
    bool AskSaveFile(const std::string& title, const std::string& filter, const std::string& defaultExtension,
                     EExisting existing = EExisting::Take);
    // A save dialog for a name at which no file is made (a log packed under
    // it into an archive): the dialog does not offer to create it; then
    // `question`, given the chosen name, says what is made and where, asked
    // Yes/No. No offers the dialog again with that name. True when a name
    // was chosen and Yes answered.
    bool AskSaveName(const std::string& title, const std::string& filter, const std::string& defaultExtension,
                     const std::function<std::string(const std::string& chosen)>& question);

    std::string Text;
    std::string Caption;  // or the file dialog's title
    std::string Filter;
    std::string DefaultExtension;
    std::int32_t Flags = 0;
    std::string FileName;
    std::int32_t Result = 0;

    // True while a question waits for the operator's answer, on any thread.
    // The long operations' countdowns stand still meanwhile: the time the
    // operator takes is no part of the step they count.
    static bool IsAsking();
    // Marks a question as waiting for as long as it lives.
    class TAsking {
    public:
        TAsking();
        ~TAsking();
        TAsking(const TAsking&) = delete;
        TAsking& operator=(const TAsking&) = delete;
    };

private:
    bool AskFile(bool save, std::uint32_t options);
};
