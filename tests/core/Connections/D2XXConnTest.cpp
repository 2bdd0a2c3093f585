// The USB link over the fake D2XX driver: device search, line set-up, sends,
// receives and what they log.
#include <gtest/gtest.h>

#include "core/Connections/ConnectionState.h"
#include "core/Connections/D2XXConn.h"
#include "platform/Clock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"

using qvp::TD2XXCall;
using qvp::TD2XXStatus;

namespace {

constexpr std::uint32_t Opened = qvp::TD2XXDeviceInfo::OpenedFlag;

// Members are built in this order and destroyed in reverse. The link therefore goes first, while
// the state, logs, driver and clock that its closing may use still exist.
class D2XXConn : public ::testing::Test {
protected:
    D2XXConn() { comm.Log().SetLevel(5); }

    qvp::TManualClock clock{50000};
    qvp::TClockOverride useClock{clock};
    qvp::TFakeD2XXDriver driver;
    TCapturedLog software;
    TCapturedLog comm;
    TConnectionState state{software, comm};
    TD2XXConn conn{comm, state, driver};

    // Plugs in one direct-type device and connects to it. ASSERT_TRUE needs a void function and
    // leaves only this helper when it fails, so the calling test would carry on with a closed
    // link.
    void ConnectTool(const std::string& serial = "FT1")
    {
        driver.SetDevices({{0, serial, "KRV 4KZDGyro"}});
        ASSERT_TRUE(conn.bConnect());
    }
};

// Positions of `lines` in `text`, failing when one is missing or out of order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    std::size_t from = 0;
    for (const auto& line : lines) {
        const auto at = text.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        // Going on after the match means every expected line needs its own occurrence: two equal
        // entries need two log lines. Other text in between is accepted.
        from = at + line.size();
    }
}

}  // namespace

TEST_F(D2XXConn, SkipsADeviceInUseAndOpensTheNewWirelineInterfaceBySerialNumber)
{
    // Both descriptions match a known device, so only the Opened flag can make the search pass
    // over FT999.
    driver.SetDevices({{Opened, "FT999", "KRV 4KZDGyro"}, {0, "FT123", "KRV Wireline Interface R1"}});
    ASSERT_TRUE(conn.bConnect());
    EXPECT_TRUE(conn.bIsConnected());
    EXPECT_TRUE(state.IsModem());
    EXPECT_TRUE(state.IsNewModem());
    EXPECT_TRUE(driver.IsOpen("FT123"));
    EXPECT_FALSE(driver.IsOpen("FT999"));

    const auto line = driver.Line("FT123");
    EXPECT_EQ(line.Baud, 9600u);
    EXPECT_EQ(line.WordLength, 8);
    EXPECT_EQ(line.StopBits, qvp::StopBits1);
    EXPECT_EQ(line.Parity, qvp::ParityNone);
    EXPECT_EQ(line.Flow, qvp::FlowNone);
    EXPECT_EQ(line.ReadTimeoutMs, 500u);
    EXPECT_EQ(line.WriteTimeoutMs, 500u);
    // The whole call list is compared, so an extra or reordered driver call fails too. The single
    // open shows that the device in use was not even tried.
    EXPECT_EQ(driver.Calls(), (std::vector<std::string>{
                                  "CreateDeviceInfoList", "GetDeviceInfoList", "OpenBySerialNumber FT123",
                                  "GetComPortNumber", "SetBaudRate 9600", "SetDataCharacteristics 8 0 0",
                                  "SetFlowControl 0 0 0", "SetTimeouts 500 500", "Purge 1"}));

    ExpectInOrder(comm.Text(), {"Created Device List", "Checking Device: KRV 4KZDGyro", "Device Already Connected",
                                "Checking Device: KRV Wireline Interface R1", "Connected By: NEW MODEM",
                                "9600, 8Bits, 1STOPBIT, NOPARITY, NOFLOW", "Connected to tool"});
}

TEST_F(D2XXConn, DescriptionDecidesTheConnectionType)
{
    struct TCase {
        const char* description;
        bool matches;
        bool direct;
        bool newModem;
        const char* line;
    };
    const TCase cases[] = {
        {"KRV 4KZDGyro", true, true, false, "Connected By: DIRECT"},
        {"KRV 4KZDGyro B", true, true, false, "Connected By: DIRECT"},
        {"KRV Wireline Interface R0", true, false, false, "Connected By: OLD MODEM"},
        {"KRV Wireline Interface R0 rev B", true, false, false, "Connected By: OLD MODEM"},
        {"KRV Wireline Interface R1", true, false, true, "Connected By: NEW MODEM"},
        {"KRV Wireline Interface", true, false, true, "Connected By: NEW MODEM"},
        {"krv 4kzdgyro", false, false, false, "Description Not Recognized"},
        {"KRV Wireline", false, false, false, "Description Not Recognized"},
        {"FT232R USB UART", false, false, false, "Description Not Recognized"},
    };
    // Text after a known name is accepted ("KRV 4KZDGyro B"), but a shorter name or other letter
    // case is not. "KRV Wireline Interface" also begins the R0 name, so R0 has to be told apart
    // from the general form or old modems would count as new.
    for (const auto& c : cases) {
        TCapturedLog log;
        TConnectionState s{software, log};
        // Matching sets the type on the state by itself, without a device being opened. A fresh
        // state and log per row keep one row's type and lines out of the next.
        TD2XXConn link{log, s, driver};
        EXPECT_EQ(link.MatchDescription(c.description), c.matches) << c.description;
        EXPECT_EQ(s.IsDirect(), c.direct) << c.description;
        // Old and new interfaces are both modem links; only the new-modem flag separates them.
        EXPECT_EQ(s.IsModem(), c.matches && !c.direct) << c.description;
        EXPECT_EQ(s.IsNewModem(), c.newModem) << c.description;
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << c.description;
    }
}

TEST_F(D2XXConn, NoMatchingDeviceFailsWithItsLogLine)
{
    driver.SetDevices({{0, "A1", "FT232R USB UART"}});
    EXPECT_FALSE(conn.bConnect());
    EXPECT_FALSE(conn.bIsConnected());
    ExpectInOrder(comm.Text(), {"Created Device List", "Checking Device: FT232R USB UART",
                                "Description Not Recognized", "Not Correct Device", "No Matches In Device List"});
}

TEST_F(D2XXConn, NoDeviceAtAllFails)
{
    // No devices were set, so the list is created but holds nothing to check.
    EXPECT_FALSE(conn.bConnect());
    const std::string text = comm.Text();
    ExpectInOrder(text, {"Created Device List", "No Matches In Device List"});
    EXPECT_EQ(text.find("Checking Device"), std::string::npos);
}

TEST_F(D2XXConn, ListFailuresEndTheSearch)
{
    driver.SetDevices({{0, "FT1", "KRV 4KZDGyro"}});
    // The last argument limits the failure to one call. The second connect thus gets past this
    // step and fails at GetDeviceInfoList instead.
    driver.FailCall(TD2XXCall::CreateDeviceInfoList, TD2XXStatus::IoError, 1);
    EXPECT_FALSE(conn.bConnect());
    driver.FailCall(TD2XXCall::GetDeviceInfoList, TD2XXStatus::IoError, 1);
    EXPECT_FALSE(conn.bConnect());
    EXPECT_FALSE(driver.IsOpen("FT1"));
    ExpectInOrder(comm.Text(), {"Create Device List Error", "Get Device List Error."});
}

TEST_F(D2XXConn, AFailingOpenReportsFailureAndLeavesNoLink)
{
    driver.SetDevices({{0, "FT1", "KRV 4KZDGyro"}});
    driver.FailCall(TD2XXCall::OpenBySerialNumber, TD2XXStatus::DeviceNotOpened, 1);
    EXPECT_FALSE(conn.bConnect());
    EXPECT_FALSE(conn.bIsConnected());
    // The description had already matched a direct tool, so a failed open must put the type back.
    // The 2 ms unit shows disconnected, where direct would give 5000.
    EXPECT_FALSE(state.IsDirect());
    EXPECT_EQ(state.TimeoutUnitMs(), 2u);  // disconnected
    const std::string text = comm.Text();
    EXPECT_NE(text.find("Open Device Error: FT1"), std::string::npos);
    EXPECT_EQ(text.find("Connected to tool"), std::string::npos);
}

TEST_F(D2XXConn, LineSetUpFailuresAreLoggedAndTheOpenGoesOn)
{
    driver.SetDevices({{0, "FT1", "KRV 4KZDGyro"}});
    driver.FailCall(TD2XXCall::SetBaudRate, TD2XXStatus::IoError, 1);
    driver.FailCall(TD2XXCall::SetDataCharacteristics, TD2XXStatus::IoError, 1);
    driver.FailCall(TD2XXCall::SetFlowControl, TD2XXStatus::IoError, 1);
    driver.FailCall(TD2XXCall::SetTimeouts, TD2XXStatus::IoError, 1);
    EXPECT_TRUE(conn.bConnect());
    EXPECT_TRUE(state.IsDirect());
    // The settings line follows even after four refused calls, so it tells what was asked for, not
    // what the driver accepted.
    ExpectInOrder(comm.Text(), {"BaudRate set error.", "Data Characteristics set error.", "Flow Control set error.",
                                "Read/Write Timeout set error.", "9600, 8Bits, 1STOPBIT, NOPARITY, NOFLOW",
                                "Connected to tool"});
}

TEST_F(D2XXConn, ConnectWhileOpenSearchesNoMore)
{
    ConnectTool();
    // Forgetting the first connect's calls makes an empty list prove that the second one returned
    // without touching the driver.
    driver.ClearCalls();
    EXPECT_TRUE(conn.bConnect());
    EXPECT_TRUE(driver.Calls().empty());
}

TEST_F(D2XXConn, DisconnectAlwaysLogsAndSetsTheDisconnectedType)
{
    // This call adds a closing line although no link exists, which is why two lines are expected
    // at the end.
    EXPECT_TRUE(conn.bDisconnect());  // nothing open
    ConnectTool();
    EXPECT_TRUE(conn.bDisconnect());
    EXPECT_FALSE(conn.bIsConnected());
    EXPECT_FALSE(driver.IsOpen("FT1"));
    EXPECT_FALSE(state.IsDirect());
    const std::string text = comm.Text();
    const auto first = text.find("D2XX CONNECTION CLOSED");
    ASSERT_NE(first, std::string::npos);
    // Starting one past the first hit finds the line of the other disconnect.
    EXPECT_NE(text.find("D2XX CONNECTION CLOSED", first + 1), std::string::npos);
}

TEST_F(D2XXConn, PortNameIsTheSystemPortOrTheSerialNumber)
{
    EXPECT_EQ(conn.PortName(), "-");
    // The fourth field is the system port number, so 7 gives "COM7". The device set later leaves
    // it out and the serial number takes its place.
    driver.SetDevices({{0, "FT1", "KRV 4KZDGyro", 7}});
    ASSERT_TRUE(conn.bConnect());
    EXPECT_EQ(conn.PortName(), "COM7");
    EXPECT_EQ(conn.Description(), "Direct - D2XX - COM7");
    conn.bDisconnect();
    EXPECT_EQ(conn.PortName(), "-");
    driver.SetDevices({{0, "FT2", "KRV 4KZDGyro"}});  // no system port, as with libftdi1
    ASSERT_TRUE(conn.bConnect());
    EXPECT_EQ(conn.PortName(), "FT2");
}

TEST_F(D2XXConn, PresenceFollowsThePlug)
{
    EXPECT_FALSE(conn.bIsDevicePresent());
    ConnectTool();
    EXPECT_TRUE(conn.bIsDevicePresent());
    driver.Unplug("FT1");
    EXPECT_FALSE(conn.bIsDevicePresent());
    // With the device gone the count reads as zero, so a caller polling it sees an empty queue.
    EXPECT_EQ(conn.iRxQueueCount(), 0u);
}

TEST_F(D2XXConn, RxInputTakesWhatWaitsUpToTheBufferLessTwo)
{
    ConnectTool();
    conn.SetReadAscii();
    driver.PushRx("FT1", "ABCDEFGHIJKLMNOPQRST");
    std::uint8_t buffer[10];
    // The 0xEE filling shows that the zero after the text was written by the read and was not
    // there before.
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    // A 10-byte buffer takes at most 10 - 2 = 8 characters, with the terminating zero behind them.
    // Of the 20 letters waiting, 12 stay queued for a later read.
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), "ABCDEFGH");
    EXPECT_EQ(conn.iRxQueueCount(), 12u);
    EXPECT_EQ(conn.LastReceivedText(), "ABCDEFGH");
    // Drops those 12 letters, so that the next read can return only the five digits.
    conn.PurgeRx();
    driver.PushRx("FT1", "12345");
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 5u);
    EXPECT_EQ(buffer[5], 0);
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 0u);  // nothing waits
}

TEST_F(D2XXConn, RxInputReportsDriverErrors)
{
    ConnectTool();
    driver.PushRx("FT1", "AB");
    std::uint8_t buffer[10];
    driver.FailCall(TD2XXCall::GetStatus, TD2XXStatus::IoError, 1);
    // A driver error gives 0 just as an empty queue does, so only the log tells a caller's
    // maintainer which of them happened.
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 0u);
    driver.FailCall(TD2XXCall::Read, TD2XXStatus::IoError, 1);
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 0u);
    ExpectInOrder(comm.Text(), {"Get Status Failed", "Read Failed"});
}

TEST_F(D2XXConn, SendsFrameAndTraceEachByte)
{
    ConnectTool();
    const std::uint8_t vcr[2] = {'V', 0x0D};
    conn.DisableOnesComplement();
    EXPECT_TRUE(conn.bTxChars(vcr, 2));
    conn.EnableOnesComplement();
    EXPECT_TRUE(conn.bTxChars(vcr, 2));
    EXPECT_TRUE(conn.bTxChar(0x9A));
    // With framing on, each byte goes out behind its ones' complement: 0xFF - 0x56 ('V') = 0xA9,
    // 0xFF - 0x0D = 0xF2 and 0xFF - 0x9A = 0x65. The pairs of one call share a single driver
    // write.
    EXPECT_EQ(driver.Writes("FT1"), (std::vector<std::string>{"V\r", "\xA9V\xF2\r", "\x65\x9A"}));
    const std::string text = comm.Text();
    EXPECT_NE(text.find("SND>>: <V><0x0D>"), std::string::npos);
    // The trace puts each complement and its byte in one bracket, with printable bytes as
    // characters and the others in hex.
    EXPECT_NE(text.find("SND>>: <0xA9 V><0xF2 0x0D>"), std::string::npos);
    EXPECT_NE(text.find("SND>>: <0x65 0x9A>"), std::string::npos);
}

TEST_F(D2XXConn, SendsOnAClosedLink)
{
    // No send has been made yet, so this is the large starting figure. It can only drop, with the
    // clock standing still, if a send was recorded.
    const std::uint64_t before = state.MsSinceLastTx();
    EXPECT_FALSE(conn.bTxChar('A'));
    const std::uint8_t ab[2] = {'A', 'B'};
    EXPECT_FALSE(conn.bTxChars(ab, 2));
    EXPECT_LT(state.MsSinceLastTx(), before);  // a failed write still counts as a send
    const std::string text = comm.Text();
    // Framing is on by default: 'A' is 0x41, so its complement is 0xBE, and 'B' gives 0xBD.
    const auto failed = text.find("##FAIL SND##: <0xBE A><0xBD B>");
    ASSERT_NE(failed, std::string::npos);
    // "##FAIL SND##: <" is 15 characters long. The first "0xBE A" in the whole log therefore sits
    // inside the line of bTxChars.
    EXPECT_EQ(text.find("0xBE A"), failed + 15);  // bTxChar logged nothing before it
}

TEST_F(D2XXConn, ReadUntilTerminatorStopsAtTheBufferAndOnTime)
{
    ConnectTool();
    driver.PushRx("FT1", std::string(3500, 'x'));
    std::vector<std::uint8_t> buffer(3000, 0xEE);
    // No ']' ever arrives, so the buffer ends the read: 2999 characters and a zero fill its 3000
    // bytes, and 3500 - 2999 = 501 remain queued.
    EXPECT_FALSE(conn.bRxUntilChar(']', buffer.data(), buffer.size(), 100000));
    EXPECT_EQ(buffer[2998], 'x');
    EXPECT_EQ(buffer[2999], 0);
    EXPECT_EQ(conn.iRxQueueCount(), 501u);

    conn.PurgeRx();
    driver.PushRx("FT1", "OK]rest");
    std::uint8_t small[8];
    // The read stops right behind the terminator and keeps it in the text. "rest" stays queued for
    // the read below.
    EXPECT_TRUE(conn.bRxUntilChar(']', small, sizeof small, 1000));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small)), "OK]");
    EXPECT_TRUE(state.IsLastReadOk());

    const std::uint64_t start = clock.TickMs();
    EXPECT_FALSE(conn.bRxUntilChar('#', small, sizeof small, 1000));  // "rest", then silence
    // The test does not advance the clock here, so the time must pass through the read's own
    // waiting.
    EXPECT_GE(clock.TickMs() - start, 1000u);
    EXPECT_FALSE(state.IsLastReadOk());
    ExpectInOrder(comm.Text(), {"Total Rx Time Too Long: ", "Timed Out In: 1000ms"});
}

TEST_F(D2XXConn, ReadsOnAClosedLinkReturnAtOnce)
{
    std::uint8_t buffer[16];
    // The manual clock moves only when something waits on it. An unchanged tick therefore shows
    // that none of the three 20000 ms limits was waited for.
    const std::uint64_t start = clock.TickMs();
    EXPECT_EQ(conn.iRxNumChars(buffer, 4, 20000), 0u);
    EXPECT_FALSE(conn.bRxUntilChar(']', buffer, sizeof buffer, 20000));
    EXPECT_FALSE(conn.bRxUntilChar('>', 20000));
    EXPECT_EQ(clock.TickMs(), start);
    EXPECT_FALSE(state.IsLastReadOk());
}

TEST_F(D2XXConn, AnUnpluggedDeviceEndsAReadAtOnce)
{
    ConnectTool();
    driver.PushRx("FT1", "AB");
    // The two bytes were queued before the unplugging, yet the read below returns none of them.
    driver.Unplug("FT1");
    std::uint8_t buffer[16];
    const std::uint64_t start = clock.TickMs();
    EXPECT_EQ(conn.iRxNumChars(buffer, 4, 20000), 0u);
    // Far below the 20000 ms allowed, so the driver error ended the read and not the deadline.
    EXPECT_LT(clock.TickMs() - start, 100u);
    EXPECT_NE(comm.Text().find("Read Failed: IO Error"), std::string::npos);
}

TEST_F(D2XXConn, NumCharsAcrossSeveralDriverReads)
{
    ConnectTool();
    conn.SetReadBinary();
    // The explicit length builds the string from exactly three bytes instead of relying on a
    // terminating zero.
    driver.PushRx("FT1", std::string("\x01\x02\x03", 3));
    std::uint8_t buffer[8];
    EXPECT_EQ(conn.iRxNumChars(buffer, 3, 1000), 3u);
    EXPECT_EQ(buffer[2], 3);
    // The zero goes behind the data even in binary mode, so the buffer needs room for one byte
    // more than the count asked for.
    EXPECT_EQ(buffer[3], 0);
    EXPECT_NE(comm.Text().find("<<RCV: 010203"), std::string::npos);
}

TEST_F(D2XXConn, DestructorClosesAndLogs)
{
    {
        // This link shares the fixture's log, state and driver, while the fixture's own link never
        // connects here. The closing line and the reset type can thus come only from this one's
        // destructor.
        TD2XXConn link{comm, state, driver};
        driver.SetDevices({{0, "FT7", "KRV 4KZDGyro"}});
        ASSERT_TRUE(link.bConnect());
    }
    EXPECT_FALSE(driver.IsOpen("FT7"));
    EXPECT_FALSE(state.IsDirect());
    EXPECT_NE(comm.Text().find("D2XX CONNECTION CLOSED"), std::string::npos);
}
