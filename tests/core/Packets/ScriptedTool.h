#pragma once
// A tool that has queued everything it will send: reads take bytes while any
// are left, then each read attempt sleeps `idleMs` on qvp::Clock() and finds
// nothing. With a manual clock a silent tool costs no real time.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/Connections/Communicator.h"
#include "platform/Clock.h"

class TScriptedTool : public ICommunicator {
public:
    TScriptedTool(TLogFile& log, TConnectionState& state, std::uint64_t idleMs = 250)
        : ICommunicator(log, state), IdleMs(idleMs)
    {
        Kind = "Script";
    }

    void Send(std::string_view bytes) { Pending.insert(Pending.end(), bytes.begin(), bytes.end()); }
    void Send(const std::vector<std::uint8_t>& bytes) { Pending.insert(Pending.end(), bytes.begin(), bytes.end()); }
    std::size_t Unread() const { return Pending.size(); }

    bool bSetTimeouts(std::uint32_t, std::uint32_t) override { return true; }
    bool bConnect() override { return true; }
    bool bDisconnect() override { return true; }
    bool bIsConnected() override { return true; }
    std::size_t iRxQueueCount() override { return Pending.size(); }
    bool bIsDevicePresent() override { return true; }
    void PurgeRx() override { Pending.clear(); }
    std::string PortName() override { return "script"; }
    bool bTxChar(std::uint8_t) override { return true; }
    bool bTxChars(const std::uint8_t*, std::size_t) override { return true; }
    bool bIsSerial() override { return false; }
    bool bIsD2XX() override { return false; }

protected:
    TRxAttempt RxAttempt(std::uint8_t& byte) override
    {
        if (Pending.empty()) {
            qvp::Clock().SleepMs(IdleMs);
            return TRxAttempt::Nothing;
        }
        byte = Pending.front();
        Pending.pop_front();
        return TRxAttempt::Byte;
    }
    const char* ClassName() const override { return "TScriptedTool"; }
    const char* SourceFile() const override { return __FILE__; }

private:
    std::deque<std::uint8_t> Pending;
    std::uint64_t IdleMs;
};
