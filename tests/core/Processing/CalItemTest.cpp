/*
 * Checks how a calibration item gets its record from a tool's answer, from plain hex or from a
 * folder, and what it keeps when a load is refused. Sample records are turned into answer text and
 * loaded back, so that records, status texts and valid flags can be compared. The folder tests
 * also list the directory tree, which shows files that should not be there. The last tests order
 * items by time stamp and follow the program-wide pointer to the active calibration, which refers
 * to a record inside an item and must be gone once that item is destroyed.
 */
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/Calibration/ActiveCalibration.h"
#include "core/Calibration/CalibrationHex.h"
#include "core/Logging/LogManager.h"
#include "core/Processing/CalItem.h"
#include "tests/core/Calibration/CalFixture.h"
#include "tests/support/TempDir.h"

using namespace calfix;
namespace fs = std::filesystem;

namespace {

// Every path below `root`, to show that nothing else was written.
std::vector<std::string> Tree(const fs::path& root)
{
    // Directories are listed as well as files. The iterator promises no order, so the list is
    // sorted before it is compared with a literal one.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The helper returns a value, so it cannot use ASSERT, which needs a void function. A failed load
// is reported and the item is returned all the same, and the checks that follow in the caller may
// then fail too.
TCalItem LoadedItem(const std::string& serial, std::uint32_t stamp)
{
    TCalItem item;
    EXPECT_TRUE(item.LoadFromToolResponse(ToolAnswer(SampleRecord(serial, stamp)), serial)) << item.GetStatus();
    return item;
}

}  // namespace

TEST(CalItemToolResponse, AnswerWithZlibTrailerLoads)
{
    const CalibrationRecord record = SampleRecord("QV123", 1700000000);
    // The flag selects lower-case digits in the answer; the record must come out the same in
    // either case.
    for (const bool lower : {false, true}) {
        TCalItem item;
        ASSERT_TRUE(item.LoadFromToolResponse(ToolAnswer(record, true, lower), "QV123")) << item.GetStatus();
        EXPECT_TRUE(item.IsValid());
        EXPECT_EQ(item.GetStatus(), "Cal Loaded From Tool");
        EXPECT_EQ(item.GetSerialNumber(), "QV123");
        EXPECT_EQ(item.GetRecord(), record);
    }
}

TEST(CalItemToolResponse, OneChangedDigitIsRefused)
{
    // The data begins after the first line end, and the last colon opens the trailer, whose eight
    // digits are at colon + 1 to colon + 8.
    const std::string good = ToolAnswer(SampleRecord("QV123", 1700000000));
    const std::size_t dataStart = good.find('\n') + 1;
    const std::size_t colon = good.rfind(':');
    // A digit of the data (not the serial, whose change would be caught
    // anyway) and each digit of the trailer, moved to another hex digit.
    std::vector<std::size_t> positions = {dataStart + 2 * 600, dataStart + 2 * 3000 + 1};
    for (std::size_t p = colon + 1; p < colon + 9; ++p)
        positions.push_back(p);
    for (const std::size_t p : positions) {
        std::string bad = good;
        // A 7 becomes 8 and everything else becomes 7, so the character always changes and the new
        // one is always a hex digit. The refusal then has to come from the checksum.
        bad[p] = bad[p] == '7' ? '8' : '7';
        TCalItem item;
        EXPECT_FALSE(item.LoadFromToolResponse(bad, "QV123")) << "position " << p;
        EXPECT_EQ(item.GetStatus(), "Unable To Extract Calibration From Tool Response") << "position " << p;
        EXPECT_FALSE(item.IsValid());
    }
}

TEST(CalItemToolResponse, ZeroRecordHasTheTrailerOfTheExample)
{
    CalibrationRecord zeros;
    zeros.Fill(0);
    // Over zero bytes the first Adler-32 sum stays 1 and the second grows by 1 for each byte. A
    // record of 3280 bytes gives 3280, or 0x0CD0, and the trailer shows the first sum before the
    // second.
    EXPECT_EQ(ZlibTrailer(zeros), ":00010cd0");
    CalibrationRecord r;
    EXPECT_EQ(ParseCalibrationHex(ToolAnswer(zeros), r), 0);
    // Upper-case digits and a line end after the trailer are accepted as well. The parser returns
    // 0 for a good answer and 1 for the wrong sum in the last check.
    std::string upper = ToolAnswer(zeros, false) + ":00010CD0\r\n";
    EXPECT_EQ(ParseCalibrationHex(upper, r), 0);
    EXPECT_EQ(r, zeros);
    EXPECT_EQ(ParseCalibrationHex(ToolAnswer(zeros, false) + ":00010cd1", r), 1);
}

TEST(CalItemToolResponse, MissingTrailerIsAcceptedWithAWarningInTheSoftwareLog)
{
    TTempDir dir;
    TLogManager::Instance().StartLogs(dir.Path().string(), true, false, false);
    const CalibrationRecord record = SampleRecord("QV123", 1700000000);
    TCalItem item;
    // The result is kept and asserted after StopLogs, because a failing ASSERT leaves the test at
    // once and would leave the shared log manager running. Stopping first also means that the
    // files are read when logging has ended.
    const bool loaded = item.LoadFromToolResponse(ToolAnswer(record, false), "QV123");
    TLogManager::Instance().StopLogs();
    ASSERT_TRUE(loaded) << item.GetStatus();
    EXPECT_EQ(item.GetRecord(), record);

    std::string log;
    for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
        if (e.path().string().find("#Software.txt") != std::string::npos)
            log += ReadFileBytes(e.path());
    EXPECT_NE(log.find("Calibration Response Has No Checksum"), std::string::npos) << log;
}

TEST(CalItemToolResponse, RefusalsTable)
{
    const CalibrationRecord record = SampleRecord("QV123", 1700000000);
    const std::string good = ToolAnswer(record);
    const std::size_t dataStart = good.find('\n') + 1;
    CalibrationRecord noStamp = record;
    // The loader takes a stamp of 0xFFFFFFFF at offset 492 as no stamp. ToolAnswer builds its
    // checksum from the changed record, so the format check is what refuses it.
    PutUInt32(noStamp, 492, 0xFFFFFFFFu);
    // The status tells how far a load got: serial number, length, extraction or conversion, then
    // the record's own contents. At 6449 characters the answer is too short; 6450 pass that check,
    // but as plain hex they are still not a whole record of 6560 digits. The serial must match the
    // record exactly, including its case.
    struct Case {
        const char* name;
        std::string response;
        std::string serial;
        std::string status;
    } const cases[] = {
        {"no serial", good, "", "Serial Number Not Set"},
        {"path in serial", good, "../x", "Invalid Serial Number"},
        {"slash in serial", good, "a/b", "Invalid Serial Number"},
        {"serial too long", good, "QV1234567", "Invalid Serial Number"},
        {"blank in serial", good, "QV 12", "Invalid Serial Number"},
        {"6449 characters", good.substr(0, 6449), "QV123", "Cal Response Too Short"},
        {"line form cut short", good.substr(0, 6500), "QV123", "Unable To Extract Calibration From Tool Response"},
        {"non-hex in the data", good.substr(0, dataStart + 10) + "G" + good.substr(dataStart + 11), "QV123",
         "Unable To Extract Calibration From Tool Response"},
        {"blank in the data", good.substr(0, dataStart + 10) + " " + good.substr(dataStart + 11), "QV123",
         "Unable To Extract Calibration From Tool Response"},
        {"bare LF line ends", [&] {
             std::string s = good;
             // Each pass removes one CR, so the search runs out of CR LF pairs and the loop ends.
             // It starts at dataStart, which leaves the end of the first line as it was.
             for (std::size_t p; (p = s.find("\r\n", dataStart)) != std::string::npos;)
                 s.erase(p, 1);
             return s;
         }(),
         "QV123", "Unable To Extract Calibration From Tool Response"},
        {"serial differs in case", good, "qv123", "Cal Format Incorrect"},
        {"serial differs", good, "QV124", "Cal Format Incorrect"},
        {"no time stamp", ToolAnswer(noStamp), "QV123", "Cal Format Incorrect"},
        {"plain hex of 6450 characters", std::string(6450, 'A'), "QV123", "Cannot Convert Cal String To Bytes"},
        {"plain hex with a non-hex character", [&] {
             TCalItem valid = LoadedItem("QV123", 1700000000);
             std::string s = valid.GetHexText();
             // The text keeps its full 6560 characters, so the single bad digit is the only reason
             // to refuse it.
             s[4000] = 'x';
             return s;
         }(),
         "QV123", "Cannot Convert Cal String To Bytes"},
    };
    for (const auto& c : cases) {
        // The item starts with another serial and stamp than the answers carry, so a load that
        // failed halfway and had already stored something would show. The record is copied first,
        // because the comparison needs its state from before the call.
        TCalItem item = LoadedItem("QV999", 5);
        const CalibrationRecord before = item.GetRecord();
        EXPECT_FALSE(item.LoadFromToolResponse(c.response, c.serial)) << c.name;
        EXPECT_EQ(item.GetStatus(), c.status) << c.name;
        EXPECT_TRUE(item.IsValid()) << c.name << ": a failed load leaves the valid flag";
        EXPECT_EQ(item.GetRecord(), before) << c.name << ": a failed load leaves the record";
        EXPECT_EQ(item.GetSerialNumber(), "QV999") << c.name;
    }
    // An item that never held a record must stay invalid after a refusal; the loop above shows the
    // other half, that a valid one stays valid.
    TCalItem fresh;
    EXPECT_FALSE(fresh.LoadFromToolResponse(good.substr(0, 6449), "QV123"));
    EXPECT_FALSE(fresh.IsValid());
}

TEST(CalItemHexText, RoundTripsThroughThePlainForm)
{
    TCalItem empty;
    EXPECT_EQ(empty.GetHexText(), "NULL");

    const TCalItem item = LoadedItem("QV123", 1700000000);
    const std::string hex = item.GetHexText();
    // Two digits for each of the 3280 record bytes. The character check below also shows that this
    // form has no line ends and no checksum trailer.
    ASSERT_EQ(hex.size(), 6560u);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(hex.substr(0, 12), "5E5156313233") << "'^' then \"QV123\"";

    TCalItem back;
    // The same loader takes both forms, so text from GetHexText can be loaded again without the
    // framing that a tool adds.
    ASSERT_TRUE(back.LoadFromToolResponse(hex, "QV123")) << back.GetStatus();
    EXPECT_EQ(back.GetRecord(), item.GetRecord());
    EXPECT_EQ(back.GetHexText(), hex);
}

TEST(CalItemFolder, SaveThenLoadGivesTheSameRecord)
{
    TTempDir dir;
    const std::string folder = dir / "data/Calibrations";
    TCalItem item = LoadedItem("QV123", 1700000000);
    // Neither data nor Calibrations exists yet, so saving has to create both levels. The tree must
    // then hold these two folders and one file, with nothing left from the writing.
    ASSERT_TRUE(item.SaveToFolder(folder));
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"data", "data/Calibrations", "data/Calibrations/QV123.calb"}));
    EXPECT_EQ(item.GetRecord().Kind(), '^');

    TCalItem loaded;
    ASSERT_TRUE(loaded.LoadFromFolder(folder, "QV123"));
    EXPECT_EQ(loaded.GetStatus(), "Calibration Loaded From File");
    EXPECT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.GetSerialNumber(), "QV123");
    EXPECT_EQ(loaded.GetRecord(), item.GetRecord());
    EXPECT_TRUE(loaded.IsSameAs(item));
}

TEST(CalItemFolder, SaveReplacesTheOldFileWholeAndLeavesNoTemporaryFile)
{
    TTempDir dir;
    const std::string folder = dir / "Calibrations";
    TCalItem older = LoadedItem("QV123", 1600000000);
    ASSERT_TRUE(older.SaveToFolder(folder));
    TCalItem newer = LoadedItem("QV123", 1700000000);
    ASSERT_TRUE(newer.SaveToFolder(folder));
    // Comparing the complete tree, and not just looking for the file, is what would reveal a
    // leftover temporary file under whatever name.
    EXPECT_EQ(Tree(dir.Path()), (std::vector<std::string>{"Calibrations", "Calibrations/QV123.calb"}));
    const std::string bytes = ReadFileBytes(dir.Path() / "Calibrations/QV123.calb");
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(newer.GetRecord().Bytes.data()), bytes.size()));
}

TEST(CalItemFolder, FailedSaveKeepsTheOldFile)
{
    TTempDir dir;
    const std::string folder = dir / "Calibrations";
    // A folder where the file should be cannot be replaced; nothing is lost
    // and no temporary file stays behind.
    fs::create_directories(folder + "/QV123.calb/keep");
    TCalItem item = LoadedItem("QV123", 1700000000);
    // The entry inside QV123.calb keeps that folder from being empty, so it cannot be removed the
    // way an empty one could. The save has to fail and leave the tree as it was.
    EXPECT_FALSE(item.SaveToFolder(folder));
    EXPECT_EQ(Tree(dir.Path()),
              (std::vector<std::string>{"Calibrations", "Calibrations/QV123.calb", "Calibrations/QV123.calb/keep"}));
}

TEST(CalItemFolder, NoFileLeavesTheItemInvalidWithReturnValueOne)
{
    TTempDir dir;
    TCalItem item = LoadedItem("QV123", 1700000000);
    EXPECT_FALSE(item.LoadFromFolder(dir.Path().string(), "QV123"));
    // A failed load from a folder clears the valid flag even though the item held a good record
    // before. This differs from LoadFromToolResponse, which leaves a valid item valid.
    EXPECT_FALSE(item.IsValid());
    const std::string status = item.GetStatus();
    EXPECT_EQ(status, "Could not open calibration file " + (dir / "QV123") + ".calb or " + (dir / "QV123") +
                          ".cal Return Value: 1");

    TCalItem noSerial;
    // An empty serial gets a status of its own, without the file names and return value of a
    // failed search.
    EXPECT_FALSE(noSerial.LoadFromFolder(dir.Path().string(), ""));
    EXPECT_EQ(noSerial.GetStatus(), "Serial Number Not Set");
}

TEST(CalItemFolder, HostileSerialNumbersNeverReachTheFileSystem)
{
    TTempDir dir;
    const fs::path data = dir.Path() / "data";
    const std::string folder = (data / "Calibrations").string();
    fs::create_directories(folder);
    // Files a hostile serial would reach.
    WriteFileBytes(data / "x.cal", FirstLines(FourGyroLines(), 31));
    WriteFileBytes(dir.Path() / "x.cal", FirstLines(FourGyroLines(), 31));
    const auto before = Tree(dir.Path());

    // From data/Calibrations, "../x" leads to data/x.cal and "../../x" to the x.cal at the top,
    // both of which exist, so a load that followed the path would find a file. The string with a
    // NUL needs its length given, or it would end after the "a".
    for (const std::string& serial : std::vector<std::string>{"../x", "../../x", "a/b", "/etc/x", "..", ".", "x\\y", "ab\ncd",
                                     std::string("a\0b", 3), "123456789"}) {
        TCalItem item;
        EXPECT_FALSE(item.LoadFromFolder(folder, serial)) << serial;
        EXPECT_FALSE(item.IsValid()) << serial;
        EXPECT_EQ(item.GetStatus(), "Invalid Serial Number") << serial;
        // The record carries the same serial as the request, so the refusal cannot come from a
        // mismatch between the two.
        EXPECT_FALSE(item.LoadFromToolResponse(ToolAnswer(SampleRecord(serial, 1)), serial)) << serial;
        // Both loads were refused, so the item has no valid record and saving must fail too.
        EXPECT_FALSE(item.SaveToFolder(folder)) << serial;
    }
    EXPECT_EQ(Tree(dir.Path()), before) << "nothing read into a .calb, written or deleted";
}

TEST(CalItemAge, CompareAgeAndIsOlderThan)
{
    const TCalItem older = LoadedItem("QV123", 1600000000);
    const TCalItem newer = LoadedItem("QV123", 1700000000);
    // A default item has no record. Against a valid one it counts as older, so the valid one wins
    // from either side; with two such items there is nothing to compare, and that case throws.
    const TCalItem invalid;
    EXPECT_EQ(older.CompareAge(newer), ECalAge::Older);
    EXPECT_TRUE(older.IsOlderThan(newer));
    EXPECT_EQ(newer.CompareAge(older), ECalAge::NotOlder);
    EXPECT_EQ(newer.CompareAge(newer), ECalAge::NotOlder);
    EXPECT_TRUE(invalid.IsOlderThan(newer));
    EXPECT_FALSE(newer.IsOlderThan(invalid));
    EXPECT_FALSE(newer.IsSameAs(invalid));
    EXPECT_TRUE(newer.IsSameAs(TCalItem(newer)));
    try {
        (void)invalid.IsOlderThan(TCalItem());
        // Reached only when the call returns normally. Without it a missing exception would let
        // the test pass unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No Valid Calibration Found");
    }
}

TEST(CalItemAge, SameStampDifferentContentsIsAConflictNotAnException)
{
    CalibrationRecord a = SampleRecord("QV123", 1700000000);
    CalibrationRecord b = a;
    // The time stamp takes the four bytes from 492 to 495, so a double written at 496 changes the
    // contents and leaves the stamp equal.
    PutDouble(b, 496, 1.5);
    TCalItem first, second;
    ASSERT_TRUE(first.LoadFromToolResponse(ToolAnswer(a), "QV123"));
    ASSERT_TRUE(second.LoadFromToolResponse(ToolAnswer(b), "QV123"));
    EXPECT_NO_THROW({
        EXPECT_EQ(first.CompareAge(second), ECalAge::Conflict);
        EXPECT_EQ(second.CompareAge(first), ECalAge::Conflict);
        EXPECT_FALSE(first.IsOlderThan(second));
    });
    EXPECT_FALSE(first.IsSameAs(second));
}

TEST(CalItemActive, MakeActivePublishesTheRecordAndADestroyedItemIsWithdrawn)
{
    {
        // The inner block ends the life of this item before the last check, which is how its
        // destructor gets tested.
        TCalItem a = LoadedItem("QV123", 1700000000);
        a.MakeActive();
        // The published pointer is the address of the item's own record and not of a copy. It is
        // good only while the item lives, and changes to the item show through it.
        EXPECT_EQ(GetActiveCalibration(), &a.GetRecord());
        EXPECT_TRUE(a.IsActive());
        TCalItem b(a);
        EXPECT_FALSE(b.IsActive()) << "a copy has a record of its own";
        // Assigning into the active item changes what the processing reads.
        TCalItem c = LoadedItem("QV777", 5);
        // Assign replaces record and serial in place, so the pointer published earlier now leads
        // to the new stamp 5 without another MakeActive.
        a.Assign(c);
        EXPECT_EQ(GetActiveCalibration()->Timestamp(), 5u);
        EXPECT_EQ(a.GetSerialNumber(), "QV777");
        EXPECT_EQ(a.GetStatus(), "Cal Loaded From Tool") << "Assign keeps the status";
        // Invalidate clears the status together with the valid flag, unlike Assign, which keeps
        // it.
        a.Invalidate();
        EXPECT_FALSE(a.IsValid());
        EXPECT_EQ(a.GetStatus(), "");
    }
    // The destroyed item must have withdrawn its pointer, or the processing would go on reading
    // memory that is no longer a record.
    EXPECT_EQ(GetActiveCalibration(), nullptr);
}
