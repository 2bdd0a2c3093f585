#pragma once
// What the link leads to: the tool on the cable, the tool behind the
// wireline modems, something not yet identified, or nothing. Each kind fixes
// the time-out unit of the dialogues and the longest pause between bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Logging/LogFile.h"
#include "core/common/MXLock.h"

class IConnectionType {
public:
    IConnectionType(TLogFile& softwareLog, TLogFile& communicationLog);
    virtual ~IConnectionType() = default;
    IConnectionType(const IConnectionType&) = delete;
    IConnectionType& operator=(const IConnectionType&) = delete;

    virtual std::unique_ptr<IConnectionType> Clone() = 0;
    virtual std::uint32_t TimeoutUnitMs() = 0;
    virtual std::uint32_t InterByteTimeoutMs() = 0;
    virtual void HandleRxError() {}
    virtual bool IsDirect() { return false; }
    virtual bool IsModem() { return false; }
    virtual bool IsUnknown() { return false; }
    virtual bool IsNewModem() { return false; }
    virtual std::string Name() = 0;

protected:
    // "Switched to 'NAME' connection type." to the communication log, then
    // to the software log; called by each constructor.
    void LogSwitch(const std::string& name, const char* source, int line);
    std::uint32_t Locked(std::uint32_t value);

    TMutex TypeMutex;
    TLogFile& SoftwareLog;
    TLogFile& CommunicationLog;
};
