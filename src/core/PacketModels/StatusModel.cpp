/*
 * Checks a status packet and copies it once, in the constructor. The getters decode their fields
 * from that copy on every call.
 */
#include "core/PacketModels/StatusModel.h"

#include <algorithm>

#include "core/PacketModels/PacketModelException.h"
#include "core/common/PacketBytes.h"

namespace {

constexpr std::size_t StatusStationNumber = 4;
constexpr std::size_t StatusNotKept = 10;
constexpr std::size_t ModeCharacter = 12;
constexpr std::size_t ModeFlags = 14;
constexpr std::uint16_t PrefixedBit = 0x0002;
constexpr std::uint16_t OnesComplementBit = 0x0004;

}  // namespace

TStatusModel::TStatusModel(const std::uint8_t* bytes, std::size_t count)
{
    const std::uint8_t version = VersionOf(bytes, count);
    // Checked before the packet is taken with this version's length, so another layout is reported
    // as an unknown version.
    if (version != 1)
        throw EUnknownPacketVersion(version);
    const auto packet = TakePacket(bytes, count, Length);
    std::copy(packet.begin(), packet.end(), Record.begin());
    // Bytes 10 and 11 are cleared in the copy only, so GetRecord() can differ there from the bytes
    // received.
    WriteLe16(&Record[StatusNotKept], 0);
}

std::uint16_t TStatusModel::GetStationNumber() const
{
    return ReadLe16(&Record[StatusStationNumber]);
}

bool TStatusModel::IsTerminalMode() const
{
    return Record[ModeCharacter] == 'T';
}

bool TStatusModel::IsPrefixedMode() const
{
    // A mode word of 0x0006 sets both this bit and the ones' complement bit.
    return (ReadLe16(&Record[ModeFlags]) & PrefixedBit) != 0;
}

bool TStatusModel::IsOnesComplementMode() const
{
    return (ReadLe16(&Record[ModeFlags]) & OnesComplementBit) != 0;
}
