// Firmware images written by the test, their CRC lines made by the
// simulator's bit-serial CRC model, read with the constants of a
// "Telvinar.ini" in a temporary data folder (or the defaults without one).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "Telvinar/Bootloader/ModemGblFile.h"
#include "Telvinar/DataFolder.h"
#include "tests/sim/lib/SimCrc.h"
#include "tests/sim/lib/SimFirmwareImage.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Lines of 18 bytes: a first line, three data lines.
const std::string Header = "Modem image v2.1\r\n";
// Upper-case and lower-case digits are mixed on purpose, since both are valid in a data line. The
// table cuts this text at multiples of 18, so each line must keep its length.
const std::string Data = "0011223344556677\r\n"
                         "8899AABBccddeeff\r\n"
                         "0123456789abcdef\r\n";

// The files get upper-case digits while the object reports lower-case ones, so the expected texts
// cannot simply be copied from the file.
std::string CrcDigits(std::uint32_t crc) { return fmt::format("{:08X}", crc); }

// One file and what loading it must give. The last two fields are checked for refused files too,
// because they show how far reading went.
struct TImageCase {
    std::string name;
    std::string fileName;
    std::string bytes;
    std::string message;  // empty: the image is accepted
    // Lines accepted before loading ended. The first line counts, the CRC line does not.
    std::int64_t lineCount;
    std::string crcLine;  // what GetCrcLine gives afterwards
};

// The table of images, their CRC lines made with `model`.
std::vector<TImageCase> ImageCases(const qvsim::TSimCrc32Model& model)
{
    // Both helpers compute with the model passed in, so the same table serves any set of
    // constants.
    const auto crc = [&](const std::string& bytes) { return qvsim::Crc32Model(model, bytes); };
    const auto line = [&](const std::string& bytes) { return fmt::format("CRC:{:08x}", crc(bytes)); };
    const std::string body = Header + Data;
    // Four lines of 18 bytes and a CRC line of 14 make 86 bytes. One more byte gives the 87 of the
    // odd-size case.
    const std::string good = body + "CRC:" + CrcDigits(crc(body)) + "\r\n";
    // Lines of 17 bytes, so that an even file can end in a one-byte chunk.
    const std::string oddBody = "Modem image 2.1\r\n"
                                "00112233445566A\r\n"
                                "8899AABBCCDDEEF\r\n";
    // The second line has 17 digits and a line feed, so it is still 18 bytes long and only the
    // missing carriage return can cause the refusal.
    const std::string lfOnly = Header + "00112233445566778\n" + Data.substr(18);
    // The blank replaces one digit, so the line keeps its 18 bytes and its proper end.
    const std::string blank = Header + Data.substr(0, 18) + "8899AABB ccddeef\r\n" + Data.substr(36);
    return {
        {"a good image", "Fw MODA.gbl", good, "", 4, line(body)},
        {"odd size", "Fw MODA.gbl", good + "0", "File Size Not Even! Byte Count: 87", 0, "CRC:00000000"},
        {"odd size before the name", "Firmware.gbl", "x", "File Size Not Even! Byte Count: 1", 0, "CRC:00000000"},
        {"empty", "Fw MODA.gbl", "", "Failed To Read First Line", 0, "CRC:00000000"},
        {"no \" MOD\" in the name", "Firmware A.gbl", good, "Unable to get Modulation Type from file name.", 0,
         "CRC:00000000"},
        {"name ending in \" MOD\"", "Fw MOD.gbl", good, "", 4, line(body)},
        {"no line feed", "Fw MODA.gbl", "ABCDEF", "No CRC Line In File", 1, line("ABCDEF")},
        {"no CRC line", "Fw MODA.gbl", body, "No CRC Line In File", 4, line(body)},
        {"lower-case crc:", "Fw MODA.gbl", body + "crc:" + CrcDigits(crc(body)) + "\r\n", "Invalid Format On Line 5",
         4, line(body)},
        {"wrong CRC", "Fw MODA.gbl", body + "CRC:" + CrcDigits(crc(body) ^ 0x00010000) + "\r\n", "File CRC Incorrect",
         4, line(body)},
        {"LF-only line end", "Fw MODA.gbl", lfOnly, "Invalid Format On Line 2", 1, line(Header)},
        {"blank in a data line", "Fw MODA.gbl", blank, "Invalid Format On Line 3", 2, line(Header + Data.substr(0, 18))},
        {"one-byte last chunk", "Fw MODA.gbl", oddBody + "A", "Invalid Format On Line 4", 3, line(oddBody)},
        {"a line after the CRC line", "Fw MODA.gbl", good + Data.substr(0, 18), "Data After CRC Line", 4, line(body)},
        {"bytes after the CRC line in its chunk", "Fw MODA.gbl", good + "AB", "Data After CRC Line", 4, line(body)},
        {"bytes in place of the CRC line's end", "Fw MODA.gbl", body + "CRC:" + CrcDigits(crc(body)) + "ZZ",
         "Data After CRC Line", 4, line(body)},
        {"a CRC line without its line end", "Fw MODA.gbl", body + "CRC:" + CrcDigits(crc(body)), "", 4, line(body)},
    };
}

// The outcome of loading one file: the message ("" when accepted) and what
// the object holds afterwards.
struct TLoadOutcome {
    std::string message;
    // Stays empty when the file is accepted.
    std::string failurePath;
    // Starts at -1, which no load produces, so a value that was not filled in cannot pass for a
    // count of 0.
    std::int64_t lineCount = -1;
    std::string crcLine;
};

// Turns the exception into data, so that accepted and refused files can be compared in the same
// way. Only EGblFileFailure is caught; any other exception leaves this function and fails the
// test.
TLoadOutcome LoadWith(TModemGblFile& image, const std::string& path)
{
    TLoadOutcome outcome;
    try {
        image.Load(path);
    } catch (const EGblFileFailure& e) {
        outcome.message = e.what();
        outcome.failurePath = e.GetFilePath();
    }
    // Read after a refusal as well, since the object keeps the count and CRC it had reached.
    outcome.lineCount = image.GetLineCount();
    outcome.crcLine = image.GetCrcLine();
    return outcome;
}

class ModemGblFile : public ::testing::Test {
protected:
    // Must stay above dataHome, whose initialiser uses this folder's path. Members are destroyed
    // in reverse order, so the override also ends before the folder object does.
    TTempDir data;
    TTempDir images;
    // Points the program's data folder at an empty temporary one, so a settings file of the user
    // running the tests has no influence.
    TEnvironmentOverride dataHome{"XDG_DATA_HOME", data.Path().string()};

    std::string Write(const std::string& fileName, const std::string& bytes)
    {
        const std::string path = images / fileName;
        WriteFileBytes(path, bytes);
        return path;
    }

    // May be called repeatedly in one test, as create_directories accepts folders that already
    // exist. The loop over unusable settings relies on this.
    void WriteSettings(const std::string& text)
    {
        fs::create_directories(data.Path() / "Velmora" / "Lintrel");
        WriteFileBytes(data.Path() / "Velmora" / "Lintrel" / "Telvinar.ini", text);
    }

    // Every case of the table through an object made by `make`.
    void CheckTable(const std::vector<TImageCase>& cases, const std::function<std::unique_ptr<TModemGblFile>()>& make)
    {
        for (const TImageCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = Write(c.fileName, c.bytes);
            // A new object for each case, so that nothing left by the previous file can influence
            // the result.
            auto image = make();
            const TLoadOutcome got = LoadWith(*image, path);
            EXPECT_EQ(got.message, c.message);
            // An accepted file has no exception to take a path from, so the path is compared for
            // refusals only.
            if (!c.message.empty()) {
                EXPECT_EQ(got.failurePath, path);
            }
            EXPECT_EQ(got.lineCount, c.lineCount);
            EXPECT_EQ(got.crcLine, c.crcLine);
            // Most cases share a file name, so the file is removed before the next one is written.
            fs::remove(path);
        }
    }
};

// The simulator's own defaults must equal the program's, because the default table is computed
// with this model and loaded without any settings.
const qvsim::TSimCrc32Model Defaults{};
// A reflected set with constants unlike the defaults.
const qvsim::TSimCrc32Model Reflected{0x1EDC6F41, 0x89ABCDEF, true, true, 0};
// Must name the same constants as Reflected above. The values are hexadecimal without a prefix,
// one in lower case and one in upper case. The final XOR has no key here and is 0 in the model.
const char* const ReflectedIni = "[Firmware]\nCrcPolynomial=1edc6f41\nCrcInitialValue=89ABCDEF\n"
                                 "CrcReflectInput=1\nCrcReflectOutput=1\n";

}  // namespace

TEST(GblCrcModel, CheckValueOfTheDefaultsIsTheOneTheReadmeGives)
{
    // The expected image CRCs in these tests come from this model, so the model itself is held to
    // a fixed number.
    EXPECT_EQ(qvsim::Crc32Model(Defaults, "123456789"), 0x0376E6E7u);
}

TEST_F(ModemGblFile, TableOfImagesWithTheDefaultConstants)
{
    // With a settings file present the test would no longer show what the defaults do.
    ASSERT_FALSE(fs::exists(Telvinar::SettingsFilePath()));
    CheckTable(ImageCases(Defaults), [] { return std::make_unique<TModemGblFile>(); });
}

TEST_F(ModemGblFile, TableOfImagesWithAReflectedSetFromTheSettingsFile)
{
    WriteSettings(ReflectedIni);
    // Makes sure that the program looks where WriteSettings has just written; otherwise the
    // defaults would be used and the cases would fail for an unclear reason.
    ASSERT_EQ(Telvinar::SettingsFilePath(), (data.Path() / "Velmora/Lintrel/Telvinar.ini").string());
    CheckTable(ImageCases(Reflected), [] { return std::make_unique<TModemGblFile>(); });
}

TEST_F(ModemGblFile, AGoodImageOfOtherConstantsIsRefused)
{
    // The image below carries a CRC that is right for the default constants, so only the settings
    // can make it wrong.
    WriteSettings(ReflectedIni);
    const std::string body = Header + Data;
    const std::string path = Write("Fw MODA.gbl", body + "CRC:" + CrcDigits(qvsim::Crc32Model(Defaults, body)) + "\r\n");
    TModemGblFile image;
    EXPECT_EQ(LoadWith(image, path).message, "File CRC Incorrect");
    // The CRC line was found and read before the comparison failed, so the flag is set. GetCrc
    // gives the value calculated from the lines, not the one in the file.
    EXPECT_TRUE(image.HasCrcLine());
    EXPECT_EQ(image.GetCrc(), qvsim::Crc32Model(Reflected, body));
}

TEST_F(ModemGblFile, ASettingThatIsNotUsableRefusesEveryImage)
{
    const std::string body = Header + Data;
    const std::string path = Write("Fw MODA.gbl", body + "CRC:" + CrcDigits(qvsim::Crc32Model(Defaults, body)) + "\r\n");
    // The values cover a letter outside the hexadecimal digits, nine digits, a prefix, a sign, a
    // blank and an empty value. The reflect keys are just as strict: "01" is refused although "1"
    // is accepted.
    struct Case {
        const char* key;
        const char* value;
    } const cases[] = {
        {"CrcPolynomial", "04C11DB7G"}, {"CrcPolynomial", "104C11DB7"}, {"CrcPolynomial", ""},
        {"CrcPolynomial", "0x04C11DB7"}, {"CrcInitialValue", "-1"},     {"CrcInitialValue", "FFFF FFFF"},
        {"CrcReflectInput", "2"},        {"CrcReflectInput", "yes"},    {"CrcReflectOutput", ""},
        {"CrcReflectOutput", "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Each round replaces the file with a single key, so the key named in the message can only
        // be the one under test.
        WriteSettings(std::string("[Firmware]\n") + c.key + "=" + c.value + "\n");
        TModemGblFile image;
        EXPECT_EQ(LoadWith(image, path).message, std::string("CRC Setting Not Valid: ") + c.key);
        // Reading the settings does not throw. It remembers the key it could not use, and loading
        // an image turns that into the refusal.
        EXPECT_EQ(TGblCrcSettings::Read(Telvinar::SettingsFilePath()).GetInvalidKey(), c.key);
    }
    // Keys of another section, and usable values in other spellings, are fine.
    WriteSettings("[Other]\nCrcPolynomial=nonsense\n[firmware]\ncrcpolynomial=4c11db7\nCrcInitialValue=ffffffff\n");
    // The same image is now accepted: the key in [Other] is ignored, section and key names match
    // in any letter case, and the seven digits 4c11db7 give 0x04C11DB7.
    TModemGblFile image;
    EXPECT_EQ(LoadWith(image, path).message, "");
}

TEST_F(ModemGblFile, SettingsKeepTheirDefaultsWhereTheFileSaysNothing)
{
    // Only one key is given, so the four other values checked below must come from the defaults.
    WriteSettings("[Firmware]\nCrcReflectOutput=1\n");
    const TGblCrcSettings settings = TGblCrcSettings::Read(Telvinar::SettingsFilePath());
    ASSERT_TRUE(settings.IsValid());
    const TCrc32Parameters& p = settings.GetParameters();
    EXPECT_EQ(p.Polynomial, 0x04C11DB7u);
    EXPECT_EQ(p.InitialValue, 0xFFFFFFFFu);
    EXPECT_FALSE(p.ReflectInput);
    EXPECT_TRUE(p.ReflectOutput);
    EXPECT_EQ(p.FinalXor, 0u);
}

TEST_F(ModemGblFile, AcceptedImageGivesItsValuesAndTexts)
{
    const std::string body = Header + Data;
    const std::uint32_t crc = qvsim::Crc32Model(Defaults, body);
    // The name has blanks and an extra dot, so the type "B2" has to be cut between " MOD" and the
    // last dot.
    const std::string path = Write("Wireline Fw 2.1 MODB2.gbl", body + "CRC:" + CrcDigits(crc) + "\r\n");
    TModemGblFile image(path);
    EXPECT_EQ(image.GetFilePath(), path);
    EXPECT_EQ(image.GetFileName(), "Wireline Fw 2.1 MODB2.gbl");
    EXPECT_EQ(image.GetModType(), "B2");
    EXPECT_EQ(image.GetCrc(), crc);
    EXPECT_TRUE(image.HasCrcLine());
    // The length includes the carriage return and line feed: 16 characters and 2 make 18.
    EXPECT_EQ(image.GetLineLength(), 18);
    EXPECT_EQ(image.GetLineLengthText(), "18");
    EXPECT_EQ(image.GetLineCountText(), "4");
    EXPECT_EQ(image.GetCrcHex(), fmt::format("{:08x}", crc));
    EXPECT_EQ(image.GetSummary(), fmt::format("Length: 18 - Count: 4 - CRC:{:08x}", crc));

    struct Progress {
        std::int64_t line;
        std::int32_t percentage;
        const char* text;
    } const steps[] = {{0, 0, "0 Lines / 4 Lines\r\n0 %"},
                       {1, 25, "1 Lines / 4 Lines\r\n25 %"},
                       {3, 75, "3 Lines / 4 Lines\r\n75 %"},
                       {4, 100, "4 Lines / 4 Lines\r\n100 %"}};
    for (const Progress& s : steps) {
        // Set to a value outside 0 to 100 to prove that the call writes it.
        std::int32_t percentage = -1;
        EXPECT_EQ(image.GetProgressText(s.line, percentage), s.text);
        EXPECT_EQ(percentage, s.percentage);
    }
}

// The demo script's image, written by the simulator, is one the program takes.
TEST_F(ModemGblFile, TheSimulatorsDemoImageIsAccepted)
{
    const std::string path = Write("Demo MODFSK.gbl", qvsim::FirmwareImage(200));
    TModemGblFile image(path);
    EXPECT_EQ(image.GetModType(), "FSK");
    // The 200 data lines and the first line make 201; the CRC line is not counted.
    EXPECT_EQ(image.GetLineCountText(), "201");
    EXPECT_TRUE(image.HasCrcLine());
}

TEST_F(ModemGblFile, ProgressOfAnImageWithoutLinesIsNoDivisionByZero)
{
    // Nothing is loaded, so the total is 0 lines and the percentage has to be settled without
    // dividing by it.
    TModemGblFile image;
    std::int32_t percentage = -1;
    EXPECT_EQ(image.GetProgressText(3, percentage), "3 Lines / 0 Lines\r\n0 %");
    EXPECT_EQ(percentage, 0);
}

TEST_F(ModemGblFile, WhatIsNotAReadableFileIsRefusedWithItsReason)
{
    const std::string missing = images / "Gone MODA.gbl";
    const std::string folder = images / "Folder MODA.gbl";
    fs::create_directory(folder);
    const std::string pipe = images / "Pipe MODA.gbl";
    // Opening a pipe for reading normally blocks until a writer appears, so a loader that simply
    // opened it would hang the test here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Sixty times any modem image, of one line with no line feed: refused
    // before it is read (sparse: it takes no room on the disk).
    const std::string huge = images / "Huge MODA.gbl";
    WriteFileBytes(huge, "0");
    // Two bytes over the limit rather than one keep the size even, so the refusal cannot come from
    // the odd-size check: 16777216 + 2 = 16777218.
    fs::resize_file(huge, TModemGblFile::MaxFileBytes + 2);
    struct Case {
        std::string path;
        std::string message;
    } const cases[] = {
        {missing, "Cannot open file \"" + missing + "\". No such file or directory"},
        {folder, "Cannot open file \"" + folder + "\". Is a directory"},
        {pipe, "Cannot open file \"" + pipe + "\". Not a regular file"},  // and no wait for a writer
        {huge, "File Too Large For A Firmware Image! Byte Count: 16777218 (At Most 16777216)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TModemGblFile image;
        const TLoadOutcome got = LoadWith(image, c.path);
        EXPECT_EQ(got.message, c.message);
        // The path is kept for files that could not even be opened, not only for those with bad
        // contents.
        EXPECT_EQ(got.failurePath, c.path);
    }
}

TEST_F(ModemGblFile, ReloadingStartsTheCrcLineFlagAfresh)
{
    const std::string body = Header + Data;
    const std::string good = Write("Good MODA.gbl", body + "CRC:" + CrcDigits(qvsim::Crc32Model(Defaults, body)) + "\r\n");
    const std::string bare = Write("Bare MODA.gbl", body);
    // One object for both loads, since the test is about state carried from one to the next.
    TModemGblFile image;
    image.Load(good);
    ASSERT_TRUE(image.HasCrcLine());
    // The second file has only valid lines but no CRC line, so a flag left over from the first
    // would wrongly report one.
    EXPECT_THROW(image.Load(bare), EGblFileFailure);
    EXPECT_FALSE(image.HasCrcLine());
    // The refused file's path has already replaced the earlier one, so after a failed load the
    // object no longer describes the good image.
    EXPECT_EQ(image.GetFilePath(), bare);
}

TEST(GblLineHelpers, CrcLineAndDataLineTables)
{
    // crcLine and parsed are separate because the two functions search differently: one accepts
    // the pattern anywhere, the other reads the digits after the first colon. value is used only
    // where parsed is true.
    struct Case {
        std::string text;
        bool crcLine;
        bool parsed;
        std::uint32_t value;
        bool validLine;
    } const cases[] = {
        {"CRC:0123ABCD\r\n", true, true, 0x0123ABCD, false},
        {"CRC:0123abcd", true, true, 0x0123ABCD, false},
        {"xxCRC:0123abcd\r\n", true, true, 0x0123ABCD, false},       // anywhere in the chunk
        {"a:bCRC:0123abcd\r\n", true, false, 0, false},              // the first ':' is not the CRC's
        {"CRC:0123abc\r\n", false, false, 0, false},                 // seven digits
        {"crc:0123abcd\r\n", false, false, 0, false},
        {"CRC:0123abcg\r\n", false, false, 0, false},
        {"0123456789abcdefABCDEF\r\n", false, false, 0, true},
        {"\r\n", false, false, 0, true},
        {"\n", false, false, 0, false},
        {"A", false, false, 0, false},
        {"01 3\r\n", false, false, 0, false},
        {"0123\n\r", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
        EXPECT_EQ(IsCrcLine(c.text), c.crcLine);
        // Both overloads must agree on every text.
        EXPECT_EQ(IsCrcLine(bytes, c.text.size()), c.crcLine);
        // 7 is none of the expected values, so the check below can tell that a failed parse leaves
        // the caller's variable untouched.
        std::uint32_t value = 7;
        EXPECT_EQ(TModemGblFile::ParseCrcLine(bytes, c.text.size(), value), c.parsed);
        EXPECT_EQ(value, c.parsed ? c.value : 7u);
        // A CRC line is not a valid data line. An empty line is valid with its carriage return and
        // line feed, but not with a line feed alone.
        EXPECT_EQ(TModemGblFile::IsValidLine(bytes, c.text.size()), c.validLine);
    }
}

TEST(GblLineHelpers, ModulationTypeFromTheFileName)
{
    // The type runs from the first " MOD" in the file name to its last dot, or to the end where
    // there is none. It may be empty, and the match depends on letter case.
    struct Case {
        const char* path;
        bool found;
        const char* type;
    } const cases[] = {
        {"/images/Fw MODA.gbl", true, "A"},
        {"/images/Fw MOD.gbl", true, ""},
        {"/images/Fw 1.2 MODX Y.gbl", true, "X Y"},
        {"/images/a MODB MODC.gbl", true, "B MODC"},  // after the first " MOD"
        {"/images/Fw MODA", true, "A"},
        {"/images/Fw MODA.gbl.bak", true, "A.gbl"},
        {"/images/FwMODA.gbl", false, ""},
        {"/images/Fw moda.gbl", false, ""},
        {"/x MODQ/Fw.gbl", false, ""},  // the folder does not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A marker value: when no type is found, the caller's string must stay as it was.
        std::string type = "unchanged";
        EXPECT_EQ(TModemGblFile::ParseModType(c.path, type), c.found);
        EXPECT_EQ(type, c.found ? c.type : "unchanged");
    }
}

TEST(DataFolder, FollowsXdgDataHomeOrTheHomeFolder)
{
    {
        // The inner block ends this override before the next one sets the same variable.
        TEnvironmentOverride home("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ(Telvinar::DataFolder(), "/srv/data/Velmora/Lintrel/");
        EXPECT_EQ(Telvinar::SettingsFilePath(), "/srv/data/Velmora/Lintrel/Telvinar.ini");
    }
    // An empty variable counts as not set, so the folder is built from HOME instead.
    TEnvironmentOverride empty("XDG_DATA_HOME", "");
    TEnvironmentOverride home("HOME", "/home/op");
    EXPECT_EQ(Telvinar::DataFolder(), "/home/op/.local/share/Velmora/Lintrel/");
}

TEST_F(ModemGblFile, TwoThreadsReadOneLoadedImage)
{
    const std::string body = Header + Data;
    const std::string path = Write("Fw MODA.gbl", body + "CRC:" + CrcDigits(qvsim::Crc32Model(Defaults, body)) + "\r\n");
    TModemGblFile image(path);
    const std::string summary = image.GetSummary();
    // Sized before the thread starts and not resized afterwards. Each thread writes its own
    // element, so the two do not touch the same string.
    std::vector<std::string> seen(2);
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i) seen[0] = image.GetSummary();
    });
    for (int i = 0; i < 1000; ++i) seen[1] = image.GetSummary();
    // The thread must have ended before its result is read and before the locals it refers to go
    // away.
    other.join();
    EXPECT_EQ(seen[0], summary);
    EXPECT_EQ(seen[1], summary);
}
