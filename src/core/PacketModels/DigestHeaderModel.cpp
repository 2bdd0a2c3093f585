/*
 * Brings a digest header of either version into one 66-byte record, so that the getters read fixed
 * offsets without asking which version arrived. The constructor does all the checking and throws
 * on a bad packet; the getters decode from the record at each call and store nothing.
 */
#include "core/PacketModels/DigestHeaderModel.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/PacketModels/PacketModelException.h"
#include "core/common/Convert.h"
#include "core/common/PacketBytes.h"
#include "platform/Clock.h"

namespace {

constexpr std::size_t ToolTime = 6;
constexpr std::size_t SerialNumber = 12;
constexpr std::size_t SerialLength = 8;
constexpr std::size_t VersionWord = 20;
constexpr std::size_t RevisionWord = 22;
constexpr std::size_t SystemFlags = 28;
constexpr std::size_t CalibrationChecksum = 32;
constexpr std::size_t MemoryUsed = 44;
constexpr std::size_t MemorySize = 48;

}  // namespace

TDigestHeaderModel::TDigestHeaderModel(const std::uint8_t* bytes, std::size_t count)
{
    std::vector<std::uint8_t> packet;
    // False means a version-2 packet is already copied whole into the record; only version 1 still
    // needs spreading.
    if (!TakeTwoLayoutPacket(bytes, count, LengthV1, LengthV2, Record.data(), packet))
        return;
    // Version 1 lacks the words at 56, 58 and 62; its words at 56 (and the CRC
    // at 58) move to 60 and 64.
    std::copy(packet.begin(), packet.begin() + 56, Record.begin());
    // The record starts as zeros, so without this filler the words that version 1 lacks would read
    // as a plain 0.
    WriteLe16(&Record[56], 0xFFFF);
    WriteLe16(&Record[58], 0xFFFF);
    std::copy(packet.begin() + 56, packet.begin() + 58, Record.begin() + 60);
    WriteLe16(&Record[62], 0xFFFF);
    std::copy(packet.begin() + 58, packet.begin() + 60, Record.begin() + 64);
}

std::string TDigestHeaderModel::GetSerialNumber() const
{
    const char* first = reinterpret_cast<const char*>(&Record[SerialNumber]);
    // A serial number that fills all eight bytes has no terminator; the search then ends at the
    // field's end instead of running into the version word.
    const char* last = std::find(first, first + SerialLength, '\0');
    return std::string(first, last);
}

double TDigestHeaderModel::GetVersionNumber() const
{
    return ReadLe16(&Record[VersionWord]) / 1000.0;
}

double TDigestHeaderModel::GetRevisionNumber() const
{
    return ReadLe16(&Record[RevisionWord]);
}

std::string TDigestHeaderModel::GetFirmwareVersionText() const { return FormatFixed(GetVersionNumber(), 3); }

std::string TDigestHeaderModel::GetHardwareVersionText() const
{
    return fmt::format("{:02}", ReadLe16(&Record[RevisionWord]));
}

std::string TDigestHeaderModel::FormatFixed(double value, int decimals) { return FloatFixedText(value, decimals, 7); }

double TDigestHeaderModel::GetMemoryUsage() const
{
    const std::uint32_t size = ReadLe32(&Record[MemorySize]);
    if (size == 0)
        return UnknownMemoryUsage;
    // Both counts become double before the division, which keeps the fraction: 512 used of 2048
    // gives 0.25, not 0.
    return static_cast<double>(ReadLe32(&Record[MemoryUsed])) / static_cast<double>(size);
}

std::uint32_t TDigestHeaderModel::GetToolTime() const
{
    return ReadLe32(&Record[ToolTime]);
}

std::int32_t TDigestHeaderModel::GetToolTimeOffset() const
{
    return GetToolTimeOffset(qvp::UnixNow());
}

std::int32_t TDigestHeaderModel::GetToolTimeOffset(std::int64_t nowSeconds) const
{
    // The subtraction is done in 64 bits because the tool time is unsigned. A tool clock that is
    // ahead gives a negative offset: 1000 minus 1060 is -60.
    return static_cast<std::int32_t>(nowSeconds - static_cast<std::int64_t>(GetToolTime()));
}

std::uint32_t TDigestHeaderModel::GetCalibrationChecksum() const
{
    return ReadLe32(&Record[CalibrationChecksum]);
}

std::uint32_t TDigestHeaderModel::GetSystemFlags() const
{
    return ReadLe32(&Record[SystemFlags]);
}
