/*
 * Keeps the tool check's results behind one mutex. Getters return copies made under the lock, so a
 * caller never reads a string while another thread replaces it. Each call locks on its own, so
 * consecutive calls don't form one snapshot.
 */
#include "Telvinar/presenters/ToolDetails.h"

namespace Telvinar {

bool TToolDetails::IsActive()
{
    TMXLock lock(Mutex);
    return Active;
}

void TToolDetails::SetActive(bool active)
{
    TMXLock lock(Mutex);
    Active = active;
}

std::string TToolDetails::GetSerialNumber()
{
    TMXLock lock(Mutex);
    return SerialNumber;
}

std::string TToolDetails::GetFirmware()
{
    TMXLock lock(Mutex);
    return Firmware;
}

std::string TToolDetails::GetHardware()
{
    TMXLock lock(Mutex);
    return Hardware;
}

void TToolDetails::SetSerialNumber(const std::string& text)
{
    TMXLock lock(Mutex);
    SerialNumber = text;
}

void TToolDetails::SetFirmware(const std::string& text)
{
    TMXLock lock(Mutex);
    Firmware = text;
}

void TToolDetails::SetHardware(const std::string& text)
{
    TMXLock lock(Mutex);
    Hardware = text;
}

}  // namespace Telvinar
