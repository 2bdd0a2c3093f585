/*
 * Turns one sample's voltages into temperature, a unit gravity vector and two angles.
 * ProcessSample drives the chain: ApplyCalibration corrects the channels, an inverted record then
 * flips two axes, and ComputeSampleAngles blends, normalises and derives the angles. The flip has
 * to come between those two, since the correction works in sensor axes and the angles in tool
 * axes.
 */
#include "core/Processing/SensorCorrection.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "core/Calibration/LibraryDialogs.h"

namespace {

using Rec = CalibrationRecord;

bool IsLinearOnly(const CalibrationRecord& cal)
{
    return (cal.Flags() & Rec::FlagLinearOnly) != 0;
}

bool IsInverted(const CalibrationRecord& cal)
{
    // With both flags set, FlagNoInversion wins.
    const std::uint16_t flags = cal.Flags();
    return (flags & Rec::FlagInverted) != 0 && (flags & Rec::FlagNoInversion) == 0;
}

// Rounding can leave a unit component a hair outside [-1, 1].
double SafeAcos(double x)
{
    return std::acos(std::clamp(x, -1.0, 1.0));
}

}  // namespace

void ApplyCalibration(const CalibrationRecord& cal, const std::array<double, TResultRecord::RawSlots>& raw,
                      TVector3& accel, double& temperature)
{
    const double t = raw[TResultRecord::RawTemperatureSlot];
    temperature = t * cal.GetDouble(Rec::TempScaleOffset) + cal.GetDouble(Rec::TempOffsetOffset);

    TVector3 a{};
    for (int i = 0; i < 3; ++i) {
        // Cubic in Horner form, with coefficient 0 on the highest power. It takes t in volts, not
        // the degrees computed above.
        const double poly =
            ((cal.AccelPolynomial(i, 0) * t + cal.AccelPolynomial(i, 1)) * t + cal.AccelPolynomial(i, 2)) * t +
            cal.AccelPolynomial(i, 3);
        a[i] = raw[i] - poly - cal.AccelOffset(i);
    }
    const bool linear = IsLinearOnly(cal);
    for (int i = 0; i < 3; ++i) {
        double v = cal.AccelMatrix(i, 0) * a[0] + cal.AccelMatrix(i, 1) * a[1] + cal.AccelMatrix(i, 2) * a[2];
        // The higher terms use the offset-free channels a, not the matrix output, so v can be
        // built up in place.
        if (!linear) {
            v += cal.AccelSquare(i, 0) * a[0] * a[0] + cal.AccelSquare(i, 1) * a[1] * a[1] +
                 cal.AccelSquare(i, 2) * a[2] * a[2];
            v += cal.AccelCube(i, 0) * a[0] * a[0] * a[0] + cal.AccelCube(i, 1) * a[1] * a[1] * a[1] +
                 cal.AccelCube(i, 2) * a[2] * a[2] * a[2];
        }
        accel[i] = v;
    }
}

double NormaliseVector(TVector3& v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0) {
        for (double& c : v)
            c /= length;
    }
    return length;
}

void ComputeSampleAngles(const TVector3& accel, TVector3& gravity, double& inclinationBasis, double& gravityToolFace)
{
    // Near an axis a component is poorly known from its own channel; the other
    // two fix it through the unit length, so weigh that in by x squared.
    for (int i = 0; i < 3; ++i) {
        const double x = accel[i];
        const double y = accel[(i + 1) % 3];
        const double z = accel[(i + 2) % 3];
        const double r = 1.0 - y * y - z * z;
        // The root has lost its sign, so the measured component supplies it. When y and z alone
        // exceed unit length, r is negative and 0 stands in for the root.
        const double alt = r >= 0.0 ? (x < 0.0 ? -1.0 : 1.0) * std::sqrt(r) : 0.0;
        // For accel (0.1, 0, 0.99) the z root is 0.995 at weight 0.98, giving about 0.9949, while
        // x keeps 99% of its own reading.
        gravity[i] = (1.0 - x * x) * x + x * x * alt;
    }
    NormaliseVector(gravity);

    const double inc = SafeAcos(-gravity[2]);
    // Along the tool axis both arguments would be negative zeros, for which atan2 gives -pi; the
    // test pins the angle to 0.
    const double tf = (gravity[0] == 0.0 && gravity[1] == 0.0) ? 0.0 : std::atan2(-gravity[0], -gravity[1]);
    inclinationBasis = inc;
    gravityToolFace = -std::atan2(std::cos(tf) * std::sin(inc), std::sin(tf) * std::sin(inc));
}

bool ProcessSample(TResultRecord& sample, const CalibrationRecord& cal)
{
    try {
        TVector3 accel{};
        ApplyCalibration(cal, sample.Raw, accel, sample.Temperature);
        if (IsInverted(cal)) {
            accel[1] = -accel[1];
            accel[2] = -accel[2];
        }
        double inc = 0.0;
        ComputeSampleAngles(accel, sample.Gravity, inc, sample.GravityToolFace);
        // Measures from the opposite end of the axis: gravity z of 1 gives inc = pi and
        // inclination 0.
        sample.Inclination = std::numbers::pi - SafeAcos(std::cos(inc));
        return true;
    } catch (const std::exception& e) {
        ReportLibraryError(KR7ProcSource, __LINE__, e.what());
        return false;
    }
}
