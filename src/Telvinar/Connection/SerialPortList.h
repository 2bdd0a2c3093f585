#pragma once
// The serial ports of this computer as the utility offers and accepts them:
// the watcher's serial devices, then the paths named in [Ports]
// ExtraDevices of the settings file (';'-separated; a simulator's
// pseudo-terminal, for instance).
#include <string>
#include <vector>

namespace qvp {
class IDeviceWatcher;
}

namespace Telvinar {

inline constexpr const char* PortsSection = "Ports";
inline constexpr const char* ExtraDevicesKey = "ExtraDevices";

std::vector<std::string> SerialPortList(qvp::IDeviceWatcher& watcher, const std::string& settingsPath);

// The path with its links resolved, when that is a terminal character
// device and one of `ports` (also resolved); empty otherwise. Nothing is
// opened to find out.
std::string ResolveListedPort(const std::string& path, const std::vector<std::string>& ports);

}  // namespace Telvinar
