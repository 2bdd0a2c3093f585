#pragma once
// Asks the tool for its digest ('*'): identity, memory use, calibration
// checksum, system flags and clock. Hex text when the communicator reads
// text, binary otherwise.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/PacketModels/DigestHeaderModel.h"
#include "core/Packets/ZarnDolvikPacket.h"

class ICommunicator;

class TDigestHeaderPacket : public TZarnDolvikPacket {
public:
    static constexpr std::size_t Capacity = 200;
    static constexpr const char* StartBytes = "Lc";
    static constexpr std::uint8_t RequestByte = '*';

    TDigestHeaderPacket();
    TDigestHeaderPacket(TLogFile& softwareLog, TLogFile& packetsLog);

    bool Request(ICommunicator& communicator, int tries);
    bool ReadOnce(ICommunicator& communicator);

    // Without a packet: empty text, 0 or "No Data".
    std::string GetSerialNumber() const;
    double GetVersionNumber() const;
    double GetRevisionNumber() const;
    // The model's texts; empty before a packet was decoded.
    std::string GetFirmwareVersionText() const;
    std::string GetHardwareVersionText() const;
    // Used / size as the model gives it (a fraction), or the model's unknown value.
    double GetMemoryUsage() const;
    // The same in percent, as the tool record keeps it; unknown stays unknown.
    double GetMemoryUsagePercent() const;
    std::int32_t GetToolTimeOffset() const;
    std::uint32_t GetCalibrationChecksum() const;
    std::uint32_t GetSystemFlags() const;
    std::string GetPacketText() const;
    const TDigestHeaderModel* Model() const { return Digest.get(); }

protected:
    void ReadPacket(ICommunicator& communicator, std::uint8_t* buffer, std::size_t capacity);

    TLogFile* PacketsLog;
    std::unique_ptr<TDigestHeaderModel> Digest;

private:
    std::array<std::uint8_t, Capacity> Buffer{};
};
