#pragma once
#include "core/Connections/Types/ConnectionType.h"

// A link is open but what answers on it is not known yet.
class TUnknownType : public IConnectionType {
public:
    static constexpr std::uint32_t UnitMs = 20000;
    static constexpr std::uint32_t InterByteMs = 10000;

    TUnknownType(TLogFile& softwareLog, TLogFile& communicationLog);
    std::unique_ptr<IConnectionType> Clone() override;
    std::uint32_t TimeoutUnitMs() override { return Locked(UnitMs); }
    std::uint32_t InterByteTimeoutMs() override { return Locked(InterByteMs); }
    bool IsUnknown() override { return true; }
    std::string Name() override { return "UNKNOWN"; }
};
