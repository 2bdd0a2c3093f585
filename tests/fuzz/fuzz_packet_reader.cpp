// The packet reader on a hostile tool: the input is what the tool sends after
// the start of a packet. The first two bytes choose the buffer capacity.
// QV_FUZZ_HEX builds the hex-text reader (sync, then read), otherwise the
// binary reader. Time runs on a manual clock, so a silent tool costs nothing.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Connections/Communicator.h"
#include "Connections/ConnectionState.h"
#include "Logging/LogFile.h"
#include "Packets/RxPacketException.h"
#include "Packets/ZarnDolvikPacket.h"
#include "platform/Clock.h"

namespace {

class THostileTool : public ICommunicator {
public:
    THostileTool(TLogFile& log, TConnectionState& state, const std::uint8_t* data, std::size_t size)
        : ICommunicator(log, state), Pending(data, data + size)
    {
        Kind = "Fuzz";
    }
    bool bSetTimeouts(std::uint32_t, std::uint32_t) override { return true; }
    bool bConnect() override { return true; }
    bool bDisconnect() override { return true; }
    bool bIsConnected() override { return true; }
    std::size_t iRxQueueCount() override { return Pending.size(); }
    bool bIsDevicePresent() override { return true; }
    void PurgeRx() override { Pending.clear(); }
    std::string PortName() override { return "fuzz"; }
    bool bTxChar(std::uint8_t) override { return true; }
    bool bTxChars(const std::uint8_t*, std::size_t) override { return true; }
    bool bIsSerial() override { return false; }
    bool bIsD2XX() override { return false; }

protected:
    TRxAttempt RxAttempt(std::uint8_t& byte) override
    {
        if (Pending.empty()) {
            qvp::Clock().SleepMs(1000);
            return TRxAttempt::Nothing;
        }
        byte = Pending.front();
        Pending.pop_front();
        return TRxAttempt::Byte;
    }
    const char* ClassName() const override { return "THostileTool"; }
    const char* SourceFile() const override { return __FILE__; }

private:
    std::deque<std::uint8_t> Pending;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    static qvp::TManualClock clock;
    static qvp::TClockOverride use(clock);
    const std::size_t capacity = (data[0] | (data[1] << 8)) % 6001;
    // Logs that are never opened; made per input so their queues go with it.
    TLogFile software, communication;
    TConnectionState state(software, communication);
    state.SetDirect();
    THostileTool tool(communication, state, data + 2, size - 2);
    TZarnDolvikPacket reader(software);
    auto buffer = std::make_unique<std::uint8_t[]>(capacity);
    try {
#ifdef QV_FUZZ_HEX
        tool.SetReadAscii();
        std::uint8_t start = 0;
        if (reader.SyncHexStart(tool, "sLic2mAaNn?M", start))
            reader.ReadHexPacket(start, tool, buffer.get(), capacity);
#else
        tool.SetReadBinary();
        std::uint8_t start[2] = {};
        if (tool.iRxNumChars(start, 1, 1000) == 1)
            reader.ReadBinaryPacket(start[0], tool, buffer.get(), capacity);
#endif
    } catch (const ERxPacketException&) {
    }
    return 0;
}
