// The utility's modem thread on a serial link to the simulated modems over a
// pseudo-terminal: which command-line ports it opens and which it refuses,
// the port pulled out while a command waits on it, and a command that keeps
// the link the connection dialog has since replaced. The clock is manual;
// no test here waits for a reply over the pseudo-terminal.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Telvinar/Connection/UtilityDialogs.h"
#include "platform/MessageBoxCodes.h"
#include "tests/Telvinar/ModemThreadFixture.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/GatedClock.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SimLink.h"

namespace fs = std::filesystem;

namespace {

class ModemThreadOverPty : public ModemThreadBase, public ::testing::Test {
protected:
    TGatedClock clock{100000};
    qvp::TClockOverride useClock{clock};
    // No USB device: the USB search finds nothing.
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems{tool};
    TSimLink served{modems};

    void TearDown() override
    {
        clock.Release();
        lintrel.reset();
        Telvinar::TUtilityDialogs::InstallConnectionOptions(nullptr);
    }

    bool ServerTook(const std::string& bytes)
    {
        const auto host = served.HostBytes();
        return std::string(host.begin(), host.end()).find(bytes) != std::string::npos;
    }

    // Holds the modem thread at its first wait on the clock after the
    // simulator took `bytes`, which `act` has it send: it is then waiting for
    // the answer. Held from before `act` on, so no time passes unwatched.
    bool HoldWhenWaitingAfter(const std::string& bytes, const std::function<void()>& act)
    {
        clock.HoldNextSleeper();
        act();
        for (int turn = 0; turn < 100000; ++turn) {
            if (!clock.WaitForHeldSleeper()) return false;
            // Written is not yet read: the server's thread may run late, and
            // the held clock keeps the command at the wait it has reached.
            if (!WaitUntil([&] { return !served.InFlight(); })) return false;
            if (ServerTook(bytes)) return true;
            clock.ReleaseAndHoldNext();
        }
        return false;
    }
};

}  // namespace

TEST_F(ModemThreadOverPty, AListedPortOnTheCommandLineIsOpened)
{
    ListExtraDevices(served.PortName());
    StartModemThread(served.PortName());
    ASSERT_TRUE(WaitForLine("F Connected to modem."));
    ASSERT_TRUE(WaitUntil([&] { return lintrel->GetComputerDetails().size() == 3; }));
    EXPECT_EQ(lintrel->GetComputerDetails(),
              (std::vector<std::string>{"Connection Type: Serial", "Connected By: Unknown", "Port: " + served.PortName()}));
    lintrel.reset();
    EXPECT_NE(software.Text().find("Connect Port: " + served.PortName()), std::string::npos);
}

TEST_F(ModemThreadOverPty, ACommandLinePortThatIsNoListedSerialPortIsNeitherOpenedNorWritten)
{
    TPseudoTerminal unlisted;
    const std::string file = data / "notes.txt";
    std::ofstream(file) << "keep me";
    const std::string link = data / "link-to-notes";
    fs::create_symlink(file, link);
    ListExtraDevices(served.PortName() + ";" + file);

    for (const std::string& path : {std::string("/dev/null"), file, link, unlisted.SlavePath()}) {
        SCOPED_TRACE(path);
        StartModemThread(path);
        const std::string refusal = "F Port Not Opened: " + path + " is not a serial port of this computer.";
        ASSERT_TRUE(WaitForLine("F Could not connect to modem.", 1));
        EXPECT_EQ(lines->TextsFrom(refusal), (std::vector<std::string>{refusal, "F Could not connect to modem."}));
        // Still usable: a command runs (and fails on the closed link).
        lintrel->QueuePingUH();
        ASSERT_TRUE(WaitForLine("F No response from UH Modem."));
        EXPECT_EQ(lintrel->GetComputerDetails(), std::vector<std::string>{"Not Connected"});
        lintrel.reset();
        lines = std::make_shared<TProgressLineRecorder>();
        view.RegisterView(path, lines, std::static_pointer_cast<qvp::ILabelSink>(lines));
    }
    EXPECT_EQ(ReadFileBytes(file), "keep me");
    EXPECT_EQ(unlisted.ReadExactly(1, 0), "");
    EXPECT_TRUE(served.HostBytes().empty());
    const std::string log = software.Text();
    EXPECT_NE(log.find("Port Not Opened: /dev/null is not a serial port of this computer."), std::string::npos);
    EXPECT_NE(log.find("Port Not Opened: " + link + " is not a serial port of this computer."), std::string::npos);
}

TEST_F(ModemThreadOverPty, PullingOutThePortInUseEndsTheWaitingCommandAndClosesTheLinkOnTheModemThread)
{
    StartModemThread(served.PortName(), {served.PortName()});
    ASSERT_TRUE(WaitForLine("F Connected to modem."));
    modems.SetLogText("");  // the log never comes
    dialogs.Choose(data / "modem.txt");
    dialogs.Press(qvp::answer::Yes);
    ASSERT_TRUE(HoldWhenWaitingAfter("+++L", [&] { lintrel->QueueModemLogs(); }));

    watcher->Remove(served.PortName());
    EXPECT_EQ(lines->Texts().back(), "F Device Removed");
    EXPECT_TRUE(Links().GetCommunicator()->bIsConnected()) << "closed by the modem thread, not here";
    clock.Release();

    ASSERT_TRUE(WaitForLine("F Disconnected"));
    EXPECT_EQ(lines->TextsFrom("P0 Getting modem log."),
              (std::vector<std::string>{"P0 Getting modem log.", "P0 Waiting for the modem log: 20 seconds.",
                                        "F Device Removed", "F Could not get modem logs.", "F Disconnected"}));
    // At its next read, not after the modems' time-out.
    EXPECT_LT(lines->StampOf("F Could not get modem logs.") - lines->StampOf("F Device Removed"), 100u);
    ASSERT_TRUE(WaitUntil([&] { return lintrel->GetComputerDetails().size() == 1; }));
    EXPECT_EQ(lintrel->GetComputerDetails(), std::vector<std::string>{"Not Connected"});
    lintrel.reset();
    EXPECT_NE(comm.Text().find("Override Cancel"), std::string::npos);
    EXPECT_NE(software.Text().find("Disconnected From Tool"), std::string::npos);
}

TEST_F(ModemThreadOverPty, PullingOutThePortInUseWhileIdleClosesTheLink)
{
    StartModemThread(served.PortName(), {served.PortName()});
    ASSERT_TRUE(WaitForLine("F Connected to modem."));
    watcher->Remove(served.PortName());
    ASSERT_TRUE(WaitForLine("F Disconnected"));
    EXPECT_EQ(lines->TextsFrom("F Device Removed"), (std::vector<std::string>{"F Device Removed", "F Disconnected"}));
    ASSERT_TRUE(WaitUntil([&] { return lintrel->GetComputerDetails().size() == 1; }));
    EXPECT_EQ(lintrel->GetComputerDetails(), std::vector<std::string>{"Not Connected"});
}

TEST_F(ModemThreadOverPty, ACommandQueuedBeforeTheDialogReplacedTheLinkRunsOnTheClosedOldOne)
{
    // The dialog of the test chooses the simulator's port.
    Telvinar::TUtilityDialogs::InstallConnectionOptions([&](Telvinar::TConnections& connections) {
        connections.ActiveConnection().UseSerialPort(served.PortName());
        (void)connections.ActiveConnection().bConnect();
    });
    StartModemThread("");
    ASSERT_TRUE(WaitForLine("F Could not connect to modem."));

    ui.Pause();
    lintrel->QueueConnect();
    ASSERT_TRUE(ui.WaitForQueued(1));  // the connect command has begun
    lintrel->QueuePingUH();            // made with the USB link of now
    ui.Resume();

    ASSERT_TRUE(WaitForLine("F No response from UH Modem."));
    EXPECT_EQ(lines->TextsFrom("P0 Opening connection."),
              (std::vector<std::string>{"P0 Opening connection.",
                                        "F Connected. Click 'Update Status' to get Modem status.",
                                        "F Done connecting.", "P0 Pinging UH Modem.", "F No response from UH Modem."}));
    EXPECT_TRUE(served.HostBytes().empty()) << "the old link wrote to the new port";
    EXPECT_TRUE(Links().GetCommunicator()->bIsSerial());
    EXPECT_TRUE(Links().GetCommunicator()->bIsConnected());
}

TEST_F(ModemThreadOverPty, AnIdleModemThreadWaitsForWorkWithoutLettingTimePass)
{
    // Parked at its first wait on the clock: opening the port waits for
    // nothing, so that is where it waits for something to do. The clock
    // moves only by the waits the modem thread makes on it.
    clock.HoldNextSleeper();
    StartModemThread(served.PortName(), {served.PortName()});
    ASSERT_TRUE(clock.WaitForHeldSleeper());
    ASSERT_EQ(lines->Count("F Connected to modem."), 1u);
    const std::uint64_t idle = clock.TickMs();
    lintrel->QueuePingUH();
    clock.Release();
    ASSERT_TRUE(WaitForLine("P0 Pinging UH Modem."));
    // Woken by the command itself, not by a look after a sleep on the clock.
    EXPECT_EQ(lines->StampOf("P0 Pinging UH Modem."), idle);
    // Over the pseudo-terminal on this clock the reply may or may not come in time.
    EXPECT_TRUE(WaitUntil([&] {
        return lines->Count("F UH Modem is active.") + lines->Count("F No response from UH Modem.") == 1;
    }));
}
