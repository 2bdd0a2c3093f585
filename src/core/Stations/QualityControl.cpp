/*
 * Holds a station's accelerometer and gyro vectors behind one lock and derives totals, errors
 * against expected values, a colour, display texts and a CSV row from them. Nothing derived is
 * cached: each figure is computed from the vectors when asked for. Rates stay in rad/s internally
 * and are converted to deg/h for the errors and texts. Several methods call others that take the
 * same lock while already holding it, so the lock must be re-entrant.
 */
#include "core/Stations/QualityControl.h"

#include <algorithm>
#include <cmath>

#include "core/common/Convert.h"
#include "core/common/JsonMembers.h"

namespace {

constexpr double QualityTolerance = 0.00001;
constexpr double FullColourError = 0.5;  // deg/h
constexpr int TextPrecision = 8;

double Length(const TQualityControl::TVector& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

std::string Fixed(double v, int digits) { return FloatFixedText(v, digits, TextPrecision); }

// Element i of a JSON array as a number; 0 for anything else.
double ArrayNumber(const TJson& array, std::size_t i)
{
    // The checks run in this order so that indexing happens only on an array that is long enough.
    // A short or malformed array therefore reads as zeros in the affected places.
    if (!array.is_array() || i >= array.size() || !array[i].is_number()) return 0.0;
    return array[i].get<double>();
}

}  // namespace

TQualityControl::TQualityControl(const TJson& object) { ReadJson(object); }

TQualityControl::TQualityControl(const TQualityControl& other)
{
    // Only the source needs locking, since no other thread can see the object under construction
    // yet. The lock itself is not copied; each object has its own.
    TMXLock guard(other.qcLock_);
    accel_ = other.accel_;
    gyro_ = other.gyro_;
}

TQualityControl& TQualityControl::operator=(const TQualityControl& other)
{
    if (this == &other) return *this;
    // The source's values are copied out before this object's lock is taken. The assignment thus
    // never holds both locks, and two threads assigning a pair of objects to each other cannot
    // block one another.
    const TVector accel = other.GetAccel();
    const TVector gyro = other.GetGyro();
    TMXLock guard(qcLock_);
    accel_ = accel;
    gyro_ = gyro;
    return *this;
}

void TQualityControl::SetAccel(const TVector& accel)
{
    TMXLock guard(qcLock_);
    accel_ = accel;
}

void TQualityControl::SetGyro(const TVector& gyro)
{
    TMXLock guard(qcLock_);
    gyro_ = gyro;
}

void TQualityControl::SetAccelComponents(double x, double y, double z) { SetAccel({x, y, z}); }

void TQualityControl::SetGyroFromTotal(double x, double y, double total)
{
    const double s = x * x + y * y;
    // Comparing squares first keeps the square root's argument positive. With x = 3, y = 4 and
    // total = 13, s is 25 and q is 169, so z is 12. A not-a-number input fails the comparison and
    // gives the zero vector.
    const double q = total * total;
    SetGyro(s < q ? TVector{x, y, std::sqrt(q - s)} : TVector{0, 0, 0});
}

void TQualityControl::Reset()
{
    TMXLock guard(qcLock_);
    accel_ = {0, 0, 0};
    gyro_ = {0, 0, 0};
}

TQualityControl::TVector TQualityControl::GetAccel() const
{
    TMXLock guard(qcLock_);
    return accel_;
}

TQualityControl::TVector TQualityControl::GetGyro() const
{
    TMXLock guard(qcLock_);
    return gyro_;
}

bool TQualityControl::operator==(const TQualityControl& other) const
{
    // As in assignment, the other object's vectors are fetched before locking this one, so the two
    // locks are never held together.
    const TVector oa = other.GetAccel();
    const TVector og = other.GetGyro();
    TMXLock guard(qcLock_);
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(accel_[i] - oa[i]) > QualityTolerance) return false;
        if (std::fabs(gyro_[i] - og[i]) > QualityTolerance) return false;
    }
    return true;
}

double TQualityControl::GetTotalGravity() const
{
    TMXLock guard(qcLock_);
    return Length(accel_);
}

double TQualityControl::GetTotalRate() const
{
    TMXLock guard(qcLock_);
    return Length(gyro_);
}

double TQualityControl::GetRateError(double expectedDegreesPerHour) const
{
    // Positive when the measured rate is below the expected one. A length of 0.00007 rad/s is
    // about 14.44 deg/h, so an expected 15 gives about 0.56.
    return expectedDegreesPerHour - GetTotalRate() * DegreesPerHourPerRadianPerSecond;
}

TColourRef TQualityControl::GetRateErrorColour(double expectedDegreesPerHour) const
{
    // e runs from 1 for no error down to 0 at FullColourError or beyond, whatever the error's
    // sign.
    const double e = std::clamp(1.0 - std::fabs(GetRateError(expectedDegreesPerHour)) / FullColourError, 0.0, 1.0);
    // The factors are twice the caps, so one channel is at its cap while the other ramps, and both
    // are full at e = 0.5. An error of 0.125 deg/h gives e = 0.75, hence red 123 and green 217.
    const auto red = static_cast<TColourRef>(std::trunc(std::min((1.0 - e) * 492.0, 246.0)));
    const auto green = static_cast<TColourRef>(std::trunc(std::min(e * 434.0, 217.0)));
    const TColourRef blue = 55;
    return red + green * 256u + blue * 65536u;
}

std::string TQualityControl::GetAccelText(int axis, int digits) const
{
    if (axis < 0 || axis > 2) return "-";
    return Fixed(GetAccel()[static_cast<std::size_t>(axis)], digits);
}

std::string TQualityControl::GetGyroText(int axis, int digits) const
{
    if (axis < 0 || axis > 2) return "-";
    return Fixed(GetGyro()[static_cast<std::size_t>(axis)] * DegreesPerHourPerRadianPerSecond, digits);
}

std::string TQualityControl::GetTotalGravityText(int digits) const { return Fixed(GetTotalGravity(), digits); }

std::string TQualityControl::GetTotalRateText(int digits) const
{
    return Fixed(GetTotalRate() * DegreesPerHourPerRadianPerSecond, digits);
}

std::string TQualityControl::GetGravityErrorText(double expectedGravity, int digits) const
{
    return Fixed(expectedGravity - GetTotalGravity(), digits);
}

std::string TQualityControl::GetRateErrorText(double expectedDegreesPerHour, int digits) const
{
    return Fixed(GetRateError(expectedDegreesPerHour), digits);
}

std::string TQualityControl::GetCsvRow(double expectedGravity, double expectedDegreesPerHour, int digits) const
{
    // Held across the whole row so that all ten cells come from the same vectors, even if another
    // thread sets new ones meanwhile.
    TMXLock guard(qcLock_);
    std::string row;
    const auto add = [&row](const std::string& text) {
        if (!row.empty()) row += ',';
        row += text;
    };
    for (int i = 0; i < 3; ++i) add(GetAccelText(i, digits));
    for (int i = 0; i < 3; ++i) add(GetGyroText(i, digits));
    add(GetTotalGravityText(digits));
    add(GetTotalRateText(digits));
    add(GetGravityErrorText(expectedGravity, digits));
    add(GetRateErrorText(expectedDegreesPerHour, digits));
    return row;
}

void TQualityControl::WriteJson(TJson& object) const
{
    TJsonMemberWriter writer(object);
    VisitJsonMembers(writer);
}

template <class TVisitor>
void TQualityControl::VisitJsonMembers(TVisitor& visitor) const
{
    TMXLock guard(qcLock_);
    visitor.Doubles("Raw Accel", accel_);
    // The gyro vector's length stands in for its z, which a reader rebuilds.
    visitor.Doubles("Raw Gyro", {gyro_[0], gyro_[1], Length(gyro_)});
}
QV_JSON_MEMBER_VISITORS(TQualityControl);

void TQualityControl::ReadJson(const TJson& object)
{
    TMXLock guard(qcLock_);
    // An absent member resets its vector to zero rather than leaving the old value. The lock spans
    // both members, so other threads never see one new vector beside one old.
    const auto accel = object.find("Raw Accel");
    if (accel != object.end())
        SetAccelComponents(ArrayNumber(*accel, 0), ArrayNumber(*accel, 1), ArrayNumber(*accel, 2));
    else
        accel_ = {0, 0, 0};
    const auto gyro = object.find("Raw Gyro");
    if (gyro != object.end())
        SetGyroFromTotal(ArrayNumber(*gyro, 0), ArrayNumber(*gyro, 1), ArrayNumber(*gyro, 2));
    else
        gyro_ = {0, 0, 0};
}
