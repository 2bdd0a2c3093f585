/*
 * Holds the current connection type and answers questions about it, such as its time-outs, under
 * one re-entrant lock, since several methods call others while holding it. Next to the type it
 * keeps the stop flag that ends timed reads, the type remembered for reopening a serial link, and
 * the switch that arms receive error handling. The type is replaced as a whole object, never
 * edited into another kind.
 */
#include "core/Connections/ConnectionState.h"

#include "core/Connections/Types/DirectType.h"
#include "core/Connections/Types/DisconnectedType.h"
#include "core/Connections/Types/ModemType.h"
#include "core/Connections/Types/UnknownType.h"
#include "core/Logging/LogManager.h"

TConnectionState::TConnectionState()
    : TConnectionState(TLogManager::Instance().SoftwareLog(), TLogManager::Instance().CommunicationLog())
{
}

TConnectionState::TConnectionState(TLogFile& softwareLog, TLogFile& communicationLog)
    : SoftwareLog_(softwareLog), CommunicationLog_(communicationLog), Modem(std::make_unique<TModemCommunicator>())
{
    // Gives Type its first object; the queries use Type without a null test, so this has to happen
    // before any of them.
    Reset();
}

TConnectionState::~TConnectionState()
{
    // The type goes first because a modem type is built on *Modem.
    Type.reset();
    Modem.reset();
}

void TConnectionState::Reset()
{
    TMXLock lock(StateMutex);
    Modem->Reset();
    SetDisconnected();
    OverrideCancel = false;
    CancelRaised.Clear();
    RxErrorReentry = false;
    Kept = EKeptType::None;
}

void TConnectionState::SetDirect() { SetConnectionType(std::make_unique<TDirectType>(SoftwareLog_, CommunicationLog_)); }
void TConnectionState::SetUnknown() { SetConnectionType(std::make_unique<TUnknownType>(SoftwareLog_, CommunicationLog_)); }

void TConnectionState::SetDisconnected()
{
    SetConnectionType(std::make_unique<TDisconnectedType>(SoftwareLog_, CommunicationLog_));
}

void TConnectionState::SetModem()
{
    SetConnectionType(std::make_unique<TModemType>(*Modem, SoftwareLog_, CommunicationLog_));
}

void TConnectionState::SetConnectionType(std::unique_ptr<IConnectionType> type)
{
    // A null is ignored, so Type keeps pointing at an object once the constructor has run.
    if (!type) return;
    TMXLock lock(StateMutex);
    Type = std::move(type);
}

void TConnectionState::KeepTypeForReopening()
{
    TMXLock lock(StateMutex);
    // Reads the type in force, so this has to run before a disconnect replaces it; otherwise there
    // is nothing to remember.
    if (Type->IsDirect())
        Kept = EKeptType::Direct;
    else if (Type->IsModem())
        Kept = Type->IsNewModem() ? EKeptType::NewModem : EKeptType::Modem;
    else
        Kept = EKeptType::None;
}

void TConnectionState::SetOpenedSerialType()
{
    TMXLock lock(StateMutex);
    const EKeptType kept = Kept;
    // The kept type is good for one opening: a second one without another KeepTypeForReopening
    // ends up as unknown.
    Kept = EKeptType::None;
    switch (kept) {
    case EKeptType::Direct: SetDirect(); break;
    case EKeptType::Modem:
    case EKeptType::NewModem:
        // The modem type has to be in place first, because SetNewModem does nothing on other
        // types. The lock spans both calls, so no other thread sees the modem without its flag.
        SetModem();
        SetNewModem(kept == EKeptType::NewModem);
        break;
    case EKeptType::None: SetUnknown(); break;
    }
}

void TConnectionState::ForgetKeptType()
{
    TMXLock lock(StateMutex);
    Kept = EKeptType::None;
}

bool TConnectionState::IsDirect()
{
    TMXLock lock(StateMutex);
    return Type->IsDirect();
}

bool TConnectionState::IsModem()
{
    TMXLock lock(StateMutex);
    return Type->IsModem();
}

bool TConnectionState::IsUnknown()
{
    TMXLock lock(StateMutex);
    return Type->IsUnknown();
}

bool TConnectionState::IsNewModem()
{
    TMXLock lock(StateMutex);
    return Type->IsNewModem();
}

void TConnectionState::SetNewModem(bool flag)
{
    TMXLock lock(StateMutex);
    if (auto* modem = dynamic_cast<TModemType*>(Type.get())) modem->SetNewModem(flag);
}

std::string TConnectionState::TypeName()
{
    TMXLock lock(StateMutex);
    return Type->Name();
}

// Taken under the state lock: another thread may replace the type.
std::uint32_t TConnectionState::TimeoutUnitMs()
{
    TMXLock lock(StateMutex);
    return Type->TimeoutUnitMs();
}

std::uint32_t TConnectionState::InterByteTimeoutMs()
{
    TMXLock lock(StateMutex);
    return Type->InterByteTimeoutMs();
}

void TConnectionState::SetOverrideCancel(bool flag)
{
    TMXLock lock(StateMutex);
    OverrideCancel = flag;
    // Flag and signal change under the same lock so that they agree. The stop stays raised until
    // it is set to false or Reset runs.
    if (flag) CancelRaised.Signal();
    else CancelRaised.Clear();
}

bool TConnectionState::IsOverrideCancel()
{
    TMXLock lock(StateMutex);
    return OverrideCancel;
}

bool TConnectionState::bRxDeadlinePassed(std::uint64_t totalDeadline, std::uint64_t interByteDeadline, TLogFile& log)
{
    if (IsOverrideCancel()) {
        log.Warn("Override Cancel", __FILE__, __LINE__);
        return true;
    }
    const std::uint64_t now = NowTick();
    if (now > totalDeadline) {
        log.Error("Total Rx Time Too Long: " + std::to_string(now) + " > " + std::to_string(totalDeadline), __FILE__,
                  __LINE__);
        return true;
    }
    // Zero means no byte has come yet. The comparison is strict: with a deadline of 1150, tick
    // 1150 still passes and 1151 gives up.
    if (interByteDeadline != 0 && now > interByteDeadline) {
        log.Error("Rx Too Long Between Bytes: " + std::to_string(now) + " > " + std::to_string(interByteDeadline),
                  __FILE__, __LINE__);
        return true;
    }
    return false;
}

void TConnectionState::HandleRxError()
{
    TMXLock lock(StateMutex);
    if (!RxErrorReentry) return;
    // Disarmed while the handler runs, so a receive error raised inside it returns at once instead
    // of recursing. After Reset the handling is off until ArmRxErrorHandling(true).
    RxErrorReentry = false;
    Type->HandleRxError();
    RxErrorReentry = true;
}

void TConnectionState::ArmRxErrorHandling(bool armed)
{
    TMXLock lock(StateMutex);
    RxErrorReentry = armed;
}
