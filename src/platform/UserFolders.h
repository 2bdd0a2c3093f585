#pragma once
// The user's folders as the XDG base-directory rules give them.
#include <string>

namespace qvp {

// The environment variable, or the fallback when it is unset or empty.
std::string EnvironmentOr(const char* name, const std::string& fallback);
// $HOME, or /tmp when there is none.
std::string HomeFolder();
// $XDG_DATA_HOME (default ~/.local/share), ending in '/'.
std::string DataHomeFolder();

}  // namespace qvp
