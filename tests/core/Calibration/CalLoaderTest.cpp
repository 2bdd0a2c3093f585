/*
 * Runs LoadCalibration against real files in a temporary folder and checks the result code, the
 * status text, the delivered record, the boxes shown and what is left on disk. The inputs are a
 * ".cal" text and a binary ".calb" with the same base name, where the binary one is produced from
 * text by the library's own reader and writer. Differing matrix values, 1.01 and 1.5, reveal which
 * file was chosen. Boxes are answered from a script on a separate user-interface thread, so a
 * TScriptedBoxes must exist before a load that is expected to ask. The last test drives the text
 * reader with a stream that throws.
 */
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/Calibration/CalibrationFiles.h"
#include "platform/MessageBoxCodes.h"
#include "tests/core/Calibration/CalFixture.h"
#include "tests/support/FedFifo.h"
#include "tests/support/TempDir.h"

using namespace calfix;
namespace fs = std::filesystem;

namespace {

constexpr int Yes = qvp::answer::Yes;
constexpr int No = qvp::answer::No;

// The ".cal" text with its time stamp and one accelerometer value replaced.
std::string CalText(std::uint32_t stamp, const char* a00 = "1.01")
{
    auto lines = FourGyroLines();
    lines[2] = std::to_string(stamp) + " 2.5";
    lines[4].replace(0, 4, a00);
    return Join(lines);
}

CalibrationRecord Parse(const std::string& text)
{
    std::istringstream in(text);
    CalibrationRecord r;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(ReadCalibrationFile(in, r, nullptr), 0);
    return r;
}

// Writes base + ".calb" holding the record parsed from `text`.
void WriteCalb(const std::string& base, const std::string& text)
{
    CalibrationRecord r = Parse(text);
    // The stream is closed when the function returns, so the whole file is on disk before a test
    // loads it.
    std::ofstream out(base + ".calb", std::ios::binary);
    ASSERT_FALSE(WriteCalibrationFile(out, "QV123", r));
}

// Result is 0 when a record was delivered, 1 when no file was found and 2 when a file could not be
// read. Status can be non-empty with result 0, namely when the ".calb" could not be saved.
struct TLoad {
    int Result;
    CalibrationRecord Record;
    std::string Status;
};

TLoad Load(const std::string& base)
{
    TLoad l{};
    // Marks the record beforehand. Delivered records start with '^' or 'A', so a first byte still
    // 0x5A shows that the load did not touch the caller's record.
    l.Record.Fill(0x5A);
    l.Result = LoadCalibration(base, "QV123", l.Record, l.Status);
    return l;
}

double A00(const CalibrationRecord& r)
{
    return DoubleAt(r, 496);
}

}  // namespace

TEST(LoadCalibration, NoFileGivesOneAndNamesBothPaths)
{
    TTempDir dir;
    const std::string base = dir / "QV123";
    TScriptedBoxes boxes;
    const TLoad l = Load(base);
    EXPECT_EQ(l.Result, 1);
    EXPECT_EQ(l.Status, "Could not open calibration file " + base + ".calb or " + base + ".cal");
    EXPECT_EQ(l.Record.Bytes[0], 0x5A) << "nothing delivered";
    EXPECT_TRUE(boxes.Shown().empty());
}

// A pipe or a device named as a calibration file is no file: it is not
// opened (a pipe would hold the load until someone wrote to it).
TEST(LoadCalibration, APipeOrADeviceOfThatNameIsNoFile)
{
    TTempDir dir;
    const std::string base = dir / "QV123";
    TScriptedBoxes boxes;
    {
        // The pipe offers a complete valid text, so a loader that did open it would return a
        // record instead of 1.
        const TFedFifo pipe(base + ".cal", CalText(1700000000));
        // The link leads to a device that never reaches an end, so the check has to look at the
        // link's target and not at the link itself.
        std::filesystem::create_symlink("/dev/zero", base + ".calb");
        const TLoad l = Load(base);
        EXPECT_EQ(l.Result, 1);
        EXPECT_EQ(l.Status, "Could not open calibration file " + base + ".calb or " + base + ".cal");
        EXPECT_EQ(l.Record.Bytes[0], 0x5A) << "nothing delivered";
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(LoadCalibration, OnlyCalCreatesTheCalbAndDeliversThatRecord)
{
    TTempDir dir;
    const std::string base = dir / "QV123";
    WriteFileBytes(base + ".cal", CalText(1700000000));
    TScriptedBoxes boxes;
    const TLoad l = Load(base);
    ASSERT_EQ(l.Result, 0) << l.Status;
    EXPECT_EQ(l.Status, "");
    // The delivered record is the one that was written: it starts with '^' and carries the serial
    // number, whereas a record fresh from text starts with 'A' and has an empty one.
    EXPECT_EQ(l.Record.Bytes[0], '^');
    EXPECT_EQ(l.Record.SerialNumber(), "QV123");
    const std::string calb = ReadFileBytes(base + ".calb");
    ASSERT_EQ(calb.size(), CalibrationRecord::Size);
    EXPECT_EQ(calb, std::string(reinterpret_cast<const char*>(l.Record.Bytes.data()), CalibrationRecord::Size));
    EXPECT_TRUE(boxes.Shown().empty());
    // A second load finds both, equal: no question.
    const TLoad again = Load(base);
    EXPECT_EQ(again.Result, 0);
    EXPECT_EQ(again.Record, l.Record);
}

TEST(LoadCalibration, OnlyCalbIsDeliveredAsItIs)
{
    TTempDir dir;
    const std::string base = dir / "QV123";
    WriteCalb(base, CalText(1700000000));
    const TLoad l = Load(base);
    ASSERT_EQ(l.Result, 0);
    // The comparison covers the whole file, so a change to even one byte on the way through the
    // loader would show.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(l.Record.Bytes.data()), CalibrationRecord::Size),
              ReadFileBytes(base + ".calb"));
}

TEST(LoadCalibration, QuestionsWhenBothFilesDiffer)
{
    struct Case {
        const char* name;
        std::uint32_t calStamp;
        const char* calA00;
        std::vector<std::int32_t> answers;
        std::vector<std::string> questions;  // "cal" / "calb" stand for the two paths
        double wantA00;
        bool calbRewritten;
    } const cases[] = {
        {"calb newer, Yes", 1700000000, "1.01", {Yes}, {"newer:calb"}, 1.5, false},
        {"calb newer, No", 1700000000, "1.01", {No}, {"newer:calb"}, 1.01, false},
        {"cal newer, Yes, update Yes", 1800000000, "1.01", {Yes, Yes}, {"newer:cal", "update"}, 1.01, true},
        {"cal newer, Yes, update No", 1800000000, "1.01", {Yes, No}, {"newer:cal", "update"}, 1.01, false},
        {"cal newer, No", 1800000000, "1.01", {No}, {"newer:cal"}, 1.5, false},
        {"same stamp, Yes takes calb", 1750000000, "1.01", {Yes}, {"same"}, 1.5, false},
        {"same stamp, No takes cal", 1750000000, "1.01", {No}, {"same"}, 1.01, false},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string base = dir / "QV123";
        const std::string cal = base + ".cal";
        const std::string calb = base + ".calb";
        WriteFileBytes(cal, CalText(c.calStamp, c.calA00));
        WriteCalb(base, CalText(1750000000, "1.5 "));
        // Taken before the load, as the rows without a rewrite require the file to be byte for
        // byte the same afterwards.
        const std::string calbBefore = ReadFileBytes(calb);

        TScriptedBoxes boxes(c.answers);
        const TLoad l = Load(base);
        ASSERT_EQ(l.Result, 0) << c.name << ": " << l.Status;
        EXPECT_EQ(A00(l.Record), c.wantA00) << c.name;
        const auto shown = boxes.Shown();
        // Must stop the test on a mismatch, since the loop below indexes the shown boxes by the
        // expected count.
        ASSERT_EQ(shown.size(), c.questions.size()) << c.name;
        for (std::size_t i = 0; i < c.questions.size(); ++i) {
            const std::string& q = c.questions[i];
            std::string want;
            if (q == "newer:calb")
                want = "Found calibration " + calb + " that is more recent than " + cal +
                       ".\nShould I use the more recent calibration?";
            else if (q == "newer:cal")
                want = "Found calibration " + cal + " that is more recent than " + calb +
                       ".\nShould I use the more recent calibration?";
            else if (q == "update")
                want = "Should I update the " + calb + " file to the newer version?";
            else
                want = "Found calibration " + cal + " different from " + calb +
                       " but with the same time stamp.\nShould I use the latter file?";
            EXPECT_EQ(shown[i].Text, want) << c.name;
            EXPECT_EQ(shown[i].Caption, "Confirm?");
            // 36 is 4 for the Yes/No buttons plus 32 for the question icon. No default-button bit
            // is set, which makes the first button, Yes, the default.
            EXPECT_EQ(shown[i].Flags, 36) << "Yes/No, question icon, Yes the default";
        }
        const std::string calbAfter = ReadFileBytes(calb);
        if (c.calbRewritten) {
            ASSERT_EQ(calbAfter.size(), CalibrationRecord::Size);
            // After an update the caller's record and the file agree completely, including the
            // leading '^'.
            EXPECT_EQ(calbAfter, std::string(reinterpret_cast<const char*>(l.Record.Bytes.data()), calbAfter.size()))
                << c.name;
            EXPECT_EQ(calbAfter[0], '^');
        } else {
            EXPECT_EQ(calbAfter, calbBefore) << c.name;
        }
    }
}

TEST(LoadCalibration, UnreadableFileGivesTwoAndDeliversNothing)
{
    struct Case {
        const char* name;
        const char* ext;
        std::string bytes;
        const char* status;
    } const cases[] = {
        {"five gyro scale factors", ".cal",
         [] {
             auto l = FourGyroLines();
             l[32] = "1 2 3 4 5";
             return Join(l);
         }(),
         "Error reading (.cal) calibration file "},
        {"truncated text", ".cal", FirstLines(FourGyroLines(), 20), "Error reading (.cal) calibration file "},
        {"truncated calb", ".calb", std::string("^QV123") + std::string(100, '\0'),
         "Error reading (.calb) calibration file "},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const std::string base = dir / "QV123";
        WriteFileBytes(base + c.ext, c.bytes);
        TScriptedBoxes boxes;
        const TLoad l = Load(base);
        EXPECT_EQ(l.Result, 2) << c.name;
        EXPECT_EQ(l.Status, c.status + base + c.ext) << c.name;
        EXPECT_EQ(l.Record.Bytes[0], 0x5A) << c.name;
        // The name check matters because in the ".calb" row the test itself has put that file
        // there.
        EXPECT_FALSE(fs::exists(base + ".calb") && std::string(c.ext) == ".cal") << "no .calb from a bad .cal";
        EXPECT_TRUE(boxes.Shown().empty()) << "a malformed file is not a program error";
    }
}

TEST(LoadCalibration, CalbThatCannotBeWrittenStillDeliversTheCalRecordWithAStatus)
{
    TTempDir dir;
    // A 256-byte ".calb" name is too long to create (its 255-byte ".cal" is read).
    const std::string longBase = dir / std::string(251, 'q');
    // A non-empty folder in the way of the ".calb" file cannot be replaced.
    const std::string blockedBase = dir / "QV123";
    fs::create_directories(blockedBase + ".calb/inside");
    // The two rows fail at different stages and so expect different texts: the long name cannot be
    // created at all, while the blocked one fails when the finished file should take its place.
    struct Case {
        std::string base;
        std::string status;
    } const cases[] = {
        {longBase, "Could not open new-style calibration file " + longBase + ".calb"},
        {blockedBase, "Error saving calibration file " + blockedBase + ".calb"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(c.base + ".cal", CalText(1700000000));
        TScriptedBoxes boxes;
        const TLoad l = Load(c.base);
        // Failing to save the binary copy does not fail the load, because the text was read
        // successfully; the problem is told through Status alone.
        EXPECT_EQ(l.Result, 0) << c.status;
        EXPECT_EQ(l.Status, c.status);
        EXPECT_EQ(A00(l.Record), 1.01);
        EXPECT_EQ(l.Record.Bytes[0], 'A') << "the record is unchanged when nothing was written";
    }
    EXPECT_TRUE(fs::is_directory(blockedBase + ".calb/inside"));
    // Searches for ".calb." with a trailing dot, which a leftover temporary name would contain.
    // The blocking folder "QV123.calb" does not match.
    for (const auto& e : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().string().find(".calb."), std::string::npos) << "temporary file left: " << e.path();
}

TEST(LoadCalibration, FailedCalbRewriteKeepsTheChosenCalAndSaysSo)
{
    TTempDir dir;
    const std::string base = dir / "QV123";
    WriteFileBytes(base + ".cal", CalText(1800000000));
    WriteCalb(base, CalText(1700000000, "1.5 "));
    const std::string calbBefore = ReadFileBytes(base + ".calb");
    TScriptedBoxes boxes({Yes, Yes});
    // Files this process writes may not grow past a kilobyte meanwhile (root
    // too): the new ".calb" cannot be written. The signal that would end the
    // process is ignored, so the write fails instead.
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // A record takes 3280 bytes, so writing it fails at 1024, while reading the files is not
    // limited. Lowering just the soft limit, with the hard one kept, allows the process to raise
    // it again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TLoad l = Load(base);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and handler are restored before the checks, so that a failing check can still write
    // its output and later tests run under normal conditions.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(l.Result, 0);
    EXPECT_EQ(l.Status, "Error saving calibration file " + base + ".calb");
    EXPECT_EQ(A00(l.Record), 1.01);
    // The old file has to survive a failed rewrite in full, which rules out truncating it before
    // the new contents are complete.
    EXPECT_EQ(ReadFileBytes(base + ".calb"), calbBefore);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST(LoadCalibration, QuestionsFromAWorkerAreShownOnTheUserInterfaceThread)
{
    TTempDir dir;
    const std::string base = dir / "QV123";
    WriteFileBytes(base + ".cal", CalText(1800000000));
    WriteCalb(base, CalText(1700000000, "1.5 "));
    TScriptedBoxes boxes({Yes, No});
    TLoad l{};
    std::thread worker([&] { l = Load(base); });
    // The test's main thread waits here and cannot serve the boxes itself. The join also makes it
    // valid to read l afterwards without a lock.
    worker.join();
    EXPECT_EQ(l.Result, 0);
    EXPECT_EQ(A00(l.Record), 1.01);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown)
        EXPECT_EQ(box.Thread, boxes.UiThreadId());
}

TEST(LoadCalibration, WithoutAnswerTheQuestionsCountAsNo)
{
    TTempDir dir;
    const std::string base = dir / "QV123";
    WriteFileBytes(base + ".cal", CalText(1800000000));
    WriteCalb(base, CalText(1700000000, "1.5 "));
    // No user interface installed: "use the more recent calibration?" is not
    // agreed to, so the ".calb" stays in use and untouched.
    const std::string calbBefore = ReadFileBytes(base + ".calb");
    const TLoad l = Load(base);
    EXPECT_EQ(l.Result, 0);
    EXPECT_EQ(A00(l.Record), 1.5);
    EXPECT_EQ(ReadFileBytes(base + ".calb"), calbBefore);
}

namespace {

// The buffer has no get area, so the first attempt to read a character calls underflow and throws.
class TFailingBuffer : public std::streambuf {
protected:
    int_type underflow() override { throw std::runtime_error("device vanished"); }
};

}  // namespace

TEST(CalibrationLibraryError, UnexpectedFailureIsReportedOnTheUserInterfaceThreadAndGivesTheErrorValue)
{
    TScriptedBoxes boxes({qvp::answer::Ok});
    TFailingBuffer buffer;
    std::istream in(&buffer);
    CalibrationRecord r;
    // Starts at a value the call is not expected to return, so the 1 checked below must come from
    // ReadCalibrationFile. An exception leaving the worker's function would end the whole process.
    int result = -1;
    std::thread worker([&] { result = ReadCalibrationFile(in, r, nullptr); });
    worker.join();
    EXPECT_EQ(result, 1);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Program Error");
    EXPECT_EQ(shown[0].Flags, qvp::mb::Ok);
    EXPECT_EQ(shown[0].Thread, boxes.UiThreadId());
    // The text consists of this prefix, a source line number and the suffix with the exception's
    // own message. The number changes when the reader is edited, so it is cut out and merely
    // required to be positive.
    const std::string prefix = "Exception caught: ..\\lib\\common\\KR7Calib:";
    const std::string suffix = "; device vanished";
    // Searching backwards from position 0 can match at the very start only, so this tests for a
    // prefix. It has to stop the test on failure, because the substr and stoi below rely on it.
    ASSERT_EQ(shown[0].Text.rfind(prefix, 0), 0u) << shown[0].Text;
    const std::string line = shown[0].Text.substr(prefix.size(), shown[0].Text.size() - prefix.size() - suffix.size());
    EXPECT_GT(std::stoi(line), 0) << shown[0].Text;
    EXPECT_EQ(shown[0].Text.substr(shown[0].Text.size() - suffix.size()), suffix);
}
