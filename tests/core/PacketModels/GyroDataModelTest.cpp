/*
 * Checks that gyro packets of versions 1 to 4 decode into one common record layout, and that the
 * accessors give the same values whichever version came in. A table maps record fields to their
 * offsets in the four packet layouts. The packet builder fills the body with a pattern, lets a
 * test overwrite fields, and seals the packet with its CRC last. The model is then built from the
 * bytes, or from their hex text, and its record, flags and texts are compared, or the message of
 * the exception it throws. Record offsets and packet offsets differ, so a number must be read
 * against the right one of the two.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PacketModels/GyroDataModel.h"
#include "core/PacketModels/PacketModelException.h"
#include "tests/core/Packets/PacketTestKit.h"

namespace {

using packettest::Hex;
using packettest::TBytes;
using packettest::TPacketWriter;

// Where each field sits: in the record, and in the packet of versions 1 to 4
// (-1: the version lacks it).
struct TLayoutField {
    const char* name;
    std::size_t record;
    std::size_t width;
    // Indexed by version minus 1. Two fields may name the same offset, and the record then holds
    // the value twice: in version 1 both "indexer" and "word 20" come from byte 14.
    std::array<int, 4> packet;
};

// In each version the fields join without a gap from byte 4 up to the CRC. In version 4 the last
// one starts at 142 and is 2 bytes wide, which leaves 144 and 145 of the 146 bytes for the CRC. A
// changed offset or width must keep this true.
const TLayoutField Layout[] = {
    {"station", 4, 2, {4, 4, 4, 4}},
    {"time stamp", 6, 4, {6, 6, 6, 6}},
    {"spare 10", 10, 2, {10, 10, 10, 10}},
    {"fatal", 12, 1, {12, 12, 12, 12}},
    {"transient", 13, 1, {13, 13, 13, 13}},
    {"spare 14", 14, 1, {-1, 14, 14, 14}},
    {"abort code", 15, 1, {-1, 15, 15, 15}},
    {"indexer", 16, 4, {14, -1, 16, 16}},
    {"word 20", 20, 4, {14, 16, -1, -1}},
    {"flips", 24, 2, {18, 20, 20, 20}},
    {"result flips", 26, 2, {18, 20, 22, 22}},
    {"bin counts", 28, 6, {20, 22, 24, 24}},
    {"gyro axis 1", 34, 12, {26, 28, 30, 30}},
    {"gyro axis 2", 46, 12, {38, 40, 42, 42}},
    {"pair 58", 58, 8, {50, 52, 54, 54}},
    {"groups 66", 66, 16, {58, 60, 62, 62}},
    {"pair 82", 82, 8, {-1, 76, 78, 78}},
    {"groups 90", 90, 16, {-1, 84, 86, 86}},
    {"encoder spread", 106, 2, {74, 100, 102, 102}},
    {"accel counts", 108, 12, {76, 102, 104, 104}},
    {"temperature", 120, 2, {88, 114, 116, 116}},
    {"groups 122", 122, 24, {90, 116, 118, 118}},
    {"spare 146", 146, 2, {-1, -1, -1, 142}},
};
// Whole packet lengths by version minus 1, with the two CRC bytes included.
const std::size_t PacketSize[] = {116, 142, 144, 146};

// A packet of version v with every byte of its body distinct-ish, and the
// fields the accessors read set to known values.
TBytes GyroPacket(int version, char type = 'N', bool lowFirst = false,
                  const std::function<void(TPacketWriter&, int)>& edit = {})
{
    const std::size_t size = PacketSize[version - 1];
    TPacketWriter w(type, static_cast<std::uint8_t>(version), size);
    // The pattern starts after the 4 header bytes and stops before the 2 CRC bytes, hence size
    // minus 6. The seed depends on the version, so the versions do not share one body.
    w.Pattern(4, size - 6, static_cast<std::uint8_t>(0x40 + version));
    // The pattern would otherwise set arbitrary error bits in the fatal and transient bytes.
    w.Put8(12, 0).Put8(13, 0);
    // Edits come after the pattern, which would overwrite them, and before the seal, so that the
    // CRC covers them.
    if (edit)
        edit(w, version);
    return w.Seal(lowFirst);
}

// Gives the packet offset of a field for a version counted from 1. The result is -1 both for a
// field the version lacks and for a name not in the table, so callers must ask only for fields
// that exist before writing there.
int At(const char* name, int version)
{
    for (const auto& f : Layout)
        if (std::string(f.name) == name)
            return f.packet[version - 1];
    return -1;
}

std::string DecodeError(const std::function<void()>& build)
{
    try {
        build();
    } catch (const EPacketModelException& e) {
        return e.what();
    }
    // An empty string means the build succeeded. Exceptions of other types are not caught here and
    // fail the test.
    return "";
}

}  // namespace

TEST(GyroDataModel, EveryVersionFillsTheCanonicalRecord)
{
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        // Versions 2 and 4 are sealed with the CRC low byte first, 1 and 3 with the high byte
        // first. The expected bytes come from a twin sealed high byte first, so the model must
        // accept both orders and store just one.
        const TBytes packet = GyroPacket(version, 'n', version % 2 == 0);
        const TBytes highFirst = GyroPacket(version, 'n', false);
        const TGyroDataModel model(packet.data(), packet.size());
        TGyroDataModel::TRecord record{};
        model.GetRecord(record);

        EXPECT_EQ(record[0], 'n');
        EXPECT_EQ(record[1], version);
        // The record keeps the length of the packet that came in, 116 for version 1, not the
        // length of the record.
        EXPECT_EQ(record[2] | (record[3] << 8), int(PacketSize[version - 1]));
        for (const auto& f : Layout) {
            const int source = f.packet[version - 1];
            for (std::size_t i = 0; i < f.width; ++i) {
                // A field the version lacks must read as zero in the record.
                const int want = source < 0 ? 0 : highFirst[source + i];
                EXPECT_EQ(record[f.record + i], want) << f.name << " byte " << i;
            }
        }
        const std::size_t n = highFirst.size();
        EXPECT_EQ(record[148], highFirst[n - 2]) << "CRC high byte";
        EXPECT_EQ(record[149], highFirst[n - 1]) << "CRC low byte";
        EXPECT_EQ(model.GetPacketText(), Hex(highFirst));
    }
}

TEST(GyroDataModel, OlderVersionsCopyTheirSharedFields)
{
    const TBytes v1 = GyroPacket(1, 'N', false, [](TPacketWriter& w, int) {
        w.Put32(14, 0x11223344).Put16(18, 9);
    });
    const TGyroDataModel m1(v1.data(), v1.size());
    TGyroDataModel::TRecord r{};
    m1.GetRecord(r);
    // The third argument is the start of the second range, so this compares bytes 16 to 19 with
    // bytes 20 to 23.
    EXPECT_TRUE(std::equal(r.begin() + 16, r.begin() + 20, r.begin() + 20)) << "indexer and word 20 equal";
    EXPECT_EQ(r[16] | (r[17] << 8) | (r[18] << 16) | (std::uint32_t(r[19]) << 24), 0x11223344u);
    EXPECT_EQ(m1.GetFlipCount(), 9);
    EXPECT_EQ(r[26] | (r[27] << 8), 9) << "result flips copy the flip count";
    EXPECT_EQ(r[14], 0);
    EXPECT_EQ(r[15], 0);
    // These 24 bytes are "pair 82" and "groups 90", which version 1 does not carry.
    EXPECT_TRUE(std::all_of(r.begin() + 82, r.begin() + 106, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(r[146] | r[147], 0);

    const TBytes v2 = GyroPacket(2, 'N', false, [](TPacketWriter& w, int) {
        w.Put32(16, 0x55667788).Put16(20, 4);
    });
    const TGyroDataModel m2(v2.data(), v2.size());
    // The record is reused on purpose of the next check: bytes 16 to 19 still hold the version 1
    // value, so they are zero only if the model clears them.
    m2.GetRecord(r);
    EXPECT_TRUE(std::all_of(r.begin() + 16, r.begin() + 20, [](std::uint8_t b) { return b == 0; }))
        << "version 2 has no indexer position";
    EXPECT_EQ(r[20] | (r[21] << 8) | (r[22] << 16) | (std::uint32_t(r[23]) << 24), 0x55667788u);
    EXPECT_EQ(m2.GetFlipCount(), 4);
    EXPECT_EQ(r[26] | (r[27] << 8), 4);
    EXPECT_EQ(r[146] | r[147], 0);
}

TEST(GyroDataModel, AccessorsReadTheNormalisedFields)
{
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const TBytes packet = GyroPacket(version, 'N', false, [](TPacketWriter& w, int v) {
            w.Put16(4, 54321).Put32(6, 1700000123);
            w.Put16(At("flips", v), 6);
            // In versions 1 and 2 both counts share one offset, and writing 0 there would wipe out
            // the 6 just stored. Those versions therefore report a result, while 3 and 4 have a
            // result count of 0 and do not.
            if (At("result flips", v) != At("flips", v))
                w.Put16(At("result flips", v), 0);
            const int accel = At("accel counts", v);
            // The cast keeps the two's complement bits, so the accessor must read the sums as
            // signed to return -123456.
            w.Put32(accel, static_cast<std::uint32_t>(-123456)).Put32(accel + 4, 654321).Put32(accel + 8, 42);
            w.Put16(At("temperature", v), static_cast<std::uint16_t>(-77));
            w.Put16(At("encoder spread", v), 15);
        });
        const TGyroDataModel model(packet.data(), packet.size());
        EXPECT_EQ(model.GetStationNumber(), 54321);
        EXPECT_EQ(model.GetTimestamp(), 1700000123u);
        EXPECT_EQ(model.GetFlipCount(), 6);
        EXPECT_EQ(model.HasResult(), version <= 2) << "versions 3 and 4 carry their own result flip count";
        EXPECT_TRUE(model.IsFinal());
        EXPECT_FALSE(model.IsIntermediate());
        std::array<std::int32_t, 3> sums{};
        std::int16_t temperature = 0;
        model.GetAccelSums(sums, temperature);
        EXPECT_EQ(sums, (std::array<std::int32_t, 3>{-123456, 654321, 42}));
        EXPECT_EQ(temperature, -77);
        EXPECT_TRUE(model.IsEncoderSpreadTooHigh());
        EXPECT_EQ(model.GetEncoderSpreadText(), "Encoder Spread Value Too High: 15");
    }
}

// The table fixes which text wins when several fatal bits are set: 0x84 gives the voltage text
// over the motor text, 0x41 high current over memory allocation, and 0x50 memory allocation over
// sensor timeout. The error code puts the transient byte above the fatal byte, so fatal 0x01 with
// transient 0x08 reads 0x0801. Transient bit 3 means a motion abort and bit 0 an early finish;
// 0x09 sets both.
TEST(GyroDataModel, ErrorBitsGiveTheirTexts)
{
    struct Case {
        std::uint8_t fatal, transient, abortCode;
        std::string errorText, fatalText, codeText, transientText;
        bool motionAbort, finishedEarly;
    };
    const Case cases[] = {
        {0x84, 0x00, 0, "Voltage Too Low", "0x84", "0x0084", "0x00", false, false},
        {0x01, 0x08, 0x3C, "High Current", "0x01", "0x0801", "0x08", true, false},
        {0x20, 0x01, 0, "Motor Failed", "0x20", "0x0120", "0x01", false, true},
        {0x41, 0x00, 0, "High Current", "0x41", "0x0041", "0x00", false, false},
        {0x50, 0x00, 0, "Memory Allocation", "0x50", "0x0050", "0x00", false, false},
        {0x10, 0x09, 0xA7, "Sensor Timeout", "0x10", "0x0910", "0x09", true, true},
        {0x00, 0x06, 0, "", "0x00", "0x0600", "0x06", false, false},
    };
    for (const Case& c : cases) {
        const TBytes packet = GyroPacket(4, 'n', false, [&](TPacketWriter& w, int) {
            w.Put8(12, c.fatal).Put8(13, c.transient).Put8(15, c.abortCode);
        });
        const TGyroDataModel m(packet.data(), packet.size());
        SCOPED_TRACE(c.codeText);
        EXPECT_EQ(m.GetErrorText(), c.errorText);
        EXPECT_EQ(m.GetFatalFlagsText(), c.fatalText);
        EXPECT_EQ(m.GetErrorCodeText(), c.codeText);
        EXPECT_EQ(m.GetTransientFlagsText(), c.transientText);
        EXPECT_EQ(m.HasFatalError(), c.fatal != 0);
        EXPECT_EQ(m.HasTransientFlags(), c.transient != 0);
        EXPECT_EQ(m.IsMotionAbort(), c.motionAbort);
        EXPECT_EQ(m.IsFinishedEarly(), c.finishedEarly);
        if (c.motionAbort) {
            // Two hex digits and the terminating zero.
            char code[3];
            std::snprintf(code, sizeof code, "%02X", c.abortCode);
            EXPECT_EQ(m.GetMotionAbortText(),
                      std::string("Reading Aborted Due To Motion Detection - Abort Code: 0x") + code);
        }
    }
}

TEST(GyroDataModel, SingleFatalBitTests)
{
    for (int bit = 0; bit < 8; ++bit) {
        const TBytes packet = GyroPacket(3, 'n', false, [&](TPacketWriter& w, int) {
            w.Put8(12, static_cast<std::uint8_t>(1 << bit));
        });
        const TGyroDataModel m(packet.data(), packet.size());
        EXPECT_EQ(m.IsHighCurrent(), bit == 0) << bit;
        // Four different bits report the same motor failure; the other fatal tests answer to one
        // bit each.
        EXPECT_EQ(m.IsMotorFailed(), bit == 1 || bit == 2 || bit == 3 || bit == 5) << bit;
        EXPECT_EQ(m.IsSensorTimeout(), bit == 4) << bit;
        EXPECT_EQ(m.IsMemoryAllocationError(), bit == 6) << bit;
        EXPECT_EQ(m.IsVoltageTooLow(), bit == 7) << bit;
    }
}

TEST(GyroDataModel, EncoderSpreadAboveFourteenIsTooHigh)
{
    for (const auto& [spread, tooHigh] : {std::pair{14, false}, {15, true}, {-1, false}, {300, true}}) {
        // The init capture makes a plain copy, because a structured binding cannot be captured by
        // reference in every language version. The value -1 is stored as 0xFFFF and must be read
        // as signed, or it would count as 65535 and be too high.
        const TBytes packet = GyroPacket(4, 'n', false, [&, spread = spread](TPacketWriter& w, int) {
            w.Put16(102, static_cast<std::uint16_t>(spread));
        });
        EXPECT_EQ(TGyroDataModel(packet.data(), packet.size()).IsEncoderSpreadTooHigh(), tooHigh) << spread;
    }
}

// The cases pin the order of the checks: type first, then version, then length. Each needs only
// the bytes it reads, so no input asks for 1 byte, a lone type byte asks for 2, and only a known
// version asks for its full length.
TEST(GyroDataModel, RefusesOtherTypesVersionsCrcsAndShortInput)
{
    struct Case {
        const char* name;
        TBytes bytes;
        std::string error;
    };
    TBytes damaged = GyroPacket(2);
    damaged[40] ^= 0x80;
    TBytes badVersionAndCrc = GyroPacket(4);
    // Changing the version after sealing also breaks the CRC, so the expected version error shows
    // that the version is judged first.
    badVersionAndCrc[1] = 5;
    const TBytes v3 = GyroPacket(3);
    const Case cases[] = {
        {"type M", GyroPacket(1, 'M'), "Unexpected Packet Type: M"},
        {"type ?", GyroPacket(1, '?'), "Unexpected Packet Type: ?"},
        {"type c", GyroPacket(1, 'c'), "Unexpected Packet Type: c"},
        {"version 5", badVersionAndCrc, "Unknown Packet Version: 5"},
        {"bad CRC", damaged, "Invalid Packet Checksum"},
        {"short", TBytes(v3.begin(), v3.end() - 1), "Packet Too Short: 143 Of 144 Bytes"},
        {"type only", TBytes{'N'}, "Packet Too Short: 1 Of 2 Bytes"},
        {"nothing", TBytes{}, "Packet Too Short: 0 Of 1 Bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeError([&] { TGyroDataModel(c.bytes.data(), c.bytes.size()); }), c.error) << c.name;
}

TEST(GyroDataModel, RebuildsFromItsPacketText)
{
    const TBytes packet = GyroPacket(1, 'N', true);
    const TGyroDataModel fromBytes(packet.data(), packet.size());
    // The packet was sealed low byte first, but its text has the CRC high byte first. Rebuilding
    // from that text must still give the same record, and lower-case digits must be accepted.
    std::string lower = fromBytes.GetPacketText();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const TGyroDataModel fromText(lower);
    const TGyroDataModel copy(fromText);
    TGyroDataModel::TRecord a{}, b{}, c{};
    fromBytes.GetRecord(a);
    fromText.GetRecord(b);
    copy.GetRecord(c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(fromText.GetPacketText(), fromBytes.GetPacketText()) << "text rebuilt in upper case";
    EXPECT_EQ(copy.GetPacketText(), fromBytes.GetPacketText());

    const std::string text = fromBytes.GetPacketText();
    // Two digits are one byte, so the text now holds 115 of the 116 bytes.
    EXPECT_EQ(DecodeError([&] { TGyroDataModel(text.substr(0, text.size() - 2)); }),
              "Packet Too Short: 115 Of 116 Bytes");
    EXPECT_EQ(DecodeError([&] { TGyroDataModel(text + "F"); }), "") << "a lone trailing digit is ignored";
}

TEST(GyroDataModel, EmptyModelHasNoResult)
{
    const TGyroDataModel empty;
    EXPECT_FALSE(empty.HasResult());
    EXPECT_EQ(empty.GetFlipCount(), 0);
    EXPECT_FALSE(empty.IsFinal());
    EXPECT_FALSE(empty.IsIntermediate());
    EXPECT_FALSE(empty.HasFatalError());
    EXPECT_EQ(empty.GetPacketText(), "");
    TGyroDataModel::TRecord r{};
    // Filled with ones so that the zeros checked below must have been written by the model.
    r.fill(0xFF);
    empty.GetRecord(r);
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(GyroDataModel, HasResultNeedsATypeAndAResultFlipCount)
{
    // Offset 22 is the result flip count in version 4. The flip count at 20 keeps its pattern in
    // both packets, so only the result count decides.
    const TBytes withResult = GyroPacket(4, 'n', false, [](TPacketWriter& w, int) { w.Put16(22, 3); });
    const TBytes without = GyroPacket(4, 'n', false, [](TPacketWriter& w, int) { w.Put16(22, 0); });
    EXPECT_TRUE(TGyroDataModel(withResult.data(), withResult.size()).HasResult());
    EXPECT_FALSE(TGyroDataModel(without.data(), without.size()).HasResult());
    EXPECT_TRUE(IsGyroPacketType(withResult.data()));
    // A single byte is enough for the type test.
    const std::uint8_t other[] = {'M'};
    EXPECT_FALSE(IsGyroPacketType(other));
}
