#pragma once
// Reads the rest of a tool packet once its start byte is known, in binary or
// hex-text framing: size and CRC checks, expansion of compressed ('c')
// packets, and the packet's text for the packets log. Every failure is one
// ERxPacketException (Packets/RxPacketException.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ICommunicator;
class TLogFile;

class TZarnDolvikPacket {
public:
    static constexpr std::uint32_t VersionWaitMs = 3000;
    static constexpr std::uint32_t HexBodyWaitMs = 3000;
    static constexpr std::uint16_t HeaderLength = 4;   // type, version, size
    static constexpr std::uint16_t MinimumSize = 6;    // header and CRC
    static constexpr std::size_t CompressedDataOffset = 6;
    static constexpr int HexSyncAttempts = 4;

    // Logs to the log manager's software log.
    TZarnDolvikPacket();
    explicit TZarnDolvikPacket(TLogFile& softwareLog);
    TZarnDolvikPacket(const TZarnDolvikPacket&) = default;
    TZarnDolvikPacket& operator=(const TZarnDolvikPacket&) = default;

    // The start byte has been received. On return the buffer holds an intact,
    // uncompressed packet (type at 0, size at 2..3, CRC high byte first).
    // A size below 6 or above the capacity is refused before anything is read
    // into the buffer.
    void ReadBinaryPacket(std::uint8_t startByte, ICommunicator& communicator, std::uint8_t* buffer,
                          std::size_t capacity);
    // Waits for the two hex digits of one of `startBytes`; up to four tries.
    // Logs and returns false when none came. Throws nothing.
    bool SyncHexStart(ICommunicator& communicator, std::string_view startBytes, std::uint8_t& startByte);
    // The hex-text twin of ReadBinaryPacket, after SyncHexStart.
    void ReadHexPacket(std::uint8_t startByte, ICommunicator& communicator, std::uint8_t* buffer,
                       std::size_t capacity);

    // The packet as received (start byte and the receive traces), or after a
    // decompression the decoded packet as upper-case hex.
    const std::string& GetReadText() const { return PacketText; }

protected:
    void ReadBinaryBody(std::uint8_t startByte, ICommunicator& communicator, std::uint8_t* buffer,
                        std::size_t capacity, std::uint16_t& size);
    // Expands the 'c' packet of `size` bytes in place; `size` becomes the
    // decoded packet's. False when the stream is bad or the decoded packet
    // does not fit its own size field or the buffer.
    bool Decompress(std::uint8_t* buffer, std::size_t capacity, std::uint16_t& size);

    TLogFile* SoftwareLog;
    std::string PacketText;

private:
    bool IsSizePossible(std::uint16_t size, std::size_t capacity) const;
};
