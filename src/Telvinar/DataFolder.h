#pragma once
// Where the modem utility keeps its logs and its settings file.
#include <string>

namespace Telvinar {

inline constexpr const char* SettingsFileName = "Telvinar.ini";

// $XDG_DATA_HOME (default ~/.local/share) joined with "Velmora/Lintrel/".
std::string DataFolder();
// The data folder joined with "Telvinar.ini".
std::string SettingsFilePath();

}  // namespace Telvinar
