// The survey start end to end: the window's logic with a recording window,
// its worker on the program's link, over a pseudo-terminal and over the
// fake USB device, to the simulated tool; the clock scaled or manual.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/LongProgress/StartSurvey/StartSurveyForm.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Settings/TestingSettings.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/LongProgress/OperationOverLink.h"
#include "tests/sim/lib/SimCalibration.h"
#include "tests/support/StartMenuTexts.h"

namespace {

// A fault under which the simulated tool leaves a packet unanswered. Given to SetFault it stays in
// force, so retries meet the same silence.
qvsim::TSimPacketFault Silent()
{
    qvsim::TSimPacketFault fault;
    fault.silent = true;
    return fault;
}

class StartSurvey : public OperationOverLink {
protected:
    // Opens the window for a start and lets it run to its end.
    bool Start(bool wireline)
    {
        TStartSurveyForm form(wireline, settings, tool, Link(), software.Log(), packets.Log());
        EXPECT_EQ(form.Caption(), "Start Survey");
        bool ran = ui.Run([&] {
            form.SetSink(&window);
            form.FormActivate();
        });
        EXPECT_TRUE(ran);
        return tool.IsInSurvey();
    }
    void SetMemoryUse(std::uint32_t used, std::uint32_t size)
    {
        // SetDigest replaces the whole digest, so the serial has to be filled in again. Without it
        // the tool would no longer report the serial that its calibration record belongs to.
        qvsim::TSimDigest digest;
        digest.serial = cal.serial;
        digest.memoryUsed = used;
        digest.memorySize = size;
        sim.SetDigest(digest);
    }
    // Commands are recorded with the mode the tool was in, such as "plain *" or "terminal s", and
    // must match whole. The same key sent in another mode is not counted.
    std::size_t CommandCount(const std::string& command) const
    {
        const auto c = sim.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
    // The start failed the way a failed window shows it.
    void ExpectNotStarted()
    {
        EXPECT_FALSE(tool.IsInSurvey());
        EXPECT_EQ(window.CloseRequests(), 0);
        EXPECT_EQ(window.ErrorBars(), 1);
        const auto entries = window.Entries();
        // Guards the size() - 2 below, which would wrap round on a shorter list. A failing ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries[entries.size() - 2], "FSurvey not started.");
        EXPECT_EQ(entries.back(), "FFinished.");
        // The overwrite acceptance is set only by a start that succeeded, so a failed one must
        // leave it false.
        EXPECT_FALSE(settings.GetOptionSettings().GetOverwriteAccepted());
    }
    std::vector<std::string> MenuTexts() { return StartMenuTexts(settings); }
    // The parameters packet was lost or damaged, the status tells the tool surveys.
    void ExpectStartedByTheStatus()
    {
        ASSERT_TRUE(Start(true)) << ::testing::PrintToString(Lines());
        EXPECT_TRUE(tool.IsWirelineSurvey());
        EXPECT_FALSE(sim.IsTerminalMode());
        EXPECT_EQ(window.CloseRequests(), 1);
        ExpectLinesInOrder({"SParameters sent.", "WSurvey parameters not received. Asking the tool for its status.",
                            "STool reports survey mode.", "SSurvey started.", "NUpdating survey parameters."});
        EXPECT_EQ(CommandCount("plain !"), 0u) << "the survey was not escaped";
        EXPECT_EQ(CommandCount("plain ESC"), 1u) << "one status answered";
        // Then the settings went out and were read back.
        EXPECT_EQ(sim.Commands().back(), "survey e");
        EXPECT_TRUE(settings.GetOptionSettings().GetOverwriteAccepted());
        const auto log = PacketsLines();
        EXPECT_NE(std::find(log.begin(), log.end(), "===== Wireline Survey Started ====="), log.end());
    }
    // A wireline start sends 0x01 and a memory start sends U. Both are added up, so the sum is the
    // number of start attempts of either kind.
    std::size_t StartBytes() const
    {
        const auto c = sim.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), "terminal 0x01") +
                                        std::count(c.begin(), c.end(), "terminal U"));
    }
};

// Every TEST_P below runs once over the pseudo-terminal and once over the fake USB device, so its
// expectations must hold for both.
INSTANTIATE_TEST_SUITE_P(Links, StartSurvey, ::testing::Values(ELink::Pty, ELink::Usb), LinkName);

}  // namespace

TEST_P(StartSurvey, AWirelineStartWalksTheToolIntoSurveyMode)
{
    ASSERT_TRUE(Start(true));
    EXPECT_TRUE(tool.IsSurveying());
    EXPECT_TRUE(tool.IsWirelineSurvey());
    EXPECT_EQ(window.CloseRequests(), 1) << "a successful start closes its window";
    EXPECT_EQ(window.ErrorBars(), 0);

    // Digest, time, calibration (none active yet), name check, start byte,
    // then only survey commands: the settings sent and read back.
    const auto commands = sim.Commands();
    // The order matters: a start refused at one step must not have sent any later command. The
    // failure tests below rely on this when they count a later command as zero.
    const std::vector<std::string> before = {"plain *", "terminal s", "terminal N", "terminal Q", "terminal 0x01"};
    ASSERT_GT(commands.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 5), before);
    for (std::size_t i = before.size(); i < commands.size(); ++i)
        EXPECT_EQ(commands[i].rfind("survey ", 0), 0u) << commands[i];
    EXPECT_EQ(commands.back(), "survey e");
    // The tool must have received the same menu answers, in the same order, as the settings
    // produce.
    EXPECT_EQ(sim.SurveyMenuValues(), MenuTexts());
    EXPECT_FALSE(sim.IsTerminalMode());
    EXPECT_EQ(sim.SurveySettings().flipCount, std::stoi(settings.FlipCountText()));

    // The counter went 0, 1 .. 14 while the menu was answered.
    const auto numbers = window.Numbers();
    // The first "0" marks where the counter begins; whatever the number box showed earlier is
    // skipped.
    const auto zero = std::find(numbers.begin(), numbers.end(), "0");
    ASSERT_NE(zero, numbers.end());
    std::vector<std::string> counted(zero, zero + 15);
    std::vector<std::string> expected;
    for (int i = 0; i <= 14; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(counted, expected);

    const std::vector<std::string> lines = Lines();
    for (const char* line : {"STool details updated.", "STime set", "SCalibration loaded successfully",
                             "SSurvey name not on tool: free to use.", "SParameters sent.", "SWaiting for tool to switch to survey mode.",
                             "NUpdating survey parameters."})
        EXPECT_EQ(Count(lines, line), 1u) << line;
    EXPECT_EQ(Count(lines, "SSurvey started."), 2u) << "the step and the outcome";

    const auto log = PacketsLines();
    const auto header = std::find(log.begin(), log.end(), "===== Wireline Survey Started =====");
    ASSERT_NE(header, log.end());
    ASSERT_LT(header + 2, log.end());
    // Three lines belong together in the packets log: the title, the tool's identity, and the
    // active calibration as hex text behind a semicolon.
    EXPECT_EQ(header[1], tool.GetIdentityText());
    EXPECT_EQ(header[2], ";" + tool.Calibration().GetActiveHexText());
    EXPECT_GT(header[2].size(), 1000u);
    EXPECT_TRUE(settings.GetOptionSettings().GetOverwriteAccepted());
}

TEST_P(StartSurvey, AMemoryStartWithItsCalibrationActiveWritesNoHeader)
{
    {
        TDigestHeaderPacket digest(software.Log(), packets.Log());
        ASSERT_TRUE(digest.Request(Link(), 2));
        // The digest must be handed over before the calibration is loaded, because it brings the
        // serial that HasCalibrationForSerial compares with.
        tool.SetDigest(digest);
        ASSERT_TRUE(tool.LoadCalibration(Link()));
        ASSERT_TRUE(tool.HasCalibrationForSerial());
    }
    // The preparation above has already sent commands, so the start's own commands are counted
    // from here.
    const std::size_t earlier = sim.Commands().size();
    ASSERT_TRUE(Start(false));
    EXPECT_TRUE(tool.IsMemorySurvey());
    const auto commands = sim.Commands();
    EXPECT_EQ(std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(earlier),
                                       commands.begin() + static_cast<std::ptrdiff_t>(earlier) + 4),
              (std::vector<std::string>{"plain *", "terminal s", "terminal Q", "terminal U"}));
    EXPECT_TRUE(Shown("SCalibration already active."));
    const auto log = PacketsLines();
    EXPECT_EQ(std::find(log.begin(), log.end(), "===== Wireline Survey Started ====="), log.end());
    EXPECT_EQ(window.CloseRequests(), 1);
}

TEST_P(StartSurvey, ANameTheToolHoldsStopsBeforeTheStartByte)
{
    // The tool already holds a survey with the name the fixture puts into the settings, so the
    // name check finds it.
    sim.AddSurvey({"North Pad 7", {}});
    EXPECT_FALSE(Start(true));
    ExpectNotStarted();
    ExpectLinesInOrder({"STime set", "NChecking for survey name on tool.",
                        "FSurvey name already exists on tool. Clear memory or enter a new name."});
    EXPECT_EQ(CommandCount("terminal Q"), 1u);
    EXPECT_EQ(StartBytes(), 0u);
}

TEST_P(StartSurvey, MemoryUsedToEightyPercentIsFull)
{
    // The limit itself counts as full: of 100000, 79999 is still below 80 percent and 80000 is
    // exactly 80. The full value has to come last, because the simulated tool keeps it for the
    // start that follows the loop.
    for (const std::uint32_t used : {79999u, 80000u}) {
        SCOPED_TRACE(used);
        SetMemoryUse(used, 100000);
        TDigestHeaderPacket digest(software.Log(), packets.Log());
        ASSERT_TRUE(digest.Request(Link(), 2));
        tool.SetDigest(digest);
        EXPECT_EQ(tool.IsMemoryFull(), used == 80000u);
    }
    EXPECT_FALSE(Start(true));
    ExpectNotStarted();
    // The start reads the digest anew and only then judges the memory, so the details are reported
    // as updated before the refusal.
    ExpectLinesInOrder({"STool details updated.", "FTool memory full. Please clear memory."});
    EXPECT_EQ(CommandCount("terminal s"), 0u) << "the clock is not set";
    EXPECT_EQ(StartBytes(), 0u);
}

TEST_P(StartSurvey, ASilentToolOrClockIsNotStartedOn)
{
    sim.SetFault(qvsim::ESimPacket::Digest, Silent());
    EXPECT_FALSE(Start(true));
    ExpectNotStarted();
    ExpectLinesInOrder({"NUpdate tool details.", "FCould not communicate with tool."});
    // Without a digest the start ends at its first step, so not even the clock command goes out.
    EXPECT_EQ(CommandCount("terminal s"), 0u);
}

TEST_P(StartSurvey, AClockThatIsNotSetStopsTheStart)
{
    // The tool still answers the time command, but with a reply that is not accepted. The start
    // then ends before the calibration is asked for.
    sim.SetTimeReply(qvsim::ESimTimeReply::NoDot);
    EXPECT_FALSE(Start(true));
    ExpectNotStarted();
    ExpectLinesInOrder({"NSetting tools time", "FCould not set tool's time. Check communication."});
    EXPECT_EQ(CommandCount("terminal N"), 0u);
    EXPECT_EQ(StartBytes(), 0u);
}

TEST_P(StartSurvey, ANameThatMayNotGoOutSendsNothing)
{
    int tried = 0;
    for (const std::string name : {"", "../North"}) {
        SCOPED_TRACE(name);
        // The settings may already refuse to hold it.
        if (!settings.GetOptionSettings().SetSurveyName(name)) continue;
        ++tried;
        EXPECT_FALSE(Start(true));
        ExpectNotStarted();
        const auto lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("FSurvey Name Refused: ", 0) == 0; }),
                  lines.end());
        // The name is judged before any traffic: not one byte has left the program, not even the
        // digest request.
        EXPECT_TRUE(HostBytes().empty());
    }
    EXPECT_GE(tried, 1);
}

TEST_P(StartSurvey, AWrongPromptOnEveryAttemptEndsInTheWarning)
{
    // The counts below rest on this value: one first attempt and three retries make four start
    // bytes, four pairs of failure lines and, at two escapes each, eight "plain !".
    ASSERT_EQ(settings.GetTestingSettings().GetRetryCount(), 3);
    sim.ReplacePrompt(3, "?[015]");
    EXPECT_FALSE(Start(true));
    ExpectNotStarted();
    EXPECT_EQ(StartBytes(), 4u);
    const auto lines = Lines();
    EXPECT_EQ(Count(lines, "FFailed to send parameter 3"), 4u);
    EXPECT_EQ(Count(lines, "FUnexpected Prompt Received"), 4u);
    // The two failure lines must alternate. ExpectLinesInOrder moves past each match, so the four
    // pairs need four separate appearances, and the warning has to come after the last of them.
    std::vector<std::string> order;
    for (int i = 0; i < 4; ++i) {
        order.push_back("FFailed to send parameter 3");
        order.push_back("FUnexpected Prompt Received");
    }
    order.push_back("WCould not start survey. Invalid survey parameters used.");
    ExpectLinesInOrder(order);
    // Each failed attempt escaped twice and met the ready prompt.
    EXPECT_EQ(CommandCount("plain !"), 8u);
    EXPECT_TRUE(sim.IsTerminalMode());
}

// The tool switched to survey mode, but its survey parameters did not
// arrive whole: the program asks for its status and goes by what it reports,
// so the survey runs on both sides and the name is not left behind.
TEST_P(StartSurvey, ADamagedParametersPacketIsCheckedWithTheStatus)
{
    qvsim::TSimPacketFault damaged;
    // Here the packet does arrive, but its checksum is wrong. It counts as not received, so the
    // expected lines are the same as when nothing comes at all.
    damaged.badCrc = true;
    sim.QueueFault(qvsim::ESimPacket::SurveySettings, damaged);
    ExpectStartedByTheStatus();
}

TEST_P(StartSurvey, ParametersThatNeverComeAreCheckedWithTheStatus)
{
    // Only the parameters stay away; the tool still answers the status request, and that answer
    // decides the start.
    sim.SetFault(qvsim::ESimPacket::SurveySettings, Silent());
    ExpectStartedByTheStatus();
}

// Neither the parameters nor a status come: the start fails, the tool is
// escaped back to its ready prompt, and as it now holds a survey of the
// name the operator is told how to go on.
TEST_P(StartSurvey, WithoutParametersOrStatusTheSurveyIsNotStartedAndTheNameIsExplained)
{
    // Both faults last for the whole start, so the status retries run out: one request and three
    // retries give the four "plain ESC" below.
    sim.SetFault(qvsim::ESimPacket::SurveySettings, Silent());
    sim.SetFault(qvsim::ESimPacket::Status, Silent());
    EXPECT_FALSE(Start(true));
    ExpectNotStarted();
    const std::string recovery =
        "FThe tool now holds a survey named \"North Pad 7\". Enter a new survey name before starting again "
        "(clearing the tool's memory also frees the name, but erases every survey on the tool).";
    // The advice about the name has to follow the failure line. It is needed because a second
    // start with the same name would be stopped by the name check.
    ExpectLinesInOrder({"SParameters sent.", "WSurvey parameters not received. Asking the tool for its status.",
                        "FTool did not switch to survey mode.", recovery});
    EXPECT_EQ(CommandCount("plain ESC"), 4u) << "the status asked for once and again for each retry";
    EXPECT_EQ(CommandCount("plain !"), 2u);
    EXPECT_TRUE(sim.IsTerminalMode()) << "tool and program agree again";
    // The link is back in the reading mode that the fixture set before the start, so the next
    // command can be sent as usual.
    EXPECT_TRUE(Link().IsReadAscii());
    const auto log = PacketsLines();
    // The header is written only once the survey is known to run, so a start that got as far as
    // its start byte still leaves none.
    EXPECT_EQ(std::find(log.begin(), log.end(), "===== Wireline Survey Started ====="), log.end());
}

TEST_P(StartSurvey, AMenuWithoutAnEndIsLeftAfterTwentyFiveAnswers)
{
    sim.SetEndlessStartMenu(true);
    EXPECT_FALSE(Start(true));
    // The tool keeps asking, so the program's own limit ends the exchange. The counter confirms it
    // from the window's side: 25 was shown and 26 was not.
    EXPECT_EQ(sim.SurveyMenuValues().size(), 25u);
    const auto numbers = window.Numbers();
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), "25"), numbers.end());
    EXPECT_EQ(std::find(numbers.begin(), numbers.end(), "26"), numbers.end());
    // On as if the menu had ended; the tool never switched.
    ExpectLinesInOrder({"SParameters sent.", "SWaiting for tool to switch to survey mode.",
                        "FTool did not switch to survey mode."});
    // An endless menu is not treated as a failed attempt: the start byte goes out once and is not
    // repeated, unlike after a wrong prompt.
    EXPECT_EQ(StartBytes(), 1u);
    ExpectNotStarted();
}

TEST_P(StartSurvey, AStopBeforeTheWorkerStartsSendsNothing)
{
    // The stop is already set when the window opens. The worker's steps leave no line at all, so
    // the list holds just the two closing lines.
    Link().ConnectionState().SetOverrideCancel(true);
    EXPECT_FALSE(Start(true));
    ExpectNotStarted();
    EXPECT_EQ(window.Entries(), (std::vector<std::string>{"FSurvey not started.", "FFinished."}));
    EXPECT_TRUE(HostBytes().empty());
    // Cleared again before TearDown, which still has to disconnect over this link.
    Link().ConnectionState().SetOverrideCancel(false);
}
