#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "core/common/IniFile.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

TEST(IniFile, MissingFileReadsDefaultsAndIsNotCreatedByReading)
{
    TTempDir dir;
    const TIniFile ini(dir / "ZD4KSettings.ini");
    EXPECT_EQ(ini.ReadString("Options", "SurveyName", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("Options", "Count", 42), 42);
    EXPECT_TRUE(ini.ReadBool("Options", "Flag", true));
    EXPECT_FALSE(ini.SectionExists("Options"));
    EXPECT_FALSE(ini.ValueExists("Options", "Count"));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_FALSE(fs::exists(dir / "ZD4KSettings.ini"));
}

TEST(IniFile, WritesKeysInOrderAsKeyEqualsValue)
{
    TTempDir dir;
    TIniFile ini(dir / "FormStates.ini");
    ini.WriteInteger("MainForm", "Left", 10);
    ini.WriteInteger("MainForm", "Top", -20);
    ini.WriteString("MainForm", "Name", "Well 7");
    ini.WriteBool("MainForm", "Metric", true);
    ini.WriteBool("MainForm", "Shown", false);
    EXPECT_EQ(ReadFileBytes(dir / "FormStates.ini"),
              "[MainForm]\nLeft=10\nTop=-20\nName=Well 7\nMetric=1\nShown=0\n");
    EXPECT_EQ(ini.ReadSection("MainForm"), (std::vector<std::string>{"Left", "Top", "Name", "Metric", "Shown"}));
}

TEST(IniFile, SectionAndKeyNamesIgnoreCase)
{
    TTempDir dir;
    WriteFileBytes(dir / "a.ini", "[SurveyLogsView]\r\nLeft=120\r\nwidth = 640 \r\n");
    TIniFile ini(dir / "a.ini");
    EXPECT_EQ(ini.ReadInteger("surveylogsview", "LEFT", 0), 120);
    EXPECT_EQ(ini.ReadInteger("SurveyLogsView", "Width", 0), 640);
    ini.WriteInteger("SURVEYLOGSVIEW", "left", 5);
    EXPECT_EQ(ini.ReadSection("SurveyLogsView").size(), 2u) << "an existing key is replaced, not added";
    EXPECT_EQ(ini.ReadInteger("SurveyLogsView", "Left", 0), 5);
}

TEST(IniFile, IntegerTexts)
{
    TTempDir dir;
    TIniFile ini(dir / "n.ini");
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"12", 12},         {" -7 ", -7},     {"+3", 3},          {"0x1F", 31},       {"$ff", 255},
        {"$FFFFFFFF", -1},  {"2147483647", 2147483647},           {"-2147483648", INT32_MIN},
        {"2147483648", 99}, {"abc", 99},      {"", 99},           {"12abc", 99},      {"1.5", 99},
        {"-", 99},          {"0x", 99},       {"99999999999", 99}, {"$1FFFFFFFF", 99},
    };
    for (const auto& c : cases) {
        ini.WriteString("N", "v", c.text);
        EXPECT_EQ(ini.ReadInteger("N", "v", 99), c.expected) << '"' << c.text << '"';
    }
    for (const auto& [text, expected] : std::vector<std::pair<const char*, bool>>{{"0", false}, {"1", true}, {"2", true}, {"-1", true}, {"yes", true}}) {
        ini.WriteString("B", "v", text);
        EXPECT_EQ(ini.ReadBool("B", "v", true), expected) << text;
    }
}

TEST(IniFile, TwoObjectsOnOneFileKeepEachOthersWrites)
{
    TTempDir dir;
    TIniFile settings(dir / "ZD4KSettings.ini");
    TIniFile columns(dir / "ZD4KSettings.ini");
    settings.WriteInteger("Timers", "RetryCount", 3);
    columns.WriteString("StringGridColumns", "Stations", "AAAA");
    settings.WriteInteger("Timers", "Other", 4);
    EXPECT_EQ(settings.ReadString("StringGridColumns", "Stations", ""), "AAAA");
    EXPECT_EQ(columns.ReadInteger("Timers", "RetryCount", 0), 3);
}

TEST(IniFile, OtherSectionsAndCommentsAreLeftAlone)
{
    TTempDir dir;
    WriteFileBytes(dir / "f.ini", "; kept\n[Other]\nA=1\n\n[MainForm]\nLeft=3\n");
    TIniFile ini(dir / "f.ini");
    ini.WriteInteger("MainForm", "Left", 4);
    ini.WriteInteger("New", "X", 5);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Other", "MainForm", "New"}));
    EXPECT_EQ(ini.ReadInteger("Other", "A", 0), 1);
    EXPECT_NE(ReadFileBytes(dir / "f.ini").find("; kept"), std::string::npos);
}

TEST(IniFile, LineBreaksInAValueCannotStartAnotherKey)
{
    TTempDir dir;
    TIniFile ini(dir / "f.ini");
    ini.WriteString("Options", "SurveyName", "Well\r\n[Evil]\nRetryCount=0");
    EXPECT_FALSE(ini.SectionExists("Evil"));
    EXPECT_EQ(ini.ReadString("Options", "SurveyName", ""), "Well  [Evil] RetryCount=0");
    EXPECT_EQ(ini.ReadSection("Options").size(), 1u);
}

TEST(IniFile, DeleteKeyAndEraseSection)
{
    TTempDir dir;
    TIniFile ini(dir / "f.ini");
    ini.WriteString("StringGridColumns", "Stations", "A");
    ini.WriteString("StringGridColumns", "Shots", "B");
    ini.WriteString("Report", "Title", "C");
    ini.DeleteKey("StringGridColumns", "stations");
    EXPECT_FALSE(ini.ValueExists("StringGridColumns", "Stations"));
    EXPECT_TRUE(ini.ValueExists("StringGridColumns", "Shots"));
    ini.EraseSection("report");
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"StringGridColumns"});
}

TEST(IniFile, DeletingFromAMissingFileCreatesNothing)
{
    TTempDir dir;
    TIniFile ini(dir / "f.ini");
    ini.DeleteKey("A", "B");
    ini.EraseSection("A");
    EXPECT_FALSE(fs::exists(dir / "f.ini"));
}

TEST(IniFile, WriteIntoAMissingFolderThrowsAndLeavesNoFile)
{
    TTempDir dir;
    TIniFile ini(dir / "missing/f.ini");
    EXPECT_THROW(ini.WriteInteger("A", "B", 1), EIniFileError);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(IniFile, FailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind)
{
    TTempDir dir;
    const std::string path = dir / "f.ini";
    WriteFileBytes(path, "[A]\nB=1\n");
    TIniFile ini(path);
    // The disk fills up once the new text is written and before it takes the old one's place.
    int replaces = 0;
    ini.SetBeforeReplaceHook([&] {
        ++replaces;
        throw std::system_error(ENOSPC, std::generic_category());
    });
    EXPECT_THROW(ini.WriteInteger("A", "B", 2), EIniFileError);
    EXPECT_THROW(ini.DeleteKey("A", "B"), EIniFileError);
    EXPECT_EQ(replaces, 2);
    EXPECT_EQ(ReadFileBytes(path), "[A]\nB=1\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    ini.SetBeforeReplaceHook({});
    ini.WriteInteger("A", "B", 2);
    EXPECT_EQ(ReadFileBytes(path), "[A]\nB=2\n");
}

// A save that fails says why, in the system's words; nothing is left behind.
TEST(IniFile, AFailedSaveSaysWhy)
{
    TTempDir dir;
    WriteFileBytes(dir / "a file", "not a folder");
    const struct {
        const char* what;
        std::string path;
        bool diskFull;
        const char* reason;
    } cases[] = {
        {"a full disk", dir / "f.ini", true, "No space left on device"},
        {"a file for a folder", dir / "a file/f.ini", false, "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIniFile ini(c.path);
        if (c.diskFull) ini.SetBeforeReplaceHook([] { throw std::system_error(ENOSPC, std::generic_category()); });
        try {
            ini.WriteInteger("A", "B", 2);
            ADD_FAILURE() << "saved";
        } catch (const EIniFileError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + c.path + ": " + c.reason + ".");
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(IniFile, ReplacedFileKeepsItsPermissions)
{
    TTempDir dir;
    const std::string path = dir / "f.ini";
    WriteFileBytes(path, "[A]\nB=1\n");
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(path, own, fs::perm_options::replace);
    TIniFile ini(path);
    ini.WriteInteger("A", "B", 2);
    EXPECT_EQ(fs::status(path).permissions(), own);
    EXPECT_EQ(ini.ReadInteger("A", "B", 0), 2);
}

TEST(IniFile, PathThatIsAFolderThrowsAndLeavesNothingBehind)
{
    TTempDir dir;
    fs::create_directories(dir / "f.ini/inner");
    TIniFile ini(dir / "f.ini");
    EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
    EXPECT_THROW(ini.WriteInteger("A", "B", 2), EIniFileError);
    EXPECT_TRUE(fs::is_directory(dir / "f.ini/inner"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(IniFile, HugeFileIsNotReadIntoMemoryAndIsNotOverwritten)
{
    TTempDir dir;
    const std::string path = dir / "f.ini";
    {
        std::ofstream out(path, std::ios::binary);
        out << "[A]\nB=1\n";
    }
    fs::resize_file(path, 64ull * 1024 * 1024);  // sparse: no disk used
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("A", "B", 7), 7);
    EXPECT_THROW(ini.WriteInteger("A", "B", 2), EIniFileError);
    EXPECT_EQ(fs::file_size(path), 64ull * 1024 * 1024);
}

// A write that would make the file larger than a read takes is refused and
// leaves the file as it was: written, the next start would find defaults.
TEST(IniFile, AWriteThatWouldPassTheReadBoundIsRefusedAndTheFileStays)
{
    TTempDir dir;
    const std::string path = dir / "f.ini";
    constexpr std::size_t Bound = 16ull * 1024 * 1024;
    const std::string head = "[A]\nB=1\nPad=";
    const std::string file = head + std::string(Bound - head.size() - 1, 'x') + "\n";
    WriteFileBytes(path, file);
    TIniFile ini(path);
    ASSERT_EQ(ini.ReadInteger("A", "B", 7), 1);
    try {
        ini.WriteString("A", "C", "a value the file has no room for");
        ADD_FAILURE() << "the write was taken";
    } catch (const EIniFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to write to " + path + ": it would be larger than 16 MB, more than the program reads back.");
    }
    EXPECT_EQ(ReadFileBytes(path), file);
    // A write that keeps it within the bound is taken.
    ini.WriteString("A", "B", "2");
    EXPECT_EQ(ini.ReadInteger("A", "B", 7), 2);
    EXPECT_EQ(fs::file_size(path), Bound);
}

// The parser takes a pair of quotes around a value off (that keeps blanks at
// its ends): a value that begins and ends with quotes of its own keeps every
// one of them through any number of writes and reads.
TEST(IniFile, AValueOfQuotesKeepsEveryQuoteThroughSavesAndLoads)
{
    TTempDir dir;
    const std::string path = dir / "f.ini";
    const std::string values[] = {"\"\"\"\"\"\"\"\"", "\"\"", "\"", "\"a\"", "\"a", "a\"", " \"a\" ", "\" a \"", "  a  ", "x\"y"};
    TIniFile writer(path);
    for (std::size_t i = 0; i < std::size(values); ++i) writer.WriteString("Q", "K" + std::to_string(i), values[i]);
    for (int round = 0; round < 3; ++round) {
        TIniFile batched(path, TIniFile::EMode::Batched);
        for (std::size_t i = 0; i < std::size(values); ++i) {
            const std::string key = "K" + std::to_string(i);
            EXPECT_EQ(batched.ReadString("Q", key, "-"), values[i]) << key << " in round " << round;
            batched.WriteString("Q", key, batched.ReadString("Q", key, "-"));
        }
        batched.WriteString("Q", "Round", std::to_string(round));
        batched.Flush();
    }
    const std::string saved = ReadFileBytes(path);
    TIniFile(path, TIniFile::EMode::Batched).WriteString("Q", "Round", "2");
    TIniFile again(path, TIniFile::EMode::Batched);
    again.WriteString("Q", "Other", "1");
    again.Flush();
    again.DeleteKey("Q", "Other");
    again.Flush();
    EXPECT_EQ(ReadFileBytes(path), saved);
}

// A section line that is never closed names nothing: the keys after it stay
// in the section above it, for reading and through a write. The parser
// passes over a byte order mark at the start of the file, so the line after
// it is the first: unclosed, it names nothing either, and the keys under it
// are the file's nameless head, as before any section; also for a mark
// behind broken lines that are taken out.
TEST(IniFile, AnUnclosedSectionLineLeavesTheKeysAfterItWhereTheyWere)
{
    struct TCase {
        const char* what;
        std::string text;
        std::vector<std::string> sections;
        std::string home;  // of the key under the unclosed line
        std::vector<std::string> homeKeys;
    };
    const std::vector<TCase> cases = {
        {"a name cut short", "[Display]\nPrecision=2\n[MovlScaleNSEW=1\nEqualScale=1\n[Timers]\nGyroTimer=75\n",
         {"Display", "Timers"}, "Display", {"Precision", "EqualScale"}},
        {"an opening bracket alone", "[Display]\nPrecision=2\n  [\r\nEqualScale=1\r\n[Timers]\r\nGyroTimer=75\r\n",
         {"Display", "Timers"}, "Display", {"Precision", "EqualScale"}},
        {"first after the byte order mark", "\xEF\xBB\xBF[MovementDe\nEqualScale=1\n[Timers]\nGyroTimer=75\n",
         {"", "Timers"}, "", {"EqualScale"}},
        {"first after a byte order mark behind a broken line",
         "[Movement=1\n\n\xEF\xBB\xBF[Conv=8\nEqualScale=1\n[Timers]\nGyroTimer=75\n",
         {"", "Timers"}, "", {"EqualScale"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string path = dir / "ZD4KSettings.ini";
        WriteFileBytes(path, c.text);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadSections(), c.sections);
        EXPECT_EQ(ini.ReadInteger(c.home, "EqualScale", 0), 1);
        ini.WriteInteger("Timers", "AccelTimer", 1);
        EXPECT_EQ(ini.ReadSections(), c.sections);
        EXPECT_EQ(ini.ReadSection(c.home), c.homeKeys);
        EXPECT_EQ(ini.ReadInteger(c.home, "EqualScale", 0), 1);
        EXPECT_EQ(ini.ReadInteger("Timers", "GyroTimer", 0), 75);
    }
}

// "[]" names the file's nameless head, which a save writes as its keys alone:
// without keys it is no section at all, with keys they stay readable there.
TEST(IniFile, ANamelessSectionLineIsASectionOnlyWithKeys)
{
    struct TCase {
        const char* what;
        std::string text;
        std::vector<std::string> sections;
    };
    const std::vector<TCase> cases = {
        {"alone", "[]", {}},
        {"with text after it", "[]ovetDete[?M", {}},
        {"between sections", "[Display]\nPrecision=2\n[]\n[Timers]\nGyroTimer=75\n", {"Display", "Timers"}},
        {"with a key", "[Display]\nPrecision=2\n[]\nLoose=5\n", {"Display", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string path = dir / "ZD4KSettings.ini";
        WriteFileBytes(path, c.text);
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadSections(), c.sections);
        ini.WriteInteger("Timers", "AccelTimer", 1);
        for (const std::string& section : c.sections)
            EXPECT_TRUE(ini.SectionExists(section)) << "[" << section << "]";
        EXPECT_EQ(ini.ReadInteger("", "Loose", 0), c.sections.size() == 2 && c.sections[1].empty() ? 5 : 0);
    }
}

// A comment above a section stays that section's through saves, also when a
// save leaves nothing before it (the parser drops the line that was): read
// back from the very start of a file it would become the file's own
// comment, which a save sets apart with a blank line, and every later save
// would differ from the first.
TEST(IniFile, ACommentThatASaveBringsToTheTopKeepsTheSavedBytes)
{
    TTempDir dir;
    const std::string path = dir / "ZD4KSettings.ini";
    WriteFileBytes(path, "a line the parser drops\n;note\n[Testing]\nRetryCount=3\n");
    TIniFile ini(path);
    ini.WriteInteger("Testing", "RetryCount", 3);
    const std::string once = ReadFileBytes(path);
    ini.WriteInteger("Testing", "RetryCount", 3);
    EXPECT_EQ(ReadFileBytes(path), once);
    EXPECT_NE(once.find(";note\n[Testing]\n"), std::string::npos) << once;
    EXPECT_EQ(ini.ReadInteger("Testing", "RetryCount", 0), 3);
}

// A comment above "[]" stays in the file above the nameless head's keys, and
// the first save's bytes are what every later save writes.
TEST(IniFile, ACommentAboveANamelessSectionLineKeepsTheFirstSavesBytes)
{
    struct TCase {
        const char* what;
        std::string text;
        std::vector<std::string> comments;
    };
    const std::vector<TCase> cases = {
        {"under the file's comment, a CR before it", ";\n\r;\n[]\nZ=", {";\nZ=\n"}},
        {"between sections", "[Display]\nPrecision=2\n;loose keys\n[]\nLoose=5\n", {";loose keys"}},
        {"under the file's comment, above a key's own",
         ";file\n\n;head\n\n;more\n[]\n;own\nLoose=5\nOther=6\n",
         {";file\n", ";head\n", ";more\n", ";own\nLoose=5\nOther=6\n"}},
        {"above a key's own", "[Display]\nPrecision=2\n;head\n[]\n;own\nLoose=5\n", {";head\n", ";own\nLoose=5\n"}},
        {"first after a blank line", "\n#head\n[]\nLoose=5\n[Display]\nPrecision=2\n", {"#head\nLoose=5\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTempDir dir;
        const std::string path = dir / "ZD4KSettings.ini";
        WriteFileBytes(path, c.text);
        TIniFile ini(path);
        const std::vector<std::string> keys = ini.ReadSection("");
        ini.WriteInteger("Timers", "GyroTimer", 75);
        const std::string once = ReadFileBytes(path);
        ini.WriteInteger("Timers", "GyroTimer", 75);
        EXPECT_EQ(ReadFileBytes(path), once);
        for (const std::string& comment : c.comments) EXPECT_NE(once.find(comment), std::string::npos) << once;
        EXPECT_EQ(ini.ReadSection(""), keys);
        EXPECT_FALSE(keys.empty());
    }
}

// A save that would begin with the bytes of a byte order mark (a key of the
// nameless head that starts with them) must not lose them to the parser,
// which passes over a mark at the start of a file.
TEST(IniFile, AKeyThatStartsWithAByteOrderMarkKeepsItsNameAtTheTop)
{
    TTempDir dir;
    const std::string path = dir / "ZD4KSettings.ini";
    const std::string odd = "\xEF\xBB\xBFodd";
    WriteFileBytes(path, "[Timers]\nGyroTimer=75\n[]\n" + odd + "=2\n");
    TIniFile ini(path);
    ini.WriteInteger("Timers", "AccelTimer", 1);
    EXPECT_EQ(ini.ReadSection(""), (std::vector<std::string>{odd}));
    EXPECT_EQ(ini.ReadInteger("", odd, 0), 2);
    EXPECT_EQ(ini.ReadInteger("Timers", "GyroTimer", 0), 75);
}

// Batched, the file is read once: what others write on disk afterwards is
// not seen until a flush, and the batch's own writes are seen at once.
TEST(IniFile, BatchedReadsOneCopyWithItsOwnWrites)
{
    TTempDir dir;
    const std::string path = dir / "ZD4KSettings.ini";
    WriteFileBytes(path, "[Timers]\nGyroTimer=75\n[Old]\nA=1\n");
    TIniFile ini(path, TIniFile::EMode::Batched);
    EXPECT_EQ(ini.ReadInteger("Timers", "GyroTimer", 0), 75);
    WriteFileBytes(path, "[Timers]\nGyroTimer=99\n");
    EXPECT_EQ(ini.ReadInteger("Timers", "GyroTimer", 0), 75) << "read again from disk";
    EXPECT_TRUE(ini.SectionExists("Old"));
    ini.WriteInteger("Timers", "AccelTimer", 2);
    ini.EraseSection("Old");
    EXPECT_EQ(ini.ReadInteger("Timers", "AccelTimer", 0), 2);
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"Timers"});
    EXPECT_EQ(ini.ReadSection("Timers"), (std::vector<std::string>{"GyroTimer", "AccelTimer"}));
    EXPECT_EQ(ReadFileBytes(path), "[Timers]\nGyroTimer=99\n") << "nothing written before the flush";
}

// The writes of a batch reach the disk together, in one replacement of the
// file as it is at the flush: keys written by others meanwhile stay, keys
// the batch deleted go, and a batch that changed nothing writes nothing.
TEST(IniFile, BatchedWritesReachTheFileOnceAtFlush)
{
    TTempDir dir;
    const std::string path = dir / "ZD4KSettings.ini";
    WriteFileBytes(path, "[Timers]\nGyroTimer=75\n[StringGridColumns]\nShots=A\nStations=B\n");
    TIniFile batch(path, TIniFile::EMode::Batched);
    int replaces = 0;
    batch.SetBeforeReplaceHook([&] { ++replaces; });
    for (int k = 0; k < 50; ++k) batch.WriteInteger("Timers", "Key" + std::to_string(k), k);
    batch.WriteString("Timers", "GyroTimer", "80");
    batch.DeleteKey("StringGridColumns", "shots");
    TIniFile(path).WriteString("StringGridColumns", "Stations", "C");
    TIniFile(path).WriteString("Report", "Title", "Well 7");
    EXPECT_EQ(replaces, 0);
    batch.Flush();
    EXPECT_EQ(replaces, 1);
    const TIniFile disk(path);
    EXPECT_EQ(disk.ReadInteger("Timers", "Key49", 0), 49);
    EXPECT_EQ(disk.ReadInteger("Timers", "GyroTimer", 0), 80);
    EXPECT_FALSE(disk.ValueExists("StringGridColumns", "Shots"));
    EXPECT_EQ(disk.ReadString("StringGridColumns", "Stations", ""), "C");
    EXPECT_EQ(disk.ReadString("Report", "Title", ""), "Well 7");
    EXPECT_EQ(batch.ReadString("Report", "Title", ""), "Well 7") << "after a flush the batch reads what it wrote";

    batch.Flush();
    batch.DeleteKey("Missing", "Key");
    batch.Flush();
    EXPECT_EQ(replaces, 1) << "nothing to write, nothing written";

    TTempDir other;
    TIniFile dropped(other / "f.ini", TIniFile::EMode::Batched);
    dropped.WriteInteger("A", "B", 1);
    dropped = TIniFile(other / "f.ini", TIniFile::EMode::Batched);
    dropped.Flush();
    EXPECT_FALSE(fs::exists(other / "f.ini")) << "unflushed writes die with the object";
}

// A batch whose file cannot be read or written fails at the flush, leaves
// the file as it was and keeps its writes for another try.
TEST(IniFile, BatchedFlushThatFailsLeavesTheFileAndKeepsTheWrites)
{
    TTempDir dir;
    const std::string path = dir / "f.ini";
    WriteFileBytes(path, "[A]\nB=1\n");
    TIniFile ini(path, TIniFile::EMode::Batched);
    ini.SetBeforeReplaceHook([] { throw std::system_error(ENOSPC, std::generic_category()); });
    ini.WriteInteger("A", "B", 2);
    ini.WriteInteger("A", "C", 3);
    EXPECT_THROW(ini.Flush(), EIniFileError);
    EXPECT_EQ(ReadFileBytes(path), "[A]\nB=1\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    ini.SetBeforeReplaceHook({});
    ini.Flush();
    EXPECT_EQ(ReadFileBytes(path), "[A]\nB=2\nC=3\n");

    fs::create_directories(dir / "g.ini/inner");
    TIniFile folder(dir / "g.ini", TIniFile::EMode::Batched);
    EXPECT_EQ(folder.ReadInteger("A", "B", 7), 7);
    folder.WriteInteger("A", "B", 2);
    EXPECT_THROW(folder.Flush(), EIniFileError);
    EXPECT_TRUE(fs::is_directory(dir / "g.ini/inner"));
}
