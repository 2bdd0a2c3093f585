#include "platform/SerialDevicePath.h"

namespace qvp {

bool IsSerialDevicePath(const std::string& path)
{
    auto startsWith = [&path](const std::string& prefix) {
        return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
    };
    if (path.find("/..") != std::string::npos) return false;
    return startsWith("/dev/tty") || startsWith("/dev/pts/");
}

}  // namespace qvp
