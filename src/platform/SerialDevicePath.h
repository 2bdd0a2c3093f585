#pragma once
// Which device paths name a serial port: a terminal device "/dev/tty..."
// (ttyUSB0, ttyACM0, ttyS0) or a pseudo-terminal "/dev/pts/N". USB devices
// and other nodes a device watcher reports are not serial ports.
#include <string>

namespace qvp {

bool IsSerialDevicePath(const std::string& path);

}  // namespace qvp
