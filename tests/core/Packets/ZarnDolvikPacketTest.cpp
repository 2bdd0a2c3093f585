// The packet reader on a scripted link driven by a manual clock: every byte
// the tool would send is queued up front, so the reads end as soon as the
// script runs dry and their deadlines are exact ticks.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Packets/RxPacketException.h"
#include "core/Packets/ZarnDolvikPacket.h"
#include "platform/Clock.h"
#include "tests/core/Packets/PacketTestKit.h"
#include "tests/core/Packets/ScriptedTool.h"
#include "tests/support/CapturedLog.h"

namespace {

using packettest::Hex;
using packettest::TBytes;
using packettest::TLzwEncoder;
using packettest::TPacketWriter;

// The message of the receive error `read` throws, or "" when none.
template <typename Read>
std::string RxError(Read read)
{
    // Receive errors alone become text; an exception of another type escapes and fails the test.
    // An expected "" in the tables therefore means that the read finished normally.
    try {
        read();
    } catch (const ERxPacketException& e) {
        return e.what();
    }
    return "";
}

// Of the 18 bytes, the first four are type, version and size, and the last two are the CRC that
// Seal adds. lowFirst changes just the order of those two, so both variants carry the same
// contents.
TBytes Status(bool lowFirst = false)
{
    return TPacketWriter('s', 1, 18).Put16(4, 812).Put8(12, 'T').Put16(14, 6).Seal(lowFirst);
}

// The pattern covers bytes 4 to 113 and the CRC takes 114 and 115. Bytes 12 and 13 are set after
// the pattern, which would otherwise overwrite them, and before Seal, which has to see the final
// contents.
TBytes GyroV1(bool lowFirst = false)
{
    TPacketWriter w('N', 1, 116);
    w.Pattern(4, 110, 0x21).Put8(12, 0).Put8(13, 0);
    return w.Seal(lowFirst);
}

// A 'c' packet whose stream is made by hand: decodes to `decoded`.
TBytes CompressedAs(const TBytes& decoded, int n = 0, TLzwEncoder::EMode mode = TLzwEncoder::EMode::Normal)
{
    return packettest::CompressedPacket(decoded, TLzwEncoder(n, mode));
}

// Taking the first packet by value leaves the caller's copy unchanged, so the tests can go on
// using it as the expected result.
TBytes Concat(TBytes a, const TBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The clock comes before its override and both before the tool, whose idle reads sleep on
// qvp::Clock(). With the manual clock in force such a sleep moves the test's time forward without
// waiting.
class PacketReader : public ::testing::Test {
protected:
    qvp::TManualClock clock{1'000'000};
    qvp::TClockOverride use{clock};
    TCapturedLog software;
    TCapturedLog comm;
    TConnectionState state{software, comm};
    TScriptedTool tool{comm, state};
    TZarnDolvikPacket reader{software};
    // The 64 bytes past the largest capacity are there so that buffer[capacity] exists for a
    // capacity of 6000 and can serve as a guard byte.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(6000 + 64, 0xEE);

    void SetUp() override { state.SetDirect(); }

    // Binary framing: the start byte has been taken, the rest is queued.
    std::string ReadBinary(const TBytes& wire, std::size_t capacity)
    {
        tool.SetReadBinary();
        // The wire must hold at least the start byte, which is passed as an argument and so must
        // not be queued again. Nothing is purged here: bytes left from an earlier read would come
        // first.
        tool.Send(TBytes(wire.begin() + 1, wire.end()));
        return RxError([&] { reader.ReadBinaryPacket(wire[0], tool, buffer.data(), capacity); });
    }
    std::string ReadHex(const std::string& text, std::size_t capacity)
    {
        tool.SetReadAscii();
        std::uint8_t start = 0;
        tool.Send(text);
        // The allowed set is made from the text's own first pair, "73" giving 's'. The text must
        // therefore begin with two hex digits, or std::stoi may throw before the reader is called.
        if (!reader.SyncHexStart(tool, std::string(1, static_cast<char>(std::stoi(text.substr(0, 2), nullptr, 16))),
                                 start))
            return "no start";
        return RxError([&] { reader.ReadHexPacket(start, tool, buffer.data(), capacity); });
    }
    TBytes Packet(std::size_t size) const { return TBytes(buffer.begin(), buffer.begin() + size); }
};

}  // namespace

TEST_F(PacketReader, BinaryPacketsArriveIntactWithTheirCrcHighByteFirst)
{
    struct Case {
        const char* name;
        TBytes wire;
        TBytes want;
        std::size_t capacity;
    };
    // A size equal to the capacity is accepted, here 116 in 116. The low-byte-first rows expect
    // the high-byte-first packet in the buffer, while the read text must still show the wire as it
    // came.
    const TBytes gyro = GyroV1();
    const Case cases[] = {
        {"status", Status(), Status(), 50},
        {"low byte first", Status(true), Status(), 50},
        {"size equal to the capacity", gyro, gyro, 116},
        {"gyro in low byte first", GyroV1(true), gyro, 6000},
    };
    for (const Case& c : cases) {
        // Refilled for each row, since bytes of a longer packet from an earlier row could lie
        // where a later row looks for its guard byte.
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_EQ(ReadBinary(c.wire, c.capacity), "") << c.name;
        EXPECT_EQ(Packet(c.want.size()), c.want) << c.name;
        EXPECT_EQ(reader.GetReadText(), Hex(c.wire)) << c.name << ": start byte and the binary traces";
        EXPECT_EQ(buffer[c.capacity], 0xEE) << c.name << ": nothing written past the capacity";
    }
}

TEST_F(PacketReader, BinaryFaultsGiveTheirReceiveErrors)
{
    const TBytes status = Status();
    TBytes damaged = status;
    // Flips one bit of the body after the CRC was written, so the framing stays good and the
    // checksum alone can notice.
    damaged[6] ^= 0x01;
    TBytes tiny = status;
    // Bytes 2 and 3 hold the size, low byte first, and byte 3 is already 0, so the packet now
    // claims 5 bytes. Four header bytes and a two-byte CRC need 6.
    tiny[2] = 5;
    TBytes zero = status;
    zero[2] = 0;
    struct Case {
        const char* name;
        TBytes wire;
        std::size_t capacity;
        std::string error;
        std::string logged;
    };
    // The short body has 14 of 18 bytes. The start byte, version and size take four of them, which
    // leaves 10 of the 14 still expected. In the row without a size, one of its two bytes does
    // arrive, and half a size counts as none.
    const Case cases[] = {
        {"size one above the capacity", status, 17, "Corrupted Packet: Packet Size Impossible", ""},
        {"size below a header and CRC", tiny, 50, "Corrupted Packet: Packet Size Impossible", ""},
        {"size zero", zero, 50, "Corrupted Packet: Packet Size Impossible", ""},
        {"no version", TBytes{'s'}, 50, "Did Not Receive: Packet Version", "Packet Version Not Read"},
        {"no size", TBytes{'s', 1, 18}, 50, "Did Not Receive: Packet Size", "Packet Size Not Read"},
        {"short body", TBytes(status.begin(), status.end() - 4), 50,
         "Incomplete Packet: Read 10/14. Ascii Data Not Read", "Incomplete Packet Read"},
        {"bad CRC", damaged, 50, "Corrupted Packet: Invalid CRC", "Corrupted Data Packet"},
    };
    for (const Case& c : cases) {
        // A packet refused for its size can leave its body queued, and the next row would read
        // those bytes as its version and size.
        tool.PurgeRx();
        EXPECT_EQ(ReadBinary(c.wire, c.capacity), c.error) << c.name;
    }
    // The log gathers the lines of all rows, so it is searched once after the loop. Rows with an
    // empty logged text make no claim about it.
    const std::string log = software.Text();
    for (const Case& c : cases)
        if (!c.logged.empty()) {
            EXPECT_NE(log.find(":Erro:" + c.logged), std::string::npos) << c.logged;
        }
}

TEST_F(PacketReader, VersionWaitIsThreeSecondsWhateverTheConnectionType)
{
    state.SetModem();  // 18 s units
    const std::uint64_t before = clock.TickMs();
    // Only the start byte exists, so nothing is queued and each read attempt moves the manual
    // clock by the tool's 250 ms.
    EXPECT_EQ(ReadBinary(TBytes{'N'}, 6000), "Did Not Receive: Packet Version");
    const std::uint64_t waited = clock.TickMs() - before;
    EXPECT_GE(waited, 3000u);
    // Twelve idle steps of 250 ms make 3000 ms, and the limit leaves room for two more. A wait of
    // one 18 s modem unit would be far beyond it.
    EXPECT_LT(waited, 3000u + 500u);
}

TEST_F(PacketReader, CompressedBinaryPacketsExpandInPlace)
{
    const TBytes gyro = GyroV1();
    // A tail after the packet makes the stream long enough to wrap the
    // smallest dictionary; the packet's own size field ends it.
    const TBytes wrapped = Concat(gyro, packettest::Noise(400));
    // The probe uses the settings that CompressedAs has by default, so it stands for the stream of
    // the wrap row. Without this check a shorter tail could stop wrapping the dictionary and that
    // row would still pass.
    TLzwEncoder probe(0);
    probe.Encode(wrapped);
    ASSERT_GE(probe.Wraps(), 1);

    struct Case {
        const char* name;
        TBytes wire;
        TBytes want;
        TBytes decoded;  // as the stream gave it, before the CRC check
    };
    // In the wrap row the 400 tail bytes appear neither in the buffer check nor in the read text,
    // which ends where the gyro's size field says. With a swapped inner CRC, want and decoded
    // differ in the last two bytes alone.
    const Case cases[] = {
        {"gyro", CompressedAs(gyro), gyro, gyro},
        {"gyro with a dictionary wrap", CompressedAs(wrapped), gyro, gyro},
        {"inner CRC low byte first", CompressedAs(GyroV1(true), 2), gyro, GyroV1(true)},
        {"literals only", CompressedAs(Status(), 3, TLzwEncoder::EMode::LiteralsOnly), Status(), Status()},
        {"outer CRC low byte first", packettest::CompressedPacket(gyro, TLzwEncoder(1), true), gyro, gyro},
    };
    // No purge is needed between these rows, as a good read takes the whole outer packet and
    // leaves the queue empty.
    for (const Case& c : cases) {
        EXPECT_EQ(ReadBinary(c.wire, 6000), "") << c.name;
        EXPECT_EQ(Packet(c.want.size()), c.want) << c.name;
        EXPECT_EQ(reader.GetReadText(), Hex(c.decoded)) << c.name << ": the decoded packet in upper case";
    }
}

TEST_F(PacketReader, CompressedBinaryFaultsGiveTheirReceiveErrors)
{
    TBytes badInner = GyroV1();
    // Changed after sealing but before compression: the outer CRC is computed over the damaged
    // data's stream and holds, so the fault shows up only in the inner check.
    badInner[50] ^= 0x40;
    const TBytes stream = TLzwEncoder(0).Encode(GyroV1());
    // The outer packet is intact but its stream stops before the end code.
    TPacketWriter truncated('c', 1, 6 + (stream.size() - 3) + 2);
    for (std::size_t i = 0; i + 3 < stream.size(); ++i)
        truncated.Put8(6 + i, stream[i]);
    TPacketWriter badHeader('c', 1, 6 + stream.size() + 2);
    for (std::size_t i = 0; i < stream.size(); ++i)
        badHeader.Put8(6 + i, stream[i]);
    // Replaces the first stream byte that the loop has just written. Seal is called later, in the
    // table, so the outer CRC covers the new value and the decoder is the one to refuse it.
    badHeader.Put8(6, 0x04);
    TBytes claimsMore = GyroV1();
    claimsMore[2] = 200;  // the size field promises more than was decoded
    TBytes claimsTooLittle = GyroV1();
    // The inner size is now 5, too small for header and CRC. The inner CRC no longer matches
    // either, but the expected error shows that the size is judged first.
    claimsTooLittle[2] = 5;
    claimsTooLittle[3] = 0;
    struct Case {
        const char* name;
        TBytes wire;
        std::size_t capacity;
        std::string error;
    };
    // The oversized row decodes to 116 + 300 = 416 bytes against a capacity of 400. Its inner
    // packet would fit, so the capacity limits all that the stream produces and not just the
    // packet at its front.
    const Case cases[] = {
        {"damaged inner packet", CompressedAs(badInner), 6000, "Corrupted Packet: Decompresed Data Corrupt"},
        {"stream without end code", truncated.Seal(), 6000, "Corrupted Packet: Failed To Decompress"},
        {"output larger than the buffer", CompressedAs(Concat(GyroV1(), TBytes(300, 'z'))), 400,
         "Corrupted Packet: Failed To Decompress"},
        {"inner size beyond the decoded bytes", CompressedAs(claimsMore), 6000,
         "Corrupted Packet: Failed To Decompress"},
        {"inner size below a header", CompressedAs(claimsTooLittle), 6000, "Corrupted Packet: Failed To Decompress"},
        {"bad stream header byte", badHeader.Seal(), 6000, "Corrupted Packet: Failed To Decompress"},
    };
    for (const Case& c : cases) {
        tool.PurgeRx();
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_EQ(ReadBinary(c.wire, c.capacity), c.error) << c.name;
        EXPECT_EQ(buffer[c.capacity], 0xEE) << c.name;
    }
    const std::string log = software.Text();
    EXPECT_NE(log.find(":Erro:Failed To Decompress"), std::string::npos);
}

TEST_F(PacketReader, HexSyncSkipsToAnAllowedStartByte)
{
    struct Case {
        const char* name;
        std::string text;
        std::string allowed;
        bool found;
        std::uint8_t start;
        std::size_t unread;
    };
    // Characters before the first hex digit are passed over, but once a digit has been taken, a
    // bad second character ends the search. Four pairs are tried: in "7A7B7C7D73" they use up 8
    // characters, so the good "73" behind them stays unread.
    const Case cases[] = {
        {"upper case", "73", "s", true, 's', 0},
        {"noise before the first digit", "xx>]\r\n4E01", "Nnc", true, 'N', 2},
        {"lower case second digit", "4e", "N", true, 'N', 0},
        {"three bad pairs skipped", "7A7B7C73", "s", true, 's', 0},
        {"four bad pairs", "7A7B7C7D73", "s", false, 0, 2},
        {"not a digit after the first", "7x", "s", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The four-bad-pairs row leaves "73" behind, which the next row would take for its start
        // byte and so succeed where it must fail.
        tool.PurgeRx();
        tool.SetReadAscii();
        tool.Send(c.text);
        std::uint8_t start = 0;
        EXPECT_EQ(reader.SyncHexStart(tool, c.allowed, start), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(start, c.start) << c.name;
        }
        EXPECT_EQ(tool.Unread(), c.unread) << c.name;
    }
}

TEST_F(PacketReader, HexSyncLogsWhatWasMissing)
{
    // The three calls fail in turn for want of a first digit, of a second digit, and of an allowed
    // pair. Each uses up what was sent, so none disturbs the next. Missing characters are logged
    // as warnings, wrong ones as an error.
    std::uint8_t start = 0;
    tool.Send("");
    EXPECT_FALSE(reader.SyncHexStart(tool, "s", start));
    tool.Send("7");
    EXPECT_FALSE(reader.SyncHexStart(tool, "s", start));
    tool.Send("7A7B7C7D");
    EXPECT_FALSE(reader.SyncHexStart(tool, "s", start));
    const std::string log = software.Text();
    EXPECT_NE(log.find(":Warn:First Byte Not Found"), std::string::npos);
    EXPECT_NE(log.find(":Warn:Second Byte Not Found"), std::string::npos);
    EXPECT_NE(log.find(":Erro:Byte Not Found"), std::string::npos);
}

TEST_F(PacketReader, HexPacketsReadInEitherCase)
{
    const TBytes status = Status();
    struct Case {
        const char* name;
        std::string text;
        TBytes want;
        std::string readText;
    };
    // For a plain packet the read text is the characters as they came, with their case and CRC
    // order. For a compressed one it is made anew from the decoded bytes, hence upper case even
    // when the wire was lower case.
    const Case cases[] = {
        {"upper case", Hex(status), status, Hex(status)},
        {"lower case", Hex(status, false), status, Hex(status, false)},
        {"low byte first", Hex(Status(true), false), status, Hex(Status(true), false)},
        {"compressed", Hex(CompressedAs(status)), status, Hex(status)},
        {"compressed lower case", Hex(CompressedAs(GyroV1(true), 1), false), GyroV1(), Hex(GyroV1(true))},
    };
    for (const Case& c : cases) {
        tool.PurgeRx();
        EXPECT_EQ(ReadHex(c.text, 200), "") << c.name;
        EXPECT_EQ(Packet(c.want.size()), c.want) << c.name;
        EXPECT_EQ(reader.GetReadText(), c.readText) << c.name;
    }
}

TEST_F(PacketReader, HexFaultsGiveTheirReceiveErrors)
{
    const std::string status = Hex(Status());
    std::string badBody = status;
    // The header takes characters 0 to 7, so index 10 is the first digit of byte 5. A bad digit in
    // the body is reported as a CRC error, unlike one in the version or size, which is named in
    // the message.
    badBody[10] = 'G';
    std::string nulInBody = status;
    // The string keeps its length with a NUL inside, so all 28 body characters still arrive and
    // the packet is not reported as short.
    nulInBody[12] = '\0';
    TBytes badInner = Status();
    badInner[6] ^= 1;
    struct Case {
        const char* name;
        std::string text;
        std::size_t capacity;
        std::string error;
    };
    // After the start pair six header characters are due, and "730112" supplies four. The status
    // text has 36 characters, 28 of them body; without the last 8 there are 20. In "7301 21200"
    // the pairs do not realign at the blank, so " 2" is the one refused. The messages differ from
    // those of the binary reader for like faults, so the two tables cannot share their texts.
    const Case cases[] = {
        {"non-hex version pair", "73" + std::string("0G") + status.substr(4), 50,
         "Corrupted Packet: Could Not Convert To Integer: $0G"},
        {"non-hex size pair", "7301 21200", 50, "Corrupted Packet: Could Not Convert To Integer: $ 2"},
        {"short header", "730112", 50, "Incomplete Packet: Read 4/6. Version And Length Bytes Not Rx"},
        {"size above the capacity", status, 17, "Incorrect Size: Invalid Size: 18"},
        {"size below a header and CRC", "73010500", 50, "Incorrect Size: Invalid Size: 5"},
        {"short body", status.substr(0, status.size() - 8), 50,
         "Incomplete Packet: Read 20/28. Rest Of Ascii Packet Not Rx"},
        {"non-hex body digit", badBody, 50, "Corrupted Packet: CRC Invalid"},
        {"NUL in the body", nulInBody, 50, "Corrupted Packet: CRC Invalid"},
        {"damaged inner packet", Hex(CompressedAs(badInner)), 50,
         "Corrupted Packet: Decompressed Packet Failed CRC"},
        {"output larger than the buffer", Hex(CompressedAs(TBytes(500, 'q'))), 200,
         "Corrupted Packet: Failed To Decompress Packet"},
    };
    for (const Case& c : cases) {
        tool.PurgeRx();
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_EQ(ReadHex(c.text, c.capacity), c.error) << c.name;
        EXPECT_EQ(buffer[c.capacity], 0xEE) << c.name;
    }
    const std::string log = software.Text();
    for (const char* line : {":Erro:ASCII Packet Not Read Completely", ":Erro:Corrupted Data Packet",
                             ":Erro:Corrupted Decompressed Data Packet", ":Erro:Could Not Decompress Packet"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(PacketReader, CopiesKeepTheirOwnText)
{
    EXPECT_EQ(ReadBinary(Status(), 50), "");
    TZarnDolvikPacket copy(reader);
    EXPECT_EQ(copy.GetReadText(), reader.GetReadText());
    // The second read changes the reader's text after the copy was made. If both shared one text,
    // they would still be equal here.
    EXPECT_EQ(ReadBinary(GyroV1(), 6000), "");
    EXPECT_NE(copy.GetReadText(), reader.GetReadText());
}
