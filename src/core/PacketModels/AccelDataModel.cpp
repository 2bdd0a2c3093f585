/*
 * Checks an accelerometer packet once, in the constructor, and keeps it whole, so the getter only
 * has to pick a vector by the type byte and decode it.
 */
#include "core/PacketModels/AccelDataModel.h"

#include <algorithm>

#include "core/PacketModels/PacketModelException.h"
#include "core/common/PacketBytes.h"

namespace {

constexpr std::size_t FirstVector = 14;
constexpr std::size_t SecondVector = 26;
constexpr std::size_t Temperature = 38;

}  // namespace

TAccelDataModel::TAccelDataModel(const std::uint8_t* bytes, std::size_t count)
{
    const std::uint8_t version = VersionOf(bytes, count);
    if (version != 1)
        throw EUnknownPacketVersion(version);
    const auto packet = TakePacket(bytes, count, Length);
    std::copy(packet.begin(), packet.end(), Record.begin());
}

void TAccelDataModel::GetAccelVector(std::array<std::int32_t, 3>& counts, std::int16_t& temperature) const
{
    // Type 'A' reads its axes at 14, 18 and 22, other types at 26, 30 and 34; both share the
    // temperature word.
    const std::size_t vector = IsTypeA() ? FirstVector : SecondVector;
    for (std::size_t axis = 0; axis < 3; ++axis)
        counts[axis] = static_cast<std::int32_t>(ReadLe32(&Record[vector + 4 * axis]));
    temperature = static_cast<std::int16_t>(ReadLe16(&Record[Temperature]));
}
