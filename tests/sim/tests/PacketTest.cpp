// Every packet kind and layout version, decoded by the test's own reading of
// the layouts: type, version, size, each field at its offset, CRC.
#include <gtest/gtest.h>

#include "tests/sim/lib/SimPackets.h"
#include "tests/sim/tests/Reference.h"

using namespace qvsim;
using reference::S16;
using reference::S32;
using reference::U;

namespace {

// The ASSERT here ends only this helper, not the calling test. After a size mismatch the caller
// carries on with its own field checks, where U reads through at() and throws instead of running
// past the end.
void ExpectFrame(const TBytes& p, char type, int version, std::size_t size)
{
    ASSERT_EQ(p.size(), size);
    EXPECT_EQ(p[0], static_cast<std::uint8_t>(type));
    EXPECT_EQ(p[1], version);
    // The size field counts the whole packet, CRC included: an 18-byte status packet has 0x12 0x00
    // at offsets 2 and 3.
    EXPECT_EQ(U(p, 2, 2), size);
    EXPECT_TRUE(reference::CrcHighFirst(p)) << "CRC of a " << type << " packet, version " << version;
}

}  // namespace

TEST(SimPackets, StatusLayout)
{
    TSimStatus s;
    s.station = 321;
    s.modeChar = 'T';
    s.modeFlags = 0x0004;
    const TBytes p = StatusPacket(s);
    // The flags word at 14 is the last field, so 16 bytes of content and two of CRC make 18.
    ExpectFrame(p, 's', 1, 18);
    EXPECT_EQ(U(p, 4, 2), 321u);
    EXPECT_EQ(U(p, 6, 4), s.word6);
    EXPECT_EQ(U(p, 10, 2), s.word10);
    EXPECT_EQ(p[12], 'T');
    EXPECT_EQ(p[13], s.byte13);
    EXPECT_EQ(U(p, 14, 2), 0x0004u);
}

TEST(SimPackets, DigestLayoutsOfBothVersions)
{
    TSimDigest d;
    d.serial = "AB12";
    d.toolTime = 1712345678;
    for (int version : {1, 2}) {
        const TBytes p = DigestPacket(d, version);
        // Version 2 ends with words at 56, 58, 60 and 62, then the CRC at 64, hence 66 bytes.
        // Version 1 has only the word at 56, so its CRC sits at 58 and the size is 60.
        ExpectFrame(p, 'L', version, version == 2 ? 66 : 60);
        EXPECT_EQ(U(p, 6, 4), 1712345678u);
        // The explicit length of 8 keeps the zero padding in the expected string. Built from the
        // literal alone, it would stop at the first NUL and hold four characters, and the
        // comparison with eight bytes would fail.
        EXPECT_EQ(std::string(p.begin() + 12, p.begin() + 20), std::string("AB12\0\0\0\0", 8));
        EXPECT_EQ(U(p, 20, 2), d.versionX1000);
        EXPECT_EQ(U(p, 22, 2), d.revision);
        EXPECT_EQ(U(p, 28, 4), d.systemFlags);
        EXPECT_EQ(U(p, 32, 4), d.calibrationChecksum);
        EXPECT_EQ(U(p, 44, 4), d.memoryUsed);
        EXPECT_EQ(U(p, 48, 4), d.memorySize);
        EXPECT_EQ(U(p, 52, 4), d.word52);
        if (version == 2) {
            EXPECT_EQ(U(p, 56, 2), d.word56);
            EXPECT_EQ(U(p, 58, 2), d.word58);
            EXPECT_EQ(U(p, 60, 2), d.word60);
            EXPECT_EQ(U(p, 62, 2), d.word62);
        } else {
            EXPECT_EQ(U(p, 56, 2), d.word60);  // the version-1 word that moves to 60
        }
    }
}

TEST(SimPackets, SystemInfoLayoutsOfBothVersions)
{
    TSimSystemInfo s;
    for (int version : {1, 2}) {
        const TBytes p = SystemInfoPacket(s, version);
        ExpectFrame(p, 'i', version, version == 2 ? 64 : 62);
        EXPECT_EQ(U(p, 42, 2), s.toolCurrent);
        EXPECT_EQ(U(p, 44, 2), s.systemVoltage);
        // Version 1 has no word at 46, so every later field sits two bytes lower: the temperature
        // moves from 48 to 46 and the last word from 60 to 58. That is also the difference between
        // 64 and 62 bytes.
        const std::size_t shift = version == 2 ? 0 : 2;
        if (version == 2) {
            EXPECT_EQ(U(p, 46, 2), s.word46);
        }
        EXPECT_EQ(U(p, 48 - shift, 2), s.temperature);
        EXPECT_EQ(U(p, 50 - shift, 2), s.word50);
        EXPECT_EQ(U(p, 52 - shift, 2), s.batteryVoltage);
        EXPECT_EQ(U(p, 54 - shift, 2), s.externalVoltage);
        EXPECT_EQ(U(p, 60 - shift, 2), s.word60);
    }
}

TEST(SimPackets, SurveySettingsAndAccelLayouts)
{
    TSimSurveySettings s;
    s.type = '2';
    // A negative count shows that the field is written as a signed 16-bit value: -3 goes out as FD
    // FF, which S16 turns back into -3 while U would give 65533.
    s.flipCount = -3;
    s.filterCode = 10;
    s.optimalBinCount = 77;
    s.binCounts = {11, 22, 33};
    const TBytes p = SurveySettingsPacket(s);
    ExpectFrame(p, '2', 4, 100);
    EXPECT_EQ(S16(p, 50), -3);
    EXPECT_EQ(S32(p, 54), s.values54[0]);
    // Eight 32-bit values start at 54, so the last is at 54 + 7 * 4 = 82 and ends at 86, just
    // where the filter code begins. Checking the first and last pins both the start and the
    // spacing.
    EXPECT_EQ(S32(p, 82), s.values54[7]);
    EXPECT_EQ(U(p, 86, 2), 10u);
    EXPECT_EQ(U(p, 90, 2), 77u);
    EXPECT_EQ(U(p, 92, 2), 11u);
    EXPECT_EQ(U(p, 94, 2), 22u);
    EXPECT_EQ(U(p, 96, 2), 33u);

    TSimAccel a;
    a.type = 'a';
    const TBytes q = AccelPacket(a);
    ExpectFrame(q, 'a', 1, 42);
    for (int i = 0; i < 3; ++i) {
        // The two triples of 32-bit values fill 14 to 25 and 26 to 37 without a gap. The
        // temperature follows at 38 and the CRC at 40, which gives the 42 bytes.
        EXPECT_EQ(S32(q, 14 + 4 * i), a.first[i]);
        EXPECT_EQ(S32(q, 26 + 4 * i), a.second[i]);
    }
    EXPECT_EQ(S16(q, 38), a.temperature);
}

TEST(SimPackets, GyroLayoutsOfAllFourVersions)
{
    // Offset of each field in each version (0: not in that version), as the
    // layouts list them: indexer, word 20, flips, result flips, bins, first
    // sums, second sums, 58, 66, 82, 90, spread, accel, temperature, 122, 146.
    struct Layout { int version; std::size_t size; int off[16]; };
    // Two equal offsets in a row mean that the version has one word for both fields. Each size is
    // the end of the last field plus two CRC bytes: in version 3 the six 32-bit values from 118
    // end at 142, giving 144, and version 4 puts one more word at 142, giving 146.
    const Layout layouts[] = {
        {1, 116, {14, 14, 18, 18, 20, 26, 38, 50, 58, 0, 0, 74, 76, 88, 90, 0}},
        {2, 142, {0, 16, 20, 20, 22, 28, 40, 52, 60, 76, 84, 100, 102, 114, 116, 0}},
        {3, 144, {16, 0, 20, 22, 24, 30, 42, 54, 62, 78, 86, 102, 104, 116, 118, 0}},
        {4, 146, {16, 0, 20, 22, 24, 30, 42, 54, 62, 78, 86, 102, 104, 116, 118, 142}},
    };
    TSimGyro g;
    g.type = 'n';
    g.station = 42;
    g.fatal = 0x10;
    g.transient = 0x08;
    g.motionAbort = 0x33;
    g.indexer = 7200;
    g.word20 = -99;
    g.flipCount = 3;
    g.resultFlipCount = 2;
    for (const auto& l : layouts) {
        if (l.version == 1) g.word20 = g.indexer;  // one shared word in version 1
        const TBytes p = GyroPacket(g, l.version);
        ExpectFrame(p, 'n', l.version, l.size);
        EXPECT_EQ(U(p, 4, 2), 42u);
        EXPECT_EQ(U(p, 6, 4), g.timestamp);
        EXPECT_EQ(p[12], 0x10);
        EXPECT_EQ(p[13], 0x08);
        // In version 1 the indexer already starts at 14, so these two bytes exist on their own
        // only from version 2 on.
        if (l.version > 1) {
            EXPECT_EQ(p[14], g.byte14);
            EXPECT_EQ(p[15], 0x33);
        }
        const auto* o = l.off;
        if (o[0]) {
            EXPECT_EQ(S32(p, o[0]), g.indexer) << "version " << l.version;
        }
        if (o[1]) {
            EXPECT_EQ(S32(p, o[1]), g.word20) << "version " << l.version;
        }
        EXPECT_EQ(U(p, o[2], 2), g.flipCount);
        // Versions 1 and 2 have a single flip word, which must hold flipCount. The two counts are
        // set to 3 and 2, so a packet that swapped them in versions 3 and 4 would fail.
        if (o[3] != o[2]) {
            EXPECT_EQ(U(p, o[3], 2), g.resultFlipCount);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(U(p, o[4] + 2 * i, 2), g.binCounts[i]) << "version " << l.version;
            EXPECT_EQ(S32(p, o[5] + 4 * i), g.gyroSums1[i]) << "version " << l.version;
            EXPECT_EQ(S32(p, o[6] + 4 * i), g.gyroSums2[i]) << "version " << l.version;
            EXPECT_EQ(S32(p, o[12] + 4 * i), g.accelSums[i]) << "version " << l.version;
        }
        EXPECT_EQ(S32(p, o[7] + 4), g.values58[1]);
        // The eighth 16-bit value lies 7 * 2 = 14 bytes into its group; a wrong element width or
        // count would move it.
        EXPECT_EQ(S16(p, o[8] + 14), g.values66[7]);
        if (o[9]) {
            EXPECT_EQ(S32(p, o[9] + 4), g.values82[1]);
        }
        if (o[10]) {
            EXPECT_EQ(S16(p, o[10] + 14), g.values90[7]);
        }
        EXPECT_EQ(S16(p, o[11]), g.encoderSpread);
        EXPECT_EQ(S16(p, o[13]), g.temperature);
        // The sixth 32-bit value ends 24 bytes into its group, where the CRC starts in versions 1
        // to 3 and the extra word starts in version 4.
        EXPECT_EQ(S32(p, o[14] + 20), g.values122[5]);
        if (o[15]) {
            EXPECT_EQ(U(p, o[15], 2), g.word146);
        }
    }
}

TEST(SimPackets, CompressedPacketCarriesTheWholeInnerPacket)
{
    const TBytes inner = GyroPacket(TSimGyro{}, 1);
    // There are as many selectors as the two size bits of the decoder's header byte can tell
    // apart, which stand for tables of 512, 1024, 2048 and 4096 codes.
    for (int selector = 0; selector <= 3; ++selector) {
        const TBytes c = CompressPacket(inner, {selector, ELzwMode::Normal}, ECrcOrder::LowFirst);
        EXPECT_EQ(c[0], 'c');
        EXPECT_EQ(U(c, 2, 2), c.size());
        TBytes high = c;
        // The packet was built with its CRC low byte first, while CrcHighFirst wants the other
        // order. The swap is done on a copy so that the decoder below still gets the packet as it
        // was made.
        std::swap(high[high.size() - 2], high[high.size() - 1]);
        EXPECT_TRUE(reference::CrcHighFirst(high));
        // The decoder's input runs from offset 6 to the end, CRC bytes included.
        TBytes decoded;
        // The decoder returns at the end code, so bytes left behind it do no harm. A stream
        // without that code would not give Ok but, for example, RanOut.
        ASSERT_EQ(reference::LzwDecode(TBytes(c.begin() + 6, c.end()), decoded), reference::ELzwResult::Ok);
        EXPECT_EQ(decoded, inner);
    }
}

TEST(SimPackets, HexTextInBothCasesDecodesToThePacket)
{
    const TBytes p = StatusPacket(TSimStatus{});
    for (bool lower : {false, true}) {
        const std::string text = HexText(p, lower);
        // Two digits for each of the 18 bytes, with no line breaks or prompt added.
        EXPECT_EQ(text.size(), 36u);
        EXPECT_EQ(text.substr(0, 2), "73");
        EXPECT_EQ(text.find_first_of(lower ? "ABCDEF" : "abcdef"), std::string::npos);
        // FromHex returns an empty optional on an odd length or a bad digit, and that never equals
        // a packet, so malformed text fails here too.
        EXPECT_EQ(reference::FromHex(text), p);
    }
}

TEST(SimPackets, FaultsDamageExactlyWhatTheyName)
{
    const TBytes p = StatusPacket(TSimStatus{});
    struct Case {
        const char* name;
        TSimPacketFault fault;
        // Whether the CRC is expected to check out as it stands, and after its two bytes are
        // swapped.
        bool crcHigh, crcLow;
        std::size_t size;
    };
    TSimPacketFault low, bad, size, cut;
    low.crcLowFirst = true;
    bad.badCrc = true;
    // Only the size field lies: the packet keeps its 18 bytes, and its CRC must still check out
    // over the changed field.
    size.sizeField = 51;
    // Cutting five of 18 bytes leaves 13, and the last two of those are no longer the CRC, so
    // neither byte order may pass.
    cut.truncate = 5;
    const Case cases[] = {
        {"none", {}, true, false, 18},
        {"low byte first", low, false, true, 18},
        {"bad CRC", bad, false, false, 18},
        {"size field", size, true, false, 18},
        {"truncated", cut, false, false, 13},
    };
    for (const auto& c : cases) {
        const TBytes f = ApplyPacketFault(p, c.fault);
        ASSERT_EQ(f.size(), c.size) << c.name;
        TBytes swapped = f;
        std::swap(swapped[swapped.size() - 2], swapped[swapped.size() - 1]);
        EXPECT_EQ(reference::CrcHighFirst(f), c.crcHigh) << c.name;
        // The swapped result counts only in rows that do not expect the normal order. Were the two
        // CRC bytes equal, a good packet would pass both ways, and such a row should not fail for
        // it.
        EXPECT_EQ(reference::CrcHighFirst(swapped) && !c.crcHigh, c.crcLow) << c.name;
    }
    EXPECT_EQ(U(ApplyPacketFault(p, size), 2, 2), 51u);

    TSimPacketFault hex;
    hex.nonHexInHeader = true;
    hex.junkPairsBeforeStart = 3;
    const std::string text = HexFraming(p, hex, false);
    EXPECT_EQ(text.substr(0, 6), "707070");
    // The three junk pairs take six characters, so the packet's text starts at 6. It would
    // normally begin "7301", for 's' and version 1; the fault puts a 'G', which is no hex digit,
    // in the version byte.
    EXPECT_EQ(text.substr(6, 4), "73G1");
}
