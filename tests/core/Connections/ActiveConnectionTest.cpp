// The active connection: its log lines, the switches between the USB link and
// a serial port, and the shared stop flag.
#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/SerialConn.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/PseudoTerminal.h"

namespace {

// The tests build an active connection over a fake USB driver and, where a serial port is needed,
// a pseudo terminal, then read the outcome from the driver's records, the connection state and the
// captured log. A connection starts on the USB side, and choosing another link closes the old one
// but leaves the new one unopened until bConnect is called. Each test creates its connection as a
// local, so it is destroyed, and writes its closing lines, while the fixture's driver and logs
// still exist.
class ActiveConnection : public ::testing::Test {
protected:
    // The level is set before a test builds its connection, because the constructor already writes
    // lines that the tests look for.
    ActiveConnection() { comm.Log().SetLevel(5); }

    qvp::TFakeD2XXDriver driver;
    // Declared after the driver it refers to, so it is destroyed first and the override never
    // outlives the fake.
    qvp::TD2XXDriverOverride useDriver{driver};
    TCapturedLog software;
    TCapturedLog comm;
};

}  // namespace

TEST_F(ActiveConnection, ConnectsToTheWirelineInterfaceFoundOnUsb)
{
    // The first device is listed as already opened, so the connection has to end up on the second
    // one, FT123.
    driver.SetDevices({{qvp::TD2XXDeviceInfo::OpenedFlag, "FT999", "KRV 4KZDGyro"},
                       {0, "FT123", "KRV Wireline Interface R1"}});
    TActiveConnection active{comm, software};
    EXPECT_TRUE(active.IsD2XX());
    EXPECT_FALSE(active.IsSerial());
    ASSERT_TRUE(active.bConnect());
    EXPECT_TRUE(active.ConnectionState().IsModem());
    EXPECT_TRUE(active.ConnectionState().IsNewModem());
    EXPECT_EQ(driver.PurgeCount("FT123"), 2);  // by the link while opening, then once more
    EXPECT_EQ(active.GetCommunicator().Description(), "Modem - D2XX - FT123");
}

TEST_F(ActiveConnection, AFailedConnectDoesNotPurge)
{
    driver.SetDevices({{0, "FT1", "KRV 4KZDGyro"}});
    // The final 1 limits the failure to a single open call, so the second bConnect on the same
    // object can succeed.
    driver.FailCall(qvp::TD2XXCall::OpenBySerialNumber, qvp::TD2XXStatus::DeviceNotOpened, 1);
    TActiveConnection active{comm, software};
    EXPECT_FALSE(active.bConnect());
    EXPECT_EQ(driver.PurgeCount("FT1"), 0);
    EXPECT_TRUE(active.bConnect());
    // The count is a running total for the device. It is still 2 here, which shows that the failed
    // attempt added nothing.
    EXPECT_EQ(driver.PurgeCount("FT1"), 2);
}

TEST_F(ActiveConnection, LogsStartBeforeTheTypeAndExitBeforeTheClose)
{
    {
        // The inner scope destroys the connection before the log is read, otherwise the exit and
        // close lines would be missing.
        TActiveConnection active{comm, software};
    }
    const std::string text = comm.Text();
    const auto start = text.find("----- CONNECTION START -----");
    const auto type = text.find("Switched to 'UNKNOWN' connection type.");
    const auto exit = text.find("----- CONNECTION EXIT -----");
    // The search starts at the exit line, so a close logged earlier does not count. If the exit
    // line is missing, the search starts at npos and finds nothing, and the assertion on closed
    // fails as well.
    const auto closed = text.find("D2XX CONNECTION CLOSED", exit);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(closed, std::string::npos);
    EXPECT_LT(start, type);
    // This also catches a missing type line: npos is the largest value, so it would pass the
    // comparison above but fail here.
    EXPECT_LT(type, exit);
}

TEST_F(ActiveConnection, UseD2XXKeepsAnOpenUsbLink)
{
    driver.SetDevices({{0, "FT1", "KRV 4KZDGyro"}});
    TActiveConnection active{comm, software};
    ASSERT_TRUE(active.bConnect());
    // The address is kept to show that UseD2XX leaves the link object itself in place, not merely
    // an equal one that was opened again.
    ICommunicator* before = &active.GetCommunicator();
    active.UseD2XX();
    EXPECT_EQ(&active.GetCommunicator(), before);
    EXPECT_TRUE(active.GetCommunicator().bIsConnected());
    EXPECT_TRUE(driver.IsOpen("FT1"));
}

TEST_F(ActiveConnection, SwitchingToASerialPortClosesTheUsbDevice)
{
    TPseudoTerminal pty;
    driver.SetDevices({{0, "FT1", "KRV 4KZDGyro"}});
    TActiveConnection active{comm, software};
    ASSERT_TRUE(active.bConnect());
    ASSERT_TRUE(active.ConnectionState().IsDirect());

    // Choosing the port drops the USB link at once, but the serial device is not opened until the
    // bConnect below.
    active.UseSerialPort(pty.SlavePath());
    EXPECT_TRUE(active.IsSerial());
    EXPECT_FALSE(driver.IsOpen("FT1"));
    EXPECT_FALSE(active.GetCommunicator().bIsConnected());
    EXPECT_EQ(active.ConnectionState().TimeoutUnitMs(), 2u);  // disconnected
    EXPECT_EQ(active.GetCommunicator().TypeText(), "Not Connected");

    ASSERT_TRUE(active.bConnect());  // the serial link says what it is
    EXPECT_TRUE(active.ConnectionState().IsUnknown());
    EXPECT_EQ(active.GetCommunicator().PortName(), pty.SlavePath());

    active.UseD2XX();
    EXPECT_TRUE(active.IsD2XX());
    EXPECT_FALSE(active.GetCommunicator().bIsConnected());
    EXPECT_NE(comm.Text().find("D2XX CONNECTION CLOSED"), std::string::npos);
}

TEST_F(ActiveConnection, UseSerialPortWithAnotherPortSwitchesToIt)
{
    TPseudoTerminal first;
    TPseudoTerminal second;
    TActiveConnection active{comm, software};
    active.UseSerialPort(first.SlavePath());
    ASSERT_TRUE(active.bConnect());
    ICommunicator* firstLink = &active.GetCommunicator();

    active.UseSerialPort(first.SlavePath());  // the same port: the open link stays
    EXPECT_EQ(&active.GetCommunicator(), firstLink);
    EXPECT_TRUE(active.GetCommunicator().bIsConnected());

    active.UseSerialPort(second.SlavePath());
    // DeviceName belongs to the serial class, hence the cast. It gives the chosen port even before
    // the link is open, while PortName is checked only after connecting.
    auto* link = dynamic_cast<TSerialConn*>(&active.GetCommunicator());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->DeviceName(), second.SlavePath());
    EXPECT_FALSE(link->bIsConnected());
    ASSERT_TRUE(active.bConnect());
    EXPECT_EQ(link->PortName(), second.SlavePath());
    EXPECT_NE(comm.Text().find("SERIAL CONNECTION CLOSED"), std::string::npos);
}

TEST_F(ActiveConnection, StopRaisesTheSharedStopFlag)
{
    TActiveConnection active{comm, software};
    // Stop needs no open link. It sets the flag in the connection state, and the communicator then
    // refuses the command.
    active.Stop();
    EXPECT_TRUE(active.ConnectionState().IsOverrideCancel());
    EXPECT_FALSE(active.GetCommunicator().bTxCommand('V', TerminalCommand));
}
