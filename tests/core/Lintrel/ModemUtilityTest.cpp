// The start of the modem diagnostic utility, with a stand-in executable that
// writes the arguments it was given, one a line.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ModemCommunicator.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

class ModemUtilityStart : public ::testing::Test {
protected:
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    TTempDir temp;
    // A folder whose name a shell would split and expand.
    fs::path folder = temp.Path() / "Field Kit; $(touch pwned) 'x'";
    fs::path record = temp.Path() / "arguments.txt";
    TCapturedLog software;
    TCapturedLog comm;

    void SetUp() override { fs::create_directories(folder); }

    void InstallStandIn(fs::perms perms = fs::perms::owner_all)
    {
        const fs::path script = folder / "Telvinar";
        WriteFileBytes(script, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                   record.string() + ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" +
                                   record.string() + "\"\n");
        fs::permissions(script, perms);
    }

    // Waits for the stand-in to have run.
    std::vector<std::string> RecordedArguments()
    {
        WaitUntil([&] { return fs::exists(record); });
        std::vector<std::string> lines;
        std::string text = ReadFileBytes(record);
        std::size_t from = 0;
        for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
            lines.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        return lines;
    }
};

}  // namespace

TEST_F(ModemUtilityStart, StartsBesideTheProgramWithThePortAsItsOwnArgument)
{
    InstallStandIn();
    TPseudoTerminal pty;
    TActiveConnection active{comm, software};
    active.UseSerialPort(pty.SlavePath());
    ASSERT_TRUE(active.bConnect());

    EXPECT_TRUE(TModemCommunicator::bStartModemUtility(folder.string(), active));
    EXPECT_FALSE(active.GetCommunicator().bIsConnected());  // handed over
    const std::string path = (folder / "Telvinar").string();
    EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{path, pty.SlavePath()}));
    EXPECT_FALSE(fs::exists(temp.Path() / "pwned"));
    EXPECT_NE(software.Text().find("\"" + path + "\" " + pty.SlavePath()), std::string::npos);
}

TEST_F(ModemUtilityStart, OnAUsbLinkTheUtilityGetsNoPort)
{
    InstallStandIn();
    driver.SetDevices({{0, "WL1", "KRV Wireline Interface R1"}});
    TActiveConnection active{comm, software};
    ASSERT_TRUE(active.bConnect());
    EXPECT_TRUE(TModemCommunicator::bStartModemUtility(folder.string(), active));
    EXPECT_FALSE(driver.IsOpen("WL1"));  // closed so that the utility can open it
    EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{(folder / "Telvinar").string()}));
}

TEST_F(ModemUtilityStart, AMissingUtilityIsLoggedAndTheLinkStaysOpen)
{
    driver.SetDevices({{0, "WL1", "KRV Wireline Interface R1"}});
    TActiveConnection active{comm, software};
    ASSERT_TRUE(active.bConnect());
    EXPECT_FALSE(TModemCommunicator::bStartModemUtility(folder.string(), active));
    EXPECT_TRUE(active.GetCommunicator().bIsConnected());
    fs::create_directory(folder / "Telvinar");  // a folder of that name is no program either
    EXPECT_FALSE(TModemCommunicator::bStartModemUtility(folder.string(), active));
    EXPECT_TRUE(driver.IsOpen("WL1"));
    EXPECT_NE(software.Text().find("Utility Not Found"), std::string::npos);
}

TEST_F(ModemUtilityStart, AUtilityThatCannotStartLeavesTheProgramConnected)
{
    InstallStandIn(fs::perms::owner_read | fs::perms::owner_write);  // not executable
    driver.SetDevices({{0, "WL1", "KRV Wireline Interface R1"}});
    TActiveConnection active{comm, software};
    ASSERT_TRUE(active.bConnect());
    EXPECT_FALSE(TModemCommunicator::bStartModemUtility(folder.string(), active));
    EXPECT_TRUE(active.GetCommunicator().bIsConnected());
    EXPECT_TRUE(active.ConnectionState().IsModem());
    const std::string text = software.Text();
    const auto failed = text.find("Process Not Started:");
    ASSERT_NE(failed, std::string::npos);
    EXPECT_NE(text.find(std::to_string(EACCES), failed), std::string::npos);
}

// When the utility closes, the program opens the same port again: the line
// behind it did not change, so the link keeps the type a ping had found
// (only a link never pinged stays unknown). Another port knows nothing of it.
TEST_F(ModemUtilityStart, AfterTheUtilityTheReopenedLinkKeepsItsType)
{
    InstallStandIn();
    TPseudoTerminal pty;
    TActiveConnection active{comm, software};
    const struct {
        const char* type;
        void (*found)(TConnectionState&);
        bool newModem;
    } cases[] = {
        {"Direct", [](TConnectionState& s) { s.SetDirect(); }, false},
        {"Modem", [](TConnectionState& s) { s.SetModem(); }, false},
        {"Modem", [](TConnectionState& s) { s.SetModem(); s.SetNewModem(true); }, true},
        {"Unknown", [](TConnectionState& s) { s.SetUnknown(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.newModem ? " (new modem)" : ""));
        fs::remove(record);
        active.UseSerialPort(pty.SlavePath());
        ASSERT_TRUE(active.bConnect());
        c.found(active.ConnectionState());
        ASSERT_EQ(active.GetCommunicator().TypeText(), c.type);

        ASSERT_TRUE(TModemCommunicator::bStartModemUtility(folder.string(), active));
        RecordedArguments();
        EXPECT_FALSE(active.GetCommunicator().bIsConnected());
        // The utility has closed: the program reconnects its link.
        ASSERT_TRUE(active.GetCommunicator().bConnect());
        EXPECT_EQ(active.GetCommunicator().Description(), std::string(c.type) + " - Serial - " + pty.SlavePath());
        EXPECT_EQ(active.ConnectionState().IsNewModem(), c.newModem);

        // Kept once: a later opening is unknown until pinged again.
        ASSERT_TRUE(active.bDisconnect());
        ASSERT_TRUE(active.bConnect());
        EXPECT_EQ(active.GetCommunicator().TypeText(), "Unknown");
    }

    // Handed over, then the operator picks another port: that one is unknown.
    TPseudoTerminal other;
    active.UseSerialPort(pty.SlavePath());
    ASSERT_TRUE(active.bConnect());
    active.ConnectionState().SetDirect();
    fs::remove(record);
    ASSERT_TRUE(TModemCommunicator::bStartModemUtility(folder.string(), active));
    RecordedArguments();
    active.UseSerialPort(other.SlavePath());
    ASSERT_TRUE(active.bConnect());
    EXPECT_EQ(active.GetCommunicator().TypeText(), "Unknown");
}
