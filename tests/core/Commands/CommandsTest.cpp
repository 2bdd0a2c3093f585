// The tool dialogue and both command sets end to end: the program's serial
// link over a pseudo-terminal to the simulated tool.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Commands/QV2DException.h"
#include "core/Commands/SurveyCommands.h"
#include "core/Commands/TerminalCommands.h"
#include "core/Commands/ToolAccessRule.h"
#include "core/Commands/ToolDialogue.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/SerialConn.h"
#include "core/Logging/LogManager.h"
#include "core/Packets/StatusPacket.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/ToolState/QVState.h"
#include "platform/Clock.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WireBytes.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The program's software log for the whole test program, read back from its file.
class TSoftwareLogEnvironment : public ::testing::Environment {
public:
    // Runs once, before the first test, and the log stays open until the last one has ended. The
    // folder is a member, so it outlives the writer that fills it.
    void SetUp() override { TLogManager::Instance().StartLogs(dir.Path().string(), true, false, false); }
    void TearDown() override { TLogManager::Instance().StopLogs(); }
    // Waits until the writer has put `text` in the file.
    bool HasLine(const std::string& text)
    {
        // The writer works at its own pace, so every pass reads all files in the folder again. The
        // log is kept for the whole run, so a match can come from any line written so far,
        // including one from an earlier test.
        return WaitUntil([&] {
            for (const auto& e : fs::recursive_directory_iterator(dir.Path())) {
                if (!e.is_regular_file()) continue;
                std::ifstream in(e.path(), std::ios::binary);
                const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (content.find(text) != std::string::npos) return true;
            }
            return false;
        });
    }
    TTempDir dir;
};

// Registered during static initialisation, before the tests run. GoogleTest owns the object and
// deletes it, so this pointer must not be deleted here.
TSoftwareLogEnvironment* const softwareLog = static_cast<TSoftwareLogEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new TSoftwareLogEnvironment));

std::map<std::pair<int, int>, int> TestRuleTable()
{
    // Covers 100 first values and 10 second values, 1000 pairs in all, so any challenge armed in
    // these tests, such as 47 and 3, finds its answer.
    std::map<std::pair<int, int>, int> table;
    for (int first = 0; first < 100; ++first)
        for (int second = 0; second < 10; ++second)
            table[{first, second}] = qvsim::MadeUpTestAccessRule(first, second);
    return table;
}

bool HasSequence(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

class Commands : public ::testing::Test {
protected:
    // The members depend on each other in this order: the served line needs the tool, the state
    // needs both logs, and the link needs the log and the state. Destruction runs backwards, so
    // the link goes first. A smaller clock scale shortens the waits.
    TScaledClock fast{0.2};
    qvsim::TSimTool tool;
    TSimLink served{tool};
    TCapturedLog comm, connectionLog;
    TConnectionState state{connectionLog, comm};
    TSerialConn link{comm, state};

    void SetUp() override
    {
        // The rule is a process-wide singleton, so it is set for each test and cleared in
        // TearDown; otherwise a table would leak into the next test.
        TToolAccessRule::Instance().SetTable(TestRuleTable());
        link.SetPortName(served.PortName());
        ASSERT_TRUE(link.bConnect());
        state.SetDirect();
    }
    void TearDown() override
    {
        // Each test also checks here that the tool could read every byte it was sent. The message
        // is evaluated on failure only, so front() is not called on an empty list.
        EXPECT_TRUE(tool.FramingErrors().empty()) << tool.FramingErrors().front();
        // The program's end is closed before the simulated side stops serving, so the link does
        // not outlast its partner.
        link.bDisconnect();
        served.Stop();
        TToolAccessRule::Instance().Clear();
    }
    std::size_t CountOf(const std::string& command)
    {
        // Works on one copy of the record, because the tool can add commands from its own thread
        // while they are being counted.
        const auto c = tool.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), command));
    }
};

}  // namespace

TEST_F(Commands, SetToolTimeSendsTheUtcTimeAndLogsIt)
{
    ASSERT_TRUE(SetToolTime(link));
    const Bytes wire = served.HostBytes();
    ASSERT_GE(wire.size(), 4u);
    // Each byte goes out behind its complement: '0' is 0x30 and 0xFF - 0x30 = 0xCF, then 's' is
    // 0x73 and 0xFF - 0x73 = 0x8C.
    EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 4), (Bytes{0xCF, 0x30, 0x8C, 0x73}));
    // The form is "yy/mm/dd hh:mm:ss", which is 8 + 1 + 8 = 17 characters.
    EXPECT_EQ(tool.LastTimeText().size(), 17u);
    EXPECT_TRUE(HasSequence(wire, Oc(tool.LastTimeText())));
    EXPECT_TRUE(softwareLog->HasLine("Time Set: " + tool.LastTimeText()));
    EXPECT_TRUE(CheckOkPrompt(link) == false) << "nothing left: the ready prompt was taken";
}

TEST_F(Commands, SetToolTimeFailsOnAnotherTimeOrNoDot)
{
    tool.SetTimeReply(qvsim::ESimTimeReply::DifferentTime);
    EXPECT_FALSE(SetToolTime(link));
    EXPECT_TRUE(softwareLog->HasLine("Returned Time Is Not Equal. Tool: "));
    tool.SetTimeReply(qvsim::ESimTimeReply::NoDot);
    EXPECT_FALSE(SetToolTimeWithRetries(link, 2));
    // One attempt with the differing time and two with the missing dot: the second argument is the
    // total number of attempts, not the number of repeats after a first one.
    EXPECT_EQ(CountOf("terminal s"), 3u);
    EXPECT_TRUE(softwareLog->HasLine("Time Could Not Be Set"));
    tool.SetTimeReply(qvsim::ESimTimeReply::Normal);
    EXPECT_TRUE(SetToolTimeWithRetries(link, 2));
}

TEST_F(Commands, ClearMemorySendsCtrlCAndYAtState902)
{
    ASSERT_TRUE(ClearToolMemory(link));
    const Bytes wire = served.HostBytes();
    // Ctrl-C is 0x03 and its complement 0xFC, sent after the same '0' prefix as the other terminal
    // commands. The "Y" is a separate answer that has to wait for the tool's prompt.
    EXPECT_TRUE(HasSequence(wire, Bytes{0xCF, '0', 0xFC, 0x03}));
    EXPECT_TRUE(HasSequence(wire, Oc("Y")));
    EXPECT_EQ(tool.ClearedLetters(), "Y");
}

TEST_F(Commands, ClearFlagsStopsAtTheFirstRefusedLetter)
{
    // The letters are sent in the order M, D, F, R. Refusing D leaves M done and keeps F and R
    // from being tried.
    tool.SetRefusedClearLetters("D");
    EXPECT_FALSE(ClearToolFlags(link));
    EXPECT_EQ(tool.ClearedLetters(), "M");
    EXPECT_EQ(CountOf("terminal 0x03"), 2u) << "M and D only";
    tool.SetRefusedClearLetters("");
    EXPECT_TRUE(ClearToolFlags(link)) << "the tool is back at its prompt";
    // The record adds up over both calls: "M" from the stopped one, then "MDFR" from the complete
    // one.
    EXPECT_EQ(tool.ClearedLetters(), "MMDFR");
}

TEST_F(Commands, AccessChallengeIsAnsweredWithTheConfiguredRuleAndNeverLoggedInTheClear)
{
    tool.ArmAccessChallenge(902, 47, 3);
    ASSERT_TRUE(ClearToolMemory(link));
    EXPECT_EQ(tool.ClearedLetters(), "Y");
    // The answer goes out as decimal digits closed by a carriage return, in the same complement
    // framing as any other text.
    const std::string answer = std::to_string(qvsim::MadeUpTestAccessRule(47, 3)) + "\r";
    EXPECT_TRUE(HasSequence(served.HostBytes(), Oc(answer)));
    const std::string traffic = comm.Text();
    // Without each line's time stamp, whose milliseconds can read 596 by chance.
    const std::string sent = std::regex_replace(traffic, std::regex(R"(\d\d:\d\d:\d\d\.\d{3}#)"), "#");
    EXPECT_EQ(sent.find("596"), std::string::npos) << traffic;
    // The log shows that something was sent but masks both the complement and the byte itself.
    EXPECT_NE(traffic.find("<0x** *>"), std::string::npos) << traffic;
}

TEST_F(Commands, WithoutAConfiguredRuleTheCommandFailsWithAClearLine)
{
    // Takes away the table that SetUp installed, so the challenge armed next has no answer.
    TToolAccessRule::Instance().Clear();
    tool.ArmAccessChallenge(902, 12, 5);
    EXPECT_FALSE(ClearToolMemory(link));
    EXPECT_EQ(tool.ClearedLetters(), "");
    EXPECT_TRUE(softwareLog->HasLine("Access Rule Not Configured: Tool Access Refused"));
    const Bytes wire = served.HostBytes();
    EXPECT_FALSE(HasSequence(wire, Oc("Y"))) << "the value was never sent";
    // The armed challenge was used up by the first call, so this one needs no rule and succeeds
    // although the table is still empty.
    EXPECT_TRUE(ClearToolMemory(link)) << "the tool is back at its prompt";
}

TEST_F(Commands, ASilentToolEndsTheCommandWithNothingHalfSent)
{
    tool.SetSilent(true);
    EXPECT_FALSE(ClearToolMemory(link));
    EXPECT_FALSE(HasSequence(served.HostBytes(), Oc("Y")));
    EXPECT_FALSE(ProbeToolPrompt(link));
    EXPECT_FALSE(EscapeToTerminal(link));
    const Bytes wire = served.HostBytes();
    // Counts the plain '!' bytes only. The complement sent ahead of each is 0xDE and does not
    // match, so four escapes give four hits.
    EXPECT_GE(std::count(wire.begin(), wire.end(), '!'), 4) << "four escapes, each doubled";
}

TEST_F(Commands, AStopRaisedMidCommandEndsIt)
{
    tool.SetSilent(true);
    bool result = true;
    // The command needs a thread of its own because the stop has to be raised while it waits. The
    // loop after this line holds the test until the first bytes are out, which proves the command
    // has begun.
    std::thread command([&] { result = ClearToolMemory(link); });
    while (served.HostBytes().empty()) std::this_thread::yield();
    state.SetOverrideCancel(true);
    // The result is written by the other thread, so it must not be read before the join.
    command.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(HasSequence(served.HostBytes(), Oc("Y")));
    // The stop flag stays raised from here on. Forgetting the earlier bytes lets the check below
    // show that the two refused commands sent nothing at all.
    served.ClearHostBytes();
    EXPECT_FALSE(ReadToolLog(link, "unused"));
    EXPECT_FALSE(SendFlipCount(link, 5));
    EXPECT_TRUE(served.HostBytes().empty()) << "no command and no argument while stopped";
}

TEST_F(Commands, ToolLogBlocksAreWrittenNewestFirst)
{
    tool.SetToolLog({{"H1", "H2", "A", "B", "C"}, {"H3", "H4", "D", "E", "F"}});
    TTempDir dir;
    const std::string path = (dir.Path() / "ToolLog.txt").string();
    ASSERT_TRUE(ReadToolLog(link, path));
    std::ifstream in(path, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // In each block the two header lines keep their place and the entries after them are reversed:
    // A, B, C becomes C, B, A. The order of the blocks themselves does not change.
    EXPECT_EQ(content, "H1\r\nH2\r\nC\r\nB\r\nA\r\nH3\r\nH4\r\nF\r\nE\r\nD\r\n");
}

TEST_F(Commands, AToolLogThatCannotBeWrittenIsRefusedAndLogged)
{
    tool.SetToolLog({{"H1", "H2", "A"}, {"H3", "H4", "D"}});
    TTempDir dir;
    // The parent folder does not exist and is not created, so opening the file fails with the
    // system's text that the log line ends in.
    const std::string path = (dir.Path() / "missing folder" / "ToolLog.txt").string();
    EXPECT_FALSE(ReadToolLog(link, path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(softwareLog->HasLine("Tool Log Not Saved: " + path + ": No such file or directory"));
}

TEST_F(Commands, CalibrationReadAndWrite)
{
    tool.SetCalibrationText("CAL LINE 1\r\nCAL LINE 2\r\n>");
    std::string cal;
    ASSERT_TRUE(ReadCalibration(link, cal));
    // The closing '>' ends the read and is part of the text handed back.
    EXPECT_EQ(cal, "CAL LINE 1\r\nCAL LINE 2\r\n>");

    tool.SetCalibrationWriteSize(4);
    // Six bytes are offered and the length asks for four, so 0x55 and 0x66 must stay behind. The
    // zero in fourth place shows that the length decides where the data ends, not a terminator.
    const Bytes data{0x10, 0xF0, 'A', 0x00, 0x55, 0x66};
    ASSERT_TRUE(SendCalibration(link, data, 4));
    EXPECT_EQ(tool.ReceivedCalibration(), (Bytes{0x10, 0xF0, 'A', 0x00}));
    // The write turns the complement framing off for the raw data; both sides must have it on
    // again afterwards, or the next command would be unreadable.
    EXPECT_TRUE(tool.IsOnesComplement());
    EXPECT_TRUE(link.Modes().IsOnesComplement());
    EXPECT_FALSE(SendCalibration(link, data, 7)) << "more than it was given";
    EXPECT_TRUE(ClearToolMemory(link)) << "framing still in step";
}

// A framing switch whose acknowledgement is lost may still have reached the
// tool. The program then reads the tool's modes from its status and adopts
// them before it sends anything else; when the tool did switch the
// calibration write goes on, when the switch itself was lost the write is
// refused. Either way both sides read each other afterwards.
TEST_F(Commands, AfterALostSwitchAcknowledgementTheToolsModesDecide)
{
    fast.SetScale(0.05);  // each lost acknowledgement costs a whole unit of waiting
    struct TCase {
        const char* what;
        // ']' switches the complement framing off and '[' switches it on again. A calibration
        // write sends the first before the data and the second after it.
        std::uint8_t control;
        bool switchLost;  // else only its acknowledgement
        bool written;
        const char* logLine;
    };
    // In the first two cases the tool did switch and only its answer is missing, so the write
    // completes. In the third the tool is still in complement framing, so raw data would be
    // misread and the write has to throw.
    const TCase cases[] = {
        {"acknowledgement of the switch off lost", ']', false, true,
         "Framing Modes Re-learned From Tool Status: Prefixed On, One's Complement Off"},
        {"acknowledgement of the switch on lost", '[', false, true,
         "Framing Modes Re-learned From Tool Status: Prefixed On, One's Complement On"},
        {"the switch off lost", ']', true, false,
         "Framing Modes Re-learned From Tool Status: Prefixed On, One's Complement On"},
    };
    tool.SetCalibrationWriteSize(4);
    const Bytes data{0x10, 0xF0, 'A', 0x00};
    // These two bytes, 0x1B behind its complement 0xE4, are expected after either switch,
    // whichever framing the program had at that moment.
    const Bytes statusRequest{0xE4, 0x1B};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case relies on the one before it having left the complement framing on.
        ASSERT_TRUE(link.Modes().IsOnesComplement());
        served.ClearHostBytes();
        // The tool keeps the data of an earlier successful write, so the refused case compares
        // sizes instead of expecting an empty record.
        const std::size_t received = tool.ReceivedCalibration().size();
        if (c.switchLost) tool.IgnoreNextSwitch(c.control);
        else tool.MuteNextSwitchAcknowledgement(c.control);
        if (c.written) {
            EXPECT_TRUE(SendCalibration(link, data, data.size()));
            EXPECT_EQ(tool.ReceivedCalibration(), data);
        } else {
            try {
                SendCalibration(link, data, data.size());
                ADD_FAILURE() << "the tool did not switch";
            } catch (const EQVCommModeSwitchFailed& error) {
                EXPECT_EQ(std::string(error.what()), "Could not switch to one's complement mode");
            }
            EXPECT_EQ(tool.ReceivedCalibration().size(), received) << "no data after a failed switch";
        }
        EXPECT_TRUE(tool.IsOnesComplement());
        EXPECT_TRUE(link.Modes().IsOnesComplement());
        EXPECT_TRUE(link.Modes().IsPrefixed());

        // The status request comes straight after the switch that went unanswered.
        const Bytes switchBytes = c.control == ']' ? Oc("]]") : Bytes{c.control, c.control};
        const Bytes wire = served.HostBytes();
        // The switch off is sent while the complement is still on, so each bracket carries its
        // complement. The switch on is sent with it off and goes out as two plain brackets.
        auto at = std::search(wire.begin(), wire.end(), switchBytes.begin(), switchBytes.end());
        ASSERT_NE(at, wire.end());
        at += static_cast<long>(switchBytes.size());
        // Two more bytes must be there before the range is built, since reading past the end would
        // be undefined.
        ASSERT_GE(wire.end() - at, 2);
        EXPECT_EQ(Bytes(at, at + 2), statusRequest) << "nothing else went out before it";

        EXPECT_TRUE(ClearToolMemory(link)) << "the next command is understood";
        EXPECT_TRUE(tool.FramingErrors().empty()) << tool.FramingErrors().front();
        EXPECT_TRUE(softwareLog->HasLine(c.logLine));
    }
}

TEST_F(Commands, WithoutAStatusAfterALostAcknowledgementTheFlagsStayAsTheyWere)
{
    fast.SetScale(0.05);
    tool.MuteNextSwitchAcknowledgement(']');
    qvsim::TSimPacketFault silent;
    silent.silent = true;
    // The tool switches off but does not acknowledge it, and the status asked for next is silent
    // too. With neither answer the program has nothing to adopt, so it throws and keeps its old
    // flag.
    tool.QueueFault(qvsim::ESimPacket::Status, silent);
    EXPECT_THROW(SendCalibration(link, {0x10, 0x20}, 2), EQVCommModeSwitchFailed);
    EXPECT_TRUE(link.Modes().IsOnesComplement()) << "no status, no guess";
    EXPECT_FALSE(tool.IsOnesComplement());
    EXPECT_TRUE(softwareLog->HasLine("Framing Modes Not Re-learned: No Status From Tool"));
}

TEST_F(Commands, SurveyDumpAndQueries)
{
    qvsim::TSimGyro station;
    station.station = 3;
    tool.AddSurvey({"WELL-7", {station}});
    std::string padded = "WELL-7";
    // The survey name is a fixed field of 32 characters filled with blanks, so "WELL-7" is
    // followed by 26 of them. The tool stores the name without the padding and must still match
    // it.
    padded.resize(32, ' ');
    std::vector<std::string> lines;
    ASSERT_TRUE(DumpSurveyData(link, padded, lines));
    ASSERT_FALSE(lines.empty());
    // The '!' that closes the dump is handed back in the last line, which shows the dump was read
    // to its end.
    EXPECT_NE(lines.back().find('!'), std::string::npos);
    EXPECT_TRUE(IsSurveyOnTool(link, padded));
    std::string other = "NOT-THERE";
    other.resize(32, ' ');
    EXPECT_FALSE(IsSurveyOnTool(link, other));
    EXPECT_TRUE(ClearToolMemory(link)) << "back at the prompt after both answers";
}

TEST_F(Commands, MotorControllerProgramStopsAfterTheHandshake)
{
    // The handshake is answered but no program line follows, so the call reports false. The checks
    // below pin down that the '!' leaving the loader is all that is sent after the answer.
    EXPECT_FALSE(SendMotorControllerProgram(link, {"line 1", "line 2"}));
    EXPECT_TRUE(CheckOkPrompt(link)) << "the loader was left with '!'";
    const Bytes wire = served.HostBytes();
    const Bytes answer = Oc(std::to_string(qvsim::MadeUpTestAccessRule(47, 3)) + "\r");
    const auto at = std::search(wire.begin(), wire.end(), answer.begin(), answer.end());
    ASSERT_NE(at, wire.end()) << "the handshake was answered";
    EXPECT_EQ(Bytes(at + static_cast<long>(answer.size()), wire.end()), Oc("!")) << "then only the '!'";
    EXPECT_TRUE(ClearToolMemory(link));
}

TEST_F(Commands, SurveyModeParametersReachTheTool)
{
    tool.SetTerminalMode(false);
    // Survey mode is read in binary. The calls below may change the read mode for themselves but
    // have to restore it, which is checked after them.
    link.SetReadBinary();
    EXPECT_TRUE(SendFilterCode(link, "10"));
    EXPECT_FALSE(SendFilterCode(link, ""));
    // The first three values are the counts of bins 0, 1 and 2, the last one the optimal count.
    // With bin 2 at zero, three commands go out, for 25, 120 and 170.
    EXPECT_TRUE(SendBinCounts(link, 25, 120, 0, 170));
    // Counts travel as four digits, 25 as "0025", so 10000 does not fit and is refused before
    // anything is sent.
    EXPECT_FALSE(SendBinCount(link, 1, 10000));
    EXPECT_TRUE(SendDataAcceptanceLimit(link, 0));
    EXPECT_TRUE(SendFlipCount(link, 6));
    // Zero is accepted yet the tool's setting stays at 6, as the check below shows. 1000 is
    // refused outright.
    EXPECT_TRUE(SendFlipCount(link, 0));
    EXPECT_FALSE(SendFlipCount(link, 1000));
    EXPECT_FALSE(link.IsReadAscii()) << "the caller's read mode is back";
    const auto settings = tool.SurveySettings();
    EXPECT_EQ(settings.filterCode, 10);
    EXPECT_EQ(settings.binCounts[0], 25);
    EXPECT_EQ(settings.binCounts[1], 120);
    EXPECT_EQ(settings.optimalBinCount, 170);
    EXPECT_EQ(settings.flipCount, 6);
    const Bytes wire = served.HostBytes();
    EXPECT_TRUE(HasSequence(wire, Oc("1b6")));
    EXPECT_TRUE(HasSequence(wire, Oc("0025")));
    EXPECT_TRUE(HasSequence(wire, Oc("1l000")));
    EXPECT_EQ(CountOf("survey c"), 1u);
    EXPECT_EQ(CountOf("survey b"), 3u) << "bin 2 with a count of 0 is not sent";

    EXPECT_TRUE(SendGyroDebugPackets(link, true));
    EXPECT_TRUE(SendMotionDebugPackets(link, false));
    // The station number is sent as five digits, 7 as "00007", so 100000 cannot be written and 0
    // is not accepted as a station.
    EXPECT_FALSE(RequestStationPacket(link, 0));
    EXPECT_FALSE(RequestStationPacket(link, 100000));
    EXPECT_TRUE(RequestStationPacketWithRetries(link, 7, 2));
    EXPECT_TRUE(HasSequence(served.HostBytes(), Oc("1q00007")));
    EXPECT_TRUE(StopSurvey(link));
    // Stopping the survey leaves the link reading text, because the tool answers with terminal
    // prompts from here on.
    EXPECT_TRUE(link.IsReadAscii());
    EXPECT_TRUE(CheckOkPrompt(link));
    EXPECT_TRUE(tool.IsTerminalMode());
}

TEST_F(Commands, SyncWithTheToolStatus)
{
    // The tool and the link start with the same framing, both modes off, so the status can be
    // read. The sync then has to turn both modes on at both ends.
    tool.SetFraming(false, false);
    link.DisableOnesComplement();
    link.DisablePrefixedCommands();
    TStatusPacket status;
    ASSERT_TRUE(status.Request(link, 2));
    EXPECT_FALSE(status.IsPrefixedMode());
    EXPECT_FALSE(status.IsOnesComplementMode());
    ASSERT_TRUE(SyncCommunicatorModes(link, status));
    EXPECT_TRUE(link.Modes().IsPrefixed());
    EXPECT_TRUE(link.Modes().IsOnesComplement());
    EXPECT_TRUE(tool.IsPrefixed());
    EXPECT_TRUE(tool.IsOnesComplement());

    TQVState record;
    // The record claims a running survey while the tool's status says terminal mode. The tool's
    // word wins, so the sync sets the record back to idle.
    record.StartSurvey(true);
    ASSERT_TRUE(SyncSurveyStateWithTool(link, status, record));
    EXPECT_TRUE(record.IsIdle()) << "the tool is in terminal mode";
    EXPECT_TRUE(ResetToolToTerminal(link));
}

TEST_F(Commands, TheRuleFileNamedInTheSettingsAnswersTheTool)
{
    // With the table from SetUp gone, a correct answer can only come from the file.
    TToolAccessRule::Instance().Clear();
    TTempDir dir;
    std::string rule = "# first second answer\n";
    for (const auto& [pair, answer] : TestRuleTable())
        rule += std::to_string(pair.first) + " " + std::to_string(pair.second) + " " + std::to_string(answer) + "\n";
    WriteFileBytes(dir / "access-rule.txt", rule);
    // The rule file is named without a folder and is found next to the settings file.
    WriteFileBytes(dir / SettingsIniFileName, "[OptionSettings]\nAccessRuleFile=access-rule.txt\n");
    // Loading has to be installed before the settings manager is built, because its constructor
    // reads the settings file and runs the hook. The hook is taken out again straight after, so
    // managers in later tests do not load rules.
    InstallAccessRuleLoading();
    TSettingsManager settings(dir.Path().string());
    TSettingsManager::SetIniLoadedHook(nullptr);

    tool.ArmAccessChallenge(902, 12, 5);
    ASSERT_TRUE(ClearToolMemory(link));
    EXPECT_EQ(tool.ClearedLetters(), "Y");
    EXPECT_TRUE(HasSequence(served.HostBytes(), Oc(std::to_string(qvsim::MadeUpTestAccessRule(12, 5)) + "\r")));
}

TEST_F(Commands, AChallengeThatIsNotANumberIsNotAnswered)
{
    // The three texts have a bad first value, a bad second value and no second value at all.
    for (const char* challenge : {" x7 3 ", " 47 z ", " 4"}) {
        SCOPED_TRACE(challenge);
        served.ClearHostBytes();
        // The cleared letters add up over the cases, so each case compares with what was there at
        // its start.
        const std::string cleared = tool.ClearedLetters();
        tool.ArmAccessChallengeText(902, challenge);
        EXPECT_FALSE(ClearToolMemory(link));
        EXPECT_EQ(tool.ClearedLetters(), cleared);
        const Bytes wire = served.HostBytes();
        EXPECT_FALSE(HasSequence(wire, Oc("Y")));
        // An answer ends in a carriage return, so finding none on the wire rules out any answer,
        // whatever its digits.
        EXPECT_FALSE(HasSequence(wire, Oc("\r"))) << "no answer was sent";
        EXPECT_TRUE(ClearToolMemory(link)) << "the tool is back at its prompt";
        EXPECT_EQ(tool.ClearedLetters(), cleared + "Y");
    }
    EXPECT_TRUE(softwareLog->HasLine("Access Challenge Not Numeric"));
}

// The tool shows another state, a prompt that is not a number, or one cut
// off: the command ends false without its value, and the next command finds
// the tool at its ready prompt.
TEST_F(Commands, AWrongPromptEndsTheCommandWithNothingHalfSent)
{
    struct TCase {
        const char* what;
        int state;
        std::string prompt;
        std::function<bool()> run;
        // Text the command would send at the right prompt. For the time this is "/", which its
        // date part contains whatever the moment of the test.
        std::string value;  // must not reach the tool
    };
    TTempDir dir;
    // The accepted form is "?[" with the expected state number and "]". The cases break it by a
    // different number, a letter inside, a missing end and a missing question mark.
    const std::vector<TCase> cases = {
        {"clear at another state", 902, "?[901]", [&] { return ClearToolMemory(link); }, "Y"},
        {"clear, not a number", 902, "?[9x2]", [&] { return ClearToolMemory(link); }, "Y"},
        {"clear, cut off", 902, "?[90", [&] { return ClearToolMemory(link); }, "Y"},
        {"clear, no question", 902, "[902]", [&] { return ClearToolMemory(link); }, "Y"},
        {"time at another state", 901, "?[902]", [&] { return SetToolTime(link); }, "/"},
        {"tool log at another state", 906, "?[902]", [&] { return ReadToolLog(link, dir / "log.txt"); }, "R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        served.ClearHostBytes();
        // Replaces a single prompt, so the clear at the end of the turn gets the real one again.
        tool.ReplaceNextPrompt(c.state, c.prompt);
        EXPECT_FALSE(c.run());
        const Bytes wire = served.HostBytes();
        EXPECT_FALSE(HasSequence(wire, Oc(c.value))) << "the value was not sent";
        EXPECT_TRUE(HasSequence(wire, Oc("!"))) << "the tool was escaped";
        EXPECT_TRUE(ClearToolMemory(link)) << "the tool is back at its ready prompt";
    }
    // The file is not created when the tool log fails at its prompt, so no empty log is left
    // behind.
    EXPECT_FALSE(fs::exists(dir / "log.txt"));
}

TEST_F(Commands, SurveyQueryThrowsTheTextOfTheMissingPrompt)
{
    std::string name = "WELL-7";
    name.resize(32, ' ');
    tool.AddSurvey({"WELL-7", {qvsim::TSimGyro{}}});
    for (const auto& [state, text] : std::vector<std::pair<int, std::string>>{
             {203, "No Pre-Window Prompt"}, {205, "No Post-Window Prompt"}, {202, "No Survey Name Prompt"}}) {
        SCOPED_TRACE(text);
        // State 000 matches none of the expected prompts. The query stops at the replaced one, and
        // the text of its exception names the step that failed.
        tool.ReplaceNextPrompt(state, "?[000]");
        try {
            OpenSurveyQuery(link, name, "0040", "0040");
            ADD_FAILURE() << "no error";
        } catch (const EQVCommNoResponse& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
        EXPECT_TRUE(SetToolTime(link)) << "the tool is back at its ready prompt";
    }
    EXPECT_TRUE(IsSurveyOnTool(link, name)) << "the query still works afterwards";

    // A handshake before the name prompt is answered in the tool's framing;
    // only the name goes out plain.
    tool.ArmAccessChallenge(202, 47, 3);
    EXPECT_TRUE(IsSurveyOnTool(link, name));

    // The same missing prompt gives a different text here, because the dump reports its own
    // command instead of the name prompt.
    tool.ReplaceNextPrompt(202, "?[000]");
    std::vector<std::string> lines;
    try {
        DumpSurveyData(link, name, lines);
        ADD_FAILURE() << "no error";
    } catch (const EQVCommNoResponse& error) {
        EXPECT_EQ(std::string(error.what()), "No Response For 'V' Command");
    }
    EXPECT_TRUE(lines.empty());
    // The name is sent plain, so the framing is switched for it; it has to be restored on the way
    // out through the exception as well.
    EXPECT_TRUE(link.Modes().IsOnesComplement()) << "the caller's framing is back";
    EXPECT_TRUE(SetToolTime(link));
}

TEST_F(Commands, StoredStationsAreQueriedByTimeWithinTheWindow)
{
    const std::uint32_t t0 = 1700000000;  // 23/11/14 22:13:20 UTC
    std::vector<qvsim::TSimGyro> stations(3);
    for (int i = 0; i < 3; ++i) stations[i].station = static_cast<std::uint16_t>(i + 1);
    stations[0].timestamp = t0;
    stations[1].timestamp = t0 + 30;
    stations[2].timestamp = t0 + 100;
    tool.AddSurvey({"WELL-9", stations});
    std::string name = "WELL-9";
    name.resize(32, ' ');
    ASSERT_TRUE(OpenSurveyQuery(link, name, "0040", "0040"));

    // The query is the station's time as "yymmddhhmmss".
    const auto query = [&](std::int64_t t) {
        // Removing the separators turns "23/11/14 22:13:20" into "231114221320".
        std::string text = ToolTimeText(t);
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '/' || c == ':' || c == ' '; }),
                   text.end());
        return text;
    };
    // Builds the expected line from the same station record the tool holds, so stations has to be
    // complete before this is called.
    const auto line = [&](int i) { return qvsim::HexText(qvsim::GyroPacket(stations[i], 4), false) + "\r\n"; };
    struct TCase {
        std::int64_t at;
        std::vector<std::string> lines;  // untrimmed, with their line ends
    };
    // The window reaches 40 seconds to each side. At t0 + 10 it spans -30 to +50 and takes the
    // stations at 0 and 30; at t0 + 100 it spans 60 to 140 and takes the last one; at t0 + 500 it
    // is empty and the closing "!" stands alone.
    const std::vector<TCase> cases = {
        {t0 + 10, {line(0), line(1), "!\r\n"}},
        {t0 + 100, {line(2), "!\r\n"}},
        {t0 + 500, {"!\r\n"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.at - t0);
        std::vector<std::string> lines;
        ASSERT_TRUE(QueryStoredStation(link, query(c.at), lines));
        EXPECT_EQ(lines, c.lines);
    }
    // Without the tool's '$' no query is sent.
    std::vector<std::string> lines;
    // Takes the '$' that invites the next query off the line, then leaves the query mode with "!".
    // The tool is back at its ready prompt, so no '$' will come and the next query has to give up
    // before sending.
    ASSERT_TRUE(link.bWaitForCharInUnits('$', 1));
    EXPECT_TRUE(SendTextAtState(link, 204, "!", false));
    EXPECT_TRUE(CheckOkPrompt(link));
    served.ClearHostBytes();
    EXPECT_FALSE(QueryStoredStation(link, query(t0), lines));
    EXPECT_TRUE(served.HostBytes().empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(Commands, CalibrationReadErrors)
{
    // A response whose '>' does not fit the buffer.
    tool.SetCalibrationText(std::string(TerminalCommands::CalibrationBufferSize + 10, 'C') + "\r\n>");
    std::string cal;
    try {
        // The text is ten characters longer than the buffer, so reading stops before the '>'
        // arrives. That is reported as an incomplete response, and the caller's string stays
        // empty.
        ReadCalibration(link, cal);
        ADD_FAILURE() << "no error";
    } catch (const EQVCommMissingResponse& error) {
        EXPECT_EQ(std::string(error.what()), "Incomplete response from calibration command.");
    }
    EXPECT_TRUE(cal.empty());

    // A silent tool: 55 units pass without the echo; a silent line cannot
    // answer early, so the clock may run fast.
    fast.SetScale(0.002);
    // From here the command is not even echoed, which is a different error from the incomplete
    // response above.
    tool.SetSilent(true);
    try {
        ReadCalibration(link, cal);
        ADD_FAILURE() << "no error";
    } catch (const EQVCommNoResponse& error) {
        EXPECT_EQ(std::string(error.what()), "No response for calibration command.");
    }
}

// The calibration write switches the complement framing off on both sides;
// when the tool stops answering on the way, both sides are put back in step.
TEST_F(Commands, AFailedCalibrationWriteLeavesBothSidesInStep)
{
    struct TCase {
        qvsim::ESimCalibrationWrite reply;
        std::string error;
    };
    const Bytes data{1, 2, 3, 4};
    tool.SetCalibrationWriteSize(4);
    // The tool stops answering at two different points, both ahead of the data: at the question
    // that opens the write, and at the confirmation after it.
    for (const TCase& c : std::vector<TCase>{{qvsim::ESimCalibrationWrite::NoQuestion, "No response to send cal command."},
                                             {qvsim::ESimCalibrationWrite::NoConfirmation, "No response to confirmation"}}) {
        SCOPED_TRACE(c.error);
        tool.SetCalibrationWriteReply(c.reply);
        try {
            SendCalibration(link, data, 4);
            ADD_FAILURE() << "no error";
        } catch (const EQVCommNoResponse& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        // The record is still empty because the successful write comes last, after both failures.
        EXPECT_TRUE(tool.ReceivedCalibration().empty()) << "no data went out";
        EXPECT_TRUE(tool.IsOnesComplement());
        EXPECT_TRUE(link.Modes().IsOnesComplement());
        EXPECT_TRUE(SetToolTime(link)) << "the next command is understood";
    }
    tool.SetCalibrationWriteReply(qvsim::ESimCalibrationWrite::Normal);
    EXPECT_TRUE(SendCalibration(link, data, 4));
    EXPECT_EQ(tool.ReceivedCalibration(), data);
}

TEST_F(Commands, WirelineMeasurementsStartAndStop)
{
    tool.SetTerminalMode(false);
    link.SetReadBinary();
    for (const bool optimal : {false, true}) {
        SCOPED_TRACE(optimal);
        served.ClearHostBytes();
        ASSERT_TRUE(StartWirelineMeasurement(link, optimal));
        const std::string command = optimal ? "1n" : "1m";
        // The tool takes the bytes on its own thread: wait for its record.
        EXPECT_TRUE(WaitUntil([&] { return tool.IsMeasuring(); }));
        // The start command is all that is sent: "1m" for the plain measurement, "1n" for the
        // optimal one. The wait before this makes sure the tool has taken it.
        EXPECT_EQ(served.HostBytes(), Oc(command));
        ASSERT_TRUE(StopWirelineMeasurement(link));
        EXPECT_TRUE(WaitUntil([&] { return !tool.IsMeasuring(); }));
        EXPECT_EQ(CountOf(std::string("survey ") + (optimal ? "n" : "m")), 1u);
    }
    // One stop for each of the two turns; the record covers the whole test and is not cleared with
    // the host bytes.
    EXPECT_EQ(CountOf("survey x"), 2u);
    link.bDrainRx();  // the closing packets of the measurements

    // A raised stop flag: nothing is sent and the read mode stays as it was.
    state.SetOverrideCancel(true);
    // Clears the bytes of the two measurements, so that the emptiness check below speaks for the
    // refused calls alone.
    served.ClearHostBytes();
    EXPECT_FALSE(StartWirelineMeasurement(link, false));
    EXPECT_FALSE(StopSurvey(link));
    EXPECT_FALSE(link.IsReadAscii());
    EXPECT_TRUE(served.HostBytes().empty());
    state.SetOverrideCancel(false);
    // With the flag lowered the same call goes through and does what it refused before: the survey
    // ends and the link reads text again.
    EXPECT_TRUE(StopSurvey(link));
    EXPECT_TRUE(link.IsReadAscii());
    EXPECT_TRUE(CheckOkPrompt(link));
}
