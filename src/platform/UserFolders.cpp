/*
 * Looks folders up in the environment at each call, with fixed fallbacks.
 */
#include "platform/UserFolders.h"

#include <cstdlib>

namespace qvp {

std::string EnvironmentOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

std::string HomeFolder() { return EnvironmentOr("HOME", "/tmp"); }

std::string DataHomeFolder()
{
    std::string folder = EnvironmentOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
    // back() needs a non-empty text, which EnvironmentOr ensures here: an empty variable yields
    // the fallback.
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace qvp
