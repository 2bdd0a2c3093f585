/*
 * Describes the link through the modems, with an 18-second unit and half of that, 9 seconds, as
 * the longest pause between bytes, and gives access to the modem communicator it was built with.
 */
#pragma once
#include "core/Connections/Types/ConnectionType.h"

class TModemCommunicator;

// The tool sits behind the two wireline modems.
class TModemType : public IConnectionType {
public:
    static constexpr std::uint32_t UnitMs = 18000;
    static constexpr std::uint32_t InterByteMs = 9000;

    TModemType(TModemCommunicator& modem, TLogFile& softwareLog, TLogFile& communicationLog);
    std::unique_ptr<IConnectionType> Clone() override;
    std::uint32_t TimeoutUnitMs() override { return Locked(UnitMs); }
    std::uint32_t InterByteTimeoutMs() override { return Locked(InterByteMs); }
    bool IsModem() override { return true; }
    bool IsNewModem() override;
    std::string Name() override { return "MODEM"; }

    // The link is the newer wireline interface.
    void SetNewModem(bool flag);
    TModemCommunicator& ModemCommunicator() { return Modem; }

private:
    // Not owned: the communicator must outlive this object and its clones.
    TModemCommunicator& Modem;
    bool NewModem = false;
};
