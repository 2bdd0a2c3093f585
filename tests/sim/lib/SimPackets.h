#pragma once
// Packet encoder of the simulated tool: every packet kind in every layout
// version, the compressed wrapper 'c', hex-text framing and the faults that a
// damaged link or a faulty tool produces.
//
// A packet is: type, version, size (little-endian, the whole packet), body,
// CRC-16 over everything before it. All multi-byte fields are little-endian.
// Fields that the program keeps but does not interpret carry distinct default
// values, so that a field read from the wrong offset shows up in a test.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/lib/SimCrc.h"
#include "tests/sim/lib/SimLzw.h"

namespace qvsim {

using TBytes = std::vector<std::uint8_t>;

// Status packet 's', version 1, 18 bytes.
struct TSimStatus {
    std::uint16_t station = 0;
    std::uint32_t word6 = 0x01020304;
    std::uint16_t word10 = 0x0A0B;
    char modeChar = 'T';           // 'T' in terminal mode
    std::uint8_t byte13 = 0x0D;
    std::uint16_t modeFlags = 0x0006;  // bit 1 prefixed commands, bit 2 ones' complement
};

// Digest header 'L', version 1 (60 bytes) or 2 (66 bytes). Offsets are those of version 2.
struct TSimDigest {
    std::uint16_t word4 = 0x0404;
    std::uint32_t toolTime = 1700000000;  // seconds since 1970
    std::uint16_t word10 = 0x1010;
    std::string serial = "QV123456";      // at most 8 characters, zero-padded
    std::uint16_t versionX1000 = 2105;
    std::uint16_t revision = 3;
    std::uint16_t word24 = 0x2424;
    std::uint16_t word26 = 0x2626;
    std::uint32_t systemFlags = 0xFFFFFFFF;  // active low: all conditions clear
    std::uint32_t calibrationChecksum = 0x12AB34CD;
    std::uint16_t word36 = 0x3636;
    std::uint16_t word38 = 0x3838;
    std::uint16_t word40 = 0x4040;
    std::uint16_t word42 = 0x4242;
    std::uint32_t memoryUsed = 1000;
    std::uint32_t memorySize = 100000;
    std::uint32_t word52 = 0x52525252;
    std::uint16_t word56 = 0x5656;  // version 2 only
    std::uint16_t word58 = 0x5858;  // version 2 only
    std::uint16_t word60 = 0x6060;  // at 56 in version 1
    std::uint16_t word62 = 0x6262;  // version 2 only
};

// System information 'i', version 1 (62 bytes) or 2 (64 bytes). Raw 12-bit readings.
struct TSimSystemInfo {
    std::uint16_t word4 = 0x0404;
    std::uint32_t word6 = 0x06060606;
    std::uint16_t word10 = 0x1010;
    std::array<std::uint8_t, 8> block12{1, 2, 3, 4, 5, 6, 7, 8};
    std::uint32_t word20 = 0x20202020;
    std::array<std::uint16_t, 5> words24{0x2424, 0x2626, 0x2828, 0x3030, 0x3232};
    std::uint16_t word34 = 0x3434;
    std::uint16_t word36 = 0x3636;
    std::uint16_t word38 = 0x3838;
    std::uint16_t word40 = 0x4040;
    std::uint16_t toolCurrent = 750;     // at 42
    std::uint16_t systemVoltage = 1350;  // at 44 (about 12 V)
    std::uint16_t word46 = 0x4646;       // version 2 only
    std::uint16_t temperature = 2100;    // at 48, 46 in version 1
    std::uint16_t word50 = 0x5050;
    std::uint16_t batteryVoltage = 1300;   // at 52, 50 in version 1
    std::uint16_t externalVoltage = 1400;  // at 54, 52 in version 1
    std::uint16_t word56 = 0x5656;
    std::uint16_t word58 = 0x5858;
    std::uint16_t word60 = 0x6060;
};

// Survey settings '2' or 'm', version 4, 100 bytes.
struct TSimSurveySettings {
    char type = 'm';
    std::uint16_t word4 = 0x0404;
    std::uint32_t word6 = 0x06060606;
    std::uint16_t word10 = 0x1010;
    std::array<std::uint8_t, 32> block12{};
    std::uint16_t word44 = 0x4444;
    std::uint16_t word46 = 0x4646;
    std::uint16_t word48 = 0x4848;
    std::int16_t flipCount = 4;
    std::uint16_t word52 = 0x5252;
    std::array<std::int32_t, 8> values54{-1, 2, -3, 4, -5, 6, -7, 8};
    std::uint16_t filterCode = 8;
    std::uint16_t word88 = 0x8888;
    std::uint16_t optimalBinCount = 150;
    std::array<std::uint16_t, 3> binCounts{100, 100, 200};
};

// Accelerometer packet 'A' or 'a', version 1, 42 bytes.
struct TSimAccel {
    char type = 'A';
    std::uint16_t word4 = 0x0404;
    std::uint32_t word6 = 0x06060606;
    std::uint16_t word10 = 0x1010;
    std::uint16_t word12 = 0x1212;
    std::array<std::int32_t, 3> first{1000, -2000, 300000};
    std::array<std::int32_t, 3> second{-1100, 2100, -310000};
    std::int16_t temperature = 1234;
};

// Gyro data 'n' (intermediate) or 'N' (final), versions 1 to 4 (116, 142, 144,
// 146 bytes), given as the fields of the canonical 150-byte record. Version 1
// carries one 32-bit word for `indexer` and `word20` and one flip count for
// both counts; version 2 carries `word20` and one flip count.
struct TSimGyro {
    char type = 'N';
    std::uint16_t station = 1;
    std::uint32_t timestamp = 1700000000;
    std::uint16_t word10 = 0x1010;
    std::uint8_t fatal = 0;
    std::uint8_t transient = 0;
    std::uint8_t byte14 = 0x14;       // versions 2..4
    std::uint8_t motionAbort = 0;     // versions 2..4
    std::int32_t indexer = 3600;      // versions 3, 4 (and 1, as the shared word)
    std::int32_t word20 = 0x20202020; // versions 1, 2
    std::uint16_t flipCount = 4;
    std::uint16_t resultFlipCount = 4;  // versions 3, 4
    std::array<std::uint16_t, 3> binCounts{100, 100, 200};
    std::array<std::int32_t, 3> gyroSums1{111111, -222222, 333333};
    std::array<std::int32_t, 3> gyroSums2{-444444, 555555, -666666};
    std::array<std::int32_t, 2> values58{0x58585858, -0x58};
    std::array<std::int16_t, 8> values66{1, -2, 3, -4, 5, -6, 7, -8};
    std::array<std::int32_t, 2> values82{0x02828282, -0x82};  // versions 2..4
    std::array<std::int16_t, 8> values90{9, -10, 11, -12, 13, -14, 15, -16};  // versions 2..4
    std::int16_t encoderSpread = 3;
    std::array<std::int32_t, 3> accelSums{12000, -13000, 1400000};
    std::int16_t temperature = 1500;
    std::array<std::int32_t, 6> values122{21, -22, 23, -24, 25, -26};
    std::uint16_t word146 = 0x4646;  // version 4 only
};

// Size of each layout, 0 for a version the tool never sends.
std::size_t GyroPacketSize(int version);

TBytes StatusPacket(const TSimStatus& status, ECrcOrder order = ECrcOrder::HighFirst);
TBytes DigestPacket(const TSimDigest& digest, int version = 2, ECrcOrder order = ECrcOrder::HighFirst);
TBytes SystemInfoPacket(const TSimSystemInfo& info, int version = 2, ECrcOrder order = ECrcOrder::HighFirst);
TBytes SurveySettingsPacket(const TSimSurveySettings& settings, ECrcOrder order = ECrcOrder::HighFirst);
TBytes AccelPacket(const TSimAccel& accel, ECrcOrder order = ECrcOrder::HighFirst);
TBytes GyroPacket(const TSimGyro& gyro, int version = 4, ECrcOrder order = ECrcOrder::HighFirst);
// A packet of another type with a free body ('?' and 'M' arrive during measurements).
TBytes RawPacket(char type, std::uint8_t version, const TBytes& body, ECrcOrder order = ECrcOrder::HighFirst);
// Wraps a complete packet into 'c': header, LZW stream of the packet, CRC.
TBytes CompressPacket(const TBytes& packet, const TLzwOptions& lzw = {}, ECrcOrder order = ECrcOrder::HighFirst);
// The same with an arbitrary stream in place of the LZW coding of a packet.
TBytes CompressedWrapper(const TBytes& stream, ECrcOrder order = ECrcOrder::HighFirst);

// Two hexadecimal digits per byte, most significant digit first, no separators.
std::string HexText(const TBytes& bytes, bool lowerCase = false);

// What can go wrong with one packet on the wire.
struct TSimPacketFault {
    bool silent = false;          // the tool does not answer at all
    bool compress = false;        // wrap the packet into 'c'
    TLzwOptions lzw;
    std::optional<ELzwHostile> hostileLzw;  // a 'c' packet around a hostile stream
    bool crcLowFirst = false;     // CRC low byte first (valid, but the other order)
    bool badCrc = false;          // CRC damaged
    std::optional<std::uint16_t> sizeField;  // a wrong size field (the CRC matches it)
    std::size_t truncate = 0;     // bytes left off the end
    bool nonHexInHeader = false;  // hex framing: a non-hex character in the version pair
    bool nonHexInBody = false;    // hex framing: a non-hex character in the first body pair
    int junkPairsBeforeStart = 0; // hex framing: pairs that begin like the start byte but are not it
    bool missingBracket = false;  // terminal mode: no ready prompt after a hex packet
    std::uint64_t slowByteGapMs = 0;  // a pause before the last byte of the packet
};

// Applies the binary-level faults (compression, size, CRC, truncation).
TBytes ApplyPacketFault(const TBytes& packet, const TSimPacketFault& fault);
// Hex text of an already faulted packet, with the hex-level faults.
std::string HexFraming(const TBytes& faultedPacket, const TSimPacketFault& fault, bool lowerCase);

}  // namespace qvsim
