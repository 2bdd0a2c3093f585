#pragma once
// Accelerometer packet ('A' or 'a', version 1, 42 bytes).
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/PacketModels/PacketModel.h"

class TAccelDataModel : public TPacketModel {
public:
    static constexpr std::size_t Length = 42;

    // `count` is how many bytes the buffer holds from the type byte on.
    TAccelDataModel(const std::uint8_t* bytes, std::size_t count);

    bool IsTypeA() const { return Record[0] == 'A'; }
    // The first vector for type 'A', the second for any other type.
    void GetAccelVector(std::array<std::int32_t, 3>& counts, std::int16_t& temperature) const;
    const std::array<std::uint8_t, Length>& GetRecord() const { return Record; }

private:
    std::array<std::uint8_t, Length> Record{};
};
