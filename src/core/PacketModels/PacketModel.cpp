#include "PacketModels/PacketModel.h"

#include "PacketModels/PacketModelException.h"
#include "Packets/PacketBytes.h"
#include "Packets/PacketCrc.h"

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
    RequireBytes(count, length);
    std::vector<std::uint8_t> packet(bytes, bytes + length);
    if (!CheckPacketCrc(packet.data(), static_cast<std::uint16_t>(length)))
        throw EInvalidPacketChecksum();
    SetFromBytes(packet.data(), packet.size());
    return packet;
}

std::vector<std::uint8_t> HexTextToBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = LenientHexPair(text[2 * k], text[2 * k + 1]);
    return bytes;
}
