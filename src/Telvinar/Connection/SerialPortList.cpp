/*
 * Builds the list of serial ports and checks a requested path against such a list. Both jobs
 * resolve links first and then ask the kernel's device numbers and sysfs whether the target is a
 * terminal, so nothing has to be opened. Failures along the way turn into an empty string or
 * false.
 */
#include "Telvinar/Connection/SerialPortList.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "core/common/IniFile.h"
#include "platform/DeviceWatcher.h"

namespace fs = std::filesystem;

namespace Telvinar {

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    // For "  /dev/pts/3 " the first kept index is 2 and the last 11, so the length is 11 - 2 + 1 =
    // 10.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Pseudo-terminal slaves have no sysfs entry; their majors are fixed.
constexpr unsigned PtySlaveFirstMajor = 136;
constexpr unsigned PtySlaveLastMajor = 143;

bool IsTerminalDevice(const std::string& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned major = ::major(info.st_rdev);
    if (major >= PtySlaveFirstMajor && major <= PtySlaveLastMajor) return true;
    std::error_code ec;
    // A device with major 4 and minor 64 is looked up at /sys/dev/char/4:64/subsystem, a link
    // whose last part must be "tty".
    const fs::path subsystem = fs::path("/sys/dev/char") / (std::to_string(major) + ":" + std::to_string(::minor(info.st_rdev))) / "subsystem";
    const fs::path target = fs::read_symlink(subsystem, ec);
    return !ec && target.filename() == "tty";
}

std::string Resolved(const std::string& path)
{
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    return ec ? std::string() : resolved.string();
}

}  // namespace

std::vector<std::string> SerialPortList(qvp::IDeviceWatcher& watcher, const std::string& settingsPath)
{
    std::vector<std::string> ports = watcher.SerialDevices();
    const TIniFile ini(settingsPath);
    std::istringstream extra(ini.ReadString(PortsSection, ExtraDevicesKey, ""));
    for (std::string path; std::getline(extra, path, ';');) {
        path = Trim(path);
        // Only terminals: the list is what the utility may open and write to.
        if (path.empty() || !IsTerminalDevice(Resolved(path))) continue;
        // Paths are compared and kept as written, not resolved.
        if (std::find(ports.begin(), ports.end(), path) == ports.end()) ports.push_back(path);
    }
    return ports;
}

std::string ResolveListedPort(const std::string& path, const std::vector<std::string>& ports)
{
    const std::string resolved = Resolved(path);
    // Leaving on an empty result matters: an unresolvable entry of the list also resolves to empty
    // and would otherwise match.
    if (resolved.empty() || !IsTerminalDevice(resolved)) return "";
    const bool listed =
        std::any_of(ports.begin(), ports.end(), [&](const std::string& port) { return Resolved(port) == resolved; });
    return listed ? resolved : "";
}

}  // namespace Telvinar
