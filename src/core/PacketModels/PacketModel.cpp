/*
 * Holds the checks that the packet models share and the conversion of stored hex text back to
 * bytes. A model reads the version first, because the version decides the length that TakePacket
 * then demands, checks by CRC and records as text.
 */
#include "core/PacketModels/PacketModel.h"

#include <algorithm>

#include "core/PacketModels/PacketModelException.h"
#include "core/common/PacketBytes.h"
#include "core/common/PacketCrc.h"

namespace {

void RequireBytes(std::size_t count, std::size_t needed)
{
    if (count < needed)
        throw EPacketModelException("Packet Too Short: " + std::to_string(count) + " Of " +
                                    std::to_string(needed) + " Bytes");
}

}  // namespace

void TPacketModel::SetFromBytes(const std::uint8_t* bytes, std::size_t count)
{
    PacketText = BytesToHexText(bytes, count, true);
}

std::uint8_t TPacketModel::VersionOf(const std::uint8_t* bytes, std::size_t count)
{
    RequireBytes(count, 2);
    return bytes[1];
}

std::vector<std::uint8_t> TPacketModel::TakePacket(const std::uint8_t* bytes, std::size_t count,
                                                   std::size_t length)
{
    // Has to precede the copy, which would otherwise read past the caller's buffer; bytes beyond
    // the length are ignored.
    RequireBytes(count, length);
    std::vector<std::uint8_t> packet(bytes, bytes + length);
    if (!CheckPacketCrc(packet.data(), static_cast<std::uint16_t>(length)))
        throw EInvalidPacketChecksum();
    // Reached only after the CRC has passed, so a rejected packet leaves the previous text in
    // place.
    SetFromBytes(packet.data(), packet.size());
    return packet;
}

bool TPacketModel::TakeTwoLayoutPacket(const std::uint8_t* bytes, std::size_t count, std::size_t lengthV1,
                                       std::size_t lengthV2, std::uint8_t* record, std::vector<std::uint8_t>& packet)
{
    const std::uint8_t version = VersionOf(bytes, count);
    // Without this test, the length choice below would treat any other version as version 2.
    if (version != 1 && version != 2)
        throw EUnknownPacketVersion(version);
    packet = TakePacket(bytes, count, version == 1 ? lengthV1 : lengthV2);
    if (version == 1)
        return true;
    std::copy(packet.begin(), packet.end(), record);
    return false;
}

std::vector<std::uint8_t> HexTextToBytes(const std::string& text)
{
    // Halving rounds down, which keeps both indexes inside the text: "4E0" gives the single byte
    // 0x4E.
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = LenientHexPair(text[2 * k], text[2 * k + 1]);
    return bytes;
}
