// The utility's modem thread and its commands against the simulated modems
// on the fake USB wireline interface and the manual clock: the queue, the
// progress lines with their kinds and times, stray bytes between commands,
// the tool check and serial devices coming and going.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/ConnectionState.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyFileLock.h"
#include "tests/Telvinar/ModemThreadFixture.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/SimModemsOverUsb.h"
#include "tests/support/ZipContents.h"

namespace {

// Puts the modem thread on the simulated modems' doubles. C++ destroys base classes in reverse
// order, so the doubles from TSimModemDoubles would go before `lintrel`, which sits in
// ModemThreadBase; the reset in TearDown ends the modem thread while the link, driver and clock it
// uses still exist.
class ModemThreadOverUsb : public ModemThreadBase, public TSimModemDoubles, public ::testing::Test {
protected:
    // The modem thread goes first: it uses the link, the driver and the clock.
    void TearDown() override { lintrel.reset(); }

    // Common start of the tests that need an open link. A failed ASSERT in here leaves only this
    // helper, not the calling test, which then carries on without a link and fails at its own
    // waits.
    void StartConnected()
    {
        // Plugged in before the thread starts: with an empty argument the thread searches the USB
        // devices right away, and with none there it reports "F Could not connect to modem."
        // instead.
        PlugUsb();
        StartModemThread("");
        ASSERT_TRUE(WaitForLine("F Connected to modem."));
    }

    // Clock times at which the modems took each "+++" + letter.
    std::vector<std::uint64_t> EscapeTimes(char letter)
    {
        // Each recorded byte carries the clock time at which it was taken. The time returned for
        // an escape is that of its first '+', so the difference of two entries runs from start to
        // start.
        const auto bytes = modems.HostBytes();
        std::vector<std::uint64_t> times;
        // Written as `i + 3 < size` because `size - 3` would wrap around for fewer than four
        // bytes. With exactly "+++S" recorded, only i = 0 is looked at.
        for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
            if (bytes[i].byte == '+' && bytes[i + 1].byte == '+' && bytes[i + 2].byte == '+' &&
                bytes[i + 3].byte == static_cast<std::uint8_t>(letter))
                times.push_back(bytes[i].ms);
        return times;
    }

    // Counts over a copy of the codes taken under the recorder's lock, so it may be polled while
    // the modem thread goes on posting. Other request codes are left out of the count.
    std::size_t Refreshes()
    {
        const auto codes = requests.Codes();
        return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), Telvinar::ERequest::Refresh));
    }
};

// The full output of one successful status run, in order. The first entry also serves as the mark
// from which the recorded lines are compared.
const std::vector<std::string> StatusLines = {
    "P0 Getting modem status.", "P10 Status command sent.", "P30 Waiting for UH status.",
    "P50 UH status processed.", "P75 Waiting for DH status.", "F DH status processed.",
};

}  // namespace

TEST_F(ModemThreadOverUsb, WithoutAPortSearchesTheUsbDevicesAndTellsTheWindow)
{
    // The connected line and the refresh request come from the modem thread at their own pace, so
    // the line having been shown doesn't mean the request is already recorded; hence the separate
    // wait that follows.
    StartConnected();
    ASSERT_TRUE(WaitUntil([&] { return Refreshes() >= 1; }));
    const auto computer = lintrel->GetComputerDetails();
    ASSERT_EQ(computer.size(), 3u);
    EXPECT_EQ(computer[0], "Connection Type: D2XX");
    EXPECT_EQ(lintrel->GetToolDetails(), std::vector<std::string>{"Not Active"});
    // Ends the modem thread before the log is read, so the text compared below can't still be
    // growing.
    lintrel.reset();
    const std::string log = software.Text();
    EXPECT_NE(log.find("Wireline Modem Created"), std::string::npos);
    EXPECT_NE(log.find("Connect D2XX"), std::string::npos);
}

TEST_F(ModemThreadOverUsb, UpdateStatusQueuedTwiceRunsTwiceWithTheGuardBetween)
{
    StartConnected();
    // Connecting posts refreshes of its own, so the count is taken as a base. Each status run adds
    // two, which makes the `before + 4` at the end for two runs.
    const std::size_t before = Refreshes();
    lintrel->QueueModemStatus();
    lintrel->QueueModemStatus();
    ASSERT_TRUE(WaitForLine("F DH status processed.", 2));

    std::vector<std::string> twice = StatusLines;
    twice.insert(twice.end(), StatusLines.begin(), StatusLines.end());
    // Compares everything from the first start line on, so the second run has to begin after the
    // first one's last line; interleaved or merged runs would fail here.
    EXPECT_EQ(lines->TextsFrom(StatusLines[0]), twice);
    const auto escapes = EscapeTimes('S');
    ASSERT_EQ(escapes.size(), 2u);
    // Both commands were queued at once, so the gap can only come from the modem thread's own
    // waiting. It is measured on the manual clock, from the first '+' of one escape to the first
    // '+' of the next.
    EXPECT_GE(escapes[1] - escapes[0], 2500u);
    EXPECT_EQ(modems.GuardFaults(), 0);
    // Half-way and after each run.
    EXPECT_TRUE(WaitUntil([&] { return Refreshes() >= before + 4; }));
    // The refresh is posted before the command leaves the queue.
    EXPECT_TRUE(WaitUntil([&] { return !lintrel->HasItems(); }));
}

TEST_F(ModemThreadOverUsb, UpdateStatusWithSilentModemsFailsEachStepAfterItsOwnWait)
{
    StartConnected();
    modems.SetSilent(true);
    lintrel->QueueModemStatus();
    ASSERT_TRUE(WaitForLine("F Could not get DH status."));
    EXPECT_EQ(lines->TextsFrom("P0 Getting modem status."),
              (std::vector<std::string>{"P0 Getting modem status.", "P10 Status command sent.",
                                        "P30 Waiting for UH status.", "F Could not get UH status.",
                                        "P75 Waiting for DH status.", "F Could not get DH status."}));
    // The downhole wait depends on the connection's time-out unit, so it is read from the link
    // rather than written as a number. Both checks are lower bounds: they catch a step that gives
    // up early, not one that waits too long.
    const std::uint64_t unit = Links().ActiveConnection().ConnectionState().TimeoutUnitMs();
    EXPECT_GE(lines->StampOf("F Could not get UH status.") - lines->StampOf("P30 Waiting for UH status."), 3000u);
    EXPECT_GE(lines->StampOf("F Could not get DH status.") - lines->StampOf("P75 Waiting for DH status."), unit);
}

TEST_F(ModemThreadOverUsb, UpdateStatusWithTheDeviceGoneReportsAllThreeFailures)
{
    StartConnected();
    // Takes the device away behind an open link. The failed send replaces the "P10 Status command
    // sent." line, but the command doesn't stop there: both status steps are still tried and each
    // reports its own failure.
    usb.reset();
    lintrel->QueueModemStatus();
    ASSERT_TRUE(WaitForLine("F Could not get DH status."));
    EXPECT_EQ(lines->TextsFrom("P0 Getting modem status."),
              (std::vector<std::string>{"P0 Getting modem status.", "F Could not send modem status command.",
                                        "P30 Waiting for UH status.", "F Could not get UH status.",
                                        "P75 Waiting for DH status.", "F Could not get DH status."}));
}

TEST_F(ModemThreadOverUsb, EachCommandReportsItsStartAndItsOutcome)
{
    StartConnected();
    // `queue` points to the member function that queues the command. `expected` holds the first
    // and last line exactly; its size is just the least number of lines to wait for.
    struct TCase {
        void (Telvinar::TLintrelActor::*queue)();
        std::vector<std::string> expected;
    };
    const std::vector<TCase> cases = {
        {&Telvinar::TLintrelActor::QueuePingUH, {"P0 Pinging UH Modem.", "F UH Modem is active."}},
        {&Telvinar::TLintrelActor::QueuePingDH, {"P0 Pinging DH Modem.", "F DH Modem is active."}},
        {&Telvinar::TLintrelActor::QueueToolPowerOff, {"P0 Turning tool power off.", "F Tool power turned off."}},
        {&Telvinar::TLintrelActor::QueueToolPower26V, {"P0 Switching tool power to 26 Volts.", "F Tool power switched."}},
        {&Telvinar::TLintrelActor::QueueConnect,
         {"P0 Opening connection.", "F Already connected.", "F Done connecting."}},
    };
    for (const auto& c : cases) {
        const std::size_t from = lines->Texts().size();
        (lintrel.get()->*c.queue)();
        // Both conditions are needed. The line count alone could be reached by intermediate lines
        // while the command still runs; the empty queue says that it has come to its end.
        ASSERT_TRUE(WaitUntil([&] { return lines->Texts().size() >= from + c.expected.size() && !lintrel->HasItems(); }));
        const auto all = lines->Texts();
        const std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        // Intermediate lines of the sequences lie between the first and the last.
        ASSERT_GE(got.size(), c.expected.size());
        EXPECT_EQ(got.front(), c.expected.front());
        EXPECT_EQ(got.back(), c.expected.back());
    }
    // The power sequences read the status after their command.
    EXPECT_EQ(modems.Commands(), "PpoSGS");
    // The power was turned off before the switch to 26 Volts, and the switch by itself doesn't
    // turn it on again. The connect command at the end of the table added no letter to the
    // commands above, as the link was already open.
    EXPECT_FALSE(modems.IsToolPowerOn());
}

TEST_F(ModemThreadOverUsb, BytesArrivingBetweenCommandsNeverReachTheNextCommand)
{
    StartConnected();
    lintrel->QueuePingUH();
    ASSERT_TRUE(WaitForLine("F UH Modem is active."));
    // A late "not live" answer: read by the next ping it would count as no answer.
    modems.SendUnsolicited("*I*\r\n");
    // First the bytes must have left the simulator; otherwise the idle turns counted below could
    // pass before there was anything to drain.
    ASSERT_TRUE(WaitUntil([&] { return modems.Output().Empty(); }));
    // The idle loop sleeps on the clock each turn: a few turns have drained it.
    const std::uint64_t taken = clock.TickMs();
    ASSERT_TRUE(WaitUntil([&] { return clock.TickMs() >= taken + 10; }));
    lintrel->QueuePingUH();
    ASSERT_TRUE(WaitForLine("F UH Modem is active.", 2));
    EXPECT_FALSE(lines->Has("F No response from UH Modem."));
}

TEST_F(ModemThreadOverUsb, CheckToolKeepsTheToolTextsAndASilentToolClearsOnlyTheActiveFlag)
{
    StartConnected();
    // The digest exchange uses its own framing on the same communicator. The flags are noted here
    // so that the end of the test can show they are put back, even after a digest that got no
    // answer.
    const bool onesComplement = Links().GetCommunicator()->Modes().IsOnesComplement();
    const bool prefixed = Links().GetCommunicator()->Modes().IsPrefixed();
    qvsim::TSimDigest digest;
    // The version is held in thousandths, so 2105 is shown as "2.105"; the revision 7 is padded to
    // two digits, "07".
    digest.versionX1000 = 2105;
    digest.revision = 7;
    digest.serial = "QV424242";
    tool.SetDigest(digest);
    lintrel->QueueToolDigest();
    ASSERT_TRUE(WaitForLine("F Got tool digest."));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(lines->TextsFrom("P0 Getting tool digest."),
              (std::vector<std::string>{"P0 Getting tool digest.", "F Got tool digest."}));
    EXPECT_EQ(lintrel->GetToolDetails(),
              (std::vector<std::string>{"Active", "Serial: QV424242", "Firmware: 2.105", "Hardware: 07"}));

    tool.SetSilent(true);
    lintrel->QueueToolDigest();
    ASSERT_TRUE(WaitForLine("F Could not get tool digest."));
    // The outcome line is shown while the command is still in the queue. Waiting for the queue to
    // empty makes sure the command has finished with the tool details and the framing flags before
    // they are read.
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(lintrel->GetToolDetails(), std::vector<std::string>{"Not Active"});
    // The list shows only "Not Active", yet the texts of the last good digest are still stored.
    // Clearing them along with the flag would break this check.
    EXPECT_EQ(lintrel->ToolDetails().GetFirmware(), "2.105");
    EXPECT_EQ(lintrel->ToolDetails().GetHardware(), "07");
    // The framing flags came back.
    EXPECT_EQ(Links().GetCommunicator()->Modes().IsOnesComplement(), onesComplement);
    EXPECT_EQ(Links().GetCommunicator()->Modes().IsPrefixed(), prefixed);
}

TEST_F(ModemThreadOverUsb, ToolPowerTurnedOffLeavesTheToolNotActive)
{
    StartConnected();
    lintrel->QueueToolDigest();
    ASSERT_TRUE(WaitForLine("F Got tool digest."));
    ASSERT_TRUE(WaitForIdle());
    // Precondition: without an active tool to begin with, the "Not Active" after power off would
    // prove nothing.
    ASSERT_EQ(lintrel->GetToolDetails().front(), "Active");

    lintrel->QueueToolPowerOff();
    ASSERT_TRUE(WaitForLine("F Tool power turned off."));
    ASSERT_TRUE(WaitForIdle());
    const auto downhole = lintrel->GetDHModemDetails();
    EXPECT_NE(std::find(downhole.begin(), downhole.end(), "Tool Powered: Off"), downhole.end());
    // The tool it answered for has no power now: the box must not say it is there.
    EXPECT_EQ(lintrel->GetToolDetails(), std::vector<std::string>{"Not Active"});
    EXPECT_FALSE(lintrel->GetLiveFlags().ToolBackground);

    // Power back on: the tool is checked at once and its box shows it, no Check Tool needed.
    lintrel->QueueToolPowerOn();
    ASSERT_TRUE(WaitForLine("F Tool power turned on."));
    // The count is 2 because the digest fetched at the start of the test already showed this line
    // once. The second one has to come from the power-on command, since no further digest is
    // queued.
    ASSERT_TRUE(WaitForLine("F Got tool digest.", 2));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(lintrel->GetToolDetails().front(), "Active");
    EXPECT_TRUE(lintrel->GetLiveFlags().ToolBackground);
}

TEST_F(ModemThreadOverUsb, GetLogsFromSilentModemsCountsTheWaitDownAndWritesNoFile)
{
    StartConnected();
    modems.SetSilent(true);
    const std::uint64_t unit = Links().ActiveConnection().ConnectionState().TimeoutUnitMs();
    // Rounds up to whole seconds, as the countdown's first line does: a unit of 20000 ms gives 20,
    // one of 20001 ms gives 21.
    const std::uint64_t seconds = (unit + 999) / 1000;
    struct TCase {
        const char* what;
        const char* before;  // the chosen file's bytes beforehand; null: no file
    };
    const TCase cases[] = {{"a new file", nullptr}, {"a file chosen to be replaced", "keep me"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = data / "modem.txt";
        std::filesystem::remove(file);
        if (c.before) WriteFileBytes(file, c.before);
        dialogs.Choose(file.string());
        dialogs.Press(qvp::answer::Yes);
        const std::size_t from = lines->Texts().size();
        lintrel->QueueModemLogs();
        ASSERT_TRUE(WaitUntil([&] { return lines->Texts().back() == "F Could not get modem logs."; }));
        // On the second pass the last line already reads "F Could not get modem logs." from the
        // first, so the wait above returns at once. This one then holds the test until the new
        // command has left the queue.
        ASSERT_TRUE(WaitForIdle());

        const auto all = lines->Texts();
        const auto stamps = lines->Stamps();
        const std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        ASSERT_GE(got.size(), 5u);
        EXPECT_EQ(got[0], "P0 Getting modem log.");
        EXPECT_EQ(got[1], "P0 Waiting for the modem log: " + std::to_string(seconds) + " seconds.");
        // A line as each second runs out, fewer left each time.
        std::uint64_t left = seconds + 1;
        // Runs over the countdown lines only: index 0 is the start line and the last two are the
        // failure lines. `left` begins one above the full count so that the first line may show
        // exactly `seconds`; after that each number must be smaller than the one before.
        for (std::size_t i = 1; i + 2 < got.size(); ++i) {
            unsigned shown = 0;
            // `%*d` reads the progress value without storing it, so a full match returns 1, not 2.
            ASSERT_EQ(std::sscanf(got[i].c_str(), "P%*d Waiting for the modem log: %u", &shown), 1) << got[i];
            EXPECT_LT(shown, left) << got[i];
            left = shown;
        }
        EXPECT_LE(left, 2u);
        EXPECT_EQ(got[got.size() - 2], "F No answer from the modem.");
        // One wait, not a second one for lines that cannot come.
        EXPECT_LT(stamps.back() - stamps[from], 3000 + unit + 2000);
        if (c.before)
            EXPECT_EQ(ReadFileBytes(file), c.before);
        else
            EXPECT_FALSE(std::filesystem::exists(file)) << "no empty file";
    }
}

// The file a running survey of the survey program writes into, picked as the
// modem log's name: the file and its lock stay as they were, the log is
// packed under that name, and the line before the outcome says where.
TEST_F(ModemThreadOverUsb, GetLogsNamedAsARunningSurveysFileLeavesTheFileAndSaysWhereTheLogWent)
{
    StartConnected();
    modems.SetLogText(qvsim::LogHeaderLine("1000") + qvsim::LogEntryLine(900, "Line is LIVE") +
                      qvsim::LogEntryLine(1000, "End of Communication Log"));
    const std::filesystem::path survey = data / "Well T.qvd";
    const std::string held = "{\"Survey Name\": \"Well T\", \"Raw Stations\": [{\"Depth\": 100}]}\n";
    WriteFileBytes(survey, held);
    // Lives until the test ends, so the survey file stays claimed during the whole command, as it
    // would be by a running survey.
    qvp::TSurveyFileLock::TClaim running;
    std::string holder, reason;
    ASSERT_EQ(qvp::TSurveyFileLock::ClaimFile(survey.string(), qvp::TSurveyFileLock::EShare::WithThisProcess, running,
                                              holder, reason),
              qvp::TSurveyFileLock::EClaim::Held)
        << reason;
    dialogs.Choose(survey.string());
    dialogs.Press(qvp::answer::Yes);
    const std::size_t from = lines->Texts().size();

    lintrel->QueueModemLogs();
    ASSERT_TRUE(WaitForLine("F Modem Logs retrieved."));
    ASSERT_TRUE(WaitForIdle());

    const auto all = lines->Texts();
    const std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.back(), "F Modem Logs retrieved.");
    const std::string told = got[got.size() - 2];
    const std::string prefix = "F Modem log packed as Well T.qvd into ";
    const std::string suffix = "; " + survey.string() + " is left as it was.";
    // `rfind` with position 0 looks only at the start of the text, so the result is 0 exactly when
    // the line begins with the prefix.
    ASSERT_EQ(told.rfind(prefix, 0), 0u) << told;
    // Must hold before the cuts below: with a shorter line the unsigned subtractions would wrap
    // around. Strictly greater also leaves at least one character for the archive's path between
    // prefix and suffix.
    ASSERT_GT(told.size(), prefix.size() + suffix.size()) << told;
    ASSERT_EQ(told.substr(told.size() - suffix.size()), suffix) << told;
    const std::filesystem::path archive = told.substr(prefix.size(), told.size() - prefix.size() - suffix.size());
    EXPECT_EQ(archive.parent_path(), survey.parent_path()) << "the line says the archive's whole path";
    const std::string packed = ZipEntryText(archive.string(), "Well T.qvd");
    EXPECT_NE(packed.find(" 000900 Line is LIVE*\r\n"), std::string::npos) << packed;
    EXPECT_NE(packed.find(" 001000 End of Communication Log*\r\n"), std::string::npos) << packed;

    EXPECT_EQ(ReadFileBytes(survey), held) << "the running survey's file is not the log's to replace";
    EXPECT_TRUE(std::filesystem::exists(qvp::TSurveyFileLock::LockPathFor(survey.string())));
}

TEST_F(ModemThreadOverUsb, TheStopFlagIsClearedBeforeEachCommand)
{
    StartConnected();
    // Sets the flag while nothing is running. If it were still set when the ping starts, the ping
    // would be stopped instead of getting its answer.
    Links().ActiveConnection().Stop();
    lintrel->QueuePingUH();
    ASSERT_TRUE(WaitForLine("F UH Modem is active."));
}

TEST_F(ModemThreadOverUsb, ArrivalWhileDisconnectedCountsDownOnTheClockThenSearchesTheUsbDevices)
{
    StartModemThread("");
    ASSERT_TRUE(WaitForLine("F Could not connect to modem."));
    // The plugged-in serial device is not what gets opened: the USB search runs.
    PlugUsb();
    watcher->Arrive("/dev/ttyUSB7");
    ASSERT_TRUE(WaitForLine("F Connected."));
    const std::vector<std::string> expected = {
        "F Waiting for device to connect.", "F Waiting: 4 seconds.", "F Waiting: 3 seconds.",
        "F Waiting: 2 seconds.",           "F Waiting: 1 second.",  "F Connected.",
    };
    EXPECT_EQ(lines->TextsFrom(expected[0]), expected);
    const auto texts = lines->Texts();
    const auto stamps = lines->Stamps();
    // The comparison above showed that the expected lines are the last ones recorded, so counting
    // back from the end finds the stamp of the first.
    const std::size_t first = texts.size() - expected.size();
    for (std::size_t i = first + 1; i < first + 5; ++i) EXPECT_EQ(stamps[i] - stamps[i - 1], 1000u) << texts[i];
    // The last second is only a lower bound, because opening the link after the countdown may take
    // clock time too. With the four exact steps before it, at least 5000 ms pass between the
    // arrival line and "F Connected."
    EXPECT_GE(stamps[first + 5] - stamps[first + 4], 1000u);
    ASSERT_TRUE(WaitUntil([&] { return lintrel->GetComputerDetails().size() == 3; }));
    EXPECT_EQ(lintrel->GetComputerDetails()[0], "Connection Type: D2XX");

    // Connected: another serial device queues nothing.
    ASSERT_TRUE(WaitUntil([&] { return !lintrel->HasItems(); }));
    const std::size_t shown = lines->Texts().size();
    watcher->Arrive("/dev/ttyUSB8");
    EXPECT_FALSE(lintrel->HasItems());
    EXPECT_EQ(lines->Texts().size(), shown);
}

TEST_F(ModemThreadOverUsb, DevicesThatAreNoSerialPortsAreOnlyMentioned)
{
    StartConnected();
    ASSERT_TRUE(WaitUntil([&] { return !lintrel->HasItems(); }));
    watcher->Announce(qvp::EDeviceChange::Arrival, "/dev/tty5");
    // Read without a wait: the line has been shown by the time Announce returns. The removal below
    // adds no line at all.
    EXPECT_EQ(lines->Texts().back(), "F Device Added");
    const std::size_t shown = lines->Texts().size();
    watcher->Announce(qvp::EDeviceChange::Removal, "/dev/tty5");
    EXPECT_EQ(lines->Texts().size(), shown);
    EXPECT_FALSE(lintrel->HasItems());
}

TEST_F(ModemThreadOverUsb, RemovalOfAnotherSerialPortLeavesTheLinkOpen)
{
    PlugUsb();
    StartModemThread("", {"/dev/ttyUSB3"});
    ASSERT_TRUE(WaitForLine("F Connected to modem."));
    watcher->Remove("/dev/ttyUSB3");
    EXPECT_EQ(lines->Texts().back(), "F Device Removed");
    lintrel->QueuePingUH();
    ASSERT_TRUE(WaitForLine("F UH Modem is active."));
    // Checked after the ping has answered: a disconnect queued by the removal would have run ahead
    // of the ping and shown its line by now.
    EXPECT_FALSE(lines->Has("F Disconnected"));
}

TEST_F(ModemThreadOverUsb, CommandsStillQueuedAtTheEndAreFreedUnrun)
{
    StartConnected();
    ui.Pause();
    lintrel->QueuePingUH();
    lintrel->QueuePingUH();
    lintrel->QueuePingUH();
    // The first one waits for its start line to be shown.
    ASSERT_TRUE(ui.WaitForQueued(1));
    // Called while the first ping is still stuck on its start line. Resuming the user-interface
    // thread first would let the modem thread go on to the other two pings before it is told to
    // end.
    lintrel->Terminate();
    ui.Resume();
    lintrel.reset();
    // One start line and one 'P' at the modems: the command already begun still sends its ping,
    // while the two behind it leave no trace.
    EXPECT_EQ(lines->Count("P0 Pinging UH Modem."), 1u);
    EXPECT_EQ(modems.Commands(), "P");
}
