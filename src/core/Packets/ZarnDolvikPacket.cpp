/*
 * Turns the bytes after a known start byte into one verified, uncompressed packet in the caller's
 * buffer. The binary and the hex-text path both read the header, check the size field, read the
 * body and check the CRC; a packet of type 'c' is then expanded in place and its CRC checked
 * again. The hex path needs SyncHexStart first, which finds the start byte in the text. Read
 * failures are thrown, and the buffer may then hold a partial packet, so its contents count only
 * after a normal return. PacketText gathers the received text along the way.
 */
#include "core/Packets/ZarnDolvikPacket.h"

#include <algorithm>
#include <vector>

#include "core/Connections/Communicator.h"
#include "core/Logging/LogManager.h"
#include "core/Packets/LwzAbCompressor.h"
#include "core/Packets/RxPacketException.h"
#include "core/common/PacketBytes.h"
#include "core/common/PacketCrc.h"

namespace {

constexpr char CompressedType = 'c';

}  // namespace

TZarnDolvikPacket::TZarnDolvikPacket() : SoftwareLog(&TLogManager::Instance().SoftwareLog()) {}

TZarnDolvikPacket::TZarnDolvikPacket(TLogFile& softwareLog) : SoftwareLog(&softwareLog) {}

bool TZarnDolvikPacket::IsSizePossible(std::uint16_t size, std::size_t capacity) const
{
    // The lower bound also keeps the later size - HeaderLength from wrapping: the smallest packet,
    // 6 bytes, leaves a body of 2, the CRC alone.
    return size >= MinimumSize && size <= capacity;
}

void TZarnDolvikPacket::ReadBinaryPacket(std::uint8_t startByte, ICommunicator& communicator, std::uint8_t* buffer,
                                         std::size_t capacity)
{
    std::uint16_t size = 0;
    ReadBinaryBody(startByte, communicator, buffer, capacity, size);
    if (!CheckPacketCrc(buffer, size)) {
        SoftwareLog->Error("Corrupted Data Packet", __FILE__, __LINE__);
        throw ECorruptedPacket("Invalid CRC");
    }
    if (buffer[0] != CompressedType)
        return;
    if (!Decompress(buffer, capacity, size)) {
        SoftwareLog->Error("Failed To Decompress", __FILE__, __LINE__);
        throw ECorruptedPacket("Failed To Decompress");
    }
    // Decompress has set size to the decoded packet's; the first CRC covered just the compressed
    // bytes, so the expanded contents need a check of their own.
    if (!CheckPacketCrc(buffer, size)) {
        SoftwareLog->Error("Corrupted Data Packet", __FILE__, __LINE__);
        throw ECorruptedPacket("Decompresed Data Corrupt");
    }
}

void TZarnDolvikPacket::ReadBinaryBody(std::uint8_t startByte, ICommunicator& communicator, std::uint8_t* buffer,
                                       std::size_t capacity, std::uint16_t& size)
{
    PacketText = BytesToHexText(&startByte, 1, true);

    std::uint8_t version[2] = {};
    if (communicator.iRxNumChars(version, 1, VersionWaitMs) < 1) {
        SoftwareLog->Error("Packet Version Not Read", __FILE__, __LINE__);
        throw ENoResponsePacket("Packet Version");
    }
    PacketText += communicator.LastReceivedText();

    std::uint8_t sizeBytes[3] = {};
    if (communicator.iRxNumCharsInUnits(sizeBytes, 2, 1) < 2) {
        SoftwareLog->Error("Packet Size Not Read", __FILE__, __LINE__);
        throw ENoResponsePacket("Packet Size");
    }
    PacketText += communicator.LastReceivedText();

    // Low byte first: 0x2C 0x01 gives 0x012C, 300 bytes, counting the header and CRC.
    size = ReadLe16(sizeBytes);
    if (!IsSizePossible(size, capacity))
        throw ECorruptedPacket("Packet Size Impossible");
    buffer[0] = startByte;
    buffer[1] = version[0];
    buffer[2] = sizeBytes[0];
    buffer[3] = sizeBytes[1];

    // The receive ends what it stores with a NUL; a body that fills the buffer
    // exactly leaves no room for it there.
    const std::size_t expected = size - HeaderLength;
    std::vector<std::uint8_t> body(expected + 1);
    const std::size_t received = communicator.iRxNumCharsInUnits(body.data(), expected, 1);
    // The limit at expected leaves the spare byte for the NUL behind. A short body is copied too,
    // before the throw below.
    std::copy(body.begin(), body.begin() + static_cast<long>(std::min(received, expected)), buffer + HeaderLength);
    if (received != expected) {
        SoftwareLog->Error("Incomplete Packet Read", __FILE__, __LINE__);
        throw EIncompletePacket("Ascii Data Not Read", static_cast<long>(received), static_cast<long>(expected));
    }
    PacketText += communicator.LastReceivedText();
}

// Finds a start byte sent as two hex characters. It waits for a character that can be the first
// digit of a wanted byte, takes the next one and accepts the pair if it makes one of startBytes;
// otherwise it looks again, up to HexSyncAttempts pairs. When either character does not come, the
// search ends at once.
bool TZarnDolvikPacket::SyncHexStart(ICommunicator& communicator, std::string_view startBytes,
                                     std::uint8_t& startByte)
{
    std::string firstDigits;
    for (char c : startBytes) {
        const char digit = BytesToHexText(reinterpret_cast<const std::uint8_t*>(&c), 1, true)[0];
        // Duplicates are dropped: "ic" is 0x69 and 0x63, so the set is just "6", while "2mc" gives
        // "36".
        if (firstDigits.find(digit) == std::string::npos)
            firstDigits += digit;
    }
    for (int attempt = 0; attempt < HexSyncAttempts; ++attempt) {
        std::uint8_t first = 0;
        if (!communicator.bRxUntilAnyCharInUnits(firstDigits, first, 1)) {
            SoftwareLog->Warn("First Byte Not Found", __FILE__, __LINE__);
            return false;
        }
        std::uint8_t second[2] = {};
        if (communicator.iRxNumCharsInUnits(second, 1, 1) != 1) {
            SoftwareLog->Warn("Second Byte Not Found", __FILE__, __LINE__);
            return false;
        }
        std::uint8_t value = 0;
        if (TryHexPair(static_cast<char>(first), static_cast<char>(second[0]), value) &&
            startBytes.find(static_cast<char>(value)) != std::string_view::npos) {
            startByte = value;
            return true;
        }
    }
    SoftwareLog->Error("Byte Not Found", __FILE__, __LINE__);
    return false;
}

void TZarnDolvikPacket::ReadHexPacket(std::uint8_t startByte, ICommunicator& communicator, std::uint8_t* buffer,
                                      std::size_t capacity)
{
    PacketText = BytesToHexText(&startByte, 1, false);
    // Guards the four header bytes, which are written below before the size field has been
    // checked.
    if (capacity < MinimumSize)
        throw ESizeIncorrectPacket("Invalid Size: " + std::to_string(capacity));

    constexpr std::size_t HeaderDigits = 6;
    char header[HeaderDigits + 1] = {};
    const std::size_t headerReceived =
        communicator.iRxNumCharsInUnits(reinterpret_cast<std::uint8_t*>(header), HeaderDigits, 1);
    if (headerReceived != HeaderDigits)
        throw EIncompletePacket("Version And Length Bytes Not Rx", static_cast<long>(headerReceived),
                                static_cast<long>(HeaderDigits));
    PacketText += communicator.LastReceivedText();

    buffer[0] = startByte;
    for (std::size_t pair = 0; pair < 3; ++pair) {
        const char high = header[2 * pair];
        const char low = header[2 * pair + 1];
        // Strict, unlike the body: the size decides how much is read next, so a bad digit must
        // stop the packet here.
        if (!TryHexPair(high, low, buffer[1 + pair]))
            throw ECorruptedPacket(std::string("Could Not Convert To Integer: $") + high + low);
    }
    const std::uint16_t size = ReadLe16(buffer + 2);
    if (!IsSizePossible(size, capacity))
        throw ESizeIncorrectPacket("Invalid Size: " + std::to_string(size));

    // Two digits for each byte, less the four header bytes already read: a size of 12 gives 24 - 8
    // = 16 digits, which fill buffer[4] to buffer[11].
    const std::size_t expected = static_cast<std::size_t>(size) * 2 - 2 * HeaderLength;
    std::vector<std::uint8_t> text(expected + 1, 0);
    const std::size_t received = communicator.iRxNumChars(text.data(), expected, HexBodyWaitMs);
    if (received != expected) {
        SoftwareLog->Error("ASCII Packet Not Read Completely", __FILE__, __LINE__);
        throw EIncompletePacket("Rest Of Ascii Packet Not Rx", static_cast<long>(received),
                                static_cast<long>(expected));
    }
    PacketText += communicator.LastReceivedText();

    // Body pairs are read leniently, as far as the text goes before a NUL; a
    // malformed pair only makes a wrong byte, which the CRC then refuses.
    const std::size_t digits = std::find(text.begin(), text.end() - 1, 0) - text.begin();
    for (std::size_t k = 0; k < expected / 2; ++k) {
        const std::size_t at = 2 * k;
        const char high = at < digits ? static_cast<char>(text[at]) : '\0';
        const char low = at + 1 < digits ? static_cast<char>(text[at + 1]) : '\0';
        buffer[HeaderLength + k] = LenientHexPair(high, low);
    }

    std::uint16_t packetSize = size;
    if (!CheckPacketCrc(buffer, packetSize)) {
        SoftwareLog->Error("Corrupted Data Packet", __FILE__, __LINE__);
        throw ECorruptedPacket("CRC Invalid");
    }
    if (buffer[0] != CompressedType)
        return;
    if (!Decompress(buffer, capacity, packetSize)) {
        SoftwareLog->Error("Could Not Decompress Packet", __FILE__, __LINE__);
        throw ECorruptedPacket("Failed To Decompress Packet");
    }
    if (!CheckPacketCrc(buffer, packetSize)) {
        SoftwareLog->Error("Corrupted Decompressed Data Packet", __FILE__, __LINE__);
        throw ECorruptedPacket("Decompressed Packet Failed CRC");
    }
}

// On false, size and PacketText are unchanged, but the decoder may already have overwritten the
// buffer. A packet is expanded once; the decoded type is not looked at again.
bool TZarnDolvikPacket::Decompress(std::uint8_t* buffer, std::size_t capacity, std::uint16_t& size)
{
    if (size < CompressedDataOffset)
        return false;
    // The stream is read from a copy because the decoded packet overwrites
    // the compressed one from offset 0. The decoder's input runs to the end of
    // the packet, the CRC bytes included.
    const std::vector<std::uint8_t> work(buffer + CompressedDataOffset, buffer + size);
    TLwzAbCompressor decoder(static_cast<std::uint16_t>(work.size()), work.data(), buffer, capacity);
    if (!decoder.Decompress())
        return false;
    const std::uint16_t decoded = decoder.OutputCount();
    // Fewer than 6 bytes cannot hold a header and CRC, and the size field read next must come from
    // decoded bytes.
    if (decoded < MinimumSize)
        return false;
    const std::uint16_t newSize = ReadLe16(buffer + 2);
    // The decoded packet's size field may be smaller than the output, and the surplus is then
    // ignored: with 40 bytes decoded, a field of 38 passes and 41 is refused.
    if (newSize < MinimumSize || newSize > decoded)
        return false;
    size = newSize;
    PacketText = BytesToHexText(buffer, size, true);
    return true;
}
