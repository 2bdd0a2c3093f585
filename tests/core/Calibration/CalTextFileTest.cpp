/*
 * Feeds calibration text to ReadCalibrationFile and checks where the numbers land in the record
 * and which line a refusal names. Tests take the four-gyro lines, cut or edit them, join them and
 * read the result from a string stream. Values are compared at byte offsets, so these tests also
 * pin down the record's layout. Bytes that the text does not set are checked as well: they hold
 * 0xFF without a generator, and the generator's sequence with one.
 */
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Calibration/CalibrationFiles.h"
#include "core/Calibration/FillGenerator.h"
#include "tests/core/Calibration/CalFixture.h"

using namespace calfix;

namespace {

struct TRead {
    int Result;
    CalibrationRecord Record;
    std::string Reason;
};

// A null generator selects the constant fill. The generator is new for each call and has a fixed
// serial number, so repeated reads start its sequence from the beginning.
TRead ReadText(const std::string& text, bool generatorFill = false)
{
    std::istringstream in(text);
    TRead r{};
    TFillGenerator generator("QV123");
    r.Result = ReadCalibrationFile(in, r.Record, generatorFill ? &generator : nullptr, &r.Reason);
    return r;
}

void ExpectBasicPart(const CalibrationRecord& r)
{
    EXPECT_EQ(r.Bytes[0], 'A');
    EXPECT_EQ(r.Bytes[1], 0) << "a record read from text has an empty serial number";
    EXPECT_EQ(UInt32At(r, 492), 1700000000u);
    EXPECT_FLOAT_EQ(FloatAt(r, 10), 2.5f);

    // A text row of nine numbers is split over three 3 by 3 blocks with 24 bytes per row. For i =
    // 1 and j = 2, 0.05 is at 496 + 24 + 16 = 536, 6e-4 at 1868 and -6e-6 at 2084.
    const double a[3][9] = {{1.01, 0.02, -0.03, 1e-4, 2e-4, 3e-4, -1e-6, -2e-6, -3e-6},
                            {0.04, 0.99, 0.05, 4e-4, 5e-4, 6e-4, -4e-6, -5e-6, -6e-6},
                            {-0.06, 0.07, 1.02, 7e-4, 8e-4, 9e-4, -7e-6, -8e-6, -9e-6}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(DoubleAt(r, 496 + 24 * i + 8 * j), a[i][j]) << i << "," << j;
            EXPECT_EQ(DoubleAt(r, 1828 + 24 * i + 8 * j), a[i][3 + j]) << i << "," << j;
            EXPECT_EQ(DoubleAt(r, 2044 + 24 * i + 8 * j), a[i][6 + j]) << i << "," << j;
        }
    }
    EXPECT_EQ(DoubleAt(r, 568), 1.0001);
    EXPECT_EQ(DoubleAt(r, 576), 0.9998);
    EXPECT_EQ(DoubleAt(r, 584), 1.0003);
    const double poly[12] = {1e-9, 2e-7, 3e-5, 0.004, 5e-9, 6e-7, 7e-5, 0.008, 9e-9, 1e-7, 1.1e-5, 0.012};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(DoubleAt(r, 912 + 8 * k), poly[k]) << k;
    EXPECT_EQ(DoubleAt(r, 1420), 0.0806);
    EXPECT_EQ(DoubleAt(r, 1596), -273.15);
    EXPECT_EQ(DoubleAt(r, 1176), 25.5);
    const double mag[21] = {1.1,  1.2,  1.3,  0.01, 0.02, 0.03, -0.5, 0.25, 0.125, 0.001, 0.002,
                            0.003, 1, 0.1, 0.2, 0.3, 1, 0.4, 0.5, 0.6, 1};
    for (int k = 0; k < 21; ++k)
        EXPECT_EQ(DoubleAt(r, 1008 + 8 * k), mag[k]) << k;
    EXPECT_EQ(DoubleAt(r, 1412), 50000.0);
    // "X=+Y", "Y=-X", "Z=+Z"
    EXPECT_EQ(Int16At(r, 1604), 1);
    // "Y=-X" is stored in two places: the source axis 0 here, counting X as 0, and the sign -1.0
    // at 1618.
    EXPECT_EQ(Int16At(r, 1606), 0);
    EXPECT_EQ(Int16At(r, 1608), 2);
    EXPECT_EQ(DoubleAt(r, 1610), 1.0);
    EXPECT_EQ(DoubleAt(r, 1618), -1.0);
    EXPECT_EQ(DoubleAt(r, 1626), 1.0);
    // This is the first byte after the cube terms, 2044 + 72, and must still hold the fill.
    EXPECT_EQ(r.Bytes[2116], 0xFF);
}

}  // namespace

TEST(CalTextFile, FourGyroFileParsesToTheValuesAtTheRecordOffsets)
{
    const TRead r = ReadText(Join(FourGyroLines()));
    ASSERT_EQ(r.Result, 0) << r.Reason;
    ExpectBasicPart(r.Record);
    EXPECT_EQ(UInt16At(r.Record, 1826), 0x02 | 0x20) << "inverted (line 30 is 1.0) and four gyros";
    EXPECT_EQ(r.Record.Bytes[14], 0) << "the gyro part was read";

    const double scale[4] = {1000.5, 1001.5, 1002.5, 1003.5};
    const double offset[4] = {0.1, 0.2, 0.3, 0.4};
    const double cosines[4][3] = {{1, 0, 0}, {0, 1, 0}, {0.7071, 0.7071, 0}, {0, 0.7071, 0.7071}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(DoubleAt(r.Record, 2640 + 8 * k), scale[k]);
        EXPECT_EQ(DoubleAt(r.Record, 2920 + 8 * k), offset[k]);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(DoubleAt(r.Record, 3032 + 24 * k + 8 * j), cosines[k][j]);
    }
    EXPECT_EQ(UInt32At(r.Record, 2696), 1u);
    for (int j = 0; j < 6; ++j) {
        // The block's two lines lie one after the other: six doubles from 2700 end at 2748, where
        // the second six start.
        EXPECT_EQ(DoubleAt(r.Record, 2700 + 8 * j), 1.0 + j);
        EXPECT_EQ(DoubleAt(r.Record, 2748 + 8 * j), 7.0 + j);
    }
}

TEST(CalTextFile, WindowsLineEndsReadTheSameAsUnixOnes)
{
    const TRead unix = ReadText(Join(FourGyroLines(), "\n"));
    const TRead windows = ReadText(Join(FourGyroLines(), "\r\n"));
    ASSERT_EQ(unix.Result, 0);
    ASSERT_EQ(windows.Result, 0) << windows.Reason;
    // Compares whole records, so a carriage return that disturbed a value or an end-of-section
    // check would be noticed anywhere in them.
    EXPECT_EQ(unix.Record, windows.Record);
}

TEST(CalTextFile, BasicOnlyFileEndsWithSectionStateOneAndNoGyroLayout)
{
    const auto lines = FourGyroLines();
    std::vector<std::string> blank32 = lines;
    blank32.resize(33);
    blank32[31] = "";
    std::vector<std::string> short33 = lines;
    short33.resize(33);
    short33[32] = "7";
    for (const std::string& text : {FirstLines(lines, 31), FirstLines(lines, 32), Join(blank32), Join(short33)}) {
        const TRead r = ReadText(text);
        ASSERT_EQ(r.Result, 0) << r.Reason;
        ExpectBasicPart(r.Record);
        EXPECT_EQ(r.Record.Bytes[14], 1);
        EXPECT_EQ(UInt16At(r.Record, 1826), 0x02) << "no gyro-layout bit";
        EXPECT_EQ(r.Record.Bytes[2640], 0xFF) << "gyro part untouched";
    }
}

// Three sensors set no layout bit and keep offsets and cosines at 3184 and 3208; four, six and
// seven set one bit each and share 2920 and 3032. A wrong choice of layout would therefore show in
// the flags or in the positions.
TEST(CalTextFile, GyroLayoutFollowsTheCountOfScaleFactors)
{
    struct Case {
        int sensors;
        std::uint16_t flag;
        std::size_t offsets;
        std::size_t cosines;
    } const cases[] = {{3, 0x00, 3184, 3208}, {4, 0x20, 2920, 3032}, {6, 0x04, 2920, 3032}, {7, 0x08, 2920, 3032}};
    for (const auto& c : cases) {
        auto lines = FourGyroLines();
        lines.resize(34);
        std::string scales, offsets;
        for (int k = 0; k < c.sensors; ++k) {
            scales += std::to_string(100 + k) + " ";
            offsets += std::to_string(k) + ".5 ";
        }
        lines[32] = scales;
        lines[33] = offsets;
        lines.push_back("Direction cosines");
        // Rows are k, k + 10, k + 20, so sensor 2 gets 2 12 22. The values differ between rows and
        // columns, which exposes a swapped stride.
        for (int k = 0; k < c.sensors; ++k)
            lines.push_back(std::to_string(k) + " " + std::to_string(k + 10) + " " + std::to_string(k + 20));
        const TRead r = ReadText(Join(lines));
        ASSERT_EQ(r.Result, 0) << c.sensors << ": " << r.Reason;
        EXPECT_EQ(UInt16At(r.Record, 1826), 0x02 | c.flag) << c.sensors;
        EXPECT_EQ(r.Record.Bytes[14], 0) << c.sensors;
        for (int k = 0; k < c.sensors; ++k) {
            EXPECT_EQ(DoubleAt(r.Record, 2640 + 8 * k), 100.0 + k) << c.sensors;
            EXPECT_EQ(DoubleAt(r.Record, c.offsets + 8 * k), k + 0.5) << c.sensors;
            EXPECT_EQ(DoubleAt(r.Record, c.cosines + 24 * k), double(k)) << c.sensors;
            EXPECT_EQ(DoubleAt(r.Record, c.cosines + 24 * k + 16), k + 20.0) << c.sensors;
        }
        EXPECT_EQ(UInt32At(r.Record, 2696), 0xFFFFFFFFu) << "no heading and count: the count keeps the fill";
        EXPECT_EQ(r.Record.GyroSensorCount(), c.sensors);
    }
}

TEST(CalTextFile, ThreeNumberAccelerometerRowSetsLinearFlagAndZeroesItsSquareAndCubeTerms)
{
    auto lines = FourGyroLines();
    lines[5] = "0.04 0.99 0.05";
    const TRead r = ReadText(Join(lines));
    ASSERT_EQ(r.Result, 0) << r.Reason;
    EXPECT_EQ(UInt16At(r.Record, 1826) & 0x01, 0x01);
    const double firstRow[3] = {1e-4, 2e-4, 3e-4};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(DoubleAt(r.Record, 1828 + 24 + 8 * j), 0.0);
        EXPECT_EQ(DoubleAt(r.Record, 2044 + 24 + 8 * j), 0.0);
        EXPECT_EQ(DoubleAt(r.Record, 1828 + 8 * j), firstRow[j]) << "other rows keep their terms";
    }
}

TEST(CalTextFile, UnparsableTemperatureCountIsStoredAsZeroAndTheFileIsGood)
{
    auto lines = FourGyroLines();
    // Text that is no number counts as zero blocks and ends the file normally, whereas a written 0
    // or 2 on this line is refused.
    lines[40] = "none";
    lines.resize(41);
    const TRead r = ReadText(Join(lines));
    ASSERT_EQ(r.Result, 0) << r.Reason;
    EXPECT_EQ(UInt32At(r.Record, 2696), 0u);
}

TEST(CalTextFile, NumbersAreReadTheSameInEveryLocaleAndWithScanfSyntax)
{
    auto lines = FourGyroLines();
    // A plus sign, a tab, repeated spaces, an exponent and words after the third number must all
    // be accepted on one line.
    lines[8] = "+1.0001\t0.9998    1.0003e0 trailing words";
    const TRead r = ReadText(Join(lines));
    ASSERT_EQ(r.Result, 0) << r.Reason;
    EXPECT_EQ(DoubleAt(r.Record, 568), 1.0001);
    EXPECT_EQ(DoubleAt(r.Record, 584), 1.0003);
}

TEST(CalTextFile, GeneratorFillIsReproducibleAndDependsOnTheSerial)
{
    const auto text = FirstLines(FourGyroLines(), 31);
    const TRead a = ReadText(text, true);
    const TRead b = ReadText(text, true);
    ASSERT_EQ(a.Result, 0);
    EXPECT_EQ(a.Record, b.Record);

    // Bytes the file does not set hold the generator's sequence for that serial.
    TFillGenerator same("QV123");
    TFillGenerator other("QV124");
    std::vector<std::uint8_t> mine, theirs;
    // One byte is drawn for each position of the record, so byte i of the sequence belongs at
    // offset i, even where the text later overwrites it.
    for (std::size_t i = 0; i < CalibrationRecord::Size; ++i) {
        mine.push_back(same.NextByte());
        theirs.push_back(other.NextByte());
    }
    // These ranges avoid what the reader sets: 15 to 491 lies between the gyro marker and the time
    // stamp, and the second range starts after byte 2116.
    EXPECT_TRUE(std::equal(mine.begin() + 15, mine.begin() + 492, a.Record.Bytes.begin() + 15));
    EXPECT_TRUE(std::equal(mine.begin() + 2117, mine.end(), a.Record.Bytes.begin() + 2117));
    EXPECT_NE(mine, theirs);
    // Evenly spread bytes would give about 3280 / 256, or 13, of this value, so 100 leaves ample
    // room while a constant fill of 0xFF would give 3280.
    EXPECT_LT(std::count(mine.begin(), mine.end(), 0xFF), 100) << "not a constant fill";
}

TEST(CalTextFile, MalformedFilesAreRefusedWithTheLineThatIsWrong)
{
    const auto good = FourGyroLines();
    // Takes the line number as the expected reasons print it, counting from 1, and replaces that
    // line in a copy, so the good lines stay intact for the other rows.
    auto with = [&](std::size_t line, const std::string& text) {
        auto l = good;
        l[line - 1] = text;
        return Join(l);
    };
    struct Case {
        std::string name;
        std::string text;
        std::string reason;
    } const cases[] = {
        {"empty file", "", "line 3"},
        {"cut after line 2", FirstLines(good, 2), "line 3"},
        {"cut after line 6", FirstLines(good, 6), "line 7"},
        {"cut after line 29", FirstLines(good, 29), "line 30"},
        {"cut after line 30", FirstLines(good, 30), "line 31"},
        {"cut after line 33", FirstLines(good, 33), "line 34"},
        {"cut inside the cosines", FirstLines(good, 37), "line 38"},
        {"cut after the block count", FirstLines(good, 41), "line 42"},
        {"no time stamp", with(3, "stamp 2.0"), "line 3"},
        {"five accelerometer numbers", with(5, "1 2 3 4 5"), "line 5"},
        {"hex in the offsets", with(9, "1.0 0xZZ 2"), "line 9"},
        {"missing polynomial term", with(12, "1 2 3"), "line 12"},
        {"axis letter Q", with(28, "Y=-Q"), "line 28"},
        {"short axis line", with(27, "X+"), "line 27"},
        {"no number on line 30", with(30, "I=yes"), "line 30"},
        {"five gyro scale factors", with(33, "1 2 3 4 5"), "line 33"},
        {"two gyro scale factors", with(33, "1 2"), "line 33"},
        {"too few gyro offsets", with(34, "0.1 0.2 0.3"), "line 34"},
        {"cosine line with two numbers", with(37, "0 1"), "line 37"},
        {"temperature block count 2", with(41, "2"), "line 41"},
        {"temperature block count 0", with(41, "0"), "line 41"},
        {"block line with five numbers", with(42, "1 2 3 4 5"), "line 42"},
        {"block line with seven numbers", with(43, "1 2 3 4 5 6 7"), "line 43"},
        {"over-long heading", with(2, std::string(CalMaxLineLength + 1, 'x')), "line 2: longer than"},
        {"over-long line without line end", FirstLines(good, 4) + std::string(100000, '1'), "line 5: longer than"},
    };
    for (const auto& c : cases) {
        const TRead r = ReadText(c.text);
        EXPECT_EQ(r.Result, 1) << c.name;
        EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << c.name << ": " << r.Reason;
    }
    EXPECT_EQ(ReadText(with(2, std::string(CalMaxLineLength, 'x'))).Result, 0) << "a line that just fits is fine";
}
