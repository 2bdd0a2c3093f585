/*
 * Checks the packet CRC on known values and against a second implementation in the test kit, then
 * checks how a packet's trailing CRC is verified. The last two bytes of a packet hold the CRC, and
 * either byte order is accepted. The check works in the caller's buffer and may swap those two
 * bytes, so the tests compare the whole buffer afterwards as well as the result.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/PacketCrc.h"
#include "tests/core/Packets/PacketTestKit.h"

namespace {

using packettest::TBytes;

TBytes Bytes(const std::string& s)
{
    return TBytes(s.begin(), s.end());
}

}  // namespace

TEST(Crc16Ccitt, MatchesTheCatalogueVectors)
{
    struct Case {
        TBytes input;
        std::uint16_t want;
    };
    // No input leaves the start value 0xFFFF. The last row appends the CRC 0x29B1 to its own
    // message, high byte first, which brings the result to zero.
    const Case cases[] = {
        {{}, 0xFFFF},
        {Bytes("123456789"), 0x29B1},
        {Bytes("A"), 0xB915},
        {{0x00}, 0xE1F0},
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9', 0x29, 0xB1}, 0x0000},
    };
    for (const Case& c : cases) {
        const std::uint16_t got = Crc16Ccitt(c.input.data(), static_cast<std::uint16_t>(c.input.size()));
        EXPECT_EQ(got, c.want) << "input " << packettest::Hex(c.input);
        EXPECT_EQ(packettest::Crc(c.input.data(), c.input.size()), c.want) << "test-side CRC disagrees";
    }
}

TEST(Crc16Ccitt, AgreesWithTheTestSideCrcOverLongData)
{
    // The product i * 131 repeats every 256 bytes in its low byte; adding i >> 7 makes later
    // blocks differ from the first.
    TBytes data(5000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
    EXPECT_EQ(Crc16Ccitt(data.data(), static_cast<std::uint16_t>(data.size())),
              packettest::Crc(data.data(), data.size()));
}

TEST(CheckPacketCrc, AcceptsHighByteFirstWithoutTouchingTheBuffer)
{
    const TBytes sent = packettest::TPacketWriter('s', 1, 18).Pattern(4, 12, 3).Seal(false);
    TBytes buffer = sent;
    EXPECT_TRUE(CheckPacketCrc(buffer.data(), static_cast<std::uint16_t>(buffer.size())));
    EXPECT_EQ(buffer, sent);
}

TEST(CheckPacketCrc, AcceptsLowByteFirstAndLeavesItHighByteFirst)
{
    const TBytes high = packettest::TPacketWriter('s', 1, 18).Pattern(4, 12, 11).Seal(false);
    TBytes buffer = packettest::TPacketWriter('s', 1, 18).Pattern(4, 12, 11).Seal(true);
    // With two equal CRC bytes both orders would give the same packet, and the test would prove
    // nothing.
    ASSERT_NE(buffer, high) << "pick a pattern whose CRC bytes differ";
    EXPECT_TRUE(CheckPacketCrc(buffer.data(), static_cast<std::uint16_t>(buffer.size())));
    EXPECT_EQ(buffer, high);
}

TEST(CheckPacketCrc, RefusesADamagedPacketAndLeavesItsCrcSwapped)
{
    TBytes buffer = packettest::TPacketWriter('s', 1, 18).Pattern(4, 12, 5).Seal(false);
    buffer[7] ^= 0x10;
    // The refused buffer is expected with bytes 16 and 17, its CRC, exchanged: the swap made to
    // try the other order is not undone on failure.
    TBytes swapped = buffer;
    std::swap(swapped[16], swapped[17]);
    EXPECT_FALSE(CheckPacketCrc(buffer.data(), static_cast<std::uint16_t>(buffer.size())));
    EXPECT_EQ(buffer, swapped);
}

TEST(CheckPacketCrc, RefusesLengthsTooShortToHoldACrc)
{
    // The pointer starts two bytes into the array, so a CRC sought at length - 2 would fall on
    // guard[0] to guard[2]. Those bytes must stay unchanged.
    std::uint8_t guard[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_FALSE(CheckPacketCrc(guard + 2, 0));
    EXPECT_FALSE(CheckPacketCrc(guard + 2, 1));
    EXPECT_EQ(guard[0], 0xAA);
    EXPECT_EQ(guard[1], 0xBB);
    EXPECT_EQ(guard[2], 0xCC);
}
