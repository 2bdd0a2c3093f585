#pragma once
// Asks the tool for its system information ('&'): voltages, current and
// temperature. Hex text when the communicator reads text, binary otherwise.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/PacketModels/SystemInfoModel.h"
#include "core/Packets/ZarnDolvikPacket.h"

class ICommunicator;

class TSystemInfoPacket : public TZarnDolvikPacket {
public:
    static constexpr std::size_t Capacity = 150;
    static constexpr std::uint8_t RequestByte = '&';
    static constexpr const char* StartBytes = "ic";

    TSystemInfoPacket();
    TSystemInfoPacket(TLogFile& softwareLog, TLogFile& packetsLog);

    bool Request(ICommunicator& communicator, int tries);
    bool ReadOnce(ICommunicator& communicator);

    // The model's values; without a packet each is the record's unset value.
    double GetSystemVoltage() const;
    double GetBatteryVoltage() const;
    double GetExternalVoltage() const;
    double GetToolCurrent() const;
    double GetToolTemperature() const;
    std::string GetPacketText() const;  // "No Packet" before the first
    const TSystemInfoModel* Model() const { return Info.get(); }

protected:
    void ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity);

    TLogFile* PacketsLog;
    std::unique_ptr<TSystemInfoModel> Info;

private:
    double Value(double (TSystemInfoModel::*get)() const) const;

    std::array<std::uint8_t, Capacity> Buffer{};
};
