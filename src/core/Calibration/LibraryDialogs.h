#pragma once
// The calibration library's two boxes: its Yes/No question and its error
// report. The library may run on a worker thread; both boxes are shown on the
// user-interface thread through TUserResponse while the caller waits.
#include <string>

// Source path shown in the calibration library's error report.
inline constexpr const char* KR7CalibSource = "..\\lib\\common\\KR7Calib";

inline constexpr const char* ConfirmCaption = "Confirm?";
inline constexpr const char* ProgramErrorCaption = "Program Error";

// Asks a Yes/No question (caption "Confirm?", question icon; No is the
// default button when `defaultYes` is false). True for Yes; a question that
// cannot be shown counts as No.
bool ConfirmBox(const std::string& question, bool defaultYes);

// The library's error report: "Program Error" with "Exception caught: "
// + source + ":" + line + "; " + message, also written to the software log.
void ReportLibraryError(const std::string& source, int line, const std::string& message);
