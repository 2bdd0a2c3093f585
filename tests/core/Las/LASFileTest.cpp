/*
 * Checks the LAS 2.0 text a TLASFile builds, from single section lines and column widths up to
 * whole files on disk. Expected text is compared byte for byte where layout matters; elsewhere the
 * output goes through two readers, which must get back the same fields and rows. Texts that would
 * break a header line are changed on writing, and each change is told as an alteration, while the
 * section keeps the text as given. Saving is tested for replacing a file whole or leaving the
 * earlier one as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "core/Las/LASAsciiLogSection.h"
#include "core/Las/LASFile.h"
#include "core/Las/LASFileError.h"
#include "core/Las/LASParameterSection.h"
#include "core/Las/LASWellSection.h"
#include "tests/core/Reports/LasReader.h"
#include "tests/support/LasioRuleLasReader.h"
#include "tests/support/TempDir.h"

namespace {

// Every line gets CR LF, the last one too, so the result can be compared directly with file bytes.
std::string Crlf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A new file has version, well and other sections and a bare "~A"; the curve and parameter
// sections are absent because a section without lines writes nothing.
const std::vector<std::string> EmptyFileLines = {
    "~Version Information Section",
    " VERS.                2.0:    CWLS LOG ASCII STANDARD - VERSION 2.0",
    " WRAP.                 NO:    ONE LINE PER DEPTH STEP",
    "#",
    "~Well Information Section",
    "#MNEM.UNIT      DATA TYPE:    DESCRIPTION",
    "#----.----  -------------:    ---------------",
    " STRT.M               0.0:    START DEPTH",
    " STOP.M            0.9999:    STOP DEPTH",
    " STEP.M               0.0:    DEPTH INCREMENT",
    " NULL.            -999.25:    NULL VALUE",
    " COMP.                   :    COMPANY",
    " WELL.                   :    WELL",
    " FLD .                   :    FIELD",
    " LOC .                   :    LOCATION",
    " PROV.                   :    PROVINCE",
    " CNTY.                   :    COUNTY",
    " STAT.                   :    STATE",
    " CTRY.                   :    COUNTRY",
    " SRVC.                   :    SERVICE COMPANY",
    " DATE.                   :    DATE",
    " UWI .                   :    UNIQUE WELL ID",
    " API .                   :    API NUMBER",
    " LIC .                   :    LICENSE NUMBER",
    "#",
    "~Other Information Section",
    "#",
    "#",
    "~A",
};

// An alteration in one line: section, text, given, written, rule bits.
std::string Described(char section, const std::string& text, const std::string& given, const std::string& written,
                      unsigned changes)
{
    // For example, P unit "M S:" -> "M_S_" and then the rule bits as a decimal number. One string
    // for each alteration keeps a failed list comparison readable.
    return std::string(1, section) + " " + text + " \"" + given + "\" -> \"" + written + "\" " +
           std::to_string(changes);
}

std::string Described(const TLASAlteration& a)
{
    // Indexed by the enum's value, so the order must match TLASAlteration::EText, and a new kind
    // of text needs its name here.
    static const char* const texts[] = {"mnemonic", "unit", "value", "description", "line"};
    return Described(a.section, texts[static_cast<int>(a.text)], a.given, a.written, a.changes);
}

std::vector<std::string> Written(const TLASSection& section)
{
    std::vector<std::string> lines;
    section.Write(lines);
    return lines;
}

}  // namespace

TEST(LASFile, SavedRightAfterConstructionIsTheEmptyFile)
{
    // Guards the expected list itself against a line lost or added by mistake.
    ASSERT_EQ(EmptyFileLines.size(), 29u);
    TTempDir dir;
    const auto path = dir.Path() / "empty.las";
    TLASFile().Save(path);
    EXPECT_EQ(ReadFileBytes(path), Crlf(EmptyFileLines));
}

TEST(LASFile, CurveLinesAndDataRowsLineUp)
{
    TLASFile file;
    file.SetCurveInfo("MD", "M", "", "MEASURED DEPTH");
    file.SetCurveInfo("GYROTF", "DEG", "", "GYRO TF");
    file.AddLogData({"123.45", "270.00"});
    file.AddLogData({"456.78", "-90.00"});
    // The mnemonic column is one wider than its longest text: GYROTF has 6 characters, so 7.
    EXPECT_EQ(file.GetCurveSection().GetMnemonicWidth(), 7);

    const std::string text = file.Text();
    // The blanks are the rest of the 4-character unit column plus the empty 15-character value
    // column: M leaves 3, DEG leaves 1.
    const std::string curves = Crlf({
        "~Curve Information Section",
        "#MNEM  .UNIT       API CODE:    DESCRIPTION",
        "#------.----  -------------:    ---------------",
        " MD    .M" + std::string(3 + 15, ' ') + ":    MEASURED DEPTH",
        " GYROTF.DEG" + std::string(1 + 15, ' ') + ":    GYRO TF",
        "#",
    });
    EXPECT_NE(text.find(curves), std::string::npos) << text;
    // The longest value or mnemonic has 6 characters, so each column is 6 + 4 = 10 wide. Headings
    // end one character before the values do, and the first gives up two places to "~A".
    const std::string data = Crlf({
        "#",
        "~A     MD    GYROTF ",
        "    123.45    270.00",
        "    456.78    -90.00",
    });
    ASSERT_GE(text.size(), data.size());
    // Compared at the very end of the text, so anything written after the last data row fails too.
    EXPECT_EQ(text.substr(text.size() - data.size()), data) << text;
}

TEST(LASSection, AddOrReplaceAndReplaceChangeLinesAndWidths)
{
    // replaceOnly calls Replace, which leaves the section alone without a match; otherwise
    // AddOrReplace appends a line.
    struct Step {
        bool replaceOnly;
        std::string mnemonic, unit, value, description;
    };
    // Empty lines mean that the section writes nothing, not even its title.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> lines;  // the parameter section as written
        int mnemonicWidth, unitWidth, valueWidth, descriptionWidth;
    };
    const std::string title = "~Parameter Information Section";
    // The heading and rule as they look at the starting widths of 5, 4, 15 and 15. Cases that
    // widen a column spell out their own.
    const std::string heading = "#MNEM.UNIT          VALUE:    DESCRIPTION";
    const std::string rule = "#----.----  -------------:    ---------------";
    // Columns grow with the longest text: mnemonic length + 1, unit and description by length,
    // value length + 3. "Minimum Curvature" has 17 characters and gives 20. A match by mnemonic or
    // description changes unit and value and keeps the other two texts, so a new mnemonic such as
    // LONGMNEMONIC is neither stored nor counted in a width.
    const Case cases[] = {
        {"append",
         {{false, "CALC", "", "Minimum Curvature", "CALCULATION METHOD"}},
         {title, "#MNEM.UNIT               VALUE:    DESCRIPTION", "#----.----  ------------------:    ------------------",
          " CALC.       Minimum Curvature:    CALCULATION METHOD", "#"},
         5, 4, 20, 18},
        {"by mnemonic: unit and value only, in place",
         {{false, "A", "M", "1", "FIRST"}, {false, "B", "", "2", "SECOND"}, {false, "A", "FT", "3.5", "OTHER"}},
         {title, heading, rule, " A   .FT              3.5:    FIRST", " B   .                  2:    SECOND", "#"},
         5, 4, 15, 15},
        {"by description, the unit emptied",
         {{false, "DATE", "D", "1", "DATE"}, {false, "", "", "2024-01-02", "DATE"}},
         {title, heading, rule, " DATE.         2024-01-02:    DATE", "#"},
         5, 4, 15, 15},
        {"empty mnemonic appends a \"*\" line",
         {{false, "", "FT", "R1", "RIG NAME"}},
         {title, heading, rule, " *   .*                R1:    RIG NAME", "#"},
         5, 4, 15, 15},
        {"a 20-character value gives width 23",
         {{false, "X", "", "12345678901234567890", "LONG"}},
         {title, "#MNEM.UNIT                  VALUE:    DESCRIPTION", "#----.----  ---------------------:    ---------------",
          " X   .       12345678901234567890:    LONG", "#"},
         5, 4, 23, 15},
        {"mnemonic widens on a length equal to the width, unit on a longer one",
         {{false, "ABCDE", "ABCD", "", "A"}, {false, "F", "ABCDE", "", "B"}},
         {title, "#MNEM .UNIT           VALUE:    DESCRIPTION", "#-----.-----  -------------:    ---------------",
          " ABCDE.ABCD                :    A", " F    .ABCDE               :    B", "#"},
         6, 5, 15, 15},
        {"a comment line never widens and has no leading blank",
         {{false, "#REMARK", "LONGUNIT", "a very long remark value", "AND A DESCRIPTION LONGER THAN FIFTEEN"}},
         {title, heading, rule,
          "#REMARK.LONGUNITa very long remark value:    AND A DESCRIPTION LONGER THAN FIFTEEN", "#"},
         5, 4, 15, 15},
        {"replace alone widens only unit and value",
         {{false, "A", "", "1", "FIRST"}, {true, "LONGMNEMONIC", "UNITS", "1234567890123", "FIRST"}},
         {title, "#MNEM.UNIT            VALUE:    DESCRIPTION", "#----.-----  --------------:    ---------------",
          " A   .UNITS   1234567890123:    FIRST", "#"},
         5, 5, 16, 15},
        {"replace without a match changes nothing, and no lines write nothing",
         {{true, "NONE", "M", "1", "NOTHING"}},
         {},
         5, 4, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new section for each case, as widths carry over from one step to the next.
        TLASParameterSection section;
        for (const Step& s : c.steps) {
            if (s.replaceOnly) section.Replace(s.mnemonic, s.unit, s.value, s.description);
            else section.AddOrReplace(s.mnemonic, s.unit, s.value, s.description);
        }
        EXPECT_EQ(Written(section), c.lines);
        // The widths are checked apart from the text, because a section without lines has widths
        // but writes nothing to show them.
        EXPECT_EQ(section.GetMnemonicWidth(), c.mnemonicWidth);
        EXPECT_EQ(section.GetUnitWidth(), c.unitWidth);
        EXPECT_EQ(section.GetValueWidth(), c.valueWidth);
        EXPECT_EQ(section.GetDescriptionWidth(), c.descriptionWidth);
    }
}

TEST(LASFile, WellLinesAreReplacedInPlaceOrAppended)
{
    TLASFile file;
    file.SetWellInfo("STRT", "FT", "12.5", "ANYTHING");
    // With an empty mnemonic the description finds the line. ReplaceWellInfo tells whether it
    // found one and adds nothing otherwise.
    EXPECT_TRUE(file.ReplaceWellInfo("", "", "2024-05-06", "DATE"));
    EXPECT_FALSE(file.ReplaceWellInfo("", "", "x", "NO SUCH LINE"));
    file.SetWellInfo("", "", "Blue", "COLOUR");

    const auto& lines = file.GetWellSection().GetLines();
    // The 17 lines of a new file plus COLOUR; the failed replace added none.
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0].GetMnemonic(), "STRT");
    EXPECT_EQ(lines[0].GetUnit(), "FT");
    EXPECT_EQ(lines[0].GetValue(), "12.5");
    EXPECT_EQ(lines[0].GetDescription(), "START DEPTH");
    EXPECT_EQ(lines[13].GetMnemonic(), "DATE");
    EXPECT_EQ(lines[13].GetValue(), "2024-05-06");
    // A line set without a mnemonic holds "*" as its mnemonic and as its unit.
    EXPECT_EQ(lines[17].GetMnemonic(), "*");
    EXPECT_EQ(lines[17].GetUnit(), "*");

    const std::string text = file.Text();
    // The line breaks on both sides make this match a whole line, not a part of one.
    EXPECT_NE(text.find("\r\n STRT.FT             12.5:    START DEPTH\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n *   .*              Blue:    COLOUR\r\n"), std::string::npos) << text;
}

// A line added apart takes a name no other line of the file has: any
// section's mnemonic or description, compared as readers compare names,
// letter case aside; the number it takes is told with its alterations.
TEST(LASFile, ALineAddedApartIsNumberedWhenAnyLineOfTheFileHasItsName)
{
    // A 0 in numbers means that no number was told for that line.
    struct TCase {
        const char* name;
        std::vector<std::string> descriptions;  // added apart in turn, UTF-8
        std::vector<std::string> written;       // as the file holds them (Windows-1252)
        std::vector<unsigned> numbers;          // told with each line's description
    };
    // A number is skipped when the name it would make is taken: after PAD and "PAD 2", another PAD
    // becomes "PAD 3". Case folding covers letters beyond ASCII, so the capital and small e
    // circumflex count as the same name.
    const TCase cases[] = {
        {"a well line's description", {"LOCATION"}, {"LOCATION 2"}, {2}},
        {"a well line's mnemonic", {"LOC"}, {"LOC 2"}, {2}},
        {"a curve line's description", {"MEASURED DEPTH"}, {"MEASURED DEPTH 2"}, {2}},
        {"a version line's mnemonic, in small letters", {"vers"}, {"vers 2"}, {2}},
        {"each other, letter case aside",
         {"RIG NAME", "Rig Name", "rig name"},
         {"RIG NAME", "Rig Name 2", "rig name 3"},
         {0, 2, 3}},
        {"letters beyond ASCII", {"FOR\u00CAT", "for\u00EAt"}, {"FOR\xCAT", "for\xEAt 2"}, {0, 2}},
        {"a number another line took", {"PAD", "PAD 2", "PAD"}, {"PAD", "PAD 2", "PAD 3"}, {0, 0, 3}},
        // Readers drop the blanks around a name; a tab or line break is written as a blank.
        {"a well line's description, a blank after it", {"LOCATION "}, {"LOCATION 2"}, {2}},
        {"each other, blanks and tabs around them",
         {"RIG NAME", " Rig Name ", "\tRIG NAME\r\n"},
         {"RIG NAME", "Rig Name 2", "RIG NAME 3"},
         {0, 2, 3}},
        {"no other line", {"RIG NAME", "PAD"}, {"RIG NAME", "PAD"}, {0, 0}},
        // "*" stands for no mnemonic; it names no line.
        {"the mnemonic of a line without one", {"RIG NAME", "*"}, {"RIG NAME", "*"}, {0, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLASFile file;
        // Puts MEASURED DEPTH into another section, for the case that clashes with a curve's
        // description.
        file.SetCurveInfo("MD", "M", "", "MEASURED DEPTH");
        for (std::size_t n = 0; n < c.descriptions.size(); ++n)
            file.AddParameterInfo("", "", "value " + std::to_string(n), c.descriptions[n],
                                  "Field " + std::to_string(n));
        const std::vector<lasread::TLasioRuleLine> lines = lasread::ReadLasLasioRule(file.Text()).Lines('P');
        ASSERT_EQ(lines.size(), c.written.size());
        std::vector<unsigned> told(c.descriptions.size(), 0);
        // The last character of the field name, "Field 0" and so on, leads back to the
        // description's index. This works for at most ten descriptions in a case.
        for (const TLASAlteration& a : file.Alterations())
            if (a.section == 'P' && a.text == TLASAlteration::EText::Description)
                told.at(static_cast<std::size_t>(a.field.back() - '0')) = a.number;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            // The values carry their index, so this shows that each add appended its own line, in
            // order, instead of replacing one of the same name.
            EXPECT_EQ(lines[n].value, "value " + std::to_string(n));
            EXPECT_EQ(lines[n].description, c.written[n]) << n;
        }
        EXPECT_EQ(told, c.numbers);
    }
}

TEST(LASAsciiLogSection, WidthFollowsTheLongestValueAndMnemonic)
{
    TLASAsciiLogSection section;
    section.AddRow({"1", "22"});
    // The width is the longest value + 4: 2 + 4 = 6 here, and 7 + 4 = 11 after "1234567".
    EXPECT_EQ(section.GetDataWidth(), 6);
    section.AddRow({"1234567", "", "extra"});
    EXPECT_EQ(section.GetDataWidth(), 11);

    std::vector<std::string> lines;
    section.Write(lines, {"A", "AVERYLONGMNEMONIC"});
    // Width 21 (4 + the mnemonic's 17); the first heading 2 narrower for "~A".
    const auto blanks = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    // An empty value still fills its 21 characters, which keeps the next one in its column, and a
    // third value is written although there are just two mnemonics.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "#",
                         "~A" + blanks(19 - 2) + "A " + blanks(21 - 18) + "AVERYLONGMNEMONIC ",
                         blanks(20) + "1" + blanks(19) + "22",
                         blanks(14) + "1234567" + blanks(21) + blanks(16) + "extra",
                     }));
    EXPECT_EQ(section.GetDataWidth(), 11);  // writing leaves the stored width

    lines.clear();
    section.Write(lines, {});
    // Without mnemonics the heading is the bare "~A", with no blanks after it.
    EXPECT_EQ(lines[1], "~A");
}

TEST(LASFile, SavingTwiceWritesTheSameAndReplacesTheOldFile)
{
    TTempDir dir;
    const auto path = dir.Path() / "well.las";
    // An older file at the path, so the first save already has something to replace.
    WriteFileBytes(path, "an older file");
    TLASFile file;
    file.SetCurveInfo("MD", "M", "", "MEASURED DEPTH");
    file.AddLogData({"1.00"});
    file.Save(path);
    const std::string first = ReadFileBytes(path);
    file.Save(path);
    EXPECT_EQ(ReadFileBytes(path), first);
    EXPECT_EQ(first, file.Text());
    // The longest text is "1.00", so the column is 4 + 4 = 8 wide, heading included.
    EXPECT_TRUE(first.ends_with("\r\n~A   MD \r\n    1.00\r\n")) << first;
    // One entry in the folder: saving leaves no temporary file beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(LASFile, AFailedWriteLeavesTheEarlierFileAndNamesTheFile)
{
    TTempDir dir;
    const auto path = dir.Path() / "kept.las";
    const std::string earlier = "earlier bytes\r\n";
    WriteFileBytes(path, earlier);

    // No file may grow past 64 bytes: the new one fails half written.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that Save
    // can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers the soft limit and keeps the hard one, so the old value can be set again without
    // privileges.
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is kept for after the limit is lifted, since the checks may themselves write to
    // a file. If Save threw nothing it stays empty, and the search for the path fails.
    std::string error;
    try {
        TLASFile().Save(path);
    } catch (const ELASFileError& e) {
        error = e.what();
    }
    // The limit and the signal handler belong to the whole process, so both are put back before
    // anything else runs.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_EQ(ReadFileBytes(path), earlier);
    // The half-written file must be gone as well, leaving the earlier one alone in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    try {
        // Save doesn't create a missing folder: it throws, naming the file.
        TLASFile().Save(dir.Path() / "missing" / "new.las");
        ADD_FAILURE() << "no exception";
    } catch (const ELASFileError& e) {
        EXPECT_NE(std::string(e.what()).find("new.las"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

TEST(LASFile, TextGoesOutInWindows1252AndColumnsCountCharacters)
{
    TLASFile file;
    // "Société" with e acute, the euro sign, and two characters the code page
    // lacks: 12 characters, so the value column keeps its width of 15.
    file.SetWellInfo("COMP", "", "Soci\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC", "COMPANY");
    // The last character takes four bytes in UTF-8 but comes out as a single "?".
    file.AddOtherInfo("0.00 caf\xC3\xA9 \xF0\x9F\x98\x80");
    const std::string text = file.Text();
    // Counted in bytes the value would be 20 long and widen its column to 23. Its 12 characters
    // give 12 + 3 = 15, so three blanks stand before it after the empty unit column.
    EXPECT_NE(text.find("\r\n COMP.       Soci\xE9t\xE9 \x80 ??:    COMPANY\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n0.00 caf\xE9 ?\r\n"), std::string::npos) << text;
}

// A LAS 2.0 reader splits a header line at its first dot, the first blank
// after it and its last colon, and a line ends at CR LF; lasio ends the value
// at the first colon that is no time's, and opens a section at a '~' first
// on a line. Whatever texts the line is given, both must read
// the same value, nothing cut short, and never another number or sign: a
// colon that would cut comes back as the broken bar (0xA6), a time's colon,
// a '~' and a ';' as they are, and every data row is there.
TEST(LASFile, HeaderTextsReadBackWholeThroughIndependentReaders)
{
    struct TCase {
        const char* mnemonic;
        const char* unit;
        const char* value;
        const char* description;
        // As read back: mnemonic, unit, value, description.
        std::array<const char*, 4> read;
    };
    // In a value the colon of 08:30 stays, but "10:1" has one digit after it and is changed. In a
    // description even a time's colon is changed, since it would become the line's last one.
    // "\246" is 0xA6 in octal: a hex escape would take in the digits that follow it. In names a
    // dot, blank or colon becomes "_", as does a "~" in first place.
    const TCase cases[] = {
        {"TITL", "", "Survey: run 2 / 3", "REPORT TITLE", {"TITL", "", "Survey\xA6 run 2 / 3", "REPORT TITLE"}},
        {"", "", "Rig 7: north", "RIG: NAME", {"*", "*", "Rig 7\xA6 north", "RIG\xA6 NAME"}},
        {"TIME", "", "12:30:05", "TIME: LOCAL: UTC+1", {"TIME", "", "12:30:05", "TIME\xA6 LOCAL\xA6 UTC+1"}},
        {"NOTE", "", "one\r\ntwo:", "A\nB", {"NOTE", "", "one  two\xA6", "A B"}},
        {"A.B:C D", "M S:", "1.5", "DOTS", {"A_B_C_D", "M_S_", "1.5", "DOTS"}},
        {"EMPT", "", ":", "", {"EMPT", "", "\xA6", ""}},
        {"WAVE", "", "~5 m", "ABOUT ~5 M", {"WAVE", "", "~5 m", "ABOUT ~5 M"}},
        {"~T~", "~", "a~b", "", {"_T~", "~", "a~b", ""}},
        {"DATE", "", "2025-01-12 08:30", "FROM 08:30", {"DATE", "", "2025-01-12 08:30", "FROM 08\24630"}},
        {"SEMI", "", "a;b", "X;Y", {"SEMI", "", "a;b", "X;Y"}},
        {"RATE", "", "10:1", "", {"RATE", "", "10\2461", ""}},
    };
    TLASFile file;
    file.SetCurveInfo("MD", "M", "", "MEASURED DEPTH");
    for (const TCase& c : cases) file.SetParameterInfo(c.mnemonic, c.unit, c.value, c.description);
    // Lines of the other section aren't split into fields, so the colon stays, and so does a "~"
    // in mid line.
    file.AddOtherInfo("100.00 casing shoe ~ see log: 3");
    // Blanks before it don't help: a "~" first on the line could still open a section and hide the
    // data rows after it.
    file.AddOtherInfo(" ~5 m above the shoe");
    for (const char* depth : {"100.0", "110.0", "120.0"}) file.AddLogData({depth});
    const std::string text = file.Text();
    const TLasRead las = ReadLas(text);
    const std::vector<TLasReadLine>& lines = las.sections.at('P');
    const std::vector<lasread::TLasioRuleLine> outside = lasread::ReadLasLasioRule(text).Lines('P');
    // One line for each case shows that none replaced another. The loop below indexes cases by
    // line, so a wrong count must stop the test here.
    ASSERT_EQ(lines.size(), std::size(cases));
    ASSERT_EQ(outside.size(), std::size(cases));
    for (std::size_t n = 0; n < lines.size(); ++n) {
        SCOPED_TRACE(cases[n].value);
        EXPECT_EQ(lines[n].mnemonic, cases[n].read[0]);
        EXPECT_EQ(lines[n].unit, cases[n].read[1]);
        EXPECT_EQ(lines[n].value, cases[n].read[2]);
        EXPECT_EQ(lines[n].description, cases[n].read[3]);
        EXPECT_EQ(outside[n].mnemonic, cases[n].read[0]);
        EXPECT_EQ(outside[n].unit, cases[n].read[1]);
        EXPECT_EQ(outside[n].value, cases[n].read[2]);
        EXPECT_EQ(outside[n].description, cases[n].read[3]);
    }
    EXPECT_EQ(las.rows.size(), 3u);
    EXPECT_EQ(lasread::ReadLasLasioRule(text).rows.size(), 3u);
    // "\230" is the small tilde of Windows-1252, written in octal because the digit 5 follows. It
    // replaces just the leading "~".
    EXPECT_EQ(las.other, (std::vector<std::string>{"100.00 casing shoe ~ see log: 3", " \2305 m above the shoe"}));
    // An empty answer means nothing was cut short; 3 is the number of data rows expected.
    EXPECT_EQ(lasread::LasReadCutShort(text, 3), "");
    // Each text written otherwise is named, as given and as written (UTF-8),
    // with the rules that changed it.
    using namespace LASChange;
    // In the order of the file's lines, value before description. One text changed by two rules
    // has one entry with both bits set, as "one\r\ntwo:" does, whose CR and LF each become a
    // blank.
    const std::vector<std::string> expected{
        Described('P', "value", "Survey: run 2 / 3", "Survey\u00A6 run 2 / 3", Colon),
        Described('P', "value", "Rig 7: north", "Rig 7\u00A6 north", Colon),
        Described('P', "description", "RIG: NAME", "RIG\u00A6 NAME", Colon),
        Described('P', "description", "TIME: LOCAL: UTC+1", "TIME\u00A6 LOCAL\u00A6 UTC+1", Colon),
        Described('P', "value", "one\r\ntwo:", "one  two\u00A6", Colon | LineBreak),
        Described('P', "description", "A\nB", "A B", LineBreak),
        Described('P', "mnemonic", "A.B:C D", "A_B_C_D", NameCharacter),
        Described('P', "unit", "M S:", "M_S_", NameCharacter),
        Described('P', "value", ":", "\u00A6", Colon),
        Described('P', "mnemonic", "~T~", "_T~", NameCharacter),
        Described('P', "description", "FROM 08:30", "FROM 08\u00A630", Colon),
        Described('P', "value", "10:1", "10\u00A61", Colon),
        Described('O', "line", " ~5 m above the shoe", " \u02DC5 m above the shoe", Tilde),
    };
    std::vector<std::string> altered;
    for (const TLASAlteration& a : file.Alterations()) altered.push_back(Described(a));
    // The whole list is compared, so an entry for a text written as given, such as "12:30:05" or
    // "~5 m", fails as well.
    EXPECT_EQ(altered, expected);
    // The section keeps the texts as given: a later field of the same name
    // still finds its line.
    file.SetParameterInfo("", "", "Rig 8", "RIG: NAME");
    // "RIG: NAME" found the second line, though the file shows it with a broken bar. Had the
    // changed text been stored, a new line would have been added and this one would still hold Rig
    // 7.
    EXPECT_EQ(ReadLas(file.Text()).sections.at('P').at(1).value, "Rig 8");
}

// Every file the other tests here write is read by both readers too.
TEST(LASFile, WrittenFilesReadAlikeByTheLasioRuleReader)
{
    TLASFile file;
    file.SetWellInfo("COMP", "", "Velmora: Wireline", "COMPANY");
    file.SetCurveInfo("MD", "M", "", "MEASURED DEPTH");
    file.SetCurveInfo("GYROTF", "DEG", "", "GYRO TF");
    file.AddLogData({"123.45", "270.00"});
    file.AddLogData({"456.78", "-90.00"});
    // The second argument is the number of data rows that must be read: two here, none for a new
    // file.
    EXPECT_EQ(lasread::LasReadCutShort(file.Text(), 2), "");
    EXPECT_EQ(lasread::LasReadCutShort(TLASFile().Text(), 0), "");
    // COMP is the fifth well line, after STRT, STOP, STEP and NULL.
    EXPECT_EQ(lasread::ReadLasLasioRule(file.Text()).Lines('W').at(4).value, "Velmora\xA6 Wireline");
}

// The reader of lasio's rule keeps a time's colon in the value (one followed
// by two minute digits) and ends the value at any other colon: a correct
// line whose value ends in a number is read whole, a colon inside a value
// is reported as cutting it.
TEST(LASFile, LasioRuleReaderEndsTheValueAtTheFirstColonThatIsNoTimes)
{
    struct TCase {
        const char* line;
        const char* value;
        const char* description;
        // True when LasReadCutShort must report the line.
        bool cut;
    };
    // In "12:30:05:" the first two colons each have two digits after them and stay in the value;
    // the third is followed by blanks and ends it. In "a: b 7:" the first colon already ends the
    // value, and the rest falls to the description.
    const TCase cases[] = {
        {" RUN .          Run 12:    RUN NAME", "Run 12", "RUN NAME", false},
        {" HOLE.              23:    HOLE SIZE", "23", "HOLE SIZE", false},
        {" DATE.  2025-01-12 08:30:    DATE", "2025-01-12 08:30", "DATE", false},
        {" TIME.        12:30:05:    TIME", "12:30:05", "TIME", false},
        {" NOTE.          a: b 7:    NOTE", "a", "b 7:    NOTE", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The smallest file that holds the line: a version section, the parameter section and a
        // "~A" without rows, hence the 0 rows expected below.
        const std::string text =
            Crlf({"~Version Information Section", " VERS.   2.0:    VERSION", "~Parameter", c.line, "~A"});
        const std::vector<lasread::TLasioRuleLine> read = lasread::ReadLasLasioRule(text).Lines('P');
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].value, c.value);
        EXPECT_EQ(read[0].description, c.description);
        // Checked in both directions: a correct line must not be reported, and a cut one must be.
        // The report itself is shown on failure.
        EXPECT_EQ(lasread::LasReadCutShort(text, 0).empty(), !c.cut) << lasread::LasReadCutShort(text, 0);
    }
}
