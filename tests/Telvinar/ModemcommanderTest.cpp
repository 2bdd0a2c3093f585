// The utility's command sequences end to end against the simulated modems on
// the fake USB device and the manual clock: the bytes and their spacing, and
// the progress lines (kind, position, text) each sequence shows.
#include <ctime>
#include <fstream>
#include <filesystem>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

#include "Telvinar/Commander/TelvinarModemCommander.h"
#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/Logging/LogManager.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Clock.h"
#include "platform/ProgressSinks.h"
#include "platform/UiServices.h"
#include "tests/Telvinar/SimModemLink.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/PacedClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
// Copies the text without a terminating zero, so it compares equal to the bytes a host write
// carries.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The tail shared by the reset and the power sequences when both modems answer: each of them ends
// by reading the status, which shows these five lines.
const std::vector<std::string> CommanderStatusLines = {"M Status command sent.", "M Waiting for UH status.", "M UH status received.",
                                              "M Waiting for DH status.", "M DH status received."};

// The first list is taken by value and extended as a copy, so a case's own lines stay as they were
// for the next test that uses them.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Commander = SimModemLink;

}  // namespace

// Escape and letter go out as separate writes, so three commands make six writes: sleep, wake,
// status. SetUp has cleared the bytes sent while connecting, which lets the count start at zero.
TEST_F(Commander, ResetSleepsWakesAndReadsTheStatusWithTheWaitsBetween)
{
    ASSERT_TRUE(Telvinar::ResetModem(Comm(), view));

    const auto writes = usb->HostWrites();
    // The checks below index writes 0 to 5, so a wrong count has to end the test here.
    ASSERT_EQ(writes.size(), 6u);
    EXPECT_EQ(writes[0].Bytes, BytesOf("+++"));
    EXPECT_EQ(writes[1].Bytes, BytesOf("Z"));
    EXPECT_EQ(writes[2].Bytes, BytesOf("+++"));
    EXPECT_EQ(writes[3].Bytes, BytesOf("R"));
    EXPECT_EQ(writes[4].Bytes, BytesOf("+++"));
    EXPECT_EQ(writes[5].Bytes, BytesOf("S"));
    // The time from the letter Z to the next escape covers the modem turning off, at least 3000
    // ms. The one from R to the last escape covers it turning on, at least 4000 ms. These are
    // lower bounds on the manual clock, so a longer wait also passes.
    EXPECT_GE(writes[2].TickMs - writes[1].TickMs, 3000u);
    EXPECT_GE(writes[4].TickMs - writes[3].TickMs, 4000u);
    EXPECT_EQ(modems.GuardFaults(), 0);
    EXPECT_EQ(Lines(), Join({"M Putting modem to sleep", "M Waiting for response.", "P50 Modem sleeping.",
                             "M Waiting for modem to turn off.", "P75 Sending wakeup command.",
                             "M Waiting for modem to turn on."},
                            CommanderStatusLines));
    EXPECT_TRUE(State().IsModem());
}

// A sleep command that gets no answer ends the reset: neither R nor S is sent, no status line is
// shown, and the uphole modem is left in the no-response state.
TEST_F(Commander, ResetOfASilentModemMarksItNoResponse)
{
    modems.SetSilent(true);
    EXPECT_FALSE(Telvinar::ResetModem(Comm(), view));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"M Putting modem to sleep", "M Waiting for response."}));
    EXPECT_EQ(usb->HostBytes(), BytesOf("+++Z"));
    EXPECT_EQ(Modem().Uphole.GetLineState(), TUpholeModem::LineNoResponse);
}

// A question mark ahead of the star in the reply to Z does not stop the reset. The letters ZRS
// show that wake and status still follow.
TEST_F(Commander, ResetGoesOnAfterAQuestionMark)
{
    modems.SetSleepReply("?*");
    EXPECT_TRUE(Telvinar::ResetModem(Comm(), view));
    EXPECT_EQ(modems.Commands(), "ZRS");
}

// One power or status sequence. The plain function pointer fits the commander functions that share
// this signature. The letters leave out the escapes: "oS" is the power-off command followed by the
// status command.
struct TSequenceCase {
    const char* name;
    bool (*run)(ICommunicator&, TProgressView&);
    std::string letters;  // commands the modems took
    std::vector<std::string> lines;  // before the status lines
};

// Joins the modem fixture with a case, so the three tests below run once for each of the five
// rows, on fresh modems and a fresh recorder.
class Sequences : public Commander, public ::testing::WithParamInterface<TSequenceCase> {};

TEST_P(Sequences, LinesAndCommandsWithAnsweringModems)
{
    const TSequenceCase& c = GetParam();
    EXPECT_TRUE(c.run(Comm(), view));
    EXPECT_EQ(modems.Commands(), c.letters);
    EXPECT_EQ(Lines(), Join(c.lines, CommanderStatusLines));
}

// The sequence's own lines still appear in full with no modem answering. The failure shows at the
// wait for the uphole status, and the downhole wait is not started.
TEST_P(Sequences, SilentModemEndsAfterTheUpholeWait)
{
    const TSequenceCase& c = GetParam();
    modems.SetSilent(true);
    EXPECT_FALSE(c.run(Comm(), view));
    EXPECT_EQ(Lines(), Join(c.lines, {"M Status command sent.", "M Waiting for UH status.", "F Could not get UH status."}));
}

TEST_P(Sequences, UpholeOnlyAnswerLeavesTheModemType)
{
    const TSequenceCase& c = GetParam();
    // The uphole listing is whole, while the downhole one is cut to a single version line, which
    // is not enough for the sequence to accept the downhole status.
    modems.SetListings(qvsim::UpholeListing(1.008, 1000), {"sw\t1.008"});
    // Starting from a direct connection gives the last check its meaning: the modem type must come
    // from the uphole answer, and it stays although the sequence returns false.
    State().SetDirect();
    EXPECT_FALSE(c.run(Comm(), view));
    EXPECT_EQ(Lines(), Join(c.lines, {"M Status command sent.", "M Waiting for UH status.", "M UH status received.",
                                      "M Waiting for DH status.", "F Could not get DH status."}));
    EXPECT_TRUE(State().IsModem());
}

// The case of a letter matters: O turns tool power on and o turns it off, G selects 26.5 V and g
// 12.0 V. The names become part of the test names, so they must be unique and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Power, Sequences,
    ::testing::Values(
        TSequenceCase{"Status", Telvinar::GetModemStatus, "S", {}},
        TSequenceCase{"PowerOff", Telvinar::ToolPowerOff, "oS",
                      {"P0 Sending command to turn off modem power to tool.",
                       "F Modem not powering tool. Updating status to verify."}},
        TSequenceCase{"PowerOn", Telvinar::ToolPowerOn, "OS",
                      {"P0 Sending command to turn on modem power to tool.",
                       "M Modem powering tool. Waiting for power to turn on.", "F Updating status to verify."}},
        TSequenceCase{"Level26V", Telvinar::SetToolPower26V, "GS",
                      {"P0 Sending command to switch tool power to 26.5 V.",
                       "F Tool power switched. Updating status to verify."}},
        // The 12 V success shows a start line, not a finish line.
        TSequenceCase{"Level12V", Telvinar::SetToolPower12V, "gS",
                      {"P0 Sending command to switch tool power to 12.0 V.",
                       "P0 Tool power switched. Updating status to verify."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The local date "yy-mm-dd" of a calendar second.
std::string LocalDate(std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // The date depends on the machine's time zone, so the expected name is worked out here instead
    // of being written as a constant. 1800000000 gives 27-01-15 in UTC, but still 27-01-14 far
    // enough west.
    localtime_r(&t, &local);
    char date[16];
    std::strftime(date, sizeof date, "%y-%m-%d", &local);
    return date;
}

// The first archive of a day has no number, and the next ones count from (2). What counts as taken
// is a file on the disk, so the test makes the files itself between the calls.
TEST_F(Commander, ArchiveNamesNeverReplaceAnEarlierOne)
{
    const std::int64_t now = 1'800'000'000;
    const std::string date = LocalDate(now);
    const std::string folder = dir.Path().string();
    EXPECT_EQ(Telvinar::ModemLogArchivePath(folder, now), dir / (std::string(date) + "#ModemLogs.zip"));
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // name is asked for.
    std::ofstream(dir / (std::string(date) + "#ModemLogs.zip")) << "first";
    EXPECT_EQ(Telvinar::ModemLogArchivePath(folder, now), dir / (std::string(date) + "#ModemLogs(2).zip"));
    std::ofstream(dir / (std::string(date) + "#ModemLogs(2).zip")) << "second";
    EXPECT_EQ(Telvinar::ModemLogArchivePath(folder, now), dir / (std::string(date) + "#ModemLogs(3).zip"));
}

namespace {

// Binary mode keeps the bytes unchanged for the comparison of archives. A file that cannot be
// opened reads as empty text, which lets a caller poll for content.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Failures come back as marker text instead of ending the test, so a failed search that prints the
// packed text shows whether the archive or the entry was absent.
std::string ZipEntry(const std::string& archive, const std::string& name)
{
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return "<no archive>";
    std::string text;
    if (zip_file_t* f = zip_fopen(z, name.c_str(), 0)) {
        char buffer[4096];
        // zip_fread returns the number of bytes read, 0 at the end and a negative value on an
        // error. Both of the latter end the loop, and the text read so far is kept.
        for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        zip_fclose(f);
    } else {
        text = "<no entry>";
    }
    zip_close(z);
    return text;
}

}  // namespace

TEST_F(Commander, LogFetchIsArchivedAndASecondFetchGetsItsOwnArchive)
{
    const std::int64_t wall = 1'800'000'000;
    const std::string date = LocalDate(wall);
    const std::time_t t = static_cast<std::time_t>(wall);
    std::tm local{};
    localtime_r(&t, &local);
    // The entry 100 s before the header's counter of 12345 s.
    const std::time_t entry = static_cast<std::time_t>(wall + local.tm_gmtoff - 100);
    std::tm parts{};
    // The zone offset is already added to the entry's time, so it is split as UTC; localtime_r
    // would add the offset a second time. With an offset of zero the result is 27/01/15 07:58:20,
    // which is 100 s before 08:00:00.
    gmtime_r(&entry, &parts);
    char when[32];
    std::strftime(when, sizeof when, "%y/%m/%d %H:%M:%S", &parts);

    // The header's counter 12345 belongs to the moment of the fetch, so the entry at 12245 must be
    // dated 12345 - 12245 = 100 s earlier.
    modems.SetLogText(qvsim::LogHeaderLine("12345") + qvsim::LogEntryLine(12245, "Line is LIVE") +
                      qvsim::LogEntryLine(12345, "End of Communication Log"));
    const std::string text = dir / "modem.txt";
    // The answers are scripted before the call, because the file dialog and then the question come
    // up while the fetch runs.
    dialogs.Choose(text);
    dialogs.Press(qvp::answer::Yes);
    clock.SetUnixSeconds(wall);
    ASSERT_TRUE(Telvinar::SaveModemLogToZip(Comm()));

    const std::string first = dir / (std::string(date) + "#ModemLogs.zip");
    ASSERT_TRUE(fs::exists(first));
    // The chosen path gives the entry its name inside the archive; no file may appear at the path
    // itself.
    EXPECT_FALSE(fs::exists(text));
    const std::string packed = ZipEntry(first, "modem.txt");
    // The date goes between the star and the counter, which is padded to six digits. The line
    // break in front ties the match to the start of a line.
    EXPECT_NE(packed.find(std::string("\r\n* ") + when + " 012245 Line is LIVE*\r\n"), std::string::npos) << packed;
    // Ends the test on a wrong count, since both questions are indexed below.
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, "Modem Log File");
    EXPECT_EQ(dialogs.Asked()[0].File.Options & qvp::fd::CreatePrompt, 0u) << "no offer to create a file never made";
    // What is made, and where, asked before the modem is read.
    EXPECT_EQ(dialogs.Asked()[1].Caption, "Modem Log File");
    EXPECT_EQ(dialogs.Asked()[1].Text,
              "The modem log is packed as modem.txt, with this program's log files, which leave the log folder, into a "
              "new archive:\r\n" + first + "\r\n\r\nNo file is made at " + text + ".\r\nDo you want to go on?");

    // Kept to show that the second fetch leaves the first archive unchanged byte for byte.
    const std::string firstBytes = ReadBytes(first);
    // Takes the manual clock past the escape guard, as SetUp does before the first command.
    clock.Advance(3000);
    dialogs.Choose(text);
    dialogs.Press(qvp::answer::Yes);
    // A minute later the date is still the same, so the plain name is taken and the second archive
    // must get (2).
    clock.SetUnixSeconds(wall + 60);
    ASSERT_TRUE(Telvinar::SaveModemLogToZip(Comm()));
    EXPECT_TRUE(fs::exists(dir / (std::string(date) + "#ModemLogs(2).zip")));
    EXPECT_EQ(ReadBytes(first), firstBytes);
}

// What arrived of a log cut short goes into the archive as a whole log
// would, under the chosen name; no file is written at that name, and the
// fetch fails.
TEST_F(Commander, LogCutShortIsPackedAsFarAsItCameAndTheFetchFails)
{
    // The last entry breaks off in the middle of its text, with neither its closing star nor a
    // line end, and no end-of-log entry follows.
    modems.SetLogText(qvsim::LogHeaderLine("1234") + qvsim::LogEntryLine(1200, "Line is LIVE") + "*001230 Tool po");
    const std::string text = dir / "modem.txt";
    dialogs.Choose(text);
    dialogs.Press(qvp::answer::Yes);
    EXPECT_FALSE(Telvinar::SaveModemLogToZip(Comm()));
    EXPECT_FALSE(fs::exists(text));
    std::vector<fs::path> archives;
    // The calendar time is not set in this test, so the archive is found by its extension and not
    // by a dated name.
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().extension() == ".zip") archives.push_back(e.path());
    ASSERT_EQ(archives.size(), 1u);
    const std::string packed = ZipEntry(archives[0].string(), "modem.txt");
    EXPECT_NE(packed.find("001200 Line is LIVE*\r\n"), std::string::npos) << packed;
    // The broken entry keeps its text and gets a line end, but no star is made up for it, unlike
    // the whole entry above.
    EXPECT_NE(packed.find("001230 Tool po\r\n"), std::string::npos) << packed;
}

// Modem Log File into a place no archive can be written, then into a folder
// that takes it: the program's log lines from before the failure are in the
// second archive, and none is left set aside.
TEST_F(Commander, ModemLogAfterAFailedArchivePacksTheLinesFromBeforeTheFailure)
{
    // The log manager is one instance for the whole process, so its logs are started inside this
    // test's folder and stopped before the files are examined.
    TLogManager& logs = TLogManager::Instance();
    logs.Start((dir.Path() / "data").string());
    const std::string live = logs.SoftwareLog().GetFileName();
    logs.SoftwareLog().Info("a line before the failure;", "test", 1);
    // On the disk before the archive sets the file aside.
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(live).find("a line before the failure;") != std::string::npos; }));
    // A plain file stands where the chosen path needs a folder, so no archive can be created
    // beside modem.txt.
    WriteFileBytes(dir.Path() / "plain", "a file");
    modems.SetLogText(qvsim::LogHeaderLine("1000") + qvsim::LogEntryLine(1000, "End of Communication Log"));
    dialogs.Choose((dir.Path() / "plain" / "modem.txt").string());
    dialogs.Press(qvp::answer::Yes);
    EXPECT_FALSE(Telvinar::SaveModemLogToZip(Comm()));

    clock.Advance(3000);
    dialogs.Choose(dir / "modem.txt");
    dialogs.Press(qvp::answer::Yes);
    ASSERT_TRUE(Telvinar::SaveModemLogToZip(Comm()));
    logs.StopLogs();

    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().extension() == ".zip") archives.push_back(e.path());
    // The failed attempt must leave no archive here; the one found belongs to the second fetch.
    ASSERT_EQ(archives.size(), 1u);
    // The program's log is packed under its own file name, so the entry is looked up by the last
    // part of the live path.
    const std::string name = fs::path(live).filename().string();
    EXPECT_NE(ZipEntry(archives[0].string(), name).find("a line before the failure;"), std::string::npos);
    // A log file set aside for packing carries ".sweep" in its name. One still in the folder would
    // hold lines that had reached no archive.
    for (const auto& f : fs::directory_iterator(dir.Path() / "data" / "Logs"))
        EXPECT_EQ(f.path().filename().string().find(".sweep"), std::string::npos) << f.path();
}

// Without a chosen file the fetch ends before its first escape. SetUp has cleared the earlier
// bytes, so an empty record proves that nothing was sent.
TEST_F(Commander, NoFileChosenFetchesNothing)
{
    dialogs.Choose("");
    EXPECT_FALSE(Telvinar::SaveModemLogToZip(Comm()));
    EXPECT_TRUE(usb->HostBytes().empty());
}

// The last argument of SetAttenuation picks the modem: true with "M2" shows as level 2 in the
// uphole listing. The hardware values are given uphole first, then downhole.
TEST_F(Commander, AttenuationAndHardwareShowInTheNextListing)
{
    modems.SetHardware(2.1, 3.0);
    ASSERT_TRUE(TModemCommunicator::SetAttenuation(Comm(), "M2", true));
    // Puts a silence between the two attenuation commands, so that the second escape does not
    // break the guard checked at the end.
    clock.Advance(3000);
    ASSERT_TRUE(TModemCommunicator::SetAttenuation(Comm(), "A", false));
    ASSERT_TRUE(Telvinar::GetModemStatus(Comm(), view));
    EXPECT_EQ(Modem().Uphole.GetAttenuationLevel(), 2);
    EXPECT_DOUBLE_EQ(Modem().Uphole.GetHardware(), 2.1);
    EXPECT_DOUBLE_EQ(Modem().Downhole.GetHardware(), 3.0);
    EXPECT_EQ(modems.GuardFaults(), 0);
}

// The reset and an attenuation over a real pseudo-terminal: every escape and
// letter reaches the modems in order, each after the modems' guard silence.
// The exact gaps are checked over the fake USB device.
TEST(CommanderOverPty, ResetAndAttenuationBytesArriveInOrder)
{
    // Declared first and so destroyed last: the override and the simulated modems below are gone
    // before the clock is.
    TPacedClock clock{100000};
    qvp::TClockOverride useClock{clock};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems(tool);
    TSimLink served(modems);
    // The modems stamp each byte with the time it was written and answer on time.
    clock.HoldWhile([&served] { return served.pty->InFlight(); });
    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    ASSERT_TRUE(served.Connect(active));
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TProgressView view;

    ASSERT_TRUE(Telvinar::ResetModem(active.GetCommunicator(), view));
    ASSERT_TRUE(TModemCommunicator::SetAttenuation(active.GetCommunicator(), "M2", true));
    // The pseudo-terminal hands the last bytes over on the server's thread.
    ASSERT_TRUE(WaitUntil([&] { return !modems.AttenuationCodes().empty(); }));

    const auto bytes = modems.HostBytes();
    std::string text;
    for (const auto& b : bytes) text.push_back(static_cast<char>(b.byte));
    // Three reset commands and the attenuation, each with its own escape. The code M2 follows the
    // letter A directly, and the modems record the pair as "A:M2".
    EXPECT_EQ(text, "+++Z+++R+++S+++AM2");
    EXPECT_EQ(modems.GuardFaults(), 0);
    EXPECT_EQ(modems.AttenuationCodes(), (std::vector<std::string>{"A:M2"}));
    active.bDisconnect();
    // The hold looks at served by reference, and served is destroyed before the clock, so the hold
    // is let go while both still exist.
    clock.Release();
}
