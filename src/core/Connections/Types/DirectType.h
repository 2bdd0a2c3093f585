/*
 * Describes the link to a tool directly on the cable: waits are counted in units of 5 seconds, and
 * a pause between bytes may last half a unit, 2.5 seconds.
 */
#pragma once
#include "core/Connections/Types/ConnectionType.h"

// The tool hangs directly on the cable.
class TDirectType : public IConnectionType {
public:
    static constexpr std::uint32_t UnitMs = 5000;
    static constexpr std::uint32_t InterByteMs = 2500;

    TDirectType(TLogFile& softwareLog, TLogFile& communicationLog);
    std::unique_ptr<IConnectionType> Clone() override;
    std::uint32_t TimeoutUnitMs() override { return Locked(UnitMs); }
    std::uint32_t InterByteTimeoutMs() override { return Locked(InterByteMs); }
    bool IsDirect() override { return true; }
    void HandleRxError() override;
    std::string Name() override { return "DIRECT"; }
};
