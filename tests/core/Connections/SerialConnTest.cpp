// The serial link end to end over a pseudo-terminal: the test plays the tool
// on the master side.
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/Connections/ConnectionState.h"
#include "core/Connections/SerialConn.h"
#include "platform/Clock.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/GatedClock.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace {

// Writes the bytes as upper-case hex pairs with one blank between them, so the two bytes of "AB"
// give "41 42". The blank after the last pair is cut off, and an empty input skips that step
// because pop_back on an empty string is undefined.
std::string Hex(const std::string& bytes)
{
    std::string s;
    // Taking each byte as unsigned char makes 0xCF the number 207 whether or not plain char is
    // signed.
    for (unsigned char b : bytes) s += fmt::format("{:02X} ", b);
    if (!s.empty()) s.pop_back();
    return s;
}

// The order of the members matters: state is built from the two logs, and conn from comm and
// state. Destruction runs the other way round, so the connection goes first, while the logs, the
// state and the pseudo-terminal still exist.
class SerialConn : public ::testing::Test {
protected:
    TPseudoTerminal pty;
    TCapturedLog software;
    TCapturedLog comm;
    TConnectionState state{software, comm};
    TSerialConn conn{comm, state};

    // Has to return void, since ASSERT_TRUE ends the function it stands in with a plain return.
    void Connect()
    {
        conn.SetPortName(pty.SlavePath());
        ASSERT_TRUE(conn.bConnect());
    }
};

}  // namespace

TEST_F(SerialConn, ConnectLogsNamesThePortAndMakesTheTypeUnknown)
{
    EXPECT_EQ(conn.PortName(), "");
    EXPECT_FALSE(conn.bIsDevicePresent());
    EXPECT_TRUE(conn.bDisconnect());  // closed already: nothing happens
    // The time-out unit follows the link: 2 ms while disconnected, 20000 ms once a tool of unknown
    // type is connected, and 2 ms again after the disconnect.
    EXPECT_EQ(state.TimeoutUnitMs(), 2u);
    Connect();
    EXPECT_TRUE(conn.bIsConnected());
    EXPECT_EQ(conn.PortName(), pty.SlavePath());
    EXPECT_TRUE(state.IsUnknown());
    EXPECT_EQ(state.TimeoutUnitMs(), 20000u);
    EXPECT_TRUE(conn.bIsDevicePresent());
    EXPECT_EQ(conn.Description(), "Unknown - Serial - " + pty.SlavePath());
    conn.SetPortName("/dev/ttyUSB9");  // ignored while open
    EXPECT_EQ(conn.PortName(), pty.SlavePath());
    EXPECT_TRUE(conn.bConnect());  // open already: no second set of lines
    EXPECT_TRUE(conn.bDisconnect());
    EXPECT_EQ(state.TimeoutUnitMs(), 2u);
    EXPECT_EQ(conn.PortName(), "");

    const std::string text = comm.Text();
    const auto connecting = text.find("Connecting To ComPort");
    // Starting at the "Connecting" line makes sure the path found belongs to that line or a later
    // one.
    const auto device = text.find(pty.SlavePath(), connecting);
    const auto connected = text.find("Connected Serial: " + pty.SlavePath());
    const auto closed = text.find("SERIAL CONNECTION CLOSED");
    // npos is the largest value, so a missing earlier text fails the comparison in which it stands
    // on the left. The last text, "closed", never stands there and needs its own check against
    // npos.
    EXPECT_LT(connecting, device);
    EXPECT_LT(device, connected);
    EXPECT_LT(connected, closed);
    EXPECT_NE(closed, std::string::npos);
    EXPECT_EQ(text.find("Connecting To ComPort", connecting + 1), std::string::npos);
}

TEST_F(SerialConn, ConnectFailureCarriesTheOsMessage)
{
    TTempDir dir;
    conn.SetPortName(dir / "no-such-port");
    EXPECT_FALSE(conn.bConnect());
    EXPECT_FALSE(conn.bIsConnected());
    EXPECT_EQ(state.TimeoutUnitMs(), 2u);
    EXPECT_NE(comm.Text().find("No such file or directory"), std::string::npos);
}

TEST_F(SerialConn, BareNameIsLookedUpUnderDev)
{
    // A second connection on the same log and state; the fixture's own conn stays closed here.
    TSerialConn other(comm, state);
    // Strips the leading folder, so "/dev/pts/5" becomes "pts/5". After connecting, PortName gives
    // the full path again.
    other.SetPortName(std::filesystem::path(pty.SlavePath()).lexically_relative("/dev").string());
    ASSERT_TRUE(other.bConnect());
    EXPECT_EQ(other.PortName(), pty.SlavePath());
}

TEST_F(SerialConn, TerminalCommandOnTheWireAndReplyRead)
{
    Connect();
    ASSERT_TRUE(conn.bTxCommand('V', TerminalCommand));
    // On the wire each byte follows its ones' complement: the terminal prefix '0' is 30, sent as
    // CF 30, and 'V' is 56, sent as A9 56.
    EXPECT_EQ(Hex(pty.ReadExactly(4, 2000)), "CF 30 A9 56");
    EXPECT_EQ(pty.ReadAvailable(), "");

    pty.Write("OK]");
    std::uint8_t buffer[8];
    // The reply comes back without complements. The end character is stored too, followed by a
    // terminating zero, so "OK]" takes four of the eight bytes.
    EXPECT_TRUE(conn.bRxUntilChar(']', buffer, sizeof buffer, 1000));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "OK]");
    EXPECT_TRUE(state.IsLastReadOk());
    EXPECT_EQ(conn.LastReceivedText(), "OK]");

    const std::string text = comm.Text();
    EXPECT_NE(text.find("SerialConn::bTxChars"), std::string::npos);
    EXPECT_NE(text.find("SND>>: <0xCF 0><0xA9 V>"), std::string::npos) << text;
    EXPECT_NE(text.find("<<RCV: OK]"), std::string::npos);
}

TEST_F(SerialConn, SendTraceTable)
{
    Connect();
    const std::uint8_t e9 = 0xE9;
    EXPECT_TRUE(conn.bTxChar(0x0D));
    EXPECT_TRUE(conn.bTxChar(0xE9));
    EXPECT_TRUE(conn.bTxChars(&e9, 1));
    conn.DisableOnesComplement();
    EXPECT_TRUE(conn.bTxString("AB"));
    // With complements on, 0D goes out as F2 0D and both E9 sends as 16 E9. After
    // DisableOnesComplement, "AB" goes out as the bare 41 42, which makes eight bytes in all.
    EXPECT_EQ(Hex(pty.ReadExactly(8, 2000)), "F2 0D 16 E9 16 E9 41 42");
    const std::string text = comm.Text();
    EXPECT_NE(text.find("SND>>: <0xF2 0x0D>"), std::string::npos);
    EXPECT_NE(text.find("SND>>: <0x16 \xE9>"), std::string::npos);  // bTxChar shows it as a character
    EXPECT_NE(text.find("SND>>: <0x16 0xE9>"), std::string::npos);
    EXPECT_NE(text.find("SND>>: <A><B>"), std::string::npos);
}

TEST_F(SerialConn, SendsAreRefusedWhenClosedOrStopped)
{
    EXPECT_FALSE(conn.bTxChar('x'));
    Connect();
    state.SetOverrideCancel(true);
    EXPECT_FALSE(conn.bTxChar('x'));
    EXPECT_FALSE(conn.bTxString("abc"));
    // Waits 50 ms for a single byte to show that none of the refused sends reached the wire.
    EXPECT_EQ(pty.ReadExactly(1, 50), "");
    // A refused send does not count as a transmission, and with none made the elapsed time reads
    // 99999.
    EXPECT_EQ(state.MsSinceLastTx(), 99999u);
}

TEST_F(SerialConn, SilentToolGivesUpAfterTheDeadline)
{
    qvp::TManualClock clock{50000};
    // Declared after the clock, so the override is undone before the clock it points to is
    // destroyed.
    qvp::TClockOverride use{clock};
    Connect();
    std::uint8_t buffer[8];
    EXPECT_FALSE(conn.bRxUntilChar(']', buffer, sizeof buffer, 1000));
    // Nothing in the test moves the clock, so the read's own waiting has to carry it past the
    // deadline of 50000 + 1000 = 51000.
    EXPECT_GT(clock.TickMs(), 51000u);
    EXPECT_FALSE(state.IsLastReadOk());
    const std::string text = comm.Text();
    EXPECT_NE(text.find("Total Rx Time Too Long: "), std::string::npos) << text;
    EXPECT_NE(text.find("> 51000"), std::string::npos) << text;
    EXPECT_NE(text.find("Timed Out In: 1000ms"), std::string::npos);
    EXPECT_EQ(text.find("<<RCV"), std::string::npos);
}

TEST_F(SerialConn, ThreeOfFourBytes)
{
    qvp::TManualClock clock{50000};
    qvp::TClockOverride use{clock};
    Connect();
    pty.Write("abc");
    ASSERT_TRUE(WaitUntil([&] { return conn.iRxQueueCount() == 3; }));  // the kernel hands them on a moment later
    // Filled with ones so that the string comparison below proves the read wrote the terminating
    // zero itself. Four characters plus that zero need all five bytes.
    std::uint8_t buffer[5] = {1, 1, 1, 1, 1};
    EXPECT_EQ(conn.iRxNumChars(buffer, 4, 1000), 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "abc");
    EXPECT_EQ(state.FailedReads(), 1u);
    const std::string text = comm.Text();
    EXPECT_LT(text.find("Timed Out In: 1000ms"), text.find("<<RCV: abc"));
}

TEST_F(SerialConn, InputTakesAtMostSizeMinusTwo)
{
    Connect();
    pty.Write("123456789012");
    std::uint8_t buffer[10];
    // Without this wait the read could find part of the twelve bytes and return fewer than eight.
    ASSERT_TRUE(WaitUntil([&] { return conn.iRxQueueCount() >= 12; }));
    EXPECT_EQ(conn.iRxQueueCount(), 12u);
    // Ten bytes of buffer less two gives eight characters; "9012" stays queued for the drain
    // below.
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 8u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "12345678");
    EXPECT_TRUE(conn.bDrainRx());
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 0u);
    // The drain records what it discards as the last received text, and the empty read after it
    // leaves that text alone.
    EXPECT_EQ(conn.LastReceivedText(), "9012");
}

TEST_F(SerialConn, StopFromAnotherThreadEndsALongReadAtOnce)
{
    Connect();
    TGatedClock clock{50000};
    qvp::TClockOverride use{clock};
    // Must be set before the read starts, or the read's first sleep could pass unheld.
    clock.HoldNextSleeper();
    // Written by the stopper and looked at after the join, so it needs no lock. Zero means that
    // the read never went to sleep.
    std::uint64_t stoppedAt = 0;
    std::thread stopper([&] {
        if (clock.WaitForHeldSleeper()) {  // the read is waiting for bytes
            stoppedAt = clock.TickMs();
            state.SetOverrideCancel(true);
        }
        clock.Release();
    });
    std::uint8_t buffer[8];
    const std::size_t got = conn.iRxNumCharsInUnits(buffer, 4, 20);
    // Releases once more before the join, for the case where the read returned without sleeping
    // and the stopper may still be waiting for a held sleeper.
    clock.Release();
    stopper.join();
    EXPECT_EQ(got, 0u);
    ASSERT_NE(stoppedAt, 0u) << "the read never waited";
    // It ends on its next look, not when its own read time-out runs out.
    EXPECT_LT(clock.TickMs() - stoppedAt, TSerialConn::ReadTimeoutMs);
    const std::string text = comm.Text();
    EXPECT_NE(text.find("Override Cancel"), std::string::npos) << text;
    // Twenty units of 20000 ms each, the unit of an unknown tool, make 400000 ms.
    EXPECT_NE(text.find("Timed Out In: 400000ms"), std::string::npos);
    EXPECT_EQ(text.find("Total Rx Time Too Long"), std::string::npos);
}

TEST_F(SerialConn, PulledCableEndsTheReadAndClosesTheLink)
{
    Connect();
    TGatedClock clock{50000};
    qvp::TClockOverride use{clock};
    pty.Write("OK");
    ASSERT_TRUE(WaitUntil([&] { return conn.iRxQueueCount() == 2; }));
    clock.HoldNextSleeper();
    std::thread puller([&] {
        if (clock.WaitForHeldSleeper()) pty.CloseMaster();  // "OK" read, waiting for more
        clock.Release();
    });
    std::uint8_t buffer[16];
    // The end character never comes, so the read fails, yet the "OK" that arrived before the cable
    // went stays in the buffer, terminated.
    EXPECT_FALSE(conn.bRxUntilCharInUnits(']', buffer, sizeof buffer, 20));
    clock.Release();
    puller.join();
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "OK");
    EXPECT_FALSE(conn.bIsConnected());
    EXPECT_TRUE(state.IsUnknown());
    EXPECT_EQ(state.TimeoutUnitMs(), 2u);  // disconnected
    EXPECT_FALSE(state.IsLastReadOk());
    // Later calls answer at once.
    EXPECT_EQ(conn.iRxQueueCount(), 0u);
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(conn.bTxChar('x'));
    const std::string text = comm.Text();
    EXPECT_NE(text.find("Read Failed: "), std::string::npos) << text;
    EXPECT_NE(text.find("SERIAL CONNECTION CLOSED"), std::string::npos);
    EXPECT_EQ(text.find("Total Rx Time Too Long"), std::string::npos);  // it did not wait out the deadline
}

TEST_F(SerialConn, PulledCableSeenByTheQueueCount)
{
    Connect();
    pty.CloseMaster();
    std::uint8_t buffer[16];
    // No read is under way when the master closes; the next call that asks for input meets the
    // loss, answers zero and closes the link.
    EXPECT_EQ(conn.iRxInput(buffer, sizeof buffer), 0u);  // no exception escapes
    EXPECT_FALSE(conn.bIsConnected());
    EXPECT_EQ(conn.iRxQueueCount(), 0u);
    EXPECT_FALSE(conn.bIsDevicePresent());
    EXPECT_NE(comm.Text().find("SERIAL CONNECTION CLOSED"), std::string::npos);
}

TEST_F(SerialConn, ReconnectAfterClose)
{
    Connect();
    conn.bDisconnect();
    // The port is not set again: PortName reads empty after a disconnect, but the connection still
    // knows which port to reopen.
    ASSERT_TRUE(conn.bConnect());
    ASSERT_TRUE(conn.bTxChar('Q'));
    // 51 is 'Q' and AE its ones' complement, so framing is on after the reconnect as well.
    EXPECT_EQ(Hex(pty.ReadExactly(2, 2000)), "AE 51");
}

TEST(SerialPortList, ListsUsbAcmAndRealPortsOnly)
{
    TTempDir sys;
    namespace fs = std::filesystem;
    const auto add = [&](const std::string& name, bool device, const char* type) {
        fs::create_directories(sys.Path() / name);
        if (device) fs::create_directories(sys.Path() / name / "device");
        if (type) WriteFileBytes(sys.Path() / name / "type", type);
    };
    add("ttyUSB0", true, nullptr);
    add("ttyACM1", true, nullptr);
    add("ttyS0", true, "4\n");
    add("ttyS1", true, "0\n");  // a UART slot with nothing behind it
    add("tty1", false, nullptr);
    add("ptmx", false, nullptr);
    const auto list = qvp::TSerialPort::EnumSerialDevices(sys.Path().string());
    // The result is sorted by name, not in the order the entries were added.
    EXPECT_EQ(list, (std::vector<std::string>{"/dev/ttyACM1", "/dev/ttyS0", "/dev/ttyUSB0"}));
    EXPECT_TRUE(qvp::TSerialPort::EnumSerialDevices((sys.Path() / "missing").string()).empty());
}
