/*
 * Checks the models for accelerometer, digest header, status, survey settings and system info
 * packets, along with the hex text reader. Each test writes known fields at fixed offsets, seals
 * the packet with a CRC, builds a model from the bytes and compares accessors, record or packet
 * text. Two of the models accept an older, shorter version and must move its fields to the offsets
 * of version 2, filling what is absent with 0xFFFF. The last tests give the models damaged,
 * unknown and short packets and compare the errors, whose order matters: an unknown version is
 * reported even when the CRC is wrong too.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PacketModels/AccelDataModel.h"
#include "core/PacketModels/DigestHeaderModel.h"
#include "core/PacketModels/PacketModel.h"
#include "core/PacketModels/PacketModelException.h"
#include "core/PacketModels/StatusModel.h"
#include "core/PacketModels/SurveySettingsModel.h"
#include "core/PacketModels/SystemInfoModel.h"
#include "tests/core/Packets/PacketTestKit.h"

namespace {

using packettest::Hex;
using packettest::TBytes;
using packettest::TPacketWriter;

// Reads 16 bits with the low byte first, so the bytes 34 12 give 0x1234. The offset and the byte
// after it must lie inside the record.
std::uint16_t Word(const std::uint8_t* record, std::size_t offset)
{
    return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

// The message of the decode error `build` throws, or "" when none.
std::string ModelDecodeError(const std::function<void()>& build)
{
    try {
        build();
    } catch (const EPacketModelException& e) {
        return e.what();
    }
    // An empty string stands for success, so a test can compare accepted and refused packets in
    // the same way.
    return "";
}

}  // namespace

// Text is read two digits at a time and a bad digit never raises an error. A pair counts up to its
// first bad digit: "A?" gives 0x0A, while "?A" gives 0. A bad pair still yields a byte, so "zz12"
// keeps 0x12 in second place.
TEST(HexTextToBytes, ReadsPairsLenientlyAndIgnoresALoneDigit)
{
    struct Case {
        std::string text;
        TBytes want;
    };
    const Case cases[] = {
        {"", {}},
        {"0aFf", {0x0A, 0xFF}},
        {"A?", {0x0A}},
        {"?A", {0x00}},
        {"zz12", {0x00, 0x12}},
        {"ABC", {0xAB}},
        {"7", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexTextToBytes(c.text), c.want) << "text \"" << c.text << "\"";
}

// The packet holds two vectors of three signed 32-bit counts, at 14 and at 26, and the type byte
// selects one. The comparison is case-sensitive, and 'Q' shows that this model does not refuse a
// type it does not know; it falls to the second vector. The temperature at 38 is shared by both.
TEST(AccelDataModel, TypeAGivesTheFirstVectorAnyOtherTypeTheSecond)
{
    struct Case {
        char type;
        std::array<std::int32_t, 3> want;
    };
    const Case cases[] = {{'A', {-1000, 2000, 300000}}, {'a', {7, -8, 9}}, {'Q', {7, -8, 9}}};
    for (const Case& c : cases) {
        const TBytes bytes = TPacketWriter(c.type, 1, 42)
                                 .Pattern(4, 10, 0x31)
                                 .Put32(14, static_cast<std::uint32_t>(-1000))
                                 .Put32(18, 2000)
                                 .Put32(22, 300000)
                                 .Put32(26, 7)
                                 .Put32(30, static_cast<std::uint32_t>(-8))
                                 .Put32(34, 9)
                                 .Put16(38, static_cast<std::uint16_t>(-250))
                                 .Seal();
        const TAccelDataModel model(bytes.data(), bytes.size());
        std::array<std::int32_t, 3> counts{};
        std::int16_t temperature = 0;
        model.GetAccelVector(counts, temperature);
        EXPECT_EQ(counts, c.want) << "type " << c.type;
        EXPECT_EQ(temperature, -250);
        EXPECT_EQ(model.IsTypeA(), c.type == 'A');
        // This packet has a single layout, so the record is the packet itself, byte for byte.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), model.GetRecord().begin()));
        EXPECT_EQ(model.GetPacketText(), Hex(bytes));
    }
}

TEST(PacketModels, KeepThePacketTextWithTheCrcHighByteFirst)
{
    // Both packets have the same body and differ only in the order of their CRC bytes.
    const TBytes high = TPacketWriter('s', 1, 18).Pattern(4, 12, 0x44).Seal(false);
    const TBytes low = TPacketWriter('s', 1, 18).Pattern(4, 12, 0x44).Seal(true);
    TBytes buffer = low;
    buffer.resize(50, 0xEE);  // the reader's buffer is larger than the packet
    const TStatusModel model(buffer.data(), buffer.size());
    EXPECT_EQ(model.GetPacketText(), Hex(high));
    // Two digits for each of the 18 packet bytes: the version decides the length, and the 32
    // filler bytes after the packet stay out of the text.
    EXPECT_EQ(model.GetPacketText().size(), 36u);
}

// Version 2 is 66 bytes long and version 1 is 60. They agree up to offset 56; there version 1 has
// one last word, which belongs at 60 in the record. The record words at 56, 58 and 62 have no
// source in version 1 and become 0xFFFF, and its CRC moves from 58 to 64.
TEST(DigestHeaderModel, EveryVersionNormalisesToTheVersion2Layout)
{
    const std::uint32_t toolTime = 1700000000;
    const TBytes v2 = TPacketWriter('L', 2, 66)
                          .Put16(4, 0x0405)
                          .Put32(6, toolTime)
                          .Put16(10, 0x1011)
                          .PutText(12, "AB12")
                          .Put16(20, 2350)
                          .Put16(22, 7)
                          .Put16(24, 0x2425)
                          .Put16(26, 0x2627)
                          .Put32(28, 0xFFFFFFFE)
                          .Put32(32, 0x12345678)
                          .Pattern(36, 8, 0x36)
                          .Put32(44, 250)
                          .Put32(48, 1000)
                          .Put32(52, 0x52535455)
                          .Put16(56, 0x5657)
                          .Put16(58, 0x5859)
                          .Put16(60, 0x6061)
                          .Put16(62, 0x6263)
                          .Seal();
    // Version 1: the same fields up to 56, then its word at 56 and the CRC.
    const TBytes v1 = TPacketWriter('L', 1, 60)
                          .Put16(4, 0x0405)
                          .Put32(6, toolTime)
                          .Put16(10, 0x1011)
                          .PutText(12, "AB12")
                          .Put16(20, 2350)
                          .Put16(22, 7)
                          .Put16(24, 0x2425)
                          .Put16(26, 0x2627)
                          .Put32(28, 0xFFFFFFFE)
                          .Put32(32, 0x12345678)
                          .Pattern(36, 8, 0x36)
                          .Put32(44, 250)
                          .Put32(48, 1000)
                          .Put32(52, 0x52535455)
                          .Put16(56, 0x6061)
                          .Seal(true);  // low byte first on the wire

    struct Case {
        TBytes bytes;
        // The expected record words at 56, 58, 60 and 62.
        std::array<std::uint16_t, 4> wordsFrom56;
        std::uint8_t crcHigh, crcLow;
        std::uint16_t size;
    };
    // The CRC covers everything before its own two bytes: 58 of 60 here, 64 of 66 for version 2.
    const std::uint16_t v1Crc = packettest::Crc(v1.data(), 58);
    const std::uint16_t v2Crc = packettest::Crc(v2.data(), 64);
    const Case cases[] = {
        {v2, {0x5657, 0x5859, 0x6061, 0x6263}, std::uint8_t(v2Crc >> 8), std::uint8_t(v2Crc), 66},
        {v1, {0xFFFF, 0xFFFF, 0x6061, 0xFFFF}, std::uint8_t(v1Crc >> 8), std::uint8_t(v1Crc), 60},
    };
    for (const Case& c : cases) {
        const TDigestHeaderModel model(c.bytes.data(), c.bytes.size());
        const auto& r = model.GetRecord();
        SCOPED_TRACE("size " + std::to_string(c.size));
        // Converting the layout does not change the stored length: a version 1 record still says
        // 60.
        EXPECT_EQ(Word(r.data(), 2), c.size);
        EXPECT_EQ(Word(r.data(), 4), 0x0405);
        EXPECT_EQ(Word(r.data(), 10), 0x1011);
        EXPECT_EQ(Word(r.data(), 24), 0x2425);
        EXPECT_EQ(Word(r.data(), 26), 0x2627);
        EXPECT_TRUE(std::equal(r.begin() + 36, r.begin() + 44, c.bytes.begin() + 36));
        // The 32-bit value 0x52535455 is stored low byte first, so its low half is found at 52 and
        // its high half at 54.
        EXPECT_EQ(Word(r.data(), 52), 0x5455);
        EXPECT_EQ(Word(r.data(), 54), 0x5253);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Word(r.data(), 56 + 2 * i), c.wordsFrom56[i]) << "word at " << 56 + 2 * i;
        // The high byte comes first in the record for both packets, although version 1 was sealed
        // low byte first.
        EXPECT_EQ(r[64], c.crcHigh);
        EXPECT_EQ(r[65], c.crcLow);
        EXPECT_EQ(model.GetSerialNumber(), "AB12");
        // The stored number is in thousandths: 2350 reads as 2.35.
        EXPECT_DOUBLE_EQ(model.GetVersionNumber(), 2.35);
        EXPECT_DOUBLE_EQ(model.GetRevisionNumber(), 7.0);
        EXPECT_EQ(model.GetSystemFlags(), 0xFFFFFFFEu);
        EXPECT_EQ(model.GetCalibrationChecksum(), 0x12345678u);
        // Used over total size, 250 of 1000.
        EXPECT_DOUBLE_EQ(model.GetMemoryUsage(), 0.25);
        EXPECT_EQ(model.GetToolTime(), toolTime);
        EXPECT_EQ(model.GetToolTimeOffset(std::int64_t(toolTime) + 3600), 3600);
        // The offset is the given time minus the tool's time and must be signed: a clock 5 seconds
        // behind the tool gives -5, not a wrapped unsigned value.
        EXPECT_EQ(model.GetToolTimeOffset(std::int64_t(toolTime) - 5), -5);
        // That is 120 digits for version 1 and 132 for version 2.
        EXPECT_EQ(model.GetPacketText().size(), c.bytes.size() * 2) << "text keeps its own version's layout";
    }
}

TEST(DigestHeaderModel, SerialNumberEndsAtTheFirstZeroByteOrAfterEight)
{
    const struct {
        // The explicit length of 5 is needed for the last case, since a string built from the bare
        // literal would end at the embedded zero.
        std::string field;
        std::string want;
    } cases[] = {{"W123", "W123"}, {"ZD123456", "ZD123456"}, {"", ""}, {std::string("AB\0CD", 5), "AB"}};
    for (const auto& c : cases) {
        // The field fills bytes 12 to 19. The 'X' right behind it would show up as a ninth
        // character if the reader ran past a full serial number that has no ending zero.
        const TBytes bytes = TPacketWriter('L', 2, 66).PutText(12, c.field).Put8(20, 'X').Seal();
        EXPECT_EQ(TDigestHeaderModel(bytes.data(), bytes.size()).GetSerialNumber(), c.want);
    }
}

TEST(DigestHeaderModel, MemorySizeZeroGivesUnknownUsage)
{
    // A plain division of 123 by 0 would give infinity, so the model has to test the size first.
    const TBytes bytes = TPacketWriter('L', 2, 66).Put32(44, 123).Put32(48, 0).Seal();
    const double usage = TDigestHeaderModel(bytes.data(), bytes.size()).GetMemoryUsage();
    EXPECT_TRUE(std::isfinite(usage));
    EXPECT_EQ(usage, TDigestHeaderModel::UnknownMemoryUsage);
    EXPECT_EQ(TDigestHeaderModel::UnknownMemoryUsage, 99999.0) << "the tool record's not-received value";
}

// Only a capital 'T' at offset 12 means terminal mode. In the flag word at 14, 0x0002 means
// prefixed and 0x0004 ones' complement. 0xFFF9 sets the bits except these two, which shows that
// the others have no effect on either answer.
TEST(StatusModel, ReportsStationModeAndFraming)
{
    struct Case {
        char mode;
        std::uint16_t flags;
        bool terminal, prefixed, onesComplement;
    };
    const Case cases[] = {
        {'T', 0x0006, true, true, true},
        {'S', 0x0002, false, true, false},
        {'t', 0x0004, false, false, true},
        {'T', 0xFFF9, true, false, false},
    };
    for (const Case& c : cases) {
        const TBytes bytes =
            TPacketWriter('s', 1, 18).Put16(4, 4321).Put8(12, static_cast<std::uint8_t>(c.mode)).Put16(14, c.flags).Seal();
        const TStatusModel model(bytes.data(), bytes.size());
        // The same checks run on a copy, which must carry over both the fields and the packet
        // text.
        const TStatusModel copy(model);
        for (const TStatusModel* m : {&model, &copy}) {
            EXPECT_EQ(m->GetStationNumber(), 4321);
            EXPECT_EQ(m->IsTerminalMode(), c.terminal) << c.mode << " " << c.flags;
            EXPECT_EQ(m->IsPrefixedMode(), c.prefixed) << c.mode << " " << c.flags;
            EXPECT_EQ(m->IsOnesComplementMode(), c.onesComplement) << c.mode << " " << c.flags;
            EXPECT_EQ(m->GetPacketText(), Hex(bytes));
        }
    }
}

TEST(SurveySettingsModel, ReturnsTheMeasurementSettings)
{
    const TBytes bytes = TPacketWriter('m', 4, 100)
                             .Pattern(4, 46, 0x10)
                             .Put16(50, static_cast<std::uint16_t>(-12))
                             .Pattern(52, 34, 0x70)
                             .Put16(86, 51)
                             .Put16(88, 0xAAAA)
                             .Put16(90, 186)
                             .Put16(92, 4)
                             .Put16(94, 93)
                             .Put16(96, 23)
                             .Seal();
    const TSurveySettingsModel model(bytes.data(), bytes.size());
    std::array<std::uint16_t, 3> bins{};
    std::uint16_t optimal = 0, filter = 0;
    std::int16_t flips = 0;
    // The results are not in packet order: the bins come from 92, 94 and 96, the optimal value
    // from 90, the filter from 86 and the flips, which are signed, from 50.
    model.GetMeasurementSettings(bins, optimal, filter, flips);
    EXPECT_EQ(bins, (std::array<std::uint16_t, 3>{4, 93, 23}));
    EXPECT_EQ(optimal, 186);
    EXPECT_EQ(filter, 51);
    EXPECT_EQ(flips, -12);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 88, model.GetRecord().begin()));
    EXPECT_EQ(model.GetPacketText(), Hex(bytes));
}

// Version 1 is one word shorter: it has nothing for offset 46, so its temperature sits at 46 and
// the fields after it lie 2 bytes lower than in version 2. Each must move up by 2 in the record,
// and the gap is filled with 0xFFFF. With the fields in place, both versions must give the same
// physical values.
TEST(SystemInfoModel, EveryVersionNormalisesToTheVersion2Layout)
{
    // Readings: current, system voltage, temperature, battery, external.
    const std::uint16_t current = 100, system = 2048, temperature = 1954, battery = 4095, external = 1000;
    const TBytes v2 = TPacketWriter('i', 2, 64)
                          .Pattern(4, 38, 0x20)
                          .Put16(42, current)
                          .Put16(44, system)
                          .Put16(46, 0x4647)
                          .Put16(48, temperature)
                          .Put16(50, 0x5051)
                          .Put16(52, battery)
                          .Put16(54, external)
                          .Put16(56, 0x5657)
                          .Put16(58, 0x5859)
                          .Put16(60, 0x6061)
                          .Seal();
    const TBytes v1 = TPacketWriter('i', 1, 62)
                          .Pattern(4, 38, 0x20)
                          .Put16(42, current)
                          .Put16(44, system)
                          .Put16(46, temperature)
                          .Put16(48, 0x5051)
                          .Put16(50, battery)
                          .Put16(52, external)
                          .Put16(54, 0x5657)
                          .Put16(56, 0x5859)
                          .Put16(58, 0x6061)
                          .Seal();
    struct Case {
        TBytes bytes;
        std::uint16_t at46;
    };
    for (const Case& c : {Case{v2, 0x4647}, Case{v1, 0xFFFF}}) {
        const TSystemInfoModel model(c.bytes.data(), c.bytes.size());
        const auto& r = model.GetRecord();
        SCOPED_TRACE("version " + std::to_string(c.bytes[1]));
        EXPECT_TRUE(std::equal(r.begin() + 4, r.begin() + 42, c.bytes.begin() + 4));
        const std::pair<std::size_t, std::uint16_t> words[] = {
            {42, current}, {44, system},   {46, c.at46},   {48, temperature}, {50, 0x5051},
            {52, battery}, {54, external}, {56, 0x5657}, {58, 0x5859},       {60, 0x6061},
        };
        for (const auto& [offset, want] : words)
            EXPECT_EQ(Word(r.data(), offset), want) << "word at " << offset;
        const std::uint16_t crc = packettest::Crc(c.bytes.data(), c.bytes.size() - 2);
        // The record stores the CRC high byte first while Word reads the low byte first, so the
        // expected value is swapped: a CRC of 0x1234 is read as 0x3412.
        EXPECT_EQ(Word(r.data(), 62), static_cast<std::uint16_t>((crc >> 8) | (crc << 8)));
        EXPECT_NEAR(model.GetToolCurrent(), 13.338809222344866, 1e-9);
        // The voltages share one scale of 36.3 over 4096 steps. A reading of 2048 is half of it,
        // 18.15; 4095 gives 36.2911 and 1000 gives 8.8623.
        EXPECT_NEAR(model.GetSystemVoltage(), 18.15, 1e-9);
        EXPECT_NEAR(model.GetBatteryVoltage(), 36.2911376953125, 1e-9);
        EXPECT_NEAR(model.GetExternalVoltage(), 8.8623046875, 1e-9);
        EXPECT_NEAR(model.GetToolTemperature(), 24.973163772578346, 1e-9);
    }
}

// The temperature comes from a formula with a square root, whose argument turns negative between
// readings 12890 and 12891. From there up the model must return its fixed invalid value, since NaN
// would fail every comparison made with it.
TEST(SystemInfoModel, TemperatureOutsideTheSensorRangeIsInvalidNotNaN)
{
    struct Case {
        std::uint16_t reading;
        double want;
    };
    const Case cases[] = {
        {0, 154.0676977529024},
        {12890, -1475.8240108667885},  // the last reading with a real root
        {12891, TSystemInfoModel::InvalidReading},
        {0xFFFF, TSystemInfoModel::InvalidReading},
    };
    for (const Case& c : cases) {
        const TBytes bytes = TPacketWriter('i', 2, 64).Put16(48, c.reading).Seal();
        const double got = TSystemInfoModel(bytes.data(), bytes.size()).GetToolTemperature();
        EXPECT_FALSE(std::isnan(got)) << c.reading;
        EXPECT_NEAR(got, c.want, 1e-9) << c.reading;
    }
}

// Each case takes one good packet through a series of changes, and each change must bring its own
// error. The builder functions let different model classes share the table.
TEST(PacketModels, RefuseUnknownVersionsBeforeLookingAtTheCrc)
{
    struct Case {
        const char* name;
        std::function<void(const TBytes&)> build;
        char type;
        std::uint8_t good, bad;
        std::size_t length;
    };
    const Case cases[] = {
        {"accel", [](const TBytes& b) { TAccelDataModel(b.data(), b.size()); }, 'A', 1, 2, 42},
        {"digest", [](const TBytes& b) { TDigestHeaderModel(b.data(), b.size()); }, 'L', 2, 3, 66},
        {"digest v0", [](const TBytes& b) { TDigestHeaderModel(b.data(), b.size()); }, 'L', 1, 0, 60},
        {"status", [](const TBytes& b) { TStatusModel(b.data(), b.size()); }, 's', 1, 2, 18},
        {"settings", [](const TBytes& b) { TSurveySettingsModel(b.data(), b.size()); }, '2', 4, 3, 100},
        {"system info", [](const TBytes& b) { TSystemInfoModel(b.data(), b.size()); }, 'i', 2, 9, 64},
    };
    for (const Case& c : cases) {
        // Must be accepted first; otherwise the errors below could come from the packet itself and
        // not from the change made to it.
        TBytes good = TPacketWriter(c.type, c.good, c.length).Pattern(4, c.length - 6, 0x51).Seal();
        EXPECT_EQ(ModelDecodeError([&] { c.build(good); }), "") << c.name;

        TBytes damaged = good;
        // Flips one bit in the middle of the body, well clear of the version byte, so the CRC is
        // the only thing wrong.
        damaged[c.length / 2] ^= 0x01;
        EXPECT_EQ(ModelDecodeError([&] { c.build(damaged); }), "Invalid Packet Checksum") << c.name;

        // Made from the damaged packet, so version and CRC are both wrong and the message tells
        // which check came first.
        TBytes unknown = damaged;
        unknown[1] = c.bad;
        EXPECT_EQ(ModelDecodeError([&] { c.build(unknown); }), "Unknown Packet Version: " + std::to_string(c.bad))
            << c.name;

        // Made from the good packet, so only the length is wrong: 41 of 42 bytes for the
        // accelerometer case.
        const TBytes shortBuffer(good.begin(), good.end() - 1);
        EXPECT_EQ(ModelDecodeError([&] { c.build(shortBuffer); }),
                  "Packet Too Short: " + std::to_string(c.length - 1) + " Of " + std::to_string(c.length) + " Bytes")
            << c.name;
        // With the type byte alone there is no version to read. The test asks only for some decode
        // error and leaves its wording open.
        EXPECT_NE(ModelDecodeError([&] { c.build(TBytes{static_cast<std::uint8_t>(c.type)}); }), "") << c.name;
    }
}

TEST(PacketModels, DecodeErrorsCarryTheirValues)
{
    try {
        const TBytes bytes = TPacketWriter('A', 7, 42).Seal();
        TAccelDataModel model(bytes.data(), bytes.size());
        // Reached only when nothing was thrown; without it the test would pass silently.
        FAIL() << "version 7 accepted";
    } catch (const EUnknownPacketVersion& e) {
        // The refused version is available as a number, so a caller need not take it out of the
        // message.
        EXPECT_EQ(e.Version, 7);
    }
}
