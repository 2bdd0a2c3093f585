/*
 * Decodes gyro packets of four versions into one record layout, so that everything after decoding
 * is independent of the version. Both packet constructors go through Decode, which checks type,
 * version, length and CRC in that order and then copies field by field as the table directs. The
 * getters read only the record: error texts come from its fatal and transient bytes, and fields
 * that a version does not carry read as 0.
 */
#include "core/PacketModels/GyroDataModel.h"

#include <fmt/format.h>

#include "core/PacketModels/PacketModelException.h"
#include "core/common/PacketBytes.h"

namespace {

constexpr std::size_t StationNumber = 4;
constexpr std::size_t Timestamp = 6;
constexpr std::size_t MotionAbortCode = 15;
constexpr std::size_t FlipCount = 24;
constexpr std::size_t ResultFlipCount = 26;
constexpr std::size_t EncoderSpreadWord = 106;
constexpr std::size_t AccelCounts = 108;
constexpr std::size_t SensorTemperature = 120;

// The first five masks apply to the fatal byte and the next two to the transient byte, so the
// value 0x01 can stand for two different conditions.
constexpr std::uint8_t VoltageTooLowBit = 0x80;
constexpr std::uint8_t MotorFailedBits = 0x2E;  // bits 1, 2, 3 and 5
constexpr std::uint8_t HighCurrentBit = 0x01;
constexpr std::uint8_t MemoryAllocationBit = 0x40;
constexpr std::uint8_t SensorTimeoutBit = 0x10;
constexpr std::uint8_t FinishedEarlyBit = 0x01;
constexpr std::uint8_t MotionAbortBit = 0x08;
constexpr int HighestGoodEncoderSpread = 14;

// Negative because 0 is a real source offset, that of the type byte.
constexpr int Absent = -1;

// Where each record field sits in the packet of each version.
struct TField {
    std::size_t recordOffset;
    std::size_t width;
    int source[4];  // versions 1 to 4
};

// The rows cover the 150 record bytes without gaps or overlaps. One source may feed two fields:
// version 1 fills both 16 and 20 from its bytes at 14, and versions 1 and 2 have a single flip
// count that serves as the result flip count too.
constexpr TField Fields[] = {
    {0, 1, {0, 0, 0, 0}},             // type
    {1, 1, {1, 1, 1, 1}},             // version
    {2, 2, {2, 2, 2, 2}},             // size of the source packet
    {4, 2, {4, 4, 4, 4}},             // station number
    {6, 4, {6, 6, 6, 6}},             // time stamp
    {10, 2, {10, 10, 10, 10}},
    {12, 1, {12, 12, 12, 12}},        // fatal error byte
    {13, 1, {13, 13, 13, 13}},        // transient status byte
    {14, 1, {Absent, 14, 14, 14}},
    {15, 1, {Absent, 15, 15, 15}},    // motion-abort code
    {16, 4, {14, Absent, 16, 16}},    // indexer position
    {20, 4, {14, 16, Absent, Absent}},
    {24, 2, {18, 20, 20, 20}},        // flip count
    {26, 2, {18, 20, 22, 22}},        // result flip count
    {28, 6, {20, 22, 24, 24}},        // bin sample counts
    {34, 12, {26, 28, 30, 30}},       // first gyro axis sums
    {46, 12, {38, 40, 42, 42}},       // second gyro axis sums
    {58, 8, {50, 52, 54, 54}},
    {66, 16, {58, 60, 62, 62}},
    {82, 8, {Absent, 76, 78, 78}},
    {90, 16, {Absent, 84, 86, 86}},
    {106, 2, {74, 100, 102, 102}},    // encoder spread
    {108, 12, {76, 102, 104, 104}},   // accelerometer counts
    {120, 2, {88, 114, 116, 116}},    // sensor temperature
    {122, 24, {90, 116, 118, 118}},
    {146, 2, {Absent, Absent, Absent, 142}},
    {148, 2, {114, 140, 142, 144}},   // CRC, high byte first
};

}  // namespace

std::size_t TGyroDataModel::LengthOfVersion(int version)
{
    // Decode uses the version as a column index into the field table, so a version given a length
    // here must also have a source column there.
    switch (version) {
    case 1: return 116;
    case 2: return 142;
    case 3: return 144;
    case 4: return 146;
    default: return 0;
    }
}

TGyroDataModel::TGyroDataModel(const std::string& packetText)
{
    // Stored text passes the same checks as received bytes; an empty text gives no bytes and
    // throws as too short.
    const auto bytes = HexTextToBytes(packetText);
    Decode(bytes.data(), bytes.size());
}

TGyroDataModel::TGyroDataModel(const std::uint8_t* bytes, std::size_t count)
{
    Decode(bytes, count);
}

void TGyroDataModel::Decode(const std::uint8_t* bytes, std::size_t count)
{
    // Must come before the type test, which reads the first byte without a length check.
    if (count < 1)
        throw EPacketModelException("Packet Too Short: 0 Of 1 Bytes");
    if (!IsGyroPacketType(bytes))
        throw EUnexpectedPacketType(static_cast<char>(bytes[0]));
    const std::uint8_t version = VersionOf(bytes, count);
    const std::size_t length = LengthOfVersion(version);
    if (length == 0)
        throw EUnknownPacketVersion(version);
    const auto packet = TakePacket(bytes, count, length);
    for (const TField& field : Fields) {
        // Columns count from 0 and versions from 1: for version 2 the encoder spread comes from
        // packet byte 100 and goes to record byte 106.
        const int source = field.source[version - 1];
        // Skipping leaves the zeros the record was initialised with, since Decode runs only from
        // constructors.
        if (source == Absent)
            continue;
        for (std::size_t i = 0; i < field.width; ++i)
            Record[field.recordOffset + i] = packet[static_cast<std::size_t>(source) + i];
    }
}

std::uint16_t TGyroDataModel::GetStationNumber() const
{
    return ReadLe16(&Record[StationNumber]);
}

std::uint32_t TGyroDataModel::GetTimestamp() const
{
    return ReadLe32(&Record[Timestamp]);
}

std::uint16_t TGyroDataModel::GetFlipCount() const
{
    return ReadLe16(&Record[FlipCount]);
}

bool TGyroDataModel::HasResult() const
{
    // The type test keeps a default-constructed model, whose type is 0, from counting as a result.
    return ReadLe16(&Record[ResultFlipCount]) != 0 && Record[0] != 0;
}

std::string TGyroDataModel::GetFatalFlagsText() const
{
    return fmt::format("0x{:02X}", FatalByte());
}

std::string TGyroDataModel::GetErrorCodeText() const
{
    // The transient byte is printed first: transient 0x08 with fatal 0x80 gives "0x0880".
    return fmt::format("0x{:02X}{:02X}", TransientByte(), FatalByte());
}

std::string TGyroDataModel::GetErrorText() const
{
    // The order sets the priority when several bits are set: 0x81 reports the voltage, not the
    // current. The five masks together cover all eight bits, so the empty text is returned only
    // for a fatal byte of 0.
    if (IsVoltageTooLow())
        return "Voltage Too Low";
    if (IsMotorFailed())
        return "Motor Failed";
    if (IsHighCurrent())
        return "High Current";
    if (IsMemoryAllocationError())
        return "Memory Allocation";
    if (IsSensorTimeout())
        return "Sensor Timeout";
    return "";
}

bool TGyroDataModel::IsVoltageTooLow() const
{
    return (FatalByte() & VoltageTooLowBit) != 0;
}

bool TGyroDataModel::IsMotorFailed() const
{
    return (FatalByte() & MotorFailedBits) != 0;
}

bool TGyroDataModel::IsHighCurrent() const
{
    return (FatalByte() & HighCurrentBit) != 0;
}

bool TGyroDataModel::IsMemoryAllocationError() const
{
    return (FatalByte() & MemoryAllocationBit) != 0;
}

bool TGyroDataModel::IsSensorTimeout() const
{
    return (FatalByte() & SensorTimeoutBit) != 0;
}

std::string TGyroDataModel::GetTransientFlagsText() const
{
    return fmt::format("0x{:02X}", TransientByte());
}

bool TGyroDataModel::IsMotionAbort() const
{
    return (TransientByte() & MotionAbortBit) != 0;
}

std::string TGyroDataModel::GetMotionAbortText() const
{
    // Version 1 packets carry no abort code, so for them the text ends in 0x00.
    return fmt::format("Reading Aborted Due To Motion Detection - Abort Code: 0x{:02X}", Record[MotionAbortCode]);
}

bool TGyroDataModel::IsFinishedEarly() const
{
    return (TransientByte() & FinishedEarlyBit) != 0;
}

std::int16_t TGyroDataModel::EncoderSpread() const
{
    return static_cast<std::int16_t>(ReadLe16(&Record[EncoderSpreadWord]));
}

bool TGyroDataModel::IsEncoderSpreadTooHigh() const
{
    // The spread is compared as a signed number: 14 passes, 15 is too high, and a word of 0xFFFF
    // is -1 and passes.
    return EncoderSpread() > HighestGoodEncoderSpread;
}

std::string TGyroDataModel::GetEncoderSpreadText() const
{
    return "Encoder Spread Value Too High: " + std::to_string(EncoderSpread());
}

void TGyroDataModel::GetAccelSums(std::array<std::int32_t, 3>& counts, std::int16_t& temperature) const
{
    // The counts are signed 32-bit values four bytes apart, at record bytes 108, 112 and 116
    // whatever the packet's version was.
    for (std::size_t axis = 0; axis < 3; ++axis)
        counts[axis] = static_cast<std::int32_t>(ReadLe32(&Record[AccelCounts + 4 * axis]));
    temperature = static_cast<std::int16_t>(ReadLe16(&Record[SensorTemperature]));
}

bool IsGyroPacketType(const std::uint8_t* bytes)
{
    return bytes[0] == 'N' || bytes[0] == 'n';
}
