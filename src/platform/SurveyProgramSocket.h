#pragma once
// The message by which the modem utility hands the tool back to the survey
// program: a line "1025 0 0\n" on the Unix-domain socket that the survey
// program listens on. The socket lives in a folder of the user's own
// (mode 0700, not a link), so no other account can make the survey program
// reconnect; any other folder gets nothing.
#include <string>

#include <sys/un.h>

namespace qvp {

inline constexpr const char* SurveyProgramSocketName = "TMainWindow.sock";
inline constexpr const char* HandBackMessage = "1025 0 0\n";
inline constexpr int HandBackWaitMs = 1000;

// "Quovane" in $XDG_RUNTIME_DIR, else "Quovane-<uid>" in the temporary folder.
std::string SurveyProgramSocketFolder();
std::string SurveyProgramSocketPath();
// The socket's address; false with `reason` when the path is too long for one.
bool SurveyProgramSocketAddress(sockaddr_un& address, std::string& reason);
// Whether `folder` is a directory of this user's, mode 0700 and not a link;
// when not, `reason` says why.
bool IsPrivateFolder(const std::string& folder, std::string& reason);
// Connects, writes the message (waiting at most HandBackWaitMs) and closes.
// False with `reason` when nothing was sent: unsafe folder, no socket, no
// listener, or the write failed.
bool SendToSurveyProgram(const std::string& message, std::string& reason);

}  // namespace qvp
