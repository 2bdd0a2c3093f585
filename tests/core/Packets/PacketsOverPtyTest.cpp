// The packet reader and the gyro model end to end: the simulated tool's own
// encoders make the packets, a pseudo-terminal carries them, the program's
// serial link, reader and model take them apart.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/ConnectionState.h"
#include "core/Connections/SerialConn.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Packets/RxPacketException.h"
#include "core/Packets/ZarnDolvikPacket.h"
#include "tests/core/Packets/PacketTestKit.h"
#include "tests/sim/lib/SimLzw.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/SimLink.h"

namespace {

using qvsim::TBytes;

// Answers every request with the next prepared reply.
class TReplyEndpoint : public qvsim::ISimEndpoint {
public:
    // Each call sends at most one reply, and the request bytes themselves are ignored. With an
    // empty queue nothing is sent, so the program's read gets no bytes.
    void Feed(const std::uint8_t*, std::size_t) override
    {
        if (!replies_.empty()) {
            output_.Send(replies_.front());
            replies_.erase(replies_.begin());
        }
    }
    qvsim::TSimOutput& Output() override { return output_; }
    void Queue(const std::string& reply) { replies_.push_back(reply); }

private:
    qvsim::TSimOutput output_;
    std::vector<std::string> replies_;
};

// The values are fixed, so two calls give equal gyros and a test can compare what the model
// decoded with a fresh Gyro(). Fields not set here keep the defaults of TSimGyro.
qvsim::TSimGyro Gyro()
{
    qvsim::TSimGyro g;
    g.type = 'n';
    g.station = 4242;
    g.timestamp = 1712345678;
    g.indexer = 0x01020304;
    g.flipCount = 3;
    g.encoderSpread = 15;
    return g;
}

// Each member is built from ones declared above it: served from tool, state from both logs, link
// from comm and state, reader from software. Destruction runs the other way, so keep this order
// when adding members.
class PacketsOverPty : public ::testing::Test {
protected:
    TScaledClock fast{0.2};
    TReplyEndpoint tool;
    TSimLink served{tool};
    TCapturedLog software, comm;
    TConnectionState state{software, comm};
    TSerialConn link{comm, state};
    TZarnDolvikPacket reader{software};
    // The tests offer the reader at most 6000 of these bytes. The 0xEE filler makes bytes that a
    // packet did not overwrite easy to tell from packet data.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(6000 + 16, 0xEE);

    void SetUp() override
    {
        // The port name exists only once the simulated link is up, and it has to be set before
        // connecting. If the assertion fails, GoogleTest skips the test body but still runs
        // TearDown.
        link.SetPortName(served.PortName());
        ASSERT_TRUE(link.bConnect());
        state.SetDirect();
    }
    void TearDown() override
    {
        link.bDisconnect();
        served.Stop();
    }
    // Asks for a packet and reads it in hex-text framing; the error text or "".
    std::string RequestHex(const std::string& reply, std::size_t capacity, bool& synced)
    {
        // The reply must be queued before '*' goes out, because Feed answers with what is already
        // in replies_ and sends nothing otherwise.
        tool.Queue(reply);
        link.SetReadAscii();
        link.bTxChar('*');
        std::uint8_t start = 0;
        synced = reader.SyncHexStart(link, "Nnc", start);
        // No start byte and a good packet both return "", so callers have to look at synced as
        // well as at the text.
        if (!synced)
            return "";
        try {
            reader.ReadHexPacket(start, link, buffer.data(), capacity);
        } catch (const ERxPacketException& e) {
            return e.what();
        }
        return "";
    }
};

}  // namespace

TEST_F(PacketsOverPty, CompressedV1GyroInLowerCaseHexWithLowByteFirstCrcs)
{
    const TBytes sent = qvsim::GyroPacket(Gyro(), 1, qvsim::ECrcOrder::LowFirst);
    // The reader puts a CRC that arrived low byte first into high-byte-first order in the buffer.
    // The same gyro is therefore built twice, once as it travels and once as it should be stored.
    const TBytes stored = qvsim::GyroPacket(Gyro(), 1, qvsim::ECrcOrder::HighFirst);
    // Bytes after the packet make the stream long enough for the dictionary
    // to wrap; the packet's own size field ends it.
    TBytes stream = sent;
    const packettest::TBytes tail = packettest::Noise(400);
    stream.insert(stream.end(), tail.begin(), tail.end());
    // This fault swaps the CRC of the outer compressed packet; the inner one was already swapped
    // when sent was built. Both checks thus have to accept the low-byte-first order.
    qvsim::TSimPacketFault fault;
    fault.crcLowFirst = true;
    const TBytes wire = qvsim::ApplyPacketFault(
        qvsim::CompressPacket(stream, {0, qvsim::ELzwMode::Wrap}), fault);

    bool synced = false;
    EXPECT_EQ(RequestHex(qvsim::HexText(wire, true), 6000, synced), "");
    ASSERT_TRUE(synced);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), buffer.begin()));
    // The read text keeps the CRC order the tool used, unlike the buffer, so it is compared with
    // sent and not with stored.
    EXPECT_EQ(reader.GetReadText(), qvsim::HexText(sent)) << "the decoded packet, upper case";

    // The model gets the whole 6016-byte buffer, filler included. Its packet text must still end
    // with the packet, so the length has to come from the packet and not from the second argument.
    const TGyroDataModel model(buffer.data(), buffer.size());
    EXPECT_EQ(model.GetPacketText(), qvsim::HexText(stored));
    EXPECT_EQ(model.GetStationNumber(), 4242);
    EXPECT_EQ(model.GetTimestamp(), 1712345678u);
    EXPECT_EQ(model.GetFlipCount(), 3);
    EXPECT_TRUE(model.HasResult()) << "version 1 copies the flip count into the result count";
    EXPECT_TRUE(model.IsIntermediate());
    EXPECT_TRUE(model.IsEncoderSpreadTooHigh());
    std::array<std::int32_t, 3> sums{};
    std::int16_t temperature = 0;
    model.GetAccelSums(sums, temperature);
    EXPECT_EQ(sums, Gyro().accelSums);
    EXPECT_EQ(temperature, Gyro().temperature);
    TGyroDataModel::TRecord record{};
    model.GetRecord(record);
    // Compares record bytes 16 to 19 with bytes 20 to 23, so two neighbouring four-byte values
    // must agree.
    EXPECT_TRUE(std::equal(record.begin() + 16, record.begin() + 20, record.begin() + 20));
}

TEST_F(PacketsOverPty, EachInjectedFaultGivesItsError)
{
    const TBytes gyro = qvsim::GyroPacket(Gyro(), 1);
    // Passes a default fault to the setter by reference and returns it, so that each row below
    // names just the field it changes.
    auto fault = [](auto set) {
        qvsim::TSimPacketFault f;
        set(f);
        return f;
    };
    struct Case {
        const char* name;
        qvsim::TSimPacketFault fault;
        std::size_t capacity;
        std::string error;
        bool synced;
    };
    // The gyro is 116 bytes or 232 hex characters; after the 8 of the header 224 remain, and
    // cutting 10 bytes leaves 204 of them. The packet itself would fit a capacity of 150, so it is
    // the claimed 200 that is refused, before the body is read.
    const Case cases[] = {
        {"bad CRC", fault([](auto& f) { f.badCrc = true; }), 6000, "Corrupted Packet: CRC Invalid", true},
        {"size above the capacity", fault([](auto& f) { f.sizeField = 200; }), 150,
         "Incorrect Size: Invalid Size: 200", true},
        {"size below a header", fault([](auto& f) { f.sizeField = 4; }), 6000, "Incorrect Size: Invalid Size: 4",
         true},
        {"truncated body", fault([](auto& f) { f.truncate = 10; }), 6000,
         "Incomplete Packet: Read 204/224. Rest Of Ascii Packet Not Rx", true},
        {"non-hex header", fault([](auto& f) { f.nonHexInHeader = true; }), 6000, "", true},
        {"non-hex body", fault([](auto& f) { f.nonHexInBody = true; }), 6000, "Corrupted Packet: CRC Invalid", true},
        {"three junk pairs", fault([](auto& f) { f.junkPairsBeforeStart = 3; }), 6000, "", true},
        {"four junk pairs", fault([](auto& f) { f.junkPairsBeforeStart = 4; }), 6000, "", false},
        {"missing end code", fault([](auto& f) { f.hostileLzw = qvsim::ELzwHostile::MissingEndCode; }), 6000,
         "Corrupted Packet: Failed To Decompress Packet", true},
        {"bad stream header", fault([](auto& f) { f.hostileLzw = qvsim::ELzwHostile::BadHeader; }), 6000,
         "Corrupted Packet: Failed To Decompress Packet", true},
        {"stream expanding past the buffer",
         fault([](auto& f) { f.hostileLzw = qvsim::ELzwHostile::Expanding; }), 6000,
         "Corrupted Packet: Failed To Decompress Packet", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that stops early can leave characters unread, and the next search for a start byte
        // would begin with them.
        link.PurgeRx();
        const TBytes faulted = qvsim::ApplyPacketFault(gyro, c.fault);
        bool synced = false;
        const std::string error = RequestHex(qvsim::HexFraming(faulted, c.fault, true), c.capacity, synced);
        EXPECT_EQ(synced, c.synced);
        if (std::string(c.name) == "non-hex header") {
            // The message goes on with the offending pair, so only its beginning is compared:
            // rfind from position 0 can match nowhere but at the start.
            EXPECT_EQ(error.rfind("Corrupted Packet: Could Not Convert To Integer: $", 0), 0u) << error;
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST_F(PacketsOverPty, CompressedBinaryGyroWithLowByteFirstCrc)
{
    const TBytes gyro = qvsim::GyroPacket(Gyro(), 2);
    qvsim::TSimPacketFault fault;
    fault.compress = true;
    fault.lzw = {1, qvsim::ELzwMode::Wrap};
    fault.crcLowFirst = true;
    const TBytes wire = qvsim::ApplyPacketFault(gyro, fault);
    ASSERT_EQ(wire[0], 'c');
    // Built from iterators, the string keeps zero bytes inside the packet; a conversion from a C
    // string would stop at the first.
    tool.Queue(std::string(wire.begin(), wire.end()));
    link.SetReadBinary();
    link.bTxChar('*');
    std::uint8_t start = 0;
    // Binary framing has no hex pairs to align, so the link itself looks for the start byte. That
    // byte is then gone from the stream and has to be handed to ReadBinaryPacket.
    ASSERT_TRUE(link.bRxUntilAnyCharInUnits("Nnc", start, 1));
    EXPECT_EQ(start, 'c');
    reader.ReadBinaryPacket(start, link, buffer.data(), 6000);
    EXPECT_TRUE(std::equal(gyro.begin(), gyro.end(), buffer.begin()));
    EXPECT_EQ(TGyroDataModel(buffer.data(), buffer.size()).GetPacketText(), qvsim::HexText(gyro));
}
