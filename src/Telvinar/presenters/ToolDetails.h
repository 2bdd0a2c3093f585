#pragma once
// What the last tool check found: whether the tool answered, and its serial
// number, firmware and hardware texts. Written by the modem thread, read by
// the status area; every access takes the mutex for its own step.
#include <string>

#include "core/common/MXLock.h"

namespace Telvinar {

class TToolDetails {
public:
    bool IsActive();
    void SetActive(bool active);
    std::string GetSerialNumber();
    std::string GetFirmware();
    std::string GetHardware();
    void SetSerialNumber(const std::string& text);
    void SetFirmware(const std::string& text);
    void SetHardware(const std::string& text);

private:
    TMutex Mutex;
    bool Active = false;
    std::string SerialNumber;
    std::string Firmware;
    std::string Hardware;
};

}  // namespace Telvinar
