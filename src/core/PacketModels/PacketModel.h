#pragma once
// Base of the packet models: the packet a model was built from, kept as
// upper-case hex text for the packets log and for rebuilding the model.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TPacketModel {
public:
    void SetFromBytes(const std::uint8_t* bytes, std::size_t count);
    const std::string& GetPacketText() const { return PacketText; }

protected:
    // The version byte; throws when there are not even two bytes.
    static std::uint8_t VersionOf(const std::uint8_t* bytes, std::size_t count);
    // The first `length` of the `count` bytes given, CRC-checked (high byte
    // first afterwards) and kept as the packet text. Throws a decode error when
    // fewer bytes were given or the CRC fails; the caller's bytes stay as they are.
    std::vector<std::uint8_t> TakePacket(const std::uint8_t* bytes, std::size_t count, std::size_t length);
    // The models with two layouts: version 1 or 2 (any other throws), the
    // packet taken at its version's length, and a version-2 packet copied
    // whole into `record` (lengthV2 bytes). True with the version-1 packet in
    // `packet`, which the caller still has to spread into its record.
    bool TakeTwoLayoutPacket(const std::uint8_t* bytes, std::size_t count, std::size_t lengthV1,
                             std::size_t lengthV2, std::uint8_t* record, std::vector<std::uint8_t>& packet);

    std::string PacketText;
};

// Pair k of the text gives byte k, read as far as the pair holds hex digits;
// a lone digit at the end of an odd-length text is ignored.
std::vector<std::uint8_t> HexTextToBytes(const std::string& text);
