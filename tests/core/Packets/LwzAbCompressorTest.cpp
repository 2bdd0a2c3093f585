/*
 * Runs the LZW decoder on hand-packed, encoded, truncated and random streams and checks its
 * verdict, its output and where its writes stop. Streams come from byte literals, RandomBytes or
 * TLzwEncoder; Decode feeds them to the decoder and gathers the outcome in a TResult. The capacity
 * is a parameter, so the same helper serves roomy, exact, one-byte-short and random buffers.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Packets/LwzAbCompressor.h"
#include "tests/core/Packets/PacketTestKit.h"

namespace {

using packettest::TBytes;
using packettest::TLzwEncoder;

constexpr std::uint8_t Sentinel = 0xA5;
constexpr std::size_t GuardBytes = 64;

struct TResult {
    bool ok;
    TBytes output;
    bool guardIntact;
};

// Decodes into a buffer of `capacity` bytes followed by guard bytes that must
// stay untouched.
TResult Decode(const TBytes& stream, std::size_t capacity)
{
    // Everything starts as the sentinel, so a changed guard byte shows a write past the capacity.
    // The guard also keeps the buffer non-empty when the capacity is 0.
    std::vector<std::uint8_t> buffer(capacity + GuardBytes, Sentinel);
    // The length is narrowed to 16 bits, so a stream of 65536 bytes or more would reach the
    // decoder with the wrong size.
    TLwzAbCompressor decoder(static_cast<std::uint16_t>(stream.size()), stream.data(), buffer.data(), capacity);
    const bool ok = decoder.Decompress();
    // OutputCount() is read after Decompress(), so a failed run still yields the bytes decoded up
    // to that point.
    TResult r{ok, TBytes(buffer.begin(), buffer.begin() + decoder.OutputCount()), true};
    for (std::size_t i = capacity; i < buffer.size(); ++i)
        r.guardIntact = r.guardIntact && buffer[i] == Sentinel;
    return r;
}

TBytes RandomBytes(std::size_t n, unsigned seed, int alphabet = 256)
{
    std::mt19937 rng(seed);
    // Both bounds are inclusive, hence the minus one: an alphabet of 4 gives the values 0 to 3.
    std::uniform_int_distribution<int> d(0, alphabet - 1);
    TBytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(d(rng));
    return b;
}

TBytes Text(const std::string& s)
{
    return TBytes(s.begin(), s.end());
}

}  // namespace

TEST(LwzAbCompressor, HandMadeStreamsDecode)
{
    struct Case {
        const char* name;
        TBytes stream;
        TBytes want;
    };
    // At next 257, codes below 254 take 8 bits and the others 9. Code 257 becomes 257 + 254 = 511,
    // sent as 255 and then the low bit 1, which packs to 0xFF, 0x01.
    const Case cases[] = {
        // end code 257 at next 257: eight one bits, then a one bit
        {"header then end code", {0x00, 0xFF, 0x01}, {}},
        // 'a', then 257 (the string being defined: "a" + 'a'), then end 259
        {"code next-1 repeats the previous string and its first byte", {0x00, 0x61, 0xFF, 0xFE, 0x03}, Text("aaa")},
    };
    for (const Case& c : cases) {
        const TResult r = Decode(c.stream, 100);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.output, c.want) << c.name;
    }
}

TEST(LwzAbCompressor, RefusesABadHeaderBeforeAnyOutput)
{
    // Each of these has a bit set above the lowest two, outside the sizes 0 to 3. The bytes after
    // the header are a valid 'a' and end code, so only the header can cause the refusal.
    for (std::uint8_t header : {0x04, 0x80, 0xFC, 0x07}) {
        const TResult r = Decode({header, 0x61, 0xFF, 0x01}, 100);
        EXPECT_FALSE(r.ok) << "header " << int(header);
        EXPECT_TRUE(r.output.empty()) << "header " << int(header);
    }
    EXPECT_FALSE(Decode({}, 100).ok) << "no header at all";
}

TEST(LwzAbCompressor, RoundTripsEveryDictionarySizeAndMode)
{
    struct Case {
        int n;
        TLzwEncoder::EMode mode;
        TBytes data;
    };
    const TBytes noise = RandomBytes(5000, 1);
    const TBytes fewSymbols = RandomBytes(20000, 2, 4);
    std::string words;
    for (int i = 0; i < 600; ++i)
        words += "GYRO " + std::to_string(i % 37) + " FLIP ";
    const std::vector<TBytes> inputs = {noise, fewSymbols, Text(words), TBytes(3000, 0x00), Text("x")};
    std::vector<Case> cases;
    for (int n = 0; n < 4; ++n)
        for (auto mode : {TLzwEncoder::EMode::Normal, TLzwEncoder::EMode::ClearBeforeWrap,
                          TLzwEncoder::EMode::LiteralsOnly})
            for (const TBytes& data : inputs)
                cases.push_back({n, mode, data});

    for (const Case& c : cases) {
        TLzwEncoder encoder(c.n, c.mode);
        const TBytes stream = encoder.Encode(c.data);
        ASSERT_LT(stream.size(), 65536u);
        // The capacity is exactly the data size, so the decoder must still accept the end code
        // when the buffer is already full.
        const TResult r = Decode(stream, c.data.size());
        EXPECT_TRUE(r.ok) << "n " << c.n << " mode " << int(c.mode) << " size " << c.data.size();
        EXPECT_TRUE(r.output == c.data) << "n " << c.n << " mode " << int(c.mode) << " size " << c.data.size();
        EXPECT_TRUE(r.guardIntact);
    }
}

TEST(LwzAbCompressor, RoundTripInputsReallyWrapTheDictionary)
{
    // The round trips above only prove the wrap when their streams cross it.
    for (int n = 0; n < 4; ++n) {
        // The largest dictionary, n = 3, wraps after 4096 - 257 = 3839 codes, so 5000 bytes
        // suffice only while they repeat little.
        TLzwEncoder normal(n, TLzwEncoder::EMode::Normal);
        normal.Encode(RandomBytes(5000, 1));
        EXPECT_GE(normal.Wraps(), 1) << "n " << n;
    }
}

TEST(LwzAbCompressor, InputEndingBeforeTheEndCodeFailsButKeepsWhatWasDecoded)
{
    const TBytes data = Text("the quick brown fox jumps over the lazy dog");
    const TBytes stream = TLzwEncoder(0).Encode(data);
    // The end code is 9 bits wide here, so losing even the last byte breaks it.
    for (std::size_t cut = 1; cut <= 3; ++cut) {
        const TBytes shorter(stream.begin(), stream.end() - static_cast<long>(cut));
        const TResult r = Decode(shorter, 200);
        EXPECT_FALSE(r.ok) << "cut " << cut;
        ASSERT_LE(r.output.size(), data.size());
        EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), data.begin())) << "cut " << cut;
    }
}

TEST(LwzAbCompressor, OutputNeverPassesTheCapacity)
{
    struct Case {
        TLzwEncoder::EMode mode;
        std::size_t size;
    };
    // In Normal mode the codes for a run of 'z' cover 1, 2, 3 and more bytes. For 100 bytes, 13
    // codes cover 91 and the last covers 9, so a capacity of 99 runs out inside a string.
    const Case cases[] = {
        {TLzwEncoder::EMode::LiteralsOnly, 100},
        {TLzwEncoder::EMode::Normal, 100},
        {TLzwEncoder::EMode::Normal, 6000},  // long repeated strings: the walk overflows
    };
    for (const Case& c : cases) {
        const TBytes data(c.size, 'z');
        const TBytes stream = TLzwEncoder(0, c.mode).Encode(data);
        const TResult exact = Decode(stream, c.size);
        EXPECT_TRUE(exact.ok) << c.size;
        const TResult tooSmall = Decode(stream, c.size - 1);
        EXPECT_FALSE(tooSmall.ok) << c.size;
        EXPECT_TRUE(tooSmall.guardIntact) << c.size;
        EXPECT_LE(tooSmall.output.size(), c.size - 1);
    }
}

TEST(LwzAbCompressor, GarbageStreamsEndWithinTheirBuffers)
{
    std::mt19937 rng(7);
    for (int run = 0; run < 3000; ++run) {
        TBytes stream = RandomBytes(1 + rng() % 300, static_cast<unsigned>(run) + 100);
        // Keeping the low two bits makes the header valid, so the random codes after it are really
        // decoded.
        stream[0] &= 0x03;
        const std::size_t capacity = rng() % 700;
        const TResult r = Decode(stream, capacity);
        EXPECT_TRUE(r.guardIntact) << "run " << run;
        EXPECT_LE(r.output.size(), capacity);
    }
}
