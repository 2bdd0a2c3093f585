// The packet reader on a hostile tool: the input is what the tool sends after
// the start of a packet. The first two bytes choose the buffer capacity.
// QV_FUZZ_HEX builds the hex-text reader (sync, then read), otherwise the
// binary reader. Time runs on a manual clock, so a silent tool costs nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "core/Packets/RxPacketException.h"
#include "core/Packets/ZarnDolvikPacket.h"
#include "platform/Clock.h"
#include "tests/core/Packets/ScriptedTool.h"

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
    TScriptedTool tool(communication, state, 1000);
    tool.Send(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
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
