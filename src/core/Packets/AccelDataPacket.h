#pragma once
// Asks the tool for its accelerometer readings ('A' or 'a', binary).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/PacketModels/AccelDataModel.h"
#include "core/Packets/ZarnDolvikPacket.h"

class ICommunicator;

class TAccelDataPacket : public TZarnDolvikPacket {
public:
    static constexpr std::size_t Capacity = 100;
    static constexpr const char* StartBytes = "Aac";

    TAccelDataPacket();
    TAccelDataPacket(TLogFile& softwareLog, TLogFile& packetsLog);

    // Up to `tries` requests; true at the first packet read.
    bool Request(std::uint8_t requestCharacter, ICommunicator& communicator, int tries);
    bool RequestOnce(std::uint8_t requestCharacter, ICommunicator& communicator);
    // "No Data" before the first packet.
    std::string GetPacketText() const;
    const TAccelDataModel* Model() const { return Accel.get(); }

protected:
    void ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity);

    TLogFile* PacketsLog;
    std::unique_ptr<TAccelDataModel> Accel;

private:
    std::array<std::uint8_t, Capacity> Buffer{};
};
