#pragma once
// What every link of the active connection shares: the connection type, the
// modem communicator, the stop flag ("Override Cancel") and the deadline
// test that each timed read asks before each byte.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Connections/ConnectionTracker.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/Connections/Types/ConnectionType.h"
#include "core/Logging/LogFile.h"
#include "core/common/MXLock.h"
#include "platform/Wakeup.h"

class TConnectionState : public TConnectionTracker {
public:
    // On the log manager's software and communication logs.
    TConnectionState();
    TConnectionState(TLogFile& softwareLog, TLogFile& communicationLog);
    ~TConnectionState();
    TConnectionState(const TConnectionState&) = delete;
    TConnectionState& operator=(const TConnectionState&) = delete;

    void Reset();
    void SetDirect();
    void SetModem();
    void SetUnknown();
    void SetDisconnected();
    void SetConnectionType(std::unique_ptr<IConnectionType> type);
    // Before another program takes the link over for a while (the modem
    // utility): the type found on it is kept for the link's next opening,
    // as the line behind the port stays as it was.
    void KeepTypeForReopening();
    // A serial link just opened: the kept type, once, else unknown until a
    // ping tells.
    void SetOpenedSerialType();
    // Another link in place: nothing kept applies to it.
    void ForgetKeptType();

    bool IsDirect();
    bool IsModem();
    bool IsUnknown();
    bool IsNewModem();
    void SetNewModem(bool flag);
    std::string TypeName();
    std::uint32_t TimeoutUnitMs();
    std::uint32_t InterByteTimeoutMs();

    void SetOverrideCancel(bool flag);
    bool IsOverrideCancel();
    // Readable while the stop flag is set: a read waiting for bytes watches
    // it beside its port and gives up at once.
    int OverrideCancelDescriptor() const { return CancelRaised.Descriptor(); }

    // True when the read must give up: the stop flag is set, the total
    // deadline has passed, or an armed (non-zero) inter-byte deadline has
    // passed. A deadline equal to now has not passed. Logs the reason.
    bool bRxDeadlinePassed(std::uint64_t totalDeadline, std::uint64_t interByteDeadline, TLogFile& log);
    // Runs the type's receive-error hook only while armed.
    void HandleRxError();
    void ArmRxErrorHandling(bool armed);

    TModemCommunicator& ModemCommunicator() { return *Modem; }
    TLogFile& SoftwareLog() { return SoftwareLog_; }
    TLogFile& CommunicationLog() { return CommunicationLog_; }

private:
    TLogFile& SoftwareLog_;
    TLogFile& CommunicationLog_;
    TMutex StateMutex;
    std::unique_ptr<TModemCommunicator> Modem;
    std::unique_ptr<IConnectionType> Type;
    enum class EKeptType { None, Direct, Modem, NewModem };
    EKeptType Kept = EKeptType::None;
    bool RxErrorReentry = false;
    bool OverrideCancel = false;
    qvp::TWakeup CancelRaised;
};
