/*
 * Holds the receive steps that the packet classes share. ReadFramedPacket picks the text or binary
 * pair of calls on the given reader, and both report a missing start with the same error.
 */
#include "core/Packets/PacketRequest.h"

#include <algorithm>

#include "core/Connections/Communicator.h"
#include "core/Logging/LogFile.h"
#include "core/Packets/RxPacketException.h"
#include "core/Packets/ZarnDolvikPacket.h"
#include "core/common/PacketBytes.h"

namespace PacketRequest {

bool WaitForStartByte(ICommunicator& communicator, std::string_view startBytes, std::uint8_t& startByte)
{
    return communicator.bRxUntilAnyCharInUnits(startBytes, startByte, 1);
}

void ReadFramedPacket(TZarnDolvikPacket& reader, ICommunicator& communicator, bool text,
                      std::string_view startBytes, std::uint8_t* buffer, std::size_t capacity,
                      const char* noStartText)
{
    std::uint8_t start = 0;
    if (text) {
        if (!reader.SyncHexStart(communicator, startBytes, start)) throw ENoResponsePacket(noStartText);
        reader.ReadHexPacket(start, communicator, buffer, capacity);
    } else {
        if (!WaitForStartByte(communicator, startBytes, start)) throw ENoResponsePacket(noStartText);
        reader.ReadBinaryPacket(start, communicator, buffer, capacity);
    }
}

void AwaitClosingBracket(ICommunicator& communicator)
{
    // The result is dropped on purpose: the packet itself has been read by now.
    communicator.bRxUntilChar(']', ClosingBracketWaitMs);
}

std::size_t PacketLength(const std::uint8_t* buffer, std::size_t capacity)
{
    // The size is the little-endian word at bytes 2 and 3, so at least four bytes must be
    // readable. Bytes 2C 01 mean 300, which a capacity of 200 cuts to 200.
    return std::min<std::size_t>(ReadLe16(buffer + 2), capacity);
}

void LogPacketLine(TLogFile* packetsLog, const std::string& text)
{
    if (packetsLog) packetsLog->Raw(text);
}

}  // namespace PacketRequest
