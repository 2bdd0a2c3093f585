/*
 * Compares pairs of calibration records and checks the verdict. The records start as two readings
 * of the same four-gyro text, so they are equal until a test changes bytes at fixed offsets in one
 * or both of them. The changes go through the raw byte helpers, which lets a test store patterns
 * such as a NaN version or a contradictory flag word. The expected verdict is 0 for equal, 1 when
 * the second record has the later stamp, 2 when the first has, and 3 when the stamps agree but the
 * contents do not.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "core/Calibration/CalibrationCompare.h"
#include "core/Calibration/CalibrationFiles.h"
#include "tests/core/Calibration/CalFixture.h"

using namespace calfix;

namespace {

// Reads without a fill generator, so bytes the text does not set hold the same fill in both
// records of a pair and cannot cause a difference.
CalibrationRecord FourGyro()
{
    std::istringstream in(Join(FourGyroLines()));
    CalibrationRecord r;
    EXPECT_EQ(ReadCalibrationFile(in, r, nullptr), 0);
    return r;
}

void SetFlags(CalibrationRecord& r, std::uint16_t flags)
{
    std::memcpy(r.Bytes.data() + 1826, &flags, 2);
}

// Takes the float's bit pattern instead of a float, so that NaN, negative zero and all-ones reach
// the record unchanged.
void SetVersionBits(CalibrationRecord& r, std::uint32_t bits)
{
    PutUInt32(r, 10, bits);
}

// Changes a stored number by a relative amount. The field must hold a finite non-zero value,
// because zero or NaN would survive the multiplication and the pair would stay equal.
void Scale(CalibrationRecord& r, std::size_t offset, double factor)
{
    PutDouble(r, offset, DoubleAt(r, offset) * factor);
}

}  // namespace

// The result is inverted against the name: true means different. The tolerance is relative and
// lies between 2e-7 and 3e-7 near 1.0, with no absolute floor, so 0.0 and 1e-300 differ.
TEST(SameValueRelative, TrueMeansTheNumbersDiffer)
{
    struct Case {
        double a, b;
        bool differ;
    } const cases[] = {
        {1.0, 1.0, false},          {0.0, 0.0, false},        {1.0, 1.0 + 1e-8, false},
        {1.0, 1.0 + 1e-6, true},    {2.0, -2.0, true},        {0.0, 1e-300, true},
        {1.0, 1.0000002, false},    {1.0, 1.0000003, true},   {-5.0, -5.0000001, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameValueRelative(c.a, c.b), c.differ) << c.a << " vs " << c.b;
}

TEST(iCompareCalibration, DecisionTable)
{
    using Change = std::function<void(CalibrationRecord& first, CalibrationRecord& second)>;
    // Offsets are written as block start plus position: 496 + 32 is row 1, column 1 of the matrix
    // (24 + 8), and 3032 + 3 * 24 + 16 is the third cosine of the fourth gyro. Unchanged records
    // carry flags 0x22. Byte 14 is 0 when a gyro part exists; 1 and 0xFF both mean none.
    struct Case {
        const char* name;
        Change change;
        int want;
    } const cases[] = {
        {"identical", [](auto&, auto&) {}, 0},
        {"second stamped later", [](auto&, auto& b) { PutUInt32(b, 492, 1700000001u); }, 1},
        {"first stamped later", [](auto& a, auto&) { PutUInt32(a, 492, 1700000001u); }, 2},
        {"stamps compare signed", [](auto& a, auto& b) { PutUInt32(a, 492, 0x80000000u); PutUInt32(b, 492, 5); }, 1},
        {"same stamp, matrix element off by 2e-7",
         [](auto&, auto& b) { Scale(b, 496 + 32, 1.0 + 4e-7); }, 3},
        {"same stamp, matrix element off by 1e-8", [](auto&, auto& b) { Scale(b, 496 + 32, 1.0 + 2e-8); }, 0},
        {"version differs", [](auto&, auto& b) { SetVersionBits(b, 0x40000000u); }, 3},
        {"all-ones version is ignored", [](auto&, auto& b) { SetVersionBits(b, 0xFFFFFFFFu); }, 0},
        {"negative-zero pattern is ignored", [](auto& a, auto&) { SetVersionBits(a, 0x80000000u); }, 0},
        {"NaN version differs", [](auto&, auto& b) { SetVersionBits(b, 0x7FC00000u); }, 3},
        {"flags differ", [](auto&, auto& b) { SetFlags(b, 0x20); }, 3},
        {"inversion suppressed: only the linear bit counts",
         [](auto&, auto& b) { SetFlags(b, 0x10 | 0x20); }, 0},
        {"inversion suppressed, linear bit differs", [](auto&, auto& b) { SetFlags(b, 0x10 | 0x01 | 0x22); }, 3},
        {"square term differs", [](auto&, auto& b) { Scale(b, 1828 + 40, 2.0); }, 3},
        {"square term ignored for a linear first record",
         [](auto& a, auto& b) { SetFlags(a, 0x23); SetFlags(b, 0x23); Scale(b, 1828 + 40, 2.0); }, 0},
        {"offset differs", [](auto&, auto& b) { Scale(b, 584, 1.1); }, 3},
        {"polynomial differs", [](auto&, auto& b) { Scale(b, 912 + 88, 1.1); }, 3},
        {"magnetometer matrix differs", [](auto&, auto& b) { Scale(b, 1168, 1.1); }, 3},
        {"nT per volt differs", [](auto&, auto& b) { Scale(b, 1412, 1.1); }, 3},
        {"reference temperature differs", [](auto&, auto& b) { Scale(b, 1176, 1.1); }, 3},
        {"axis map differs", [](auto&, auto& b) { b.SetInt16(1606, 2); }, 3},
        {"axis sign differs", [](auto&, auto& b) { Scale(b, 1618, -1.0); }, 3},
        {"only one has a gyro part", [](auto&, auto& b) { b.Bytes[14] = 1; }, 3},
        {"neither has a gyro part", [](auto& a, auto& b) { a.Bytes[14] = 1; b.Bytes[14] = 0xFF; Scale(b, 2640, 2); }, 0},
        {"gyro scale differs", [](auto&, auto& b) { Scale(b, 2648, 1.01); }, 3},
        {"gyro offset differs", [](auto&, auto& b) { Scale(b, 2920 + 24, 1.01); }, 3},
        {"gyro cosine differs", [](auto&, auto& b) { Scale(b, 3032 + 3 * 24 + 16, 1.01); }, 3},
        {"temperature block differs", [](auto&, auto& b) { Scale(b, 2748 + 40, 1.01); }, 3},
        {"temperature block counts differ", [](auto&, auto& b) { PutUInt32(b, 2696, 0); }, 3},
        {"four gyros without temperature blocks",
         [](auto& a, auto& b) { PutUInt32(a, 2696, 0); PutUInt32(b, 2696, 0); Scale(b, 2748, 3.0); }, 0},
        {"sensors beyond the first record's layout are not compared",
         [](auto& a, auto& b) { PutDouble(a, 3032 + 4 * 24, 1.0); PutDouble(b, 3032 + 4 * 24, 5.0); }, 0},
    };
    for (const auto& c : cases) {
        // A new pair for each row keeps one row's changes out of the next.
        CalibrationRecord first = FourGyro();
        CalibrationRecord second = FourGyro();
        c.change(first, second);
        EXPECT_EQ(iCompareCalibration(first, second), c.want) << c.name;
    }
}

TEST(iCompareCalibration, ThreeSensorLayoutComparesItsOwnOffsets)
{
    CalibrationRecord a = FourGyro();
    // Without a layout bit the record counts as three sensors, whose offsets start at 3184 and
    // cosines at 3208.
    SetFlags(a, 0x02);
    // The four-gyro text sets nothing from 3184 on, so this area gets finite non-zero numbers that
    // Scale can change; the first is 0.25 + 398 = 398.25.
    for (std::size_t offset = 3184; offset < CalibrationRecord::Size; offset += 8)
        PutDouble(a, offset, 0.25 + offset / 8.0);
    CalibrationRecord b = a;
    EXPECT_EQ(iCompareCalibration(a, b), 0);
    Scale(b, 3184 + 8, 1.5);
    EXPECT_EQ(iCompareCalibration(a, b), 3);
    // Undoes the changed offset, so that the next verdict can come from the cosine alone.
    b = a;
    Scale(b, 3208 + 24 * 2 + 8, 1.5);
    EXPECT_EQ(iCompareCalibration(a, b), 3);
}
