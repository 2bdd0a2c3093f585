// The tool's state and maintenance actions, queued on the tool thread and run
// against the simulated tool over the fake USB device (manual clock) and a
// pseudo-terminal (scaled clock); the operator's answers are scripted.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Actions/ToolActions/ToolLogAction.h"
#include "core/Actions/ToolActions/ToolSendMCProgramAction.h"
#include "core/Commands/ToolAccessRule.h"
#include "core/Logging/LogManager.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UserDialogs.h"
#include "tests/core/ToolThread/ToolThreadFixture.h"
#include "tests/sim/lib/SimCrc.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"
#include "tests/support/ZipContents.h"

namespace fs = std::filesystem;

namespace {

using TQueueOperation = void (TQVToolActions::*)();

// Flag words as the digest carries them: a cleared bit is a raised flag.
constexpr std::uint32_t NoFlags = 0xFFFFFFFF;
// Bit 6 cleared in a word of ones: 0xFFFFFFBF.
constexpr std::uint32_t MotorStartupFlag = NoFlags & ~(1u << 6);

// Common ground of the action tests. An action runs on the tool thread, so a test scripts the
// operator's answers and the simulated tool first, then calls RunQueued, and looks at the progress
// lines, dialogs and wire bytes only after it returns.
class ToolActionsBase : public ToolThreadBase {
protected:
    // Queues with `queue` and waits until the action has run and been popped.
    void RunQueued(TQueueOperation queue)
    {
        // Counted before the action is queued. Counted afterwards, a quick action might already
        // have sent its refresh, and the wait for one more would run out.
        const std::size_t refreshes = h.CountEvents(IMainPresenter::EventRefreshViews);
        (thread.get()->*queue)();
        // A failed ASSERT leaves only this helper; the calling test goes on to its own
        // expectations.
        ASSERT_TRUE(WaitUntil([&] { return h.CountEvents(IMainPresenter::EventRefreshViews) > refreshes; }));
    }
    // Gives an empty text when no line was written, so a comparison fails instead of reading past
    // an empty list.
    std::string LastLine() const
    {
        const auto texts = h.ProgressTexts();
        return texts.empty() ? std::string() : texts.back();
    }
    TBytes WireSince(std::size_t before) const
    {
        // One copy is taken, so that both iterators belong to the same container. The argument
        // must be a size read earlier from the same link.
        const TBytes all = link->HostBytes();
        return TBytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    }
    void SetDigestWith(double memoryUse, std::uint32_t flags)
    {
        // Puts the digest straight into the program's state without asking the tool; only the
        // memory use and the flag word matter to the tests.
        h.tool.SetDigest("QV7731", 2.1, 3.0, memoryUse, 0x1234ABCD, flags, 0);
    }
};

class ToolActions : public ToolActionsBase, public ::testing::WithParamInterface<ELink> {
protected:
    void SetUp() override { Open(GetParam()); }
};

class ToolActionsUsb : public ToolActionsBase {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

TEST_P(ToolActions, ClearMemoryWithYesErasesTheToolsMemory)
{
    // The 12.5 comes back in the question's text below, which shows that the question uses the
    // stored digest and not a new reading.
    SetDigestWith(12.5, NoFlags);
    // Answers are queued beforehand because the dialog is asked on the tool thread while the test
    // is waiting in RunQueued.
    h.progress.dialogs.Press(qvp::answer::Yes);
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueClearToolMemory);

    EXPECT_EQ(LastLine(), "Tool memory cleared.");
    const auto asked = h.progress.dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Clear Tool Memory?");
    // A search backwards from position 0 can match only at the very start, so this tests for a
    // prefix and leaves the rest of the text open.
    EXPECT_EQ(asked[0].Text.rfind("Currently using 12.5% of  memory. Are you sure", 0), 0u) << asked[0].Text;
    EXPECT_EQ(asked[0].Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);
    // Ctrl-C as a terminal command, then the answer at the tool's question 902.
    const TBytes wire = WireSince(before);
    // The command is the prefix '0' and the byte 0x03. A position below wire.size() means found,
    // and the search for Y starts at the Ctrl-C, so the answer has to follow the command.
    const std::size_t ctrlC = FindSequence(wire, Oc(std::string("0\x03", 2)));
    ASSERT_LT(ctrlC, wire.size());
    EXPECT_LT(FindSequence(wire, Oc("Y"), ctrlC), wire.size());
    EXPECT_EQ(link->sim.ClearedLetters(), "Y");
    const auto commands = link->sim.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "terminal 0x03"), commands.end());
}

TEST_P(ToolActions, ClearMemoryWithNoSendsNothing)
{
    h.progress.dialogs.Press(qvp::answer::No);
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueClearToolMemory);

    // The whole list is compared, so a declined question must leave this one line and no other.
    EXPECT_EQ(h.ProgressTexts(), std::vector<std::string>{"Memory not cleared."});
    EXPECT_EQ(link->HostBytes().size(), before);
    EXPECT_EQ(link->sim.ClearedLetters(), "");
    // Without a digest the use is unknown and the text says nothing there.
    EXPECT_EQ(h.progress.dialogs.Asked().at(0).Text.rfind("Currently using % of  memory.", 0), 0u);
}

TEST_P(ToolActions, ResyncBringsASurveyingToolBackWhenTheProgramIsIdle)
{
    // The simulated tool leaves terminal mode while the program's own state stays idle, so the two
    // disagree in the way a resync has to mend.
    link->sim.SetTerminalMode(false);
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueToolResync);

    EXPECT_EQ(LastLine(), "Resynchronized with tool.");
    EXPECT_TRUE(link->sim.IsTerminalMode());
    const TBytes wire = WireSince(before);
    // Each search starts where the one before it matched, so the three sequences must appear in
    // this order: "!!", then "{{", then "[[".
    const std::size_t bang = FindSequence(wire, Oc("!!"));
    ASSERT_LT(bang, wire.size());
    const std::size_t prefixed = FindSequence(wire, Oc("{{"), bang);
    ASSERT_LT(prefixed, wire.size());
    EXPECT_LT(FindSequence(wire, Oc("[["), prefixed), wire.size());
}

TEST_P(ToolActions, ResyncWithAToolInTerminalModeEndsTheProgramsSurvey)
{
    // The opposite mismatch: the program believes in a survey while the tool is in terminal mode.
    // The state is changed on the tool thread, which is the thread the actions run on.
    OnToolThread([this] {
        h.tool.StartSurvey(true);
        h.tool.SetLastStationNumber(12);
    });

    RunQueued(&TQVToolActions::QueueToolResync);

    EXPECT_EQ(LastLine(), "Resynchronized with tool.");
    EXPECT_TRUE(h.tool.IsIdle());
    EXPECT_FALSE(h.tool.HasLastStation());
}

INSTANTIATE_TEST_SUITE_P(Links, ToolActions, ::testing::Values(ELink::Usb, ELink::Pty));

// Clear flags: what the digest read last says, the operator's answer and the tool's.
struct TFlagsCase {
    const char* name;
    std::uint32_t flags;  // NoFlags: none raised; 0: no digest read
    std::int32_t answer;  // 0: no question expected
    const char* refused;  // letters the tool refuses
    const char* lastLine;
    const char* cleared;  // letters the tool took
};

class ToolActionsClearFlags : public ToolActionsBase, public ::testing::WithParamInterface<TFlagsCase> {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

// Walks the ways the action can end: no question at all, a question declined, and an agreed
// clearing that the tool takes or refuses.
TEST_P(ToolActionsClearFlags, ClearsOnlyRaisedFlagsTheOperatorAgreedTo)
{
    const TFlagsCase& c = GetParam();
    // Zero can mark "no digest read" only because no case needs a digest with a zero flag word,
    // which would mean all flags raised.
    if (c.flags != 0) SetDigestWith(10.0, c.flags);
    if (c.answer != 0) h.progress.dialogs.Press(c.answer);
    link->sim.SetRefusedClearLetters(c.refused);
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueClearToolFlags);

    EXPECT_EQ(LastLine(), c.lastLine);
    EXPECT_EQ(link->sim.ClearedLetters(), c.cleared);
    // With no raised flag known the operator must not be asked at all, so a case without an answer
    // also expects no dialog.
    EXPECT_EQ(h.progress.dialogs.AskedCount(), c.answer != 0 ? 1u : 0u);
    // Holds for the cases with no digest, no raised flag and a declined question. The agreed
    // clearings do send bytes, so they are left out.
    if (std::string(c.cleared).empty() && std::string(c.refused).empty()) {
        EXPECT_EQ(link->HostBytes().size(), before);
    }
}

// One raised flag is enough for all four letters M, D, F and R to be sent. When the tool refuses
// D, only M has been taken and F and R do not follow. The last argument names each test after its
// case, so the names must be unique and fit for a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolActionsClearFlags,
    ::testing::Values(TFlagsCase{"NoDigestRead", 0, 0, "", "No flags need to be cleared.", ""},
                      TFlagsCase{"NoneRaised", NoFlags, 0, "", "No flags need to be cleared.", ""},
                      TFlagsCase{"Declined", MotorStartupFlag, qvp::answer::No, "", "Failed to clear transient flags.",
                                 ""},
                      TFlagsCase{"Cleared", MotorStartupFlag, qvp::answer::Yes, "", "Transient tool flags cleared.",
                                 "MDFR"},
                      TFlagsCase{"ToolRefusesD", MotorStartupFlag, qvp::answer::Yes, "D",
                                 "Could not clear transient tool flags.", "M"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused precondition: exactly one finish line and nothing on the wire.
struct TRefusalCase {
    const char* name;
    TQueueOperation queue;
    bool measuring;  // else surveying between measurements
    const char* text;
};

class ToolActionsRefused : public ToolActionsBase, public ::testing::WithParamInterface<TRefusalCase> {
protected:
    void SetUp() override { Open(ELink::Usb); }
};

// Runs each action in a state that forbids it. The refusal must come before any dialog and before
// any byte to the tool.
TEST_P(ToolActionsRefused, SaysWhyAndSendsNothing)
{
    const TRefusalCase& c = GetParam();
    OnToolThread([this, &c] {
        h.tool.StartSurvey(true);
        // Digest and system information are refused here because of a running measurement; the
        // other four actions are refused by the survey alone.
        if (c.measuring) h.tool.StartWirelineMeasurement(LongMeasurementSeconds);
    });
    const std::size_t before = link->HostBytes().size();
    // Taken after the survey was started, so that only lines written by the action itself are
    // compared below.
    const std::size_t lines = h.ProgressTexts().size();

    RunQueued(c.queue);

    const auto texts = h.ProgressTexts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(lines), texts.end()),
              std::vector<std::string>{c.text});
    EXPECT_EQ(link->HostBytes().size(), before);
    EXPECT_EQ(h.progress.dialogs.AskedCount(), 0u);
}

// Each entry pairs a queue method with the one line it must answer with. Passing the method as a
// member pointer lets a single test body serve six actions.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolActionsRefused,
    ::testing::Values(
        TRefusalCase{"Digest", &TQVToolActions::QueueToolDigest, true,
                     "Tool digest not available during a measurement."},
        TRefusalCase{"SystemInfo", &TQVToolActions::QueueToolSystemInfo, true,
                     "Can't update system info during a measurement."},
        TRefusalCase{"ClearFlags", &TQVToolActions::QueueClearToolFlags, false, "Can't clear flags during a survey."},
        TRefusalCase{"ClearMemory", &TQVToolActions::QueueClearToolMemory, false,
                     "Can't clear tool memory during a survey."},
        TRefusalCase{"ToolLog", &TQVToolActions::QueueToolLog, false, "Log not available during a survey."},
        TRefusalCase{"MCProgram", &TQVToolActions::QueueSendMCProgram, false,
                     "Can only update MC Program when in terminal mode."}),
    [](const auto& info) { return std::string(info.param.name); });

// The first pass has an answering tool and the second a silent one. Only the last line may differ:
// the program's survey and station number must be gone in both.
TEST_F(ToolActionsUsb, ResetClearsTheProgramsStateEvenWhenTheToolIsSilent)
{
    for (const bool silent : {false, true}) {
        // Set up again in each pass, because the reset of the pass before has cleared it.
        OnToolThread([this] {
            h.tool.StartSurvey(true);
            h.tool.SetLastStationNumber(4);
        });
        link->sim.SetSilent(silent);

        RunQueued(&TQVToolActions::QueueToolReset);

        EXPECT_EQ(LastLine(), silent ? "No reply from tool for reset request. Software has reset."
                                     : "Tool and software have been reset.");
        EXPECT_TRUE(h.tool.IsIdle());
        EXPECT_FALSE(h.tool.HasLastStation());
    }
    // Read once after both passes, so this shows that the reset command reached the tool, but not
    // in which pass.
    const auto commands = link->sim.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "terminal r"), commands.end());
}

TEST_F(ToolActionsUsb, DigestAndSystemInformationAreStored)
{
    RunQueued(&TQVToolActions::QueueToolDigest);
    EXPECT_EQ(LastLine(), "Tool digest updated.");
    EXPECT_NE(h.tool.GetSerialNumberText(), "-");

    RunQueued(&TQVToolActions::QueueToolSystemInfo);
    EXPECT_EQ(LastLine(), "Tool system information updated.");
    // An unset summary, "- / - / - // - // - C", has no decimal point, so finding one shows that
    // at least one number arrived.
    EXPECT_NE(h.tool.GetSystemInfoText().find('.'), std::string::npos);

    // Stays in force to the end of the test, so both requests below go unanswered.
    link->sim.SetSilent(true);
    RunQueued(&TQVToolActions::QueueToolDigest);
    EXPECT_EQ(LastLine(), "Could not get tool digest.");
    // The digest read before stays.
    EXPECT_NE(h.tool.GetSerialNumberText(), "-");
    RunQueued(&TQVToolActions::QueueToolSystemInfo);
    EXPECT_EQ(LastLine(), "Could not update tool info.");
}

// ---- the tool log and the archive

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps CR and LF as they are on the disk. A file that cannot be opened reads as
    // an empty text, which lets the waiting loops below poll it.
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(ToolLogArchive, IsNamedByTheLocalDateInTheChosenFilesFolder)
{
    // The year counts from 1900 and the month from 0, so 119 and 2 mean March 2019, shown as
    // 19-03. Noon stays clear of the day's edges, and -1 leaves the question of daylight saving
    // time to mktime.
    std::tm day{};
    day.tm_year = 119;
    day.tm_mon = 2;
    day.tm_mday = 5;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    const std::int64_t noon = static_cast<std::int64_t>(std::mktime(&day));
    EXPECT_EQ(TToolLogAction::ArchivePath("/data/Logs/tool.txt", noon), "/data/Logs/AllLogs#19-03-05.zip");
}

// Makes the archive while the software log is being written, then counts the lines: each one must
// be found exactly once, either in the packed log or in the live one.
TEST_F(ToolActionsUsb, ToolLogEndsInTheArchiveWithTheProgramsLogsAndNoLineIsLost)
{
    TLogManager& logs = TLogManager::Instance();
    const fs::path base = h.folder.Path() / "data";
    logs.Start(base.string());
    // Kept for later, because the packed part of the software log is looked up in the archive
    // under this same file name.
    const std::string live = logs.SoftwareLog().GetFileName();
    const fs::path chosen = h.folder.Path() / "saved" / "tool.txt";
    fs::create_directories(chosen.parent_path());
    // The entries are given oldest first within each block; the packed text must have them turned
    // round, with "boot 2" ahead of "boot 1".
    link->sim.SetToolLog({{"TOOL LOG", "BOOTS", "boot 1", "boot 2"}, {"TOOL LOG", "FAULTS", "fault 1"}});
    h.progress.dialogs.Choose(chosen.string());
    h.progress.dialogs.Press(qvp::answer::Yes);

    // Another thread writes numbered lines the whole time the archive is made.
    constexpr int Count = 10000;
    // Written by one thread and read by the other, hence atomic.
    std::atomic<int> written{0};
    std::thread writer([&] {
        for (int i = 0; i < Count; ++i) {
            // Below the queue's overflow limit, so that no line is dropped on purpose.
            while (logs.SoftwareLog().QueuedCount() > TLogFile::QueueLimit / 2) std::this_thread::yield();
            logs.SoftwareLog().Info("line " + std::to_string(i) + ";", "test", 1);
            ++written;
        }
    });
    // With Count at 10000 this waits for more than 1000 lines, so the writer is well under way
    // when the action is queued.
    ASSERT_TRUE(WaitUntil([&] { return written.load() > Count / 10; }));
    const std::int64_t before = qvp::UnixNow();
    RunQueued(&TQVToolActions::QueueToolLog);
    // The writer has to finish before the logs are stopped. Only then are the files read, since
    // the count below needs all the queued lines on the disk.
    writer.join();
    logs.StopLogs();

    const auto dialogs = h.progress.dialogs.Asked();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].Caption, "Tool Log");
    EXPECT_EQ(dialogs[0].File.Filter, "Text File (*.txt)|*.txt");
    EXPECT_EQ(dialogs[0].File.DefaultExtension, ".txt");
    EXPECT_EQ(dialogs[1].Caption, "Tool Log");

    // Named by the date when it was made, which may be either side of midnight.
    std::string archive = TToolLogAction::ArchivePath(chosen.string(), before);
    if (!fs::exists(archive)) archive = TToolLogAction::ArchivePath(chosen.string(), qvp::UnixNow());
    ASSERT_TRUE(fs::exists(archive)) << archive;
    EXPECT_EQ(LastLine(), "Got tool log: packed into " + fs::path(archive).filename().string() + ".");
    EXPECT_EQ(h.progress.label->Details().back(), "Got tool log. Tool log packed as tool.txt into " + archive + ".");
    EXPECT_FALSE(fs::exists(chosen)) << "the tool log lives on only in the archive";
    const std::set<std::string> entries = ZipEntries(archive);
    const std::string softwareName = fs::path(live).filename().string();
    for (const std::string& name : {std::string("tool.txt"), softwareName})
        EXPECT_TRUE(entries.count(name)) << name;
    // Each block: its two heading lines, then the newest entry first.
    EXPECT_EQ(ZipEntryText(archive, "tool.txt"),
              "TOOL LOG\r\nBOOTS\r\nboot 2\r\nboot 1\r\nTOOL LOG\r\nFAULTS\r\nfault 1\r\n");

    // Lines written before the file was set aside are in the archive, later ones in the live file,
    // so only the two together can hold the full set.
    const std::string all = ZipEntryText(archive, softwareName) + ReadFile(live);
    int missing = 0, twice = 0;
    for (int i = 0; i < Count; ++i) {
        const std::string entry = "line " + std::to_string(i) + ";";
        const std::size_t at = all.find(entry);
        // A second search just past the first match tells a line packed and also left behind from
        // one that was moved.
        if (at == std::string::npos) ++missing;
        else if (all.find(entry, at + 1) != std::string::npos) ++twice;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(twice, 0);
}

// A stopped survey's file picked as the tool log's name: the log goes into
// the archive under that name, the file stays as it was (its mode too), and
// the operator reads where the log went. A second log gets an archive of its
// own and leaves the first one as it was.
TEST_F(ToolActionsUsb, ToolLogNamedAsASurveysFileLeavesTheFileAndSaysWhereTheLogWent)
{
    // Runs the action twice with the same chosen name, so that the second run meets both the
    // survey's file and the first archive in the folder.
    TLogManager& logs = TLogManager::Instance();
    logs.Start((h.folder.Path() / "data").string());
    const fs::path survey = h.folder.Path() / "surveys" / "Well T.qvd";
    fs::create_directories(survey.parent_path());
    const std::string held = "{\"Survey Name\": \"Well T\", \"Raw Stations\": [{\"Depth\": 100}]}\n";
    {
        std::ofstream out(survey, std::ios::binary);
        out << held;
    }
    // Differs from 0644, the mode a new file gets under the common umask 022, so a file deleted
    // and made again would be noticed as well as a changed one.
    ASSERT_EQ(::chmod(survey.c_str(), 0640), 0);
    link->sim.SetToolLog({{"TOOL LOG", "BOOTS", "boot 1"}, {"TOOL LOG", "FAULTS", "fault 1"}});
    const std::string logText = "TOOL LOG\r\nBOOTS\r\nboot 1\r\nTOOL LOG\r\nFAULTS\r\nfault 1\r\n";

    std::vector<std::string> archives;
    std::string firstArchiveBytes;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        h.progress.dialogs.Choose(survey.string());
        h.progress.dialogs.Press(qvp::answer::Yes);
        RunQueued(&TQVToolActions::QueueToolLog);

        // A status caption keeps only the last line: it says where the log
        // went, by the archive's name; its tooltip with the paths.
        const auto texts = h.ProgressTexts();
        ASSERT_GE(texts.size(), 1u);
        const auto details = h.progress.label->Details();
        // Each progress line has its own fuller wording, so the last of each list belong together.
        ASSERT_EQ(details.size(), texts.size());
        const std::string told = details.back();
        const std::string prefix = "Got tool log. Tool log packed as Well T.qvd into ";
        const std::string suffix = "; " + survey.string() + " is left as it was.";
        // The archive's name is not known beforehand, so the fixed text before and after it is
        // checked and the path cut out from between.
        ASSERT_EQ(told.rfind(prefix, 0), 0u) << told;
        // Must come before the subtractions below: the sizes are unsigned, and a text shorter than
        // prefix and suffix together would wrap round to a huge length. Being strictly greater
        // also means the path is not empty.
        ASSERT_GT(told.size(), prefix.size() + suffix.size()) << told;
        ASSERT_EQ(told.substr(told.size() - suffix.size()), suffix) << told;
        const fs::path archive = told.substr(prefix.size(), told.size() - prefix.size() - suffix.size());
        EXPECT_EQ(archive.parent_path(), survey.parent_path());
        EXPECT_EQ(archive.filename().string().rfind("AllLogs#", 0), 0u) << archive;
        archives.push_back(archive.string());
        EXPECT_EQ(texts.back(), "Got tool log: packed into " + archive.filename().string() + ".");
        const std::string asked = h.progress.dialogs.Asked().back().Text;
        // The path cut from the final message must already have stood on a line of its own in the
        // question, so the operator agreed to the very file that was made.
        EXPECT_NE(asked.find("\r\n" + archive.string() + "\r\n"), std::string::npos) << asked;
        EXPECT_NE(asked.find(survey.string() + " is left as it was."), std::string::npos) << asked;

        EXPECT_EQ(ReadFile(survey), held) << "the survey's file is not the log's to replace";
        // The word struct is needed because the function stat has the same name and hides the
        // type. The mask below drops the file type bits and keeps the permissions.
        struct stat status {};
        ASSERT_EQ(::stat(survey.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0640u);
        EXPECT_EQ(ZipEntryText(archive.string(), "Well T.qvd"), logText);
        // Kept from the first run only and compared after the second, which shows that the first
        // archive was not written to again.
        if (run == 0) firstArchiveBytes = ReadFile(archive);
    }
    logs.StopLogs();
    EXPECT_NE(archives[0], archives[1]);
    EXPECT_EQ(ReadFile(archives[0]), firstArchiveBytes) << "a later log replaces no earlier archive";
}

// An archive that cannot be written: the last line says the fetch failed
// and keeps the reason as its fuller wording.
TEST_F(ToolActionsUsb, ToolLogWhoseArchiveCannotBeWrittenSaysWhyOnTheLastLine)
{
    TLogManager& logs = TLogManager::Instance();
    logs.Start((h.folder.Path() / "data").string());
    // A file where the chosen name's folder should be: no archive can be made in it.
    const fs::path notAFolder = h.folder.Path() / "plain";
    {
        std::ofstream out(notAFolder, std::ios::binary);
        out << "a file";
    }
    link->sim.SetToolLog({{"TOOL LOG", "BOOTS", "boot 1"}, {"TOOL LOG", "FAULTS", "fault 1"}});
    h.progress.dialogs.Choose((notAFolder / "tool.txt").string());
    h.progress.dialogs.Press(qvp::answer::Yes);

    RunQueued(&TQVToolActions::QueueToolLog);
    logs.StopLogs();

    const auto texts = h.ProgressTexts();
    const auto details = h.progress.label->Details();
    // Two lines at least: the reason, then the general failure. A caption that keeps only the last
    // line would lose the reason, so it must also be that line's fuller wording.
    ASSERT_GE(texts.size(), 2u) << ::testing::PrintToString(texts);
    ASSERT_EQ(details.size(), texts.size());
    EXPECT_EQ(texts.back(), "Failed to get tool log.");
    const std::string why = texts[texts.size() - 2];
    // Only the start is compared, because the name goes on with the date.
    EXPECT_EQ(why.rfind("Unable to write to " + notAFolder.string() + "/AllLogs#", 0), 0u) << why;
    EXPECT_EQ(details.back(), why);
}

// Get Tool Logs into a place no archive can be written, then into a folder
// that takes it: the second archive holds the software log's lines from
// before the failure, and none is left set aside in the log folder.
TEST_F(ToolActionsUsb, ToolLogAfterAFailedArchivePacksTheLinesFromBeforeTheFailure)
{
    TLogManager& logs = TLogManager::Instance();
    const fs::path base = h.folder.Path() / "data";
    logs.Start(base.string());
    const std::string live = logs.SoftwareLog().GetFileName();
    const fs::path notAFolder = h.folder.Path() / "plain";
    {
        std::ofstream out(notAFolder, std::ios::binary);
        out << "a file";
    }
    link->sim.SetToolLog({{"TOOL LOG", "BOOTS", "boot 1"}, {"TOOL LOG", "FAULTS", "fault 1"}});
    // This line must survive a failed archive, so it is written before the first attempt and
    // looked for in the second.
    logs.SoftwareLog().Info("a line before the failure;", "test", 1);
    // On the disk before the archive sets the file aside.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(live).find("a line before the failure;") != std::string::npos; }));

    h.progress.dialogs.Choose((notAFolder / "tool.txt").string());
    h.progress.dialogs.Press(qvp::answer::Yes);
    RunQueued(&TQVToolActions::QueueToolLog);
    // An ASSERT, because the rest of the test means nothing unless the first archive really
    // failed.
    ASSERT_EQ(LastLine(), "Failed to get tool log.");
    // The failure's own line is written by the log's thread: on the disk before the next archive.
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(live).find("Zip Logs Failed: ") != std::string::npos; }));

    const fs::path chosen = h.folder.Path() / "saved" / "tool.txt";
    fs::create_directories(chosen.parent_path());
    h.progress.dialogs.Choose(chosen.string());
    h.progress.dialogs.Press(qvp::answer::Yes);
    const std::int64_t before = qvp::UnixNow();
    RunQueued(&TQVToolActions::QueueToolLog);
    logs.StopLogs();

    EXPECT_EQ(LastLine().rfind("Got tool log: ", 0), 0u) << ::testing::PrintToString(h.ProgressTexts());
    std::string archive = TToolLogAction::ArchivePath(chosen.string(), before);
    if (!fs::exists(archive)) archive = TToolLogAction::ArchivePath(chosen.string(), qvp::UnixNow());
    ASSERT_TRUE(fs::exists(archive)) << archive;
    std::string packed;
    // The software log may be spread over several entries after the failure, so the texts of all
    // of them are joined before searching.
    for (const std::string& entry : ZipEntries(archive)) packed += ZipEntryText(archive, entry);
    EXPECT_NE(packed.find("a line before the failure;"), std::string::npos);
    EXPECT_NE(packed.find("Zip Logs Failed: Unable to write to "), std::string::npos)
        << "the failure's own line, logged after it, too";
    // A name with ".sweep" in the log folder would be a log file set aside and then neither packed
    // nor put back.
    for (const auto& file : fs::directory_iterator(base / "Logs"))
        EXPECT_EQ(file.path().filename().string().find(".sweep"), std::string::npos) << file.path();
}

// Before the tool is read the operator is told what is made and where: the
// archive beside the chosen name, the log inside it under that name, no
// file made at it (or the one there left alone). The file dialog does not
// offer to create the name. No shows the dialog again with that name, and
// nothing is read from the tool until a name is agreed to.
TEST_F(ToolActionsUsb, ToolLogAsksWhatIsMadeAndWhereBeforeReadingTheTool)
{
    const fs::path folder = h.folder.Path() / "saved";
    fs::create_directories(folder);
    WriteFileBytes(folder / "there.txt", "the operator's notes");
    // One name is free and the other taken. The only difference expected in the question is the
    // sentence about the chosen name itself.
    const struct {
        const char* name;
        std::string last;
    } cases[] = {
        {"tool.txt", "No file is made at " + (folder / "tool.txt").string() + "."},
        {"there.txt", (folder / "there.txt").string() + " is left as it was."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path chosen = folder / c.name;
        const std::size_t before = link->HostBytes().size();
        // Asked() keeps the dialogs of earlier passes too, so this count is where the present pass
        // begins in the list.
        const std::size_t asked = h.progress.dialogs.AskedCount();
        // Three answers in the order they are used: a name, No to the question, then an empty
        // choice that cancels the dialog shown again. Without the last one the action would have
        // no way out of asking.
        h.progress.dialogs.Choose(chosen.string());
        h.progress.dialogs.Press(qvp::answer::No);
        h.progress.dialogs.Choose("");
        const std::int64_t now = qvp::UnixNow();
        RunQueued(&TQVToolActions::QueueToolLog);

        EXPECT_EQ(LastLine(), "Failed to get tool log.");
        EXPECT_EQ(link->HostBytes().size(), before) << "the tool is not read";
        const auto dialogs = h.progress.dialogs.Asked();
        // The file dialog, the question and the file dialog again.
        ASSERT_EQ(dialogs.size(), asked + 3);
        const auto& dialog = dialogs[asked];
        EXPECT_EQ(dialog.Kind, TScriptedDialogs::EKind::SaveFile);
        EXPECT_EQ(dialog.File.Options & qvp::fd::CreatePrompt, 0u) << "no offer to create a file never made";
        EXPECT_EQ(dialog.File.Options & qvp::fd::ReachPrompt, qvp::fd::ReachPrompt);
        const auto& question = dialogs[asked + 1];
        EXPECT_EQ(question.Kind, TScriptedDialogs::EKind::MessageBox);
        EXPECT_EQ(question.Caption, "Tool Log");
        EXPECT_EQ(question.Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);
        std::string expected;
        // The archive's name holds the date, and midnight may pass between the two readings of the
        // clock, so a text built from either one is accepted.
        for (const std::int64_t at : {now, qvp::UnixNow()}) {
            expected = std::string("The tool log is packed as ") + c.name +
                       ", with this program's log files, which leave the log folder, into a new archive:\r\n" +
                       TToolLogAction::ArchivePath(chosen.string(), at) + "\r\n\r\n" + c.last +
                       "\r\nDo you want to go on?";
            if (question.Text == expected) break;
        }
        EXPECT_EQ(question.Text, expected);
        EXPECT_EQ(dialogs[asked + 2].File.InitialName, chosen.string()) << "offered again";
        EXPECT_FALSE(fs::exists(folder / "tool.txt"));
        // The notes must read the same after the refusal, and in the first pass the file was not
        // even the chosen one.
        EXPECT_EQ(ReadFile(folder / "there.txt"), "the operator's notes");
    }
}

TEST_F(ToolActionsUsb, ToolLogWithoutAChosenFileReadsNothing)
{
    // An empty choice stands for a cancelled dialog. No answer is scripted for the question, since
    // it must not be reached.
    h.progress.dialogs.Choose("");
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueToolLog);

    EXPECT_EQ(h.ProgressTexts(), std::vector<std::string>{"Failed to get tool log."});
    EXPECT_EQ(link->HostBytes().size(), before);
}

// ---- the motor-controller program

std::string Hex4(std::uint16_t value)
{
    // A 16-bit value needs at most four hexadecimal digits, so with the closing zero the text
    // fits. The padding keeps leading zeros.
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// The simulator's CRC serves as a second reckoning, apart from the one in the action being tested.
std::uint16_t SimCrc(const std::string& line)
{
    return qvsim::Crc16CcittFalse(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
}

TEST(MotorControllerLines, EachLineGetsTheCrcOfItsBytes)
{
    // A line whose CRC has a leading zero digit.
    std::string leadingZero;
    // Tries "M0", "M1" and so on until a CRC of 0x0ABC turns up. Without padding that one would be
    // written as "ABC" and the line would be one character short.
    for (int i = 0; leadingZero.empty(); ++i)
        if (SimCrc("M" + std::to_string(i)) == 0x0ABC) leadingZero = "M" + std::to_string(i);

    // The empty line still gets a CRC, and the byte 0xE9 shows up code that treats characters
    // above 0x7F as negative numbers.
    const std::vector<std::string> lines{"123456789", leadingZero, "", "G1 X5 \xE9"};
    for (const std::string& line : lines)
        EXPECT_EQ(TToolSendMCProgramAction::LineWithCrc(line), line + Hex4(SimCrc(line))) << line;
    // 29B1 is the well-known check value of this CRC for "123456789", so the test does not rest on
    // the simulator's reckoning alone.
    EXPECT_EQ(TToolSendMCProgramAction::LineWithCrc("123456789"), "12345678929B1");
    EXPECT_EQ(TToolSendMCProgramAction::LineWithCrc(leadingZero), leadingZero + "0ABC");
}

TEST(MotorControllerLines, FileLinesSplitAtEveryLineEnd)
{
    TTempDir dir;
    struct TCase {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // CR, LF and the pair CR LF each end one line. The end after the last line adds no empty line,
    // but two ends in a row give one between them. The explicit lengths keep the zero byte inside
    // the text, where a plain literal would be cut.
    const std::vector<TCase> cases{
        {"", {}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const TCase& c : cases) {
        const fs::path file = dir.Path() / "p.mce";
        // The unnamed stream is closed at the end of the statement, before the file is read, and
        // opening it empties what the last case left there.
        std::ofstream(file, std::ios::binary) << c.bytes;
        // The old entry must be gone afterwards, also for the empty file, so the reader has to
        // replace the list and not add to it.
        std::vector<std::string> lines{"stale"};
        std::string error;
        EXPECT_TRUE(TToolSendMCProgramAction::ReadProgramLines(file.string(), lines, error)) << error;
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(MotorControllerLines, OnlyARegularFileIsRead)
{
    TTempDir dir;
    const fs::path fifo = dir.Path() / "pipe.mce";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path longLine = dir.Path() / "long.mce";
    std::ofstream(longLine, std::ios::binary) << std::string(70000, 'G') << "\r\n";
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a
    // reader that did not look at the kind of file first would hang. The last file is a regular
    // one, refused for its line of 70000 characters.
    for (const fs::path& path : {fifo, dir.Path(), dir.Path() / "missing.mce", fs::path("/dev/zero"), longLine}) {
        std::vector<std::string> lines;
        std::string error;
        EXPECT_FALSE(TToolSendMCProgramAction::ReadProgramLines(path.string(), lines, error)) << path;
        // The path has to be in the message, so that the operator can tell which file was refused.
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_TRUE(lines.empty());
    }
}

// Adds an access rule for the pair 47 and 3 to the shared table before each test. The table
// belongs to the whole process, so TearDown clears it and the rule does not leak into other tests.
class ToolActionsProgram : public ToolActionsBase {
protected:
    void SetUp() override
    {
        Open(ELink::Usb);
        TToolAccessRule::Instance().SetTable({{{47, 3}, qvsim::MadeUpTestAccessRule(47, 3)}});
    }
    void TearDown() override
    {
        TToolAccessRule::Instance().Clear();
        ToolActionsBase::TearDown();
    }
    // Each call writes the same path again, so a test has one program file at a time. The stream
    // is closed before the path is returned.
    fs::path ProgramFile(const std::string& bytes)
    {
        const fs::path file = h.folder.Path() / "program.mce";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

TEST_F(ToolActionsProgram, TheUploadFailsAfterTheHandshake)
{
    // Two lines that read without error, so the failure expected below comes after the file was
    // accepted.
    h.progress.dialogs.Choose(ProgramFile("123456789\r\nG1 X5\r\n").string());

    RunQueued(&TQVToolActions::QueueSendMCProgram);

    EXPECT_EQ(h.ProgressTexts(),
              (std::vector<std::string>{"Getting tool ready.", "Could not send motor controller program."}));
    const auto asked = h.progress.dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Select the .mce motor controller program file.");
    EXPECT_EQ(asked[0].File.Filter, "MCE (*.mce) | *.mce");
    const auto commands = link->sim.Commands();
    // The command J on the tool's side shows that the action got past choosing and reading the
    // file and had begun to talk to the tool.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "terminal J"), commands.end());
}

// Three ways to have no program. With choose false the file is still made but not picked, so the
// value of empty makes no difference there.
struct TProgramCase {
    const char* name;
    bool choose;
    bool empty;  // else a FIFO
    const char* line;
};

class ToolActionsNoProgram : public ToolActionsProgram, public ::testing::WithParamInterface<TProgramCase> {};

TEST_P(ToolActionsNoProgram, SendsNothing)
{
    const TProgramCase& c = GetParam();
    fs::path file = ProgramFile("");
    if (!c.empty) {
        file = h.folder.Path() / "pipe.mce";
        // Has no writer, so the action must refuse it by its kind; opening it for reading would
        // normally block the tool thread and the test with it.
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    }
    h.progress.dialogs.Choose(c.choose ? file.string() : std::string());
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueSendMCProgram);

    EXPECT_EQ(h.ProgressTexts(), std::vector<std::string>{c.line});
    // The access rule is in place in this fixture, so the silence on the wire is due to the
    // missing program and not to a missing rule.
    EXPECT_EQ(link->HostBytes().size(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolActionsNoProgram,
    ::testing::Values(TProgramCase{"Cancelled", false, true, "No motor controller program selected."},
                      TProgramCase{"EmptyFile", true, true, "No program to send."},
                      TProgramCase{"Fifo", true, false, "Could not read motor controller program."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
