// The simulated tool behind the fake USB device: the program's USB link finds
// it by its description and holds a framed dialogue with it.
#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "platform/Clock.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"

TEST(UsbSimTool, FramedCommandOverTheUsbLinkGetsTheReadyPrompt)
{
    qvp::TManualClock clock;
    qvp::TClockOverride useClock(clock);
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver(driver);
    qvsim::TSimTool tool;  // terminal mode, prefixed commands and ones' complement on
    qvsim::TSimD2XXDevice usb(driver, tool, {0, "TL0001", "KRV 4KZDGyro"});
    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    ASSERT_TRUE(active.bConnect());
    ASSERT_TRUE(active.ConnectionState().IsDirect());

    ICommunicator& link = active.GetCommunicator();
    link.SetReadAscii();
    ASSERT_TRUE(link.bTxCommand('r', TerminalCommand));
    std::uint8_t reply[16] = {};
    ASSERT_TRUE(link.bRxUntilCharInUnits(']', reply, sizeof reply, 1));
    EXPECT_NE(std::string(reinterpret_cast<char*>(reply)).find(">[000]"), std::string::npos);

    const auto host = usb.HostBytes();
    EXPECT_EQ(host, (std::vector<std::uint8_t>{0xCF, '0', 0x8D, 'r'}));
    EXPECT_TRUE(tool.FramingErrors().empty());
    EXPECT_EQ(tool.Commands(), (std::vector<std::string>{"terminal r"}));
}
