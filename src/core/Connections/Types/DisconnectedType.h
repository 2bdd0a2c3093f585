/*
 * Gives the dialogues a 2 ms unit and a 1 ms byte pause while there is no link. IsUnknown() is
 * true and the name is UNKNOWN, as for a link not yet identified, so neither tells the two apart.
 */
#pragma once
#include "core/Connections/Types/ConnectionType.h"

// No link is open: every wait ends almost at once.
class TDisconnectedType : public IConnectionType {
public:
    static constexpr std::uint32_t UnitMs = 2;
    static constexpr std::uint32_t InterByteMs = 1;

    TDisconnectedType(TLogFile& softwareLog, TLogFile& communicationLog);
    std::unique_ptr<IConnectionType> Clone() override;
    std::uint32_t TimeoutUnitMs() override { return Locked(UnitMs); }
    std::uint32_t InterByteTimeoutMs() override { return Locked(InterByteMs); }
    bool IsUnknown() override { return true; }
    std::string Name() override { return "UNKNOWN"; }
};
