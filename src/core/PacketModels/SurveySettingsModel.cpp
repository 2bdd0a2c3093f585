/*
 * Checks a survey settings packet, keeps a copy of it and reads the measurement settings out of
 * that copy. The constructor either completes the record or throws, so the getter needs no
 * validity check.
 */
#include "core/PacketModels/SurveySettingsModel.h"

#include <algorithm>

#include "core/PacketModels/PacketModelException.h"
#include "core/common/PacketBytes.h"

namespace {

constexpr std::size_t SettingsFlipCount = 50;
constexpr std::size_t FilterCode = 86;
constexpr std::size_t SettingsNotKept = 88;
constexpr std::size_t OptimalBinCount = 90;
constexpr std::size_t BinCounts = 92;

}  // namespace

TSurveySettingsModel::TSurveySettingsModel(const std::uint8_t* bytes, std::size_t count)
{
    const std::uint8_t version = VersionOf(bytes, count);
    if (version != 4)
        throw EUnknownPacketVersion(version);
    const auto packet = TakePacket(bytes, count, Length);
    std::copy(packet.begin(), packet.end(), Record.begin());
    // Bytes 88 and 89 are zeroed after the copy, so records that differ only there compare equal.
    WriteLe16(&Record[SettingsNotKept], 0);
}

void TSurveySettingsModel::GetMeasurementSettings(std::array<std::uint16_t, 3>& binCounts,
                                                  std::uint16_t& optimalBinCount, std::uint16_t& filterCode,
                                                  std::int16_t& flipCount) const
{
    // The three counts are adjacent words at offsets 92, 94 and 96, which end inside the 100-byte
    // record.
    for (std::size_t bin = 0; bin < 3; ++bin)
        binCounts[bin] = ReadLe16(&Record[BinCounts + 2 * bin]);
    optimalBinCount = ReadLe16(&Record[OptimalBinCount]);
    filterCode = ReadLe16(&Record[FilterCode]);
    // The word is reinterpreted as signed: 0xFFFF comes out as -1.
    flipCount = static_cast<std::int16_t>(ReadLe16(&Record[SettingsFlipCount]));
}
