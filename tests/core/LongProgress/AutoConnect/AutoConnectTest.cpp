// The auto-connect sequence over the simulated tool and modems: the three
// ways a tool is attached, each compared line by line (kind and text) with
// the sequence's own transcript, and the ways it fails.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Logging/LogManager.h"
#include "core/Tool/ToolCache.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/LongProgress/AutoConnect/AutoConnectRig.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/ZipContents.h"

namespace fs = std::filesystem;
using namespace AutoConnectTexts;

namespace {

// The left side is taken by value, so a chain of + keeps growing its own copy and neither operand
// of the caller changes. A bare braced list cannot be an operand, which is why the callers spell
// out std::vector<std::string>{...} around their literals.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Looks for the text as one unbroken run of bytes. Bytes are unsigned and char may be signed, so
// keep the text to plain ASCII: a character above 0x7F could compare as negative and not match.
bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Matches whole lines, the leading kind letter included: "SReceived log from tool." is counted,
// the same text without its S is not. The cast lets callers compare with unsigned literals without
// a sign warning.
std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The tool's set-up once the link is settled, for a tool whose status
// already reports both framing modes and that has no flags set.
std::vector<std::string> SetUpLines(TQVTool& tool, bool wake, bool statusGiven)
{
    // The first letter of each entry is the line's kind and the rest its text. Identity and system
    // info are read from the tool object at the moment of the call, so build the expected lines
    // after RunAction has filled the tool. With both wake and status lines the result has 1 + 2 +
    // 2 + 13 = 18 entries.
    std::vector<std::string> lines{"NSetting up tool."};
    if (wake) lines = lines + std::vector<std::string>{"NWaking up tool.", "STool awake."};
    if (!statusGiven) lines = lines + std::vector<std::string>{"NGetting tool status.", "SStatus received."};
    return lines + std::vector<std::string>{"STalking to tool",
                                            "NSynchronizing communication.",
                                            "SCommunication synchronized.",
                                            "NGetting tool digest",
                                            "STool digest received and processed.",
                                            "S" + tool.GetIdentityText(),
                                            "NUpdating tool system info.",
                                            "SSystem info updated.",
                                            "N" + tool.GetSystemInfoText(),
                                            "NClearing tool system flags.",
                                            "SNo flags set on tool",
                                            "NUpdating calibration",
                                            "SCalibration updated"};
}

// These are the window's closing lines, the last one a kind letter with no text. WorkerLines()
// cuts at the first of them, so append this only when comparing with Lines().
const std::vector<std::string> Established{"SConnection established.", "SFinished.", "S"};

// What every successful connection leaves behind.
void ExpectToolSetUp(TAutoConnectRig& rig)
{
    // Valid info alone does not prove a full set-up: the surveying tool and the one without a
    // calibration reach it too. The calibration, the cache file and the close request are what
    // tell a finished connection from those.
    EXPECT_TRUE(rig.tool.IsInfoValid());
    EXPECT_EQ(rig.tool.GetSerialNumberText(), rig.cal.serial);
    EXPECT_TRUE(rig.tool.HasCalibrationForSerial()) << "the calibration of the simulator's serial is active";
    EXPECT_TRUE(fs::exists(ToolCacheFilePath(rig.data, rig.cal.serial))) << "the per-tool cache is written";
    EXPECT_EQ(rig.window.CloseRequests(), 1) << "a connected tool closes the window";
    EXPECT_TRUE(rig.window.AllOnUiThread());
    // The streamed message is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(rig.sim.FramingErrors().empty()) << rig.sim.FramingErrors().front();
    // An answer left over means a question the test scripted was not asked, even if the lines came
    // out right.
    EXPECT_EQ(rig.recorder.dialogs.UnusedAnswers(), 0u);
}

}  // namespace

TEST(AutoConnect, ToolOnItsOwnUsbInterfaceIsSetUpWithoutModemTraffic)
{
    // The rig picks the USB description from the topology, and that description is how the
    // sequence knows the link is direct. No answer is scripted because this route asks nothing.
    TAutoConnectRig rig(ETopology::UsbTool);
    ASSERT_TRUE(rig.RunAction());

    // Neither flag is set: the tool needs no wake-up here, but its status is still fetched during
    // the set-up. "SConnected and ready." belongs to this route; the wireline and serial
    // transcripts below go from the calibration line straight to Established.
    const std::vector<std::string> expected =
        std::vector<std::string>{"NOpening connection.", "SConnection opened.", "NConnected directly to tool."} +
        SetUpLines(rig.tool, false, false) + std::vector<std::string>{"SConnected and ready."} + Established;
    EXPECT_EQ(rig.Lines(), expected);
    ExpectToolSetUp(rig);
    EXPECT_FALSE(Contains(rig.HostBytes(), "+++")) << "no modem escape on a direct link";
    const auto progress = rig.recorder.Texts();
    // With two entries at least, front() and back() are defined and the start and finish texts are
    // separate entries.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), "Starting auto-connect.");
    EXPECT_EQ(progress.back(), "Finished auto-connect.");
}

class AutoConnectWireline : public ::testing::TestWithParam<ETopology> {};

// The lambda calls everything but UsbWireline "Pty". Another topology in the list needs a name of
// its own here, since GoogleTest does not accept two instances with the same name.
INSTANTIATE_TEST_SUITE_P(Links, AutoConnectWireline, ::testing::Values(ETopology::UsbWireline, ETopology::PtyWireline),
                         [](const auto& info) { return info.param == ETopology::UsbWireline ? "Usb" : "Pty"; });

TEST_P(AutoConnectWireline, ModemPowerOffIsSwitchedOnAndTheNextAttemptFindsItOn)
{
    TAutoConnectRig rig(GetParam());
    // Must come before RunAction: the first status the modems send has to report the power as off,
    // or the sequence goes straight on to the tool and no power command is sent.
    rig.modems.SetToolPower(false);
    ASSERT_TRUE(rig.RunAction());

    // A USB wireline interface opens as a modem link; a serial port's kind is
    // not known until the uphole modem's status has come, and the attempt
    // after the restart knows it.
    const std::string first = GetParam() == ETopology::UsbWireline ? "NChecking UH modem status."
                                                                    : "NChecking connection status.";
    // Both attempts pass through these same five lines, so they are kept once. Only the line
    // before them can differ, and the lines after them depend on the power the status reported.
    const std::vector<std::string> modemsChecked{"NWaiting for response.", "SUH modem status received.",
                                                 "NChecking DH modem status.", "SDH modem status received.",
                                                 "NTool should use modem power."};
    // The transcript has two passes: open, check the modems, find the power off and switch it on;
    // then "SConnected." starts the second pass, which checks again and finds it on. Wake is true
    // because a tool that has just been given power must be woken before it is asked for its
    // status.
    const std::vector<std::string> expected =
        std::vector<std::string>{"NOpening connection.", "SConnection opened.", first} + modemsChecked +
        std::vector<std::string>{"NTurning on power from modem to tool.", "NFirst attempt at powering tool.",
                                 "NTurning on power from modem to tool.",
                                 "NModem power to tool enabled. Will now confirm.", "SConnected.",
                                 "NChecking UH modem status."} +
        modemsChecked + std::vector<std::string>{"STool is using modem power."} + SetUpLines(rig.tool, true, false) +
        Established;
    EXPECT_EQ(rig.Lines(), expected);
    ExpectToolSetUp(rig);
    // So the modem checks before each measurement run; the USB match's interface revision stays.
    EXPECT_TRUE(rig.Link().ConnectionState().IsModem());
    // Only the USB device description names an interface revision, so the link over the
    // pseudo-terminal stays without the new-modem mark although the same simulated modems answer.
    EXPECT_EQ(rig.Link().ConnectionState().IsNewModem(), GetParam() == ETopology::UsbWireline);
    EXPECT_EQ(rig.modems.Commands(), "SOS") << "status, power on, then status again on the restart";
    EXPECT_TRUE(rig.modems.IsToolPowerOn());
    EXPECT_EQ(rig.modems.GuardFaults(), 0);
    EXPECT_TRUE(fs::exists(fs::path(rig.data) / "Lintrel" / "ModemLog.txt")) << "the modem snapshots";
}

TEST(AutoConnect, SerialPortWithASilentUpholeModemAndTheAnswerDirect)
{
    TAutoConnectRig rig(ETopology::PtyWireline);
    // Only the modems ignore the status request; the tool behind them still answers. That answer
    // is what leads to the question: with the tool silent as well, SilentUpholeModemByKindOfLink
    // expects a failure and no question.
    rig.modems.SetStatusIgnored(true);
    rig.recorder.dialogs.Press(qvp::answer::No);  // not through the wireline modem
    ASSERT_TRUE(rig.RunAction());

    // The status lines are left out of the set-up here (statusGiven is true), as the tool was
    // already talked to while the sequence found out what was attached. No wake-up is expected on
    // a link the user calls direct.
    const std::vector<std::string> expected =
        std::vector<std::string>{"NOpening connection.",        "SConnection opened.",
                                 "NChecking connection status.", "NWaiting for response.",
                                 "NEstablishing communication with tool.", "NTool connected directly to PC."} +
        SetUpLines(rig.tool, false, true) + Established;
    EXPECT_EQ(rig.Lines(), expected);
    ExpectToolSetUp(rig);
    EXPECT_EQ(rig.QuestionCaptions(), std::vector<std::string>{"Unable to determine how tool is connected."});
    EXPECT_TRUE(rig.Link().ConnectionState().IsDirect());
}

TEST(AutoConnect, OpenWirelineEndsAfterThreeFailureLinesAndOffersTheUtility)
{
    TAutoConnectRig rig(ETopology::UsbWireline);
    rig.modems.SetLineState("OPEN");
    rig.recorder.dialogs.Press(qvp::answer::No);  // no modem utility
    // The result tells whether the link is up, not whether the tool was set up. That is why the
    // test goes on to check the tool's info and the window to see that the connection failed.
    EXPECT_TRUE(rig.RunAction()) << "the link stays open";

    const auto lines = rig.WorkerLines();
    // Taking end() - 3 from a shorter list would be undefined, so the test stops here instead.
    // Only the tail is compared; the lines before it are covered by the successful transcripts.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"FWireline is not live.", "FLine is OPEN", std::string("F") + ErrorMessage2}));
    EXPECT_EQ(rig.QuestionCaptions(), std::vector<std::string>{"Start Telvinar?"});
    EXPECT_EQ(rig.window.CloseRequests(), 0) << "the failed window stays";
    EXPECT_EQ(rig.window.ErrorBars(), 1);
    EXPECT_EQ(rig.modems.Commands(), "S") << "no restart";
    EXPECT_FALSE(rig.tool.IsInfoValid());
}

TEST(AutoConnect, SilentDownholeModemAsksOnEveryAttemptUntilTheUserStops)
{
    TAutoConnectRig rig(ETopology::UsbWireline);
    rig.modems.SetDownholeSilent(true);
    // The presses are queued in the order the questions are expected. Yes allows a second attempt,
    // the first No ends it, and the last No declines the utility offered after the failure.
    rig.recorder.dialogs.Press(qvp::answer::Yes);  // retry
    rig.recorder.dialogs.Press(qvp::answer::No);   // stop
    rig.recorder.dialogs.Press(qvp::answer::No);   // no modem utility
    rig.RunAction();

    EXPECT_EQ(rig.QuestionCaptions(),
              (std::vector<std::string>{"Error Message 11", "Error Message 11", "Start Telvinar?"}));
    const auto asked = rig.recorder.dialogs.Asked();
    EXPECT_EQ(asked[0].Text, std::string(ErrorMessage11) + "\n\r\nClick 'Yes' to continue.\r\nClick 'No' to abort.");
    const auto lines = rig.WorkerLines();
    // One Yes gives one retry line but two attempts, hence two downhole checks and the two status
    // commands "SS" below. A count of two here would mean that the final No had been taken as a
    // retry.
    EXPECT_EQ(CountOf(lines, "WRetrying connection attempt."), 1u);
    EXPECT_EQ(CountOf(lines, "NChecking DH modem status."), 2u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "FConnecting unsuccessfully. Further attempts stopped by user.");
    EXPECT_EQ(rig.modems.Commands(), "SS");
    EXPECT_EQ(rig.recorder.dialogs.UnusedAnswers(), 0u);
}

TEST(AutoConnect, DownholeResetWhilePoweringAnsweredWithCancelAborts)
{
    TAutoConnectRig rig(ETopology::UsbWireline);
    rig.modems.SetToolPower(false);
    // The power command itself sets off the restart, so the reset can show only in the status
    // taken after it. That is the second S in "SOS".
    rig.modems.SetPowerOnRestartsDownhole(true);
    rig.recorder.dialogs.Press(qvp::answer::Cancel);
    rig.recorder.dialogs.Press(qvp::answer::No);  // no modem utility
    rig.RunAction();

    EXPECT_EQ(rig.QuestionCaptions(), (std::vector<std::string>{"DH Modem Reset Detected.", "Start Telvinar?"}));
    const auto lines = rig.WorkerLines();
    ASSERT_GE(lines.size(), 4u);
    // The order matters: the warning that a reset was seen, the abort chosen by Cancel, the
    // advice, and the reason for the failure last.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"WDH modem reset detected.", "FModem reset detected. Aborting connection.",
                                        std::string("F") + ErrorMessage6,
                                        "FConnection Failed: Modem Reset Enabling Power."}));
    EXPECT_EQ(rig.modems.Commands(), "SOS") << "one power attempt, then the reset is seen";
}

TEST(AutoConnect, PowerThatNeverComesOnIsTriedAgainUntilStopped)
{
    // No limit on the attempts: each finds the power off and switches it on
    // once more, until Stop raises the stop flag.
    TAutoConnectRig rig(ETopology::UsbWireline);
    rig.modems.SetToolPower(false);
    rig.modems.SetPowerOnIgnored(true);
    rig.recorder.dialogs.Press(qvp::answer::No);  // no modem utility
    // Asks the modems afresh on each call, so the count follows the attempts while the action is
    // still running. A capital O is the power-on command; the S of each status check is not
    // counted.
    auto powerAttempts = [&rig] {
        const std::string commands = rig.modems.Commands();
        return std::count(commands.begin(), commands.end(), 'O');
    };
    // Stop, pressed at the worker's first wait after the third attempt went
    // out (and again at each wait until it has seen it: a new attempt clears
    // the flag at its start).
    rig.manual.OnSleep([&] {
        // The test is >= and not ==, because a further attempt may go out before the flag is seen.
        // With == the flag would then not be raised again, and the run would have no end.
        if (powerAttempts() >= 3) rig.Link().ConnectionState().SetOverrideCancel(true);
    });
    rig.RunAction();
    // The hook refers to locals of this test. It is taken off before they go out of scope, so that
    // a wait during the rig's teardown cannot call into them.
    rig.manual.OnSleep(nullptr);
    EXPECT_GE(powerAttempts(), 3) << rig.modems.Commands();
    // The line announces the first attempt only, however many follow. Its count stays at one while
    // the power commands reach three or more.
    EXPECT_EQ(CountOf(rig.WorkerLines(), "NFirst attempt at powering tool."), 1u);
    EXPECT_EQ(rig.QuestionCaptions(), std::vector<std::string>{"Start Telvinar?"}) << "no reset, no question";
    EXPECT_FALSE(rig.tool.IsInfoValid());
}

TEST(AutoConnect, ToolThatNeverSynchronisesEndsWithTheSynchronisationAdvice)
{
    TAutoConnectRig rig(ETopology::UsbTool);
    // The two settings work together: the simulated tool starts without both framing modes on and
    // then ignores the command to switch, so synchronising cannot succeed however often it is
    // tried.
    rig.sim.SetFraming(false, true);
    rig.sim.SetPrefixSwitchIgnored(true);
    rig.recorder.dialogs.Press(qvp::answer::No);
    EXPECT_TRUE(rig.RunAction());

    // On this direct link the single No answers the synchronisation advice. The modem utility is
    // not offered, as it is after the wireline failures.
    EXPECT_EQ(rig.QuestionCaptions(), std::vector<std::string>{"Could Not Synchronize With Tool"});
    const auto lines = rig.WorkerLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"NVerifying communication has synchronized", "FCould not synchronize",
                                        std::string("FConnection Failed: ") + ErrorMessage7}));
    EXPECT_FALSE(rig.tool.IsInfoValid());
    EXPECT_EQ(rig.window.CloseRequests(), 0);
}

TEST(AutoConnect, SurveyingToolIsNotAskedForItsCalibrationOrFlags)
{
    TAutoConnectRig rig(ETopology::UsbTool);
    // Both sides must agree that a survey is running: the simulator leaves terminal mode, and the
    // program's own tool object is told of the survey. Both are set before the action, which
    // decides from them which steps to leave out.
    rig.sim.SetTerminalMode(false);
    rig.tool.StartSurvey(false);
    ASSERT_TRUE(rig.RunAction());

    const auto commands = rig.sim.Commands();
    // The loop would also pass with no commands at all. The last worker line checked below is what
    // shows that the connection really went through.
    for (const std::string& command : commands) {
        EXPECT_NE(command, "terminal N") << "no calibration read";
        EXPECT_EQ(command.find("0x03"), std::string::npos) << "no flag clearing: " << command;
    }
    const auto lines = rig.WorkerLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "SConnected and ready.");
    EXPECT_EQ(CountOf(lines, "NUpdating calibration"), 0u);
    EXPECT_EQ(CountOf(lines, "NClearing tool system flags."), 0u);
    // The cache file is among the things ExpectToolSetUp demands after a full set-up. Here the
    // calibration step is left out, and no cache file appears either.
    EXPECT_FALSE(fs::exists(ToolCacheFilePath(rig.data, rig.cal.serial)));
}

// The tool reports a serial its calibration record does not belong to, and
// this computer has none for it: the connection stands, and the window says
// the calibration is missing rather than "Calibration updated".
TEST(AutoConnect, ACalibrationThatCannotBeLoadedIsAWarningNotAnUpdate)
{
    TAutoConnectRig rig(ETopology::UsbTool);
    qvsim::TSimDigest digest;
    digest.serial = "QV123456";
    // Guards the premise of the test: if the example calibration ever carried this serial, the
    // record would match and there would be nothing to warn about.
    ASSERT_NE(digest.serial, rig.cal.serial);
    rig.sim.SetDigest(digest);
    ASSERT_TRUE(rig.RunAction());

    // Starts from the transcript of a successful set-up and changes only its last line. The check
    // that follows makes sure the replaced entry is the calibration line, should SetUpLines ever
    // gain a step at its end.
    std::vector<std::string> expected = SetUpLines(rig.tool, false, false);
    ASSERT_EQ(expected.back(), "SCalibration updated");
    expected.back() = std::string("W") + CalibrationNotLoaded;
    expected = std::vector<std::string>{"NOpening connection.", "SConnection opened.", "NConnected directly to tool."} +
               expected + std::vector<std::string>{"SConnected and ready."} + Established;
    EXPECT_EQ(rig.Lines(), expected);
    EXPECT_TRUE(rig.tool.IsInfoValid());
    EXPECT_FALSE(rig.tool.HasCalibrationForSerial());
    // The record is read from the tool even though its serial turns out not to match. Exactly one
    // read also shows that the mismatch does not lead to another try.
    EXPECT_EQ(CountOf(rig.sim.Commands(), "terminal N"), 1u) << "the tool's copy was read";
    EXPECT_NE(rig.software.Text().find("Calibration Not Loaded For Tool QV123456"), std::string::npos);
}

class AutoConnectFatalFlags : public ::testing::TestWithParam<ETopology> {};

INSTANTIATE_TEST_SUITE_P(Links, AutoConnectFatalFlags, ::testing::Values(ETopology::UsbTool, ETopology::PtyTool),
                         [](const auto& info) { return info.param == ETopology::UsbTool ? "Usb" : "Pty"; });

TEST_P(AutoConnectFatalFlags, DirectIdleLinkOffersTheToolLogAndArchivesIt)
{
    TAutoConnectRig rig(GetParam());
    const bool serial = GetParam() == ETopology::PtyTool;
    // Set before the action, so that the archive lands in the rig's temporary folder and not in
    // the documents of whoever runs the tests. It is declared after the rig and so is undone
    // before that folder goes.
    TEnvironmentOverride documents("XDG_DOCUMENTS_DIR", (rig.folder.Path() / "docs").string());
    TLogManager& logs = TLogManager::Instance();
    logs.Start((rig.folder.Path() / "logbase").string());
    rig.SetDigestFlags(0xFFFFFFFEu);  // a fatal flag
    rig.sim.SetToolLog({{"TOOL LOG", "BOOTS", "boot 1"}, {"TOOL LOG", "FAULTS", "fault 1"}});
    // A file of the log's name kept from an earlier day is neither replaced nor removed.
    const fs::path earlier = rig.folder.Path() / "docs" / (rig.cal.serial + " Log - Flags Set.txt");
    fs::create_directories(earlier.parent_path());
    std::ofstream(earlier) << "an earlier day's log";
    // A serial link opens with its kind unknown: the tool answers the modem
    // escape itself, and the user says it is connected directly.
    if (serial) rig.recorder.dialogs.Press(qvp::answer::No);
    // The warning comes before the offer to fetch the log, so Ok must be queued before Yes. On the
    // serial link the No about the kind of link precedes both.
    rig.recorder.dialogs.Press(qvp::answer::Ok);   // the fatal-flag warning
    rig.recorder.dialogs.Press(qvp::answer::Yes);  // get the log now
    const bool up = rig.RunAction();
    // The log manager is one instance shared by the whole process. It is stopped before the
    // ASSERT, which returns from the test on failure and would otherwise leave it writing into a
    // folder about to be removed.
    logs.StopLogs();
    ASSERT_TRUE(up);

    const auto asked = rig.recorder.dialogs.Asked();
    const auto question = std::find_if(asked.begin(), asked.end(),
                                       [](const auto& a) { return a.Caption == "Retrieve Log From Tool?"; });
    ASSERT_NE(question, asked.end());
    EXPECT_EQ(question->Text, std::string("Do you want to get the tool log right now?\r\n") +
                                  (serial ? "It may take up to several minutes to complete."
                                          : "It will take several seconds to complete."));
    // Each link has its own starting estimate, 120 for the serial port and 10 for USB. It must
    // show exactly once as the count goes down.
    EXPECT_EQ(CountOf(rig.window.Numbers(), serial ? "120" : "10"), 1u) << "the estimate counts down";

    const auto messages = rig.window.Messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string prefix = "Log files received and saved to:\r\n";
    // rfind with position 0 matches only at the start of the string. The ASSERT is needed because
    // the archive's path is cut from what follows the prefix.
    ASSERT_EQ(messages[0].rfind(prefix, 0), 0u);
    const fs::path archive = messages[0].substr(prefix.size());
    EXPECT_EQ(archive.parent_path(), rig.folder.Path() / "docs");
    EXPECT_EQ(archive.filename().string().rfind("AllLogs#", 0), 0u);
    // The time in the name varies, so only its length is checked: 8 characters for "AllLogs#", 15
    // for the date and time and 4 for ".zip" make 27.
    EXPECT_EQ(archive.filename().string().size(), std::string("AllLogs#yy-mm-dd hhnnss.zip").size());
    ASSERT_TRUE(fs::exists(archive));
    const std::string logName = rig.cal.serial + " Log - Flags Set.txt";
    EXPECT_TRUE(ZipEntries(archive.string()).count(logName));
    // Each log record is written as its three fields, one to a line with CRLF endings, so the two
    // records give six lines in the order the tool sent them.
    EXPECT_EQ(ZipEntryText(archive.string(), logName), "TOOL LOG\r\nBOOTS\r\nboot 1\r\nTOOL LOG\r\nFAULTS\r\nfault 1\r\n");
    const auto lines = rig.Lines();
    EXPECT_EQ(CountOf(lines, "FFatal Flags Set"), 1u);
    EXPECT_EQ(CountOf(lines, "SReceived log from tool."), 1u);
    EXPECT_EQ(CountOf(lines, "S" + archive.string()), 1u);
    EXPECT_TRUE(rig.tool.IsInfoValid()) << "fatal flags never stop the set-up";
    EXPECT_EQ(ReadFileBytes(earlier), "an earlier day's log");
}

TEST(AutoConnect, FatalFlagsOnAModemLinkOnlyAdviseADirectConnection)
{
    TAutoConnectRig rig(ETopology::UsbWireline);
    rig.SetDigestFlags(0xFFFFFFFEu);
    // Ok is the only answer needed: over the modems the warning is followed by advice, not by an
    // offer to fetch the log. The caption list below confirms that no second question came.
    rig.recorder.dialogs.Press(qvp::answer::Ok);  // the fatal-flag warning
    ASSERT_TRUE(rig.RunAction());
    const auto lines = rig.Lines();
    const auto fatal = std::find(lines.begin(), lines.end(), "FFatal Flags Set");
    ASSERT_NE(fatal, lines.end());
    EXPECT_EQ(*(fatal + 1), "NPlease download tool log next time tool is connected directly to computer.");
    EXPECT_EQ(rig.QuestionCaptions(), std::vector<std::string>{"Fatal Flags Set!"});
    EXPECT_TRUE(rig.tool.IsInfoValid());
}

TEST(AutoConnect, SystemInformationMissingEndsWithItsAdvice)
{
    TAutoConnectRig rig(ETopology::UsbTool);
    qvsim::TSimPacketFault silent;
    silent.silent = true;
    // Only the system info packet goes unanswered. Opening, synchronising and the digest still
    // work, so the failure comes from this one step.
    rig.sim.SetFault(qvsim::ESimPacket::SystemInfo, silent);
    rig.RunAction();
    const auto lines = rig.WorkerLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"FCould not update system info.", "FConnection Failed: Error Message 14"}));
}

TEST(AutoConnect, ToolLogThatCannotBeSavedIsAWarningAndTheSetUpGoesOn)
{
    struct TCase {
        const char* name;
        std::string serial;   // the digest's serial number
        bool docsUnderAFile;  // the documents folder cannot be made
        std::string warning;
    };
    const std::vector<TCase> cases{
        {"serial that cannot name a file", "QV/7731", false,
         "WTool log not saved: the serial number cannot name a file."},
        // The log is read whole; the archive is what cannot be written, and the warning says why.
        {"archive that cannot be written", "", true, "WCould not archive the tool log: Unable to write to "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAutoConnectRig rig(ETopology::UsbTool);
        // A plain file stands where the second case needs a folder. Creating "blocker/docs"
        // beneath it fails with "Not a directory", whatever rights the user has.
        const fs::path blocker = rig.folder.Path() / "blocker";
        std::ofstream(blocker) << "a file, not a folder";
        TEnvironmentOverride documents("XDG_DOCUMENTS_DIR",
                                       (c.docsUnderAFile ? blocker / "docs" : rig.folder.Path() / "docs").string());
        qvsim::TSimDigest digest;
        digest.serial = c.serial.empty() ? rig.cal.serial : c.serial;
        digest.systemFlags = 0xFFFFFFFEu;  // a fatal flag
        rig.sim.SetDigest(digest);
        rig.recorder.dialogs.Press(qvp::answer::Ok);   // the fatal-flag warning
        rig.recorder.dialogs.Press(qvp::answer::Yes);  // get the log now
        rig.RunAction();

        const auto lines = rig.WorkerLines();
        // The archive's path sits in the middle of the warning and differs on each run, so only
        // the start and the end are compared. The prefix test must come first: it rules out lines
        // shorter than the 18 characters of the ending, for which the subtraction would wrap and
        // substr would throw.
        const auto warning = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return c.docsUnderAFile
                       ? line.rfind(c.warning, 0) == 0 && line.size() > c.warning.size() &&
                             line.substr(line.size() - std::string(": Not a directory.").size()) == ": Not a directory."
                       : line == c.warning;
        });
        ASSERT_NE(warning, lines.end()) << ::testing::PrintToString(lines);
        EXPECT_EQ(*(warning + 1), "NUpdating tool system info.") << "the set-up goes on";
        EXPECT_EQ(CountOf(lines, "SReceived log from tool."), 0u);
        EXPECT_TRUE(rig.window.Messages().empty());
        // Used as a path, "QV/7731" would mean a folder QV with a file in it. Its absence shows
        // that the serial was refused before anything was created.
        EXPECT_FALSE(fs::exists(rig.folder.Path() / "docs" / "QV")) << "the serial named no folder";
        EXPECT_TRUE(rig.tool.IsInfoValid());
    }
}

TEST(AutoConnect, SilentUpholeModemByKindOfLink)
{
    struct TCase {
        const char* name;
        ETopology topology;
        bool toolSilent;
        std::vector<std::string> tail;  // the worker's last lines
    };
    // The same silence ends differently by link. The USB description already says that a modem
    // must be there, so its silence is the failure; a serial port may have the tool attached
    // directly, so the tool is tried before giving up.
    const std::vector<TCase> cases{
        {"new wireline interface on USB: not powered", ETopology::UsbWireline, false,
         {std::string("F") + ErrorMessage1, std::string("FConnection Failed: ") + ErrorMessage1}},
        {"serial port where nothing answers", ETopology::PtyWireline, true,
         {"NEstablishing communication with tool.", std::string("F") + ErrorMessage5,
          std::string("FConnection Failed: ") + ErrorMessage5}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAutoConnectRig rig(c.topology);
        rig.modems.SetStatusIgnored(true);
        rig.sim.SetSilent(c.toolSilent);
        rig.RunAction();
        const auto lines = rig.WorkerLines();
        ASSERT_GE(lines.size(), c.tail.size());
        // The tails have two and three lines, so the start is counted back from the end by each
        // case's own length. The size check above keeps that start inside the list.
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(c.tail.size()), lines.end()),
                  c.tail);
        EXPECT_FALSE(rig.tool.IsInfoValid());
        EXPECT_TRUE(rig.QuestionCaptions().empty()) << "the link's kind is unknown now: no utility offered";
    }
}

TEST(AutoConnect, SilentOlderWirelineInterfaceOnUsbSetsTheToolUpWithAWakeUp)
{
    TAutoConnectRig rig(ETopology::UsbOldWireline);
    // The same silence that fails the newer interface is accepted here, because the R0 description
    // marks modems with older firmware. Without a status the tool's power is not known, so the
    // set-up includes a wake-up.
    rig.modems.SetStatusIgnored(true);
    ASSERT_TRUE(rig.RunAction());
    const std::vector<std::string> expected =
        std::vector<std::string>{"NOpening connection.", "SConnection opened.", "NChecking UH modem status.",
                                 "NWaiting for response.", "NConnected with modem using older firmware."} +
        SetUpLines(rig.tool, true, false) + Established;
    EXPECT_EQ(rig.Lines(), expected);
    ExpectToolSetUp(rig);
}

TEST(AutoConnect, ToolThatBootsAMomentAfterPowerOnIsWokenAndSetUp)
{
    // The modems report the power on at once; the tool's ready prompt comes
    // only while the program already waits for it.
    constexpr std::uint64_t BootDelayMs = 12000;
    TAutoConnectRig rig(ETopology::UsbWireline);
    rig.modems.SetToolPower(false);
    // Starts the tool's boot late without delaying the modems' answers, so the second status
    // already reports the power as on while the tool cannot respond yet.
    rig.modems.SetToolBootDelayMs(BootDelayMs);
    ASSERT_TRUE(rig.RunAction());
    const auto lines = rig.WorkerLines();
    const auto wake = std::find(lines.begin(), lines.end(), "NWaking up tool.");
    ASSERT_NE(wake, lines.end());
    EXPECT_EQ(*(wake + 1), "STool awake.");
    EXPECT_EQ(rig.modems.Commands(), "SOS");
    // The tool was still booting when the modems were checked again.
    const auto bytes = rig.modems.HostBytes();
    std::vector<std::uint64_t> letters;  // when each escape's letter came
    // Starts at 3 so that the three bytes before are there to look at; fewer than four bytes give
    // no letters. For "+++S" at the start, i = 3 finds three plus signs behind it and records the
    // time of the S.
    for (std::size_t i = 3; i < bytes.size(); ++i)
        if (bytes[i - 3].byte == '+' && bytes[i - 2].byte == '+' && bytes[i - 1].byte == '+')
            letters.push_back(bytes[i].ms);
    ASSERT_EQ(letters.size(), 3u);
    // The letters are S, O, S, so letters[1] is the power-on and letters[2] the second status.
    // With power on at 5000 ms the tool would be ready at 17000 ms, and the second status must
    // come before that.
    EXPECT_GT(letters[1] + BootDelayMs, letters[2]) << "booted only after the second status";
    ExpectToolSetUp(rig);
}

TEST(AutoConnect, ModemPoweringAToolThatShouldUseItsBatteriesIsAskedAbout)
{
    struct TCase {
        std::int32_t answer;
        const char* commands;                    // what the modems took
        std::vector<std::string> afterQuestion;  // the lines that follow the question
    };
    // The small o is the power-off command, as the capital O is power-on. Yes therefore gives
    // status, off and a new status; No leaves the power alone, so one status is enough and the
    // set-up follows at once.
    const std::vector<TCase> cases{
        {qvp::answer::Yes, "SoS",
         {"NTurning off modem power to tool.", "NModem power to tool disabled. Will now confirm.", "SConnected."}},
        {qvp::answer::No, "S", {"NContinuing with tool using modem power.", "NSetting up tool."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.commands);
        TAutoConnectRig rig(ETopology::UsbWireline);
        // Set on the program's side only, while the simulated modems go on powering the tool. The
        // question arises from this disagreement, so the setting must be in place before the
        // action runs.
        rig.Link().ConnectionState().ModemCommunicator().SetModemPowersTool(false);
        rig.recorder.dialogs.Press(c.answer);
        // The simulated tool has no batteries: switched off, it is silent, and the utility is offered.
        if (c.answer == qvp::answer::Yes) rig.recorder.dialogs.Press(qvp::answer::No);
        rig.RunAction();

        const auto asked = rig.recorder.dialogs.Asked();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].Caption, "Confirm Tool Power Setting");
        const auto lines = rig.WorkerLines();
        const auto question = std::find(lines.begin(), lines.end(), "NTool using modem power. Confirming power setting.");
        ASSERT_NE(question, lines.end());
        EXPECT_EQ(*(question - 1), "NTool should use internal batteries.");
        // The question's own line counts too: the Yes case needs 1 + 3 = 4 lines from there on,
        // the No case 1 + 2 = 3. Without them the range below would run past the end.
        ASSERT_GE(static_cast<std::size_t>(lines.end() - question), c.afterQuestion.size() + 1);
        EXPECT_EQ(std::vector<std::string>(question + 1, question + 1 + static_cast<std::ptrdiff_t>(c.afterQuestion.size())),
                  c.afterQuestion);
        EXPECT_EQ(rig.modems.Commands(), c.commands);
        if (c.answer == qvp::answer::Yes) {
            EXPECT_EQ(CountOf(lines, "STool is using internal batteries."), 1u) << "the next attempt finds the power off";
        } else {
            EXPECT_TRUE(rig.tool.IsInfoValid());
        }
    }
}
