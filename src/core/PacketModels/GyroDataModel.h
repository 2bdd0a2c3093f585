#pragma once
// Gyro data packet ('n' intermediate, 'N' final), versions 1 to 4, decoded
// into one canonical 150-byte record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PacketModels/PacketModel.h"

class TGyroDataModel : public TPacketModel {
public:
    static constexpr std::size_t RecordLength = 150;
    using TRecord = std::array<std::uint8_t, RecordLength>;

    // Empty: type 0, every field 0, no text.
    TGyroDataModel() = default;
    // From the packet text kept with a raw station.
    explicit TGyroDataModel(const std::string& packetText);
    // From the bytes the reader left, `count` of them from the type byte on.
    TGyroDataModel(const std::uint8_t* bytes, std::size_t count);

    // Source packet length of a version, 0 for an unknown version.
    static std::size_t LengthOfVersion(int version);

    void GetRecord(TRecord& record) const { record = Record; }
    std::uint16_t GetStationNumber() const;
    std::uint32_t GetTimestamp() const;
    std::uint16_t GetFlipCount() const;
    bool HasResult() const;
    bool IsFinal() const { return Record[0] == 'N'; }
    bool IsIntermediate() const { return Record[0] == 'n'; }

    bool HasFatalError() const { return FatalByte() != 0; }
    std::string GetFatalFlagsText() const;
    std::string GetErrorCodeText() const;
    std::string GetErrorText() const;
    bool IsVoltageTooLow() const;
    bool IsMotorFailed() const;
    bool IsHighCurrent() const;
    bool IsMemoryAllocationError() const;
    bool IsSensorTimeout() const;

    bool HasTransientFlags() const { return TransientByte() != 0; }
    std::string GetTransientFlagsText() const;
    bool IsMotionAbort() const;
    std::string GetMotionAbortText() const;
    bool IsFinishedEarly() const;

    bool IsEncoderSpreadTooHigh() const;
    std::string GetEncoderSpreadText() const;

    void GetAccelSums(std::array<std::int32_t, 3>& counts, std::int16_t& temperature) const;

private:
    void Decode(const std::uint8_t* bytes, std::size_t count);
    std::uint8_t FatalByte() const { return Record[12]; }
    std::uint8_t TransientByte() const { return Record[13]; }
    std::int16_t EncoderSpread() const;

    TRecord Record{};
};

// The type byte is 'N' or 'n'.
bool IsGyroPacketType(const std::uint8_t* bytes);
