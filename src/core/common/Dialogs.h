#pragma once
// The calibration library's two boxes: its Yes/No question and its error
// report. Both leave the library through LibraryMessageBox only, which hands
// them to the user-interface side; the library itself may run on a worker.
#include <functional>
#include <string>

namespace LibraryBox {
// Message-box flag words and answers as the user-interface bridge takes them.
inline constexpr unsigned Ok = 0x0;
inline constexpr unsigned YesNo = 0x4;
inline constexpr unsigned IconQuestion = 0x20;
inline constexpr unsigned DefaultButton2 = 0x100;
inline constexpr int IdOk = 1;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;

inline constexpr const char* ConfirmCaption = "Confirm?";
inline constexpr const char* ErrorCaption = "Program Error";
}  // namespace LibraryBox

// Asks a Yes/No question (caption "Confirm?", question icon; No is the
// default button when `defaultYes` is false). True for Yes.
bool ConfirmBox(const std::string& question, bool defaultYes);

// The library's error report: "Program Error" with "Exception caught: "
// + source + ":" + line + "; " + message, also written to the software log.
void ReportLibraryError(const std::string& source, int line, const std::string& message);

// Shows one box and returns the answer code.
int LibraryMessageBox(const std::string& caption, const std::string& text, unsigned flags);

// Until a handler is set, boxes are written to the software log and answered
// with their default button. Returns the previous handler.
using TLibraryBoxHandler = std::function<int(const std::string& caption, const std::string& text, unsigned flags)>;
TLibraryBoxHandler SetLibraryBoxHandler(TLibraryBoxHandler handler);
