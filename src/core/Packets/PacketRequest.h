#pragma once
// Steps that several packet requests share: waiting for a start byte, taking
// a packet in the framing the communicator reads, the tool's closing ']' and
// the packets-log line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ICommunicator;
class TLogFile;
class TZarnDolvikPacket;

namespace PacketRequest {

// The tool's ready prompt after a hex-text packet in terminal mode.
inline constexpr std::uint32_t ClosingBracketWaitMs = 3000;

// A start byte of the set within one time unit (binary framing).
bool WaitForStartByte(ICommunicator& communicator, std::string_view startBytes, std::uint8_t& startByte);

// The packet's start and the rest of it: hex text when `text`, else binary.
// Throws ENoResponsePacket(noStartText) when no start came, and the reader's
// receive errors.
void ReadFramedPacket(TZarnDolvikPacket& reader, ICommunicator& communicator, bool text,
                      std::string_view startBytes, std::uint8_t* buffer, std::size_t capacity,
                      const char* noStartText);

// Waits for the ']' that ends the tool's answer; a missing one changes nothing.
void AwaitClosingBracket(ICommunicator& communicator);

// The size field of the packet now in the buffer, never more than the buffer.
std::size_t PacketLength(const std::uint8_t* buffer, std::size_t capacity);

// One raw line of packet text in the packets log (none without a log).
void LogPacketLine(TLogFile* packetsLog, const std::string& text);

}  // namespace PacketRequest
