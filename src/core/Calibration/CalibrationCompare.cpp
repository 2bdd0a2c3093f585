/*
 * Decides whether two calibration records are interchangeable and, if not, which is newer. Time
 * stamp, version and flags are checked first, then the accelerometer, magnetometer and gyro
 * numbers, and the first difference ends the comparison. Numbers are compared with a tolerance,
 * while flags, axis maps and block counts must match exactly.
 */
#include "core/Calibration/CalibrationCompare.h"

#include <cmath>
#include <cstdint>

namespace {
using Rec = CalibrationRecord;
}  // namespace

// Divides the difference by the sum of the two numbers, not by one of them. 100 and 100.00001 give
// 0.00001 / 200 = 5e-8 and pass as equal; 100 and 100.0001 give 5e-7 and differ. A NaN on either
// side yields false, since every comparison with it fails.
bool SameValueRelative(double a, double b)
{
    if (a == b)
        return false;
    const double d = a - b;
    const double s = a + b;
    // Opposite numbers such as 2 and -2 would divide by zero, so they are settled here.
    if (s == 0)
        return d != 0;
    return std::fabs(d / s) > 1e-7;
}

int iCompareCalibration(const CalibrationRecord& first, const CalibrationRecord& second)
{
    const auto different = [&] {
        // The stamps are ordered as signed 32-bit values, so 0xFFFFFFFF counts as -1 and is older
        // than 0.
        const auto t1 = static_cast<std::int32_t>(first.Timestamp());
        const auto t2 = static_cast<std::int32_t>(second.Timestamp());
        if (t1 == t2)
            return 3;
        return t1 < t2 ? 1 : 2;
    };
    const auto differs = [&](std::size_t offset) {
        return SameValueRelative(first.GetDouble(offset), second.GetDouble(offset));
    };

    // Past this check the stamps are equal, so each later call of different() returns 3.
    if (first.Timestamp() != second.Timestamp())
        return different();

    // Tested on the raw bits because 0xFFFFFFFF read as a float is a NaN, which is unequal even to
    // itself. Either pattern in either record skips the version check.
    const auto ignoredVersion = [](const CalibrationRecord& r) {
        const std::uint32_t bits = r.GetUInt32(Rec::VersionOffset);
        return bits == 0x80000000u || bits == 0xFFFFFFFFu;
    };
    if (!(first.Version() == second.Version()) && !ignoredVersion(first) && !ignoredVersion(second))
        return different();

    const std::uint16_t f1 = first.Flags();
    const std::uint16_t f2 = second.Flags();
    // When neither record has FlagNoInversion all flag bits must match; otherwise only the
    // linear-only bit counts.
    if (!(f1 & Rec::FlagNoInversion) && !(f2 & Rec::FlagNoInversion)) {
        if (f1 != f2)
            return different();
    } else if ((f1 & Rec::FlagLinearOnly) != (f2 & Rec::FlagLinearOnly)) {
        return different();
    }

    const bool squareAndCube = !(f1 & Rec::FlagLinearOnly);
    // Rows are 24 bytes apart, three doubles each, so i = 1, j = 2 lies 40 bytes into a matrix.
    // Linear-only records skip the square and cube terms, whose contents then do not matter.
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j)
            if (differs(Rec::AccelMatrixOffset + 24 * i + 8 * j))
                return different();
        if (squareAndCube) {
            for (std::size_t j = 0; j < 3; ++j)
                if (differs(Rec::AccelSquareOffset + 24 * i + 8 * j))
                    return different();
            for (std::size_t j = 0; j < 3; ++j)
                if (differs(Rec::AccelCubeOffset + 24 * i + 8 * j))
                    return different();
        }
        if (differs(Rec::AccelOffsetsOffset + 8 * i))
            return different();
    }
    for (std::size_t k = 0; k < 12; ++k)
        if (differs(Rec::AccelPolynomialOffset + 8 * k))
            return different();
    for (std::size_t k = 0; k < 21; ++k)
        if (differs(Rec::MagScaleOffset + 8 * k))
            return different();
    if (differs(Rec::MagNanoTeslaPerVoltOffset) || differs(Rec::MagReferenceTempOffset))
        return different();
    for (std::size_t i = 0; i < 3; ++i) {
        if (first.GetInt16(Rec::MagAxisMapOffset + 2 * i) != second.GetInt16(Rec::MagAxisMapOffset + 2 * i) ||
            differs(Rec::MagAxisSignOffset + 8 * i))
            return different();
    }

    // Section state 0 marks a gyro part that was read; two records without one are equal at this
    // point.
    const bool gyro1 = first.SectionState() == 0;
    const bool gyro2 = second.SectionState() == 0;
    if (gyro1 != gyro2)
        return different();
    if (!gyro1)
        return 0;

    // The first record's layout decides which sensors are compared.
    const int sensors = first.GyroSensorCount();
    for (int k = 0; k < sensors; ++k) {
        if (differs(first.GyroScaleAt(k)) || differs(first.GyroOffsetAt(k)))
            return different();
        for (std::size_t j = 0; j < 3; ++j)
            if (differs(first.GyroCosinesAt(k) + 8 * j))
                return different();
    }
    if (sensors == 4) {
        const std::uint32_t c1 = first.GetUInt32(Rec::GyroTempBlockCountOffset);
        if (c1 != second.GetUInt32(Rec::GyroTempBlockCountOffset))
            return different();
        // Without a block there is nothing more to compare.
        if (c1 == 1) {
            for (std::size_t k = 0; k < 12; ++k)
                if (differs(Rec::GyroTempBlock1Offset + 8 * k))
                    return different();
        }
    }
    return 0;
}
