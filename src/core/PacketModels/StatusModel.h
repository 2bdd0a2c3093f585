#pragma once
// Status packet ('s', version 1, 18 bytes): last station and the framing the
// tool expects.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/PacketModels/PacketModel.h"

class TStatusModel : public TPacketModel {
public:
    static constexpr std::size_t Length = 18;

    TStatusModel(const std::uint8_t* bytes, std::size_t count);

    std::uint16_t GetStationNumber() const;
    bool IsTerminalMode() const;
    bool IsPrefixedMode() const;
    bool IsOnesComplementMode() const;
    const std::array<std::uint8_t, Length>& GetRecord() const { return Record; }

private:
    std::array<std::uint8_t, Length> Record{};
};
