/*
 * Checks the simulator's CRC and LZW encoder against fixed values and against the routines in
 * reference. The CRC tests hold both implementations to the same constants, then look at the byte
 * order of an appended CRC. The LZW tests mostly encode an input, decode the stream with
 * reference::LzwDecode and compare the result with the input. Malformed and expanding streams go
 * through that decoder too, which must report the matching error or stop at a size limit.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/sim/lib/SimCrc.h"
#include "tests/sim/lib/SimLzw.h"
#include "tests/sim/tests/Reference.h"

using namespace qvsim;

namespace {

using TBytes = std::vector<std::uint8_t>;
TBytes Text(const std::string& s) { return {s.begin(), s.end()}; }

TBytes RandomBytes(std::size_t n, unsigned seed, int alphabet = 256)
{
    // A fixed seed repeats the same bytes on each run, but another standard library may map the
    // generator's numbers differently, so the tests rely on sizes and round trips rather than on
    // exact streams of this data.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(0, alphabet - 1);
    TBytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(d(gen));
    return out;
}

}  // namespace

TEST(SimCrc, MatchesTheCatalogueCheckValueAndEmptyInput)
{
    struct Case { std::string input; std::uint16_t crc; };
    const Case cases[] = {{"123456789", 0x29B1}, {"", 0xFFFF}, {"A", 0xB915}};
    for (const auto& c : cases) {
        const TBytes in = Text(c.input);
        EXPECT_EQ(Crc16CcittFalse(in), c.crc) << "input \"" << c.input << "\"";
        EXPECT_EQ(reference::Crc(in), c.crc) << "reference, input \"" << c.input << "\"";
    }
}

TEST(SimCrc, AppendedHighFirstChecksToZeroAndLowFirstOnlyAfterSwapping)
{
    TBytes high = Text("packet body");
    AppendCrc(high, ECrcOrder::HighFirst);
    // This CRC has no final XOR, so running it over the data and its own value, high byte first,
    // leaves 0.
    EXPECT_EQ(reference::Crc(high), 0);

    TBytes low = Text("packet body");
    AppendCrc(low, ECrcOrder::LowFirst);
    EXPECT_NE(reference::Crc(low), 0);
    std::swap(low[low.size() - 2], low[low.size() - 1]);
    EXPECT_EQ(low, high);
}

TEST(SimLzw, EmptyInputIsTheHeaderAndTheEndCodeOnly)
{
    // End code 257 while next is 257: eight one bits, then a one bit.
    EXPECT_EQ(LzwEncode({}), (TBytes{0x00, 0xFF, 0x01}));
}

TEST(SimLzw, EveryModeAndDictionarySizeDecodesWithTheReferenceDecoder)
{
    std::vector<std::pair<std::string, TBytes>> inputs = {
        {"one byte", Text("A")},
        {"repeat (string defined by its own code)", Text("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")},
        {"text", Text("TOBEORNOTTOBEORTOBEORNOT#TOBEORNOTTOBEORTOBEORNOT")},
        {"small alphabet, long", RandomBytes(30000, 7, 4)},
        {"random bytes", RandomBytes(9000, 11)},
        {"run", TBytes(70000, 0x55)},
    };
    const ELzwMode modes[] = {ELzwMode::Normal, ELzwMode::Wrap, ELzwMode::LiteralOnly};
    for (const auto& [name, input] : inputs) {
        for (int selector = 0; selector <= 3; ++selector) {
            for (ELzwMode mode : modes) {
                const TBytes stream = LzwEncode(input, {selector, mode});
                EXPECT_EQ(stream[0], selector);
                TBytes decoded;
                ASSERT_EQ(reference::LzwDecode(stream, decoded), reference::ELzwResult::Ok)
                    << name << ", selector " << selector << ", mode " << static_cast<int>(mode);
                EXPECT_EQ(decoded, input) << name << ", selector " << selector << ", mode " << static_cast<int>(mode);
            }
        }
    }
}

TEST(SimLzw, CompressesRepetitiveInputAndLiteralOnlyDoesNot)
{
    const TBytes input = RandomBytes(20000, 3, 4);
    // Four equally likely values carry two bits a byte, so 20000 bytes hold about 5000 bytes of
    // information; the limit of 10000 leaves room for codes longer than the ideal.
    EXPECT_LT(LzwEncode(input, {3, ELzwMode::Normal}).size(), input.size() / 2);
    EXPECT_GT(LzwEncode(input, {0, ELzwMode::LiteralOnly}).size(), input.size());
}

TEST(SimLzw, WrapModeLeavesOutTheClearCodeThatNormalModeSends)
{
    // Normal and wrap differ only once the 512-code dictionary fills up.
    const TBytes input = RandomBytes(20000, 5, 4);
    const TBytes normal = LzwEncode(input, {0, ELzwMode::Normal});
    const TBytes wrap = LzwEncode(input, {0, ELzwMode::Wrap});
    EXPECT_NE(normal, wrap);
    const TBytes shortInput = Text("short input never fills the dictionary");
    // These 38 characters can add at most one string each, far too few to fill 512 codes, so the
    // two modes must agree byte for byte.
    EXPECT_EQ(LzwEncode(shortInput, {0, ELzwMode::Normal}), LzwEncode(shortInput, {0, ELzwMode::Wrap}));
}

TEST(SimLzw, HostileStreamsAreRefusedOrBoundedByTheReferenceDecoder)
{
    const TBytes input = RandomBytes(500, 9, 8);
    TBytes out;
    const TBytes bad = LzwHostile(ELzwHostile::BadHeader, input);
    // Selectors 0 to 3 fit in the low two bits of the header, so a bit set in the upper six makes
    // it invalid.
    EXPECT_NE(bad[0] & 0xFC, 0);
    EXPECT_EQ(reference::LzwDecode(bad, out), reference::ELzwResult::BadHeader);

    EXPECT_EQ(reference::LzwDecode(LzwHostile(ELzwHostile::MissingEndCode, input), out), reference::ELzwResult::RanOut);

    const TBytes bomb = LzwHostile(ELzwHostile::Expanding, {}, 1u << 20);
    EXPECT_LT(bomb.size(), 6000u);
    // Fewer than 6000 bytes expand to 1048576; with an output limit the decoder must give up, and
    // without one the same stream decodes to its end.
    EXPECT_EQ(reference::LzwDecode(bomb, out, 6000), reference::ELzwResult::TooLong);
    ASSERT_EQ(reference::LzwDecode(bomb, out), reference::ELzwResult::Ok);
    // The buffer is shared by the decodes above, so this exact size also needs the decoder to drop
    // what an earlier one left.
    EXPECT_EQ(out.size(), 1u << 20);
}
