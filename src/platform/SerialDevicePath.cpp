/*
 * Judges whether a path is a serial port, first by its text alone, then, in IsTerminalDevice, by
 * what it leads to on disk.
 */
#include "platform/SerialDevicePath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace qvp {

bool IsSerialDevicePath(const std::string& path)
{
    auto startsWith = [&path](const std::string& prefix) {
        // The prefix alone is not enough: "/dev/tty" is refused, "/dev/ttyS0" taken.
        return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
    };
    if (path.find("/..") != std::string::npos) return false;
    return startsWith("/dev/tty") || startsWith("/dev/pts/");
}

bool IsTerminalDevice(const std::string& path, std::string& reason)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // The resolved path is tested, so a link elsewhere passes when it leads to /dev/ttyUSB0.
    if (::stat(resolved, &info) != 0 || !S_ISCHR(info.st_mode) || !IsSerialDevicePath(resolved)) {
        reason = path + " is not a terminal device";
        return false;
    }
    return true;
}

}  // namespace qvp
