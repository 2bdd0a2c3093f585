#pragma once
// Which device paths name a serial port: a terminal device "/dev/tty..."
// (ttyUSB0, ttyACM0, ttyS0) or a pseudo-terminal "/dev/pts/N". USB devices
// and other nodes a device watcher reports are not serial ports.
#include <string>

namespace qvp {

bool IsSerialDevicePath(const std::string& path);
// Whether `path`, links followed, is a character device with a serial
// port's path; nothing is opened. False with `reason` otherwise.
bool IsTerminalDevice(const std::string& path, std::string& reason);

}  // namespace qvp
