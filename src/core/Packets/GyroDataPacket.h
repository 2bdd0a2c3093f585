#pragma once
// Reads the gyro packets the tool sends by itself during a measurement ('n'
// per flip, 'N' at the end), and the other packets it may send meanwhile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PacketModels/GyroDataModel.h"
#include "core/Packets/ZarnDolvikPacket.h"

class ICommunicator;

class TGyroDataPacket : public TZarnDolvikPacket {
public:
    static constexpr std::size_t Capacity = 6000;
    static constexpr const char* StartBytes = "?MNnc";
    static constexpr int HighestGoodEncoderSpread = 14;

    TGyroDataPacket();
    TGyroDataPacket(TLogFile& softwareLog, TLogFile& packetsLog);

    // Reads one packet; `packetType` is its type byte. A gyro packet replaces
    // the model (kept even when its fatal byte is set, which then throws
    // EFatalPacketFlagSet). Throws the receive errors.
    void vRxPacket(ICommunicator& communicator, std::uint8_t& packetType);

    // Need a gyro packet read first; without one: false and 0.
    bool IsMeasurementFinished(int flipLimit) const;
    std::uint16_t GetStationNumber() const;
    std::string GetPacketText() const;  // "No Packet" before the first
    const TGyroDataModel* Model() const { return Gyro.get(); }

protected:
    TLogFile* PacketsLog;
    std::unique_ptr<TGyroDataModel> Gyro;

private:
    std::vector<std::uint8_t> Buffer;
};
