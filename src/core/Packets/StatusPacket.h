#pragma once
// Asks the tool for its status (ESC, always answered in hex text): the last
// station and the framing and mode the tool is in.
#include <array>
#include <cstdint>
#include <memory>

#include "core/PacketModels/StatusModel.h"
#include "core/Packets/ZarnDolvikPacket.h"

class ICommunicator;

class TStatusPacket : public TZarnDolvikPacket {
public:
    static constexpr std::size_t Capacity = 50;
    static constexpr std::uint8_t RequestByte = 0x1B;  // ESC
    static constexpr const char* StartBytes = "s";

    TStatusPacket();
    explicit TStatusPacket(TLogFile& softwareLog);
    // The copy gets a model of its own.
    TStatusPacket(const TStatusPacket& source);
    TStatusPacket& operator=(const TStatusPacket&) = delete;

    // Sends ESC once (with ones' complement, whatever the flags say), then
    // reads up to `tries` times without asking again.
    bool Request(ICommunicator& communicator, int tries);
    bool ReadOnce(ICommunicator& communicator);

    // Without a status: false and 0.
    bool IsPrefixedMode() const;
    bool IsOnesComplementMode() const;
    bool IsTerminalMode() const;
    bool IsFullySynchronised() const;
    std::uint16_t GetStationNumber() const;
    const TStatusModel* Model() const { return Status.get(); }

protected:
    void ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity);

    std::unique_ptr<TStatusModel> Status;

private:
    std::array<std::uint8_t, Capacity> Buffer{};
};
