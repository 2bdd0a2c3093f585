#pragma once
// What core code may show the user: message boxes and file dialogs. The
// calls run on the user-interface thread only (core code reaches them
// through the dispatcher); the Qt build shows real dialogs, tests script
// the answers.
#include <cstdint>
#include <string>

namespace qvp {

namespace fd {
inline constexpr std::uint32_t ReadOnly = 0x1;         // open: the file is only read
inline constexpr std::uint32_t PathMustExist = 0x2;
inline constexpr std::uint32_t FileMustExist = 0x4;
inline constexpr std::uint32_t CreatePrompt = 0x8;     // ask before a new file is named
inline constexpr std::uint32_t OverwritePrompt = 0x10; // ask before an existing file is named
inline constexpr std::uint32_t ReachPrompt = 0x20;     // save: a name no file can be made at is refused and asked again
}  // namespace fd

struct TFileDialogRequest {
    std::string Title;
    std::string Filter;            // "Desc (*.a;*.b)|*.a;*.b" (FileFilter.h)
    std::string DefaultExtension;  // save: appended to a name typed without one
    std::uint32_t Options = 0;     // fd:: flags
    std::string InitialName;       // the name offered at first (may be empty)
};

class IUserDialogs {
public:
    virtual ~IUserDialogs() = default;
    // Shows a message box; returns the pressed button's answer code
    // (MessageBoxCodes.h).
    virtual std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) = 0;
    // Return the chosen full file name, or an empty text when cancelled.
    virtual std::string OpenFile(const TFileDialogRequest& request) = 0;
    virtual std::string SaveFile(const TFileDialogRequest& request) = 0;
};

}  // namespace qvp
