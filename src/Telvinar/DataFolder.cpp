/*
 * Joins the paths as plain text, so the folder has to keep its trailing slash.
 */
#include "Telvinar/DataFolder.h"

#include "platform/UserFolders.h"

namespace Telvinar {

std::string DataFolder() { return qvp::DataHomeFolder() + "Velmora/Lintrel/"; }

std::string SettingsFilePath() { return DataFolder() + SettingsFileName; }

}  // namespace Telvinar
