#pragma once
// Survey settings packet ('2' or 'm', version 4, 100 bytes): the measurement
// settings the tool holds.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/PacketModels/PacketModel.h"

class TSurveySettingsModel : public TPacketModel {
public:
    static constexpr std::size_t Length = 100;

    TSurveySettingsModel(const std::uint8_t* bytes, std::size_t count);

    void GetMeasurementSettings(std::array<std::uint16_t, 3>& binCounts, std::uint16_t& optimalBinCount,
                                std::uint16_t& filterCode, std::int16_t& flipCount) const;
    const std::array<std::uint8_t, Length>& GetRecord() const { return Record; }

private:
    std::array<std::uint8_t, Length> Record{};
};
