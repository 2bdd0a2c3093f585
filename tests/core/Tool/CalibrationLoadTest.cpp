// Loading the connected tool's calibration end to end: the program's link,
// over a pseudo-terminal and over the fake USB device, to the simulated tool
// holding a generated calibration record, with a data folder of the test's.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Commands/QV2DException.h"
#include "core/Logging/LogManager.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Tool/QVTool.h"
#include "core/Tool/ToolCache.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimCalibration.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using TBytes = std::vector<std::uint8_t>;

namespace {

// Compared whole with the flags of each question asked, so an extra or missing flag fails the
// test.
constexpr std::int32_t QuestionFlags = qvp::mb::YesNo | qvp::mb::IconQuestion;

// The checksum as the cache and the tool object spell it: upper-case hex padded to eight digits,
// so 0xAB12 gives "0000AB12". The buffer has room for that and the closing null.
std::string ChecksumText(const TBytes& record)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(qvsim::SimCalibrationChecksum(record)));
    return text;
}

TBytes FileBytes(const fs::path& path)
{
    const std::string text = ReadFileBytes(path);
    return {text.begin(), text.end()};
}

// Every file below the folder with its contents.
std::map<std::string, std::string> Listing(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    // Folders are listed too, so a folder created and left empty still shows as a difference
    // between two listings.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files[e.path().string()] = e.is_regular_file() ? ReadFileBytes(e.path()) : "<folder>";
    return files;
}

// Joins the simulated tool behind the link with a data folder, a UI thread and scripted answers of
// the test's own. A test builds a TQVTool for each program run it plays; the runs share only the
// files in `data` and the state of the simulator.
class CalibrationLoad : public SimToolOverLink {
protected:
    TTempDir data;
    TFakeUiThread ui;
    TScriptedDialogs user;
    // Holds pointers to `ui` and `user`, so it is declared after them and destroyed before them.
    qvp::TUiServicesScope uiScope{&ui, &user};
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
    const TBytes toolRecord = cal.RecordBytes();
    // These names are fixed, so they fit only while the example calibration's serial is QV7731.
    const fs::path calibrationFile = data.Path() / "Calibrations" / "QV7731.calb";
    const fs::path cacheFile = data.Path() / "Cache" / "QV7731.cache";
    std::unique_ptr<TScaledClock> fast;

    // The simulator gets its record and serial before the link connects. A fatal failure inside
    // ConnectDirect would return only from that helper, so the macro carries it on to end SetUp as
    // well.
    void SetUp() override
    {
        fast = std::make_unique<TScaledClock>(0.2);
        sim.SetCalibrationRecord(toolRecord);
        SetDigestSerial(cal.serial);
        ASSERT_NO_FATAL_FAILURE(ConnectDirect());
    }
    // An answer scripted but never asked for fails the test, so each Press also checks that its
    // question came up. The scaled clock stays in force until the link is down.
    void TearDown() override
    {
        EXPECT_EQ(user.UnusedAnswers(), 0u);
        DisconnectChecked();
        fast.reset();
    }

    // Starts from a new digest each time, so everything but the serial goes back to the
    // simulator's defaults.
    void SetDigestSerial(const std::string& serial)
    {
        qvsim::TSimDigest digest;
        digest.serial = serial;
        sim.SetDigest(digest);
    }
    // The tool's digest into its record, as the connection reads it first.
    void ReadDigest(TQVTool& tool)
    {
        Link().SetReadAscii();
        TDigestHeaderPacket request;
        // ASSERT_TRUE needs a function returning void, which is why this step stands apart from
        // Connect.
        ASSERT_TRUE(request.Request(Link(), 2));
        tool.SetDigest(request);
    }
    // What the auto-connect sequence does: digest, cache, calibration, cache.
    bool Connect(TQVTool& tool)
    {
        // The digest comes first: the tool object is built with the folder alone and takes its
        // serial, which names the cache file, from here.
        ReadDigest(tool);
        LoadToolCache(data.Path().string(), tool);
        const bool loaded = tool.LoadCalibration(Link());
        // Saved whether or not the calibration loaded; an exception from LoadCalibration skips it.
        SaveToolCache(data.Path().string(), tool);
        return loaded;
    }
    void KeepOnComputer(const TBytes& record)
    {
        fs::create_directories(calibrationFile.parent_path());
        WriteFileBytes(calibrationFile, std::string(record.begin(), record.end()));
    }
    // Counts from the start of the test, not per TQVTool, so the expected numbers run on from one
    // block to the next.
    std::size_t CalibrationReads() const
    {
        const auto c = sim.Commands();
        return static_cast<std::size_t>(std::count(c.begin(), c.end(), "terminal N"));
    }
    std::string LastCommand() const { return sim.Commands().empty() ? "" : sim.Commands().back(); }
    static TBytes ActiveRecord(TQVTool& tool)
    {
        const auto& bytes = tool.Calibration().GetActiveRecord().Bytes;
        return {bytes.begin(), bytes.end()};
    }
    // Read from the file on disk rather than from a tool object, so it shows what SaveToolCache
    // really wrote.
    std::string CachedChecksum() const
    {
        const TJson cache = TJson::parse(ReadFileBytes(cacheFile));
        return cache["Calibration"]["Cal Checksum"].get<std::string>();
    }
};

// Another calibration of the same tool, made later or at the same time.
qvsim::TSynthCalibration Recalibrated(const qvsim::TSynthCalibration& cal, std::uint32_t laterBy)
{
    qvsim::TSynthCalibration other = cal;
    other.timestamp += laterBy;
    // These two changes make the contents differ even when `laterBy` is 0 and the time stamps are
    // equal.
    other.matrix[0][0] += 0.0017;
    other.gyroScale[1] *= 1.001;
    return other;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Links, CalibrationLoad, ::testing::Values(ELink::Pty, ELink::Usb), LinkName);

// Four program runs over one data folder. The running count of reads goes 1, 1, 1, 2: only the
// first run and the one with the altered cache ask the tool.
TEST_P(CalibrationLoad, FirstLoadReadsTheToolAndLaterOnesUseTheCache)
{
    const std::string checksum = ChecksumText(toolRecord);
    ASSERT_NE(checksum.find_first_of("ABCDEF"), std::string::npos) << "the lower-case case needs a letter";
    {
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        EXPECT_EQ(CalibrationReads(), 1u);
        EXPECT_EQ(tool.GetCalibrationChecksumText(), checksum);
        EXPECT_EQ(FileBytes(calibrationFile), toolRecord) << "the tool's copy is kept on this computer";
        EXPECT_EQ(CachedChecksum(), checksum);
        EXPECT_EQ(ActiveRecord(tool), toolRecord);
        EXPECT_TRUE(tool.HasCalibrationForSerial());
    }
    {
        // The next run: the cache names the calibration the digest names, so
        // nothing is read.
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        EXPECT_EQ(CalibrationReads(), 1u);
        EXPECT_EQ(ActiveRecord(tool), toolRecord);
    }
    {
        // Without this computer's file the cached answer alone is the tool's copy.
        fs::remove(calibrationFile);
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        EXPECT_EQ(CalibrationReads(), 1u);
        EXPECT_EQ(ActiveRecord(tool), toolRecord);
        // Loading from the cached answer also writes the removed file again.
        EXPECT_EQ(FileBytes(calibrationFile), toolRecord);
    }
    {
        // A checksum kept in lower case never matches the digest's.
        std::string text = ReadFileBytes(cacheFile);
        std::string lower = checksum;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // Only the checksum is altered; the rest of the cache stays as the program wrote it. If
        // the checksum were not in the text, replace would throw.
        text.replace(text.find(checksum), checksum.size(), lower);
        WriteFileBytes(cacheFile, text);
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        EXPECT_EQ(CalibrationReads(), 2u);
        EXPECT_EQ(CachedChecksum(), checksum);
        EXPECT_EQ(ActiveRecord(tool), toolRecord);
    }
    EXPECT_EQ(user.AskedCount(), 0u);
}

TEST_P(CalibrationLoad, ANewerCopyOnThisComputerIsSentOnlyWhenTheUserSaysYes)
{
    const TBytes newer = Recalibrated(cal, 86400).RecordBytes();
    KeepOnComputer(newer);
    {
        // Queued before Connect, because the question is asked and answered while LoadCalibration
        // runs.
        user.Press(qvp::answer::No);
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        ASSERT_EQ(user.AskedCount(), 1u);
        EXPECT_EQ(user.Asked()[0].Caption, "Update tool calibration?");
        EXPECT_EQ(user.Asked()[0].Flags, QuestionFlags);
        EXPECT_EQ(user.Asked()[0].Thread, ui.ThreadId());
        EXPECT_EQ(LastCommand(), "terminal N") << "nothing after the read";
        EXPECT_TRUE(sim.ReceivedCalibration().empty());
        // No refuses only the sending: the newer copy on this computer still becomes the active
        // one, and the tool keeps its own.
        EXPECT_EQ(ActiveRecord(tool), newer);
        EXPECT_EQ(FileBytes(calibrationFile), newer);
    }
    {
        user.Press(qvp::answer::Yes);
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        EXPECT_EQ(CalibrationReads(), 1u) << "the tool's copy came from the cache";
        EXPECT_EQ(sim.ReceivedCalibration(), newer);
        // The first check is what was sent, this one what the tool holds afterwards.
        EXPECT_EQ(sim.CalibrationRecord(), newer);
        EXPECT_EQ(ActiveRecord(tool), newer);
    }
    {
        // The tool's digest names its new calibration now: read once more,
        // the same as this computer's, no question.
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        EXPECT_EQ(CalibrationReads(), 2u);
        // The two questions of the earlier runs; this run added none.
        EXPECT_EQ(user.AskedCount(), 2u);
        EXPECT_EQ(ActiveRecord(tool), newer);
        EXPECT_EQ(CachedChecksum(), ChecksumText(newer));
    }
}

// Same time stamp, different contents: neither copy is known to be newer,
// so the user picks; nothing is sent either way.
TEST_P(CalibrationLoad, SameTimeStampDifferentContentsAsksWhichToUse)
{
    const TBytes computer = Recalibrated(cal, 0).RecordBytes();
    for (const std::int32_t answer : {qvp::answer::Yes, qvp::answer::No}) {
        SCOPED_TRACE(answer == qvp::answer::Yes ? "Yes" : "No");
        // Without the cache each pass has to read the tool again, which the last-command check
        // below relies on.
        fs::remove_all(data.Path() / "Cache");
        // Put back on each pass, since the Yes pass replaces this file with the tool's copy and
        // the two would then no longer differ.
        KeepOnComputer(computer);
        user.Press(answer);
        TQVTool tool(data.Path().string());
        ASSERT_TRUE(Connect(tool));
        const auto asked = user.Asked();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().Caption, "Select Which Calibration To Use");
        EXPECT_EQ(asked.back().Flags, QuestionFlags);
        // Yes takes the tool's copy, No this computer's.
        const TBytes chosen = answer == qvp::answer::Yes ? toolRecord : computer;
        EXPECT_EQ(ActiveRecord(tool), chosen);
        EXPECT_EQ(FileBytes(calibrationFile), chosen) << "the tool's copy is kept when chosen";
        EXPECT_TRUE(sim.ReceivedCalibration().empty());
        EXPECT_EQ(LastCommand(), "terminal N");
    }
}

// The serial number names files; one that cannot name a file inside the
// data folder is not used, and nothing is read or written.
TEST_P(CalibrationLoad, ASerialThatCannotNameAFileLoadsNothing)
{
    // A folder apart from `data`, so the log files cannot show up in the before and after
    // listings.
    TTempDir logs;
    TLogManager::Instance().StartLogs(logs.Path().string(), true, false, false);
    // A good copy under the tool's usual serial, which must be neither loaded nor changed.
    KeepOnComputer(toolRecord);
    const auto before = Listing(data.Path());
    for (const char* serial : {"../x", ""}) {
        SCOPED_TRACE(serial);
        SetDigestSerial(serial);
        TQVTool tool(data.Path().string());
        EXPECT_FALSE(Connect(tool));
        EXPECT_FALSE(tool.Calibration().IsActiveValid());
    }
    // Logging is shared by the whole process, so it is stopped before the files are read and
    // before their folder goes away.
    TLogManager::Instance().StopLogs();
    EXPECT_EQ(Listing(data.Path()), before);
    EXPECT_EQ(CalibrationReads(), 0u);
    std::string log;
    for (const auto& e : fs::recursive_directory_iterator(logs.Path()))
        if (e.is_regular_file()) log += ReadFileBytes(e.path());
    EXPECT_NE(log.find("Calibration Not Loaded: Invalid Serial Number \"../x\""), std::string::npos) << log;
    // An empty serial is logged as "-".
    EXPECT_NE(log.find("Calibration Not Loaded: Invalid Serial Number \"-\""), std::string::npos) << log;
}

TEST_P(CalibrationLoad, NothingIsActivatedWhenNoCopyCanBeHadOrTheToolSurveys)
{
    TQVTool tool(data.Path().string());
    ReadDigest(tool);
    // Same serial and time stamp but other contents, so the active record shows which calibration
    // is in use.
    const TBytes earlier = Recalibrated(cal, 0).RecordBytes();
    {
        // Something active before, from elsewhere.
        KeepOnComputer(earlier);
        TCalItem item;
        ASSERT_TRUE(item.LoadFromFolder(calibrationFile.parent_path().string(), cal.serial));
        tool.Calibration().Activate(item);
        // The file was needed only to fill `item`. With it gone, and no cache loaded in this test,
        // the tool is the only source left.
        fs::remove(calibrationFile);
    }
    tool.StartSurvey(true);
    EXPECT_FALSE(tool.LoadCalibration(Link())) << "only in terminal mode";
    EXPECT_EQ(CalibrationReads(), 0u);
    tool.EndSurvey();

    // The tool answers the read, but with text that is not accepted as a calibration. The count
    // goes to 1, the earlier calibration stays active and no file is written.
    sim.SetCalibrationText("CALIBRATION\r\n00FF00FF\r\n:00010CD0\r\n>");
    EXPECT_FALSE(tool.LoadCalibration(Link()));
    EXPECT_EQ(CalibrationReads(), 1u);
    EXPECT_EQ(ActiveRecord(tool), earlier);
    EXPECT_TRUE(tool.HasCalibrationForSerial());
    EXPECT_FALSE(fs::exists(calibrationFile));
}

TEST_P(CalibrationLoad, AFailedWriteToTheToolPassesThroughAndActivatesNothing)
{
    KeepOnComputer(Recalibrated(cal, 86400).RecordBytes());
    sim.SetCalibrationWriteReply(qvsim::ESimCalibrationWrite::NoQuestion);
    user.Press(qvp::answer::Yes);
    TQVTool tool(data.Path().string());
    ReadDigest(tool);
    // Caught by hand rather than with EXPECT_THROW so that the message can be checked; ADD_FAILURE
    // covers a load that returns normally.
    try {
        tool.LoadCalibration(Link());
        ADD_FAILURE() << "no exception";
    } catch (const EQVCommException& e) {
        EXPECT_EQ(e.Message(), "No response to send cal command.");
    }
    // Nothing was active in this new tool object before, and the copy that could not be sent is
    // not activated either.
    EXPECT_FALSE(tool.Calibration().IsActiveValid());
    EXPECT_EQ(sim.CalibrationRecord(), toolRecord);
}
