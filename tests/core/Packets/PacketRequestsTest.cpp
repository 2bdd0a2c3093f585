// The packet requests end to end: the program's serial link over a
// pseudo-terminal to the simulated tool, whose own encoders make the packets.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/ConnectionState.h"
#include "core/Connections/SerialConn.h"
#include "core/Packets/AccelDataPacket.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Packets/GyroDataPacket.h"
#include "core/Packets/RxPacketException.h"
#include "core/Packets/StatusPacket.h"
#include "core/Packets/SurveyParamsPacket.h"
#include "core/Packets/SystemInfoPacket.h"
#include "core/ToolState/QVToolInfo.h"
#include "platform/Regional.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/SimLink.h"

namespace {

using qvsim::TBytes;

// Used for both the tool's clock and the digest's time field, so the expected digest packets carry
// the same time as the simulated tool.
constexpr std::uint32_t FrozenToolTime = 1712345678;

// The tool, with a damaged status packet sent ahead of its first status.
class TGarbageFirst : public qvsim::ISimEndpoint {
public:
    explicit TGarbageFirst(qvsim::TSimTool& tool) : tool_(tool) {}
    void Feed(const std::uint8_t* bytes, std::size_t count) override
    {
        // The bytes are scanned before the tool sees them, which puts the damaged packet into the
        // output ahead of the tool's own answer to the same ESC.
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] == 0x1B && garbage_) {
                qvsim::TSimStatus status;
                status.modeFlags = 0;
                qvsim::TSimPacketFault fault;
                fault.badCrc = true;
                // Sent as hex text, because the test that switches this on leaves the tool in
                // terminal mode. It goes through the tool's own output, so both packets share one
                // stream in a fixed order.
                tool_.Output().Send(qvsim::HexText(qvsim::ApplyPacketFault(qvsim::StatusPacket(status), fault)));
                // Cleared after one packet, so a later ESC gets only the real status.
                garbage_ = false;
            }
        }
        tool_.Feed(bytes, count);
    }
    void Poll() override { tool_.Poll(); }
    // Hands out the tool's output rather than a separate one, so whatever serves this endpoint
    // also carries the damaged packet.
    qvsim::TSimOutput& Output() override { return tool_.Output(); }
    void SetGarbage(bool on) { garbage_ = on; }

private:
    // Not owned: the tool must outlive this wrapper.
    qvsim::TSimTool& tool_;
    bool garbage_ = false;
};

class PacketRequests : public ::testing::Test {
protected:
    // The order of these members matters. The endpoint refers to the tool, the served link to the
    // endpoint, and the serial link to the log and state above it; reverse destruction takes down
    // the users before what they use.
    TScaledClock fast{0.2};
    qvsim::TSimTool tool;
    TGarbageFirst endpoint{tool};
    TSimLink served{endpoint};
    TCapturedLog software, comm, packets;
    TConnectionState state{software, comm};
    TSerialConn link{comm, state};
    // Expected texts such as "85.0" and "2.107" are written with a point, so the separator is
    // pinned for the whole test.
    qvp::TDecimalSeparatorOverride dot{'.'};

    void SetUp() override
    {
        // The port name must be set before connecting. If the connection fails, the fatal
        // assertion leaves SetUp and the test body is skipped, but TearDown still runs.
        tool.FreezeClock(FrozenToolTime);
        link.SetPortName(served.PortName());
        ASSERT_TRUE(link.bConnect());
        state.SetDirect();
    }
    void TearDown() override
    {
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list. Each test that uses this fixture thus also checks that the tool saw no
        // framing errors.
        EXPECT_TRUE(tool.FramingErrors().empty()) << tool.FramingErrors().front();
        // The program's side closes first, while the simulated end is still being served.
        link.bDisconnect();
        served.Stop();
    }
    // Survey mode as the tool and the communicator see it: binary packets.
    void SurveyMode()
    {
        // Both ends have to switch together: the tool changes what it sends and the link changes
        // how it reads. Neither call puts a byte on the wire.
        tool.SetTerminalMode(false);
        link.SetReadBinary();
    }
    std::string Lines(TCapturedLog& log) { return log.Text(); }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST_F(PacketRequests, StatusRequestSendsEscOnceAndSurvivesAGarbageFirstReply)
{
    // The communicator's flags are off; the ESC still goes out complemented.
    link.DisableOnesComplement();
    link.DisablePrefixedCommands();
    endpoint.SetGarbage(true);
    TStatusPacket status(software);
    // Three tries are allowed, yet the next check expects a single ESC on the wire. The good
    // status must therefore be found by reading on past the damaged packet, not by asking again.
    ASSERT_TRUE(status.Request(link, 3));
    // The complement goes first, then the byte itself: 0x1B inverted is 0xE4.
    EXPECT_EQ(served.HostBytes(), (std::vector<std::uint8_t>{0xE4, 0x1B}));
    EXPECT_EQ(tool.Commands(), (std::vector<std::string>{"plain ESC"}));
    EXPECT_TRUE(status.IsFullySynchronised());
    EXPECT_TRUE(status.IsTerminalMode());
    EXPECT_FALSE(link.Modes().IsOnesComplement()) << "the caller's flags are back";
    EXPECT_FALSE(link.Modes().IsPrefixed());

    // A copy must answer like the source but hold a model of its own, so the two models must
    // differ.
    TStatusPacket copy(status);
    EXPECT_TRUE(copy.IsFullySynchronised());
    EXPECT_NE(copy.Model(), status.Model());

    // The ']' of the ready prompt was taken: the next request starts clean.
    served.ClearHostBytes();
    TStatusPacket again(software);
    ASSERT_TRUE(again.Request(link, 1));
    // The log covers both requests: the CRC error comes from the damaged packet, and neither
    // request may end with the message for a missing status.
    const std::string log = Lines(software);
    EXPECT_TRUE(Contains(log, "Status Rx Error: Corrupted Packet: CRC Invalid")) << log;
    EXPECT_FALSE(Contains(log, "No Status Packet"));
}

TEST_F(PacketRequests, StatusFromASurveyingToolReportsItsModes)
{
    SurveyMode();
    // The two arguments come back as the prefixed and complement modes in the status. Terminal
    // off, prefix off and complement on must not count as fully synchronised.
    tool.SetFraming(false, true);
    TStatusPacket status(software);
    ASSERT_TRUE(status.Request(link, 1));
    EXPECT_FALSE(status.IsTerminalMode());
    EXPECT_FALSE(status.IsPrefixedMode());
    EXPECT_TRUE(status.IsOnesComplementMode());
    EXPECT_FALSE(status.IsFullySynchronised());
}

TEST_F(PacketRequests, StatusRequestThatNeverGetsAnAnswerAsksOnlyOnce)
{
    tool.SetSilent(true);
    TStatusPacket status(software);
    EXPECT_FALSE(status.Request(link, 3));
    // Even with three tries and no answer the ESC goes out once, unlike the digest request, which
    // sends its '*' again on each try.
    EXPECT_EQ(served.HostBytes(), (std::vector<std::uint8_t>{0xE4, 0x1B}));
    EXPECT_FALSE(status.IsFullySynchronised());
    // Without a packet the getters fall back to zero instead of failing.
    EXPECT_EQ(status.GetStationNumber(), 0);
    const std::string log = Lines(software);
    EXPECT_TRUE(Contains(log, "No Status Packet"));
    EXPECT_TRUE(Contains(log, "Status Rx Error: Did Not Receive: First Byte Not Found"));
}

TEST_F(PacketRequests, DigestInTextAndInBinaryDecodesAndLogsItsPacket)
{
    qvsim::TSimDigest digest;
    digest.serial = "QV765432";
    digest.versionX1000 = 2107;
    digest.revision = 4;
    digest.memoryUsed = 85000;
    digest.memorySize = 100000;
    // Only bit 0x2000 is clear, which gives 0xFFFFDFFF in the identity text and still counts as
    // having transient flags.
    digest.systemFlags = ~0x00002000u;
    digest.calibrationChecksum = 99999;
    digest.toolTime = FrozenToolTime;
    // Two packet versions in two framings give four runs, all expected to decode to the same
    // values.
    for (int version : {1, 2}) {
        tool.SetDigest(digest, version);
        for (bool text : {true, false}) {
            SCOPED_TRACE(std::string(text ? "hex" : "binary") + " v" + std::to_string(version));
            tool.SetTerminalMode(text);
            // The link's reading mode has to follow the tool's mode in each run, or the answer
            // would be read in the wrong form.
            if (text) link.SetReadAscii();
            else link.SetReadBinary();
            TDigestHeaderPacket request(software, packets);
            ASSERT_TRUE(request.Request(link, 2));
            EXPECT_EQ(request.GetSerialNumber(), "QV765432");
            EXPECT_DOUBLE_EQ(request.GetVersionNumber(), 2.107);
            EXPECT_DOUBLE_EQ(request.GetRevisionNumber(), 4);
            // 85000 used of 100000 gives 85.0 percent, which the record below already reports as
            // full.
            EXPECT_DOUBLE_EQ(request.GetMemoryUsagePercent(), 85.0);
            EXPECT_EQ(request.GetSystemFlags(), ~0x00002000u);
            EXPECT_EQ(request.GetCalibrationChecksum(), 99999u);
            // Leftover bytes would sit in front of the answer to the next run, so each run must
            // drain the queue.
            EXPECT_EQ(link.iRxQueueCount(), 0u) << "nothing of the answer left behind";

            TQVToolInfo info;
            info.SetDigest(request);
            EXPECT_TRUE(info.IsMemoryFull());
            EXPECT_EQ(info.GetMemoryUsageText(), "85.0");
            EXPECT_EQ(info.GetIdentityText(), "QV765432 / 2.107 / 4.0 / 0xFFFFDFFF");
            // 99999 is 0x1869F, shown in upper case and padded to eight digits.
            EXPECT_EQ(info.GetCalibrationChecksumText(), "0001869F");
            EXPECT_TRUE(info.HasTransientFlags());
        }
    }
    const std::string log = Lines(packets);
    qvsim::TSimDigest v2 = digest;
    // The log is read after all four runs. The second argument selects the packet version, so the
    // same digest gives both expected texts.
    EXPECT_TRUE(Contains(log, qvsim::HexText(qvsim::DigestPacket(v2, 2)))) << log;
    EXPECT_TRUE(Contains(log, qvsim::HexText(qvsim::DigestPacket(v2, 1)))) << log;
}

TEST_F(PacketRequests, DigestWithoutAPacketAnswersEmptyValues)
{
    tool.SetSilent(true);
    TDigestHeaderPacket request(software, packets);
    EXPECT_FALSE(request.Request(link, 2));
    EXPECT_EQ(request.GetSerialNumber(), "");
    EXPECT_EQ(request.GetVersionNumber(), 0.0);
    EXPECT_EQ(request.GetMemoryUsage(), 0.0);
    EXPECT_EQ(request.GetSystemFlags(), 0u);
    EXPECT_EQ(request.GetPacketText(), "No Data");
    TQVToolInfo info;
    info.SetDigest(request);
    EXPECT_EQ(info.GetSerialNumberText(), "-") << "an empty request leaves the record alone";
    std::size_t stars = 0;
    // Each comparison adds 1 or 0. Only the plain '*' is counted, so a complement byte sent beside
    // it would not raise the number.
    for (std::uint8_t b : served.HostBytes()) stars += b == '*';
    EXPECT_EQ(stars, 2u) << "one '*' per try";
    EXPECT_TRUE(Contains(Lines(software), "Failed To Get Digest Packet"));
}

TEST_F(PacketRequests, SystemInformationInBothFramings)
{
    qvsim::TSimSystemInfo sim;
    tool.SetSystemInfo(sim, 1);
    for (bool text : {true, false}) {
        SCOPED_TRACE(text ? "hex" : "binary");
        tool.SetTerminalMode(text);
        if (text) link.SetReadAscii();
        else link.SetReadBinary();
        // Cleared in each run, so the exact comparison below sees the bytes of one request only.
        served.ClearHostBytes();
        TSystemInfoPacket request(software, packets);
        ASSERT_TRUE(request.Request(link, 2));
        // Each command byte is preceded by its complement: '1' is 0x31, inverted 0xCE, and '&' is
        // 0x26, inverted 0xD9.
        EXPECT_EQ(served.HostBytes(), (std::vector<std::uint8_t>{0xCE, '1', 0xD9, '&'}));
        // The raw count is scaled to volts: a count of 1000 would give 1000 * 3.3 / 4096 * 11,
        // about 8.86. The battery and external voltages use the same scale.
        EXPECT_NEAR(request.GetSystemVoltage(), sim.systemVoltage * 3.3 / 4096 * 11, 1e-4);
        EXPECT_NEAR(request.GetBatteryVoltage(), sim.batteryVoltage * 3.3 / 4096 * 11, 1e-4);
        EXPECT_NEAR(request.GetExternalVoltage(), sim.externalVoltage * 3.3 / 4096 * 11, 1e-4);
        // The current has its own factor and a wider tolerance: a count of 1000 would give about
        // 133.4.
        EXPECT_NEAR(request.GetToolCurrent(), sim.toolCurrent * 3.3 / 24.73984, 1e-3);
        EXPECT_EQ(link.iRxQueueCount(), 0u);
        TQVToolInfo info;
        info.SetSystemInfo(request);
        EXPECT_EQ(info.GetSystemVoltageText(2), qvp::FormatFixed(sim.systemVoltage * 3.3 / 4096 * 11, 2) + " V");
        EXPECT_FALSE(info.IsLowVoltage());
    }
    const std::string softwareLog = Lines(software);
    EXPECT_TRUE(Contains(softwareLog, "System Info Updated"));
    EXPECT_TRUE(Contains(Lines(packets), qvsim::HexText(qvsim::SystemInfoPacket(sim, 1))));
}

TEST_F(PacketRequests, SystemInformationOnAClosedLinkSendsNothing)
{
    // TearDown disconnects again after this, so bDisconnect() has to accept a link that is already
    // closed.
    link.bDisconnect();
    TSystemInfoPacket request(software, packets);
    EXPECT_FALSE(request.Request(link, 3));
    EXPECT_TRUE(served.HostBytes().empty());
    EXPECT_TRUE(Contains(Lines(software), ":Warn:Not Connected"));
}

TEST_F(PacketRequests, SurveySettingsDecodeAndABadCrcIsReported)
{
    qvsim::TSimSurveySettings sim;
    sim.flipCount = 6;
    sim.filterCode = 10;
    // The three bin counts differ from each other and from the optimal count, so swapped fields
    // would show.
    sim.binCounts = {120, 130, 140};
    sim.optimalBinCount = 170;
    tool.SetSurveySettings(sim);
    SurveyMode();
    TSurveyParamsPacket request(software, packets);
    ASSERT_TRUE(request.Request(link));
    ASSERT_NE(request.Model(), nullptr);
    // The outputs start at zero, which none of the expected values is, so a field that is not
    // filled in fails its check.
    std::array<std::uint16_t, 3> bins{};
    std::uint16_t optimal = 0, filter = 0;
    std::int16_t flips = 0;
    request.Model()->GetMeasurementSettings(bins, optimal, filter, flips);
    EXPECT_EQ(bins, (std::array<std::uint16_t, 3>{120, 130, 140}));
    EXPECT_EQ(optimal, 170);
    EXPECT_EQ(filter, 10);
    EXPECT_EQ(flips, 6);
    EXPECT_EQ(request.GetPacketText(), qvsim::HexText(qvsim::SurveySettingsPacket(sim)));

    qvsim::TSimPacketFault bad;
    bad.badCrc = true;
    // The fault is queued after the good request has finished, so it hits the second settings
    // packet.
    tool.QueueFault(qvsim::ESimPacket::SurveySettings, bad);
    // A fresh object is used, so "No Packet" shows that the damaged bytes were not kept as a
    // model.
    TSurveyParamsPacket damaged(software, packets);
    EXPECT_FALSE(damaged.Request(link));
    EXPECT_EQ(damaged.GetPacketText(), "No Packet");
    // This request words the error "Invalid CRC", while the status request logs "CRC Invalid"; the
    // two texts are not interchangeable.
    EXPECT_TRUE(Contains(Lines(software), "Failed Settings Packet: Corrupted Packet: Invalid CRC"));
    EXPECT_TRUE(Contains(Lines(packets), qvsim::HexText(qvsim::SurveySettingsPacket(sim))));
}

TEST_F(PacketRequests, AccelerometerPacketOfEitherKind)
{
    qvsim::TSimAccel sim;
    tool.SetAccel(sim);
    SurveyMode();
    // The case of the letter selects the data: 'A' must return the first vector and 'a' the
    // second, with the same temperature for both.
    for (char kind : {'A', 'a'}) {
        TAccelDataPacket request(software, packets);
        ASSERT_TRUE(request.Request(static_cast<std::uint8_t>(kind), link, 2)) << kind;
        ASSERT_NE(request.Model(), nullptr);
        std::array<std::int32_t, 3> counts{};
        std::int16_t temperature = 0;
        request.Model()->GetAccelVector(counts, temperature);
        EXPECT_EQ(counts, kind == 'A' ? sim.first : sim.second) << kind;
        EXPECT_EQ(temperature, sim.temperature);
    }
    // One command per request, in order: although two tries were allowed, the first answer was
    // enough.
    EXPECT_EQ(tool.Commands(), (std::vector<std::string>{"survey A", "survey a"}));
    qvsim::TSimAccel a = sim;
    // The type is part of the packet bytes, so it is set before building the text expected from
    // the 'A' request.
    a.type = 'A';
    EXPECT_TRUE(Contains(Lines(packets), qvsim::HexText(qvsim::AccelPacket(a))));
}

TEST_F(PacketRequests, AccelerometerFromASilentToolGivesUpAfterItsTries)
{
    SurveyMode();
    tool.SetSilent(true);
    TAccelDataPacket request(software, packets);
    EXPECT_FALSE(request.Request('A', link, 2));
    // Accelerometer and digest requests answer "No Data" when empty, while survey settings and
    // gyro packets answer "No Packet".
    EXPECT_EQ(request.GetPacketText(), "No Data");
    const std::string log = Lines(software);
    EXPECT_TRUE(Contains(log, "No Accel Data received."));
    EXPECT_TRUE(Contains(log, "Did Not Receive: Start Of Packet Not Received"));
    EXPECT_TRUE(Contains(log, "Accel Data Not Received"));
}

TEST_F(PacketRequests, StoppedLinkRefusesTheSurveyCommandRequests)
{
    SurveyMode();
    // The link stays connected here; only the shared state object is told to cancel. The empty
    // host bytes at the end show that all three requests give up before writing anything.
    state.SetOverrideCancel(true);
    TAccelDataPacket accel(software, packets);
    TSurveyParamsPacket settings(software, packets);
    TSystemInfoPacket info(software, packets);
    EXPECT_FALSE(accel.Request('A', link, 3));
    EXPECT_FALSE(settings.Request(link));
    EXPECT_FALSE(info.Request(link, 3));
    EXPECT_TRUE(served.HostBytes().empty());
}

namespace {

// Builds a gyro packet with two flips; callers then set only the flags their case is about.
qvsim::TSimGyro GyroFlip(char type, std::uint16_t station)
{
    qvsim::TSimGyro g;
    g.type = type;
    g.station = station;
    g.flipCount = 2;
    return g;
}

}  // namespace

TEST_F(PacketRequests, GyroPacketWithAFatalByteThrowsAndIsStillLogged)
{
    SurveyMode();
    qvsim::TSimGyro fatal = GyroFlip('N', 17);
    fatal.fatal = 0x10;
    const TBytes packet = qvsim::GyroPacket(fatal, 4);
    // Gyro packets are read without a request, so the packet is placed in the output before the
    // read starts.
    tool.Output().Send(packet);
    TGyroDataPacket gyro(software, packets);
    std::uint8_t type = 0;
    try {
        gyro.vRxPacket(link, type);
        // FAIL() leaves the test at once. An exception of a type not derived from the one caught
        // below would also fail the test.
        FAIL() << "no error for a fatal byte";
    } catch (const EFatalPacketFlagSet& e) {
        EXPECT_STREQ(e.what(), "Fatal Flag Set In Gyro Data Packet: 0x10");
    }
    // The type is handed out through the reference before the exception is thrown, so the caller
    // knows which packet failed.
    EXPECT_EQ(type, 'N');
    ASSERT_NE(gyro.Model(), nullptr) << "the model with the fatal byte stays";
    EXPECT_EQ(gyro.GetStationNumber(), 17);
    // Only two flips are done of the 99 asked for, so it is the fatal byte that ends the
    // measurement.
    EXPECT_TRUE(gyro.IsMeasurementFinished(99));
    EXPECT_TRUE(Contains(Lines(packets), qvsim::HexText(packet)));
    EXPECT_TRUE(Contains(Lines(software), ":Erro:Fatal Flags Set"));
}

TEST_F(PacketRequests, GyroSequenceKeepsTheModelThroughOtherPackets)
{
    SurveyMode();
    qvsim::TSimGyro first = GyroFlip('n', 5);
    // This packet carries both a transient flag and a motion abort, to show below which of the two
    // reaches the log.
    first.transient = 0x09;
    first.motionAbort = 0x42;
    first.encoderSpread = 15;
    const TBytes other = qvsim::RawPacket('M', 1, {1, 2, 3, 4});
    qvsim::TSimGyro second = GyroFlip('n', 5);
    second.transient = 0x01;
    second.flipCount = 3;
    // All three packets are queued before the first read, so each vRxPacket call must take exactly
    // one and leave the next intact.
    for (const TBytes& p : {qvsim::GyroPacket(first, 3), other, qvsim::GyroPacket(second, 2)}) tool.Output().Send(p);

    TGyroDataPacket gyro(software, packets);
    EXPECT_EQ(gyro.GetPacketText(), "No Packet");
    EXPECT_FALSE(gyro.IsMeasurementFinished(1));
    std::uint8_t type = 0;
    gyro.vRxPacket(link, type);
    EXPECT_EQ(type, 'n');
    // The first packet reports two flips, so a target of three is not reached; the last one
    // reports three.
    EXPECT_FALSE(gyro.IsMeasurementFinished(3));
    const std::string firstText = gyro.GetPacketText();
    gyro.vRxPacket(link, type);
    EXPECT_EQ(type, 'M');
    EXPECT_EQ(gyro.GetPacketText(), firstText) << "a non-gyro packet leaves the model";
    gyro.vRxPacket(link, type);
    EXPECT_TRUE(gyro.IsMeasurementFinished(3)) << "flip count reached";

    const std::string log = Lines(software);
    EXPECT_TRUE(Contains(log, ":Warn:Reading Aborted Due To Motion Detection - Abort Code: 0x42"));
    EXPECT_TRUE(Contains(log, ":Warn:Encoder Spread Value Too High: 15"));
    // This line comes from the second gyro packet, which has a transient flag but no motion abort
    // set here.
    EXPECT_TRUE(Contains(log, ":Info:Non-Fatal Flag Set: 0x01"));
    EXPECT_EQ(log.find("Non-Fatal Flag Set: 0x09"), std::string::npos) << "the motion abort replaces that line";
    // 0x4D is 'M', the type byte of the non-gyro packet: it is logged although it does not change
    // the model.
    EXPECT_TRUE(Contains(Lines(packets), "4D"));

    // An empty packet of another type is still returned normally. The single 'x' after it never
    // forms a packet, so the next read ends in an exception.
    tool.Output().Send(qvsim::RawPacket('?', 1, {}));
    tool.Output().Send(std::string("x"));
    gyro.vRxPacket(link, type);
    EXPECT_EQ(type, '?');
    EXPECT_THROW(gyro.vRxPacket(link, type), ENoResponsePacket);
}
