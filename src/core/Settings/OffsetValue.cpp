/*
 * Turns up to four measured samples or one typed number into the offset in force. Samples and the
 * typed value have no effect until one of the Apply methods copies a result into applied_, which
 * GetOffset returns. One mutex guards the fields, and the Apply methods for averages call a getter
 * while holding it, so TMutex must let the same thread lock it again.
 */
#include "core/Settings/OffsetValue.h"

#include <cmath>
#include <numbers>

#include "core/Settings/DisplaySettings.h"
#include "core/common/Convert.h"

TOffsetValue::TOffsetValue() { ResetDefaults(); }

void TOffsetValue::ResetDefaults()
{
    TMXLock lock(mutex_);
    for (double& sample : samples_) sample = NotSet;
    typed_ = NotSet;
    applied_ = NotSet;
}

void TOffsetValue::SetSample(int index, double radians)
{
    if (index < 1 || index > 4) return;
    TMXLock lock(mutex_);
    samples_[index - 1] = radians;
}

void TOffsetValue::SetTypedValue(double radians)
{
    TMXLock lock(mutex_);
    typed_ = radians;
}

bool TOffsetValue::IsSet(double value) { return !SameValue(value, NotSet); }

double TOffsetValue::GetAverage() const
{
    TMXLock lock(mutex_);
    double sum = 0.0;
    int count = 0;
    for (double sample : samples_) {
        if (!IsSet(sample)) continue;
        sum += sample;
        ++count;
    }
    // Divides by the number of set samples: 0.01 and 0.03 with two unset give 0.02.
    return count == 0 ? NotSet : sum / count;
}

void TOffsetValue::ApplyAverage()
{
    TMXLock lock(mutex_);
    // With no sample there is no mean: the offset in force stays.
    const double mean = GetAverage();
    if (IsSet(mean)) applied_ = mean;
}

// Each set sample becomes a unit vector after its position is subtracted, and the vectors are
// added. Readings of 350 and 190 degrees in the first two positions leave -10 and 10, whose mean
// is 0, where the plain mean would be 270.
double TOffsetValue::GetToolFaceAverage() const
{
    constexpr double pi = std::numbers::pi;
    constexpr double positions[4] = {0.0, pi, pi / 2.0, 3.0 * pi / 2.0};
    TMXLock lock(mutex_);
    double x = 0.0;
    double y = 0.0;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if (!IsSet(samples_[i])) continue;
        x += std::cos(samples_[i] - positions[i]);
        y += std::sin(samples_[i] - positions[i]);
        ++count;
    }
    if (count == 0) return NotSet;
    // Opposed readings that cancel exactly leave no direction: 0 by atan2's rule.
    const double mean = std::atan2(y, x);
    // atan2 can return -pi for the same direction as pi; adding a full turn keeps the result in
    // the half-open range.
    return mean <= -pi ? mean + 2.0 * pi : mean;
}

void TOffsetValue::ApplyToolFaceAverage()
{
    TMXLock lock(mutex_);
    const double mean = GetToolFaceAverage();
    if (IsSet(mean)) applied_ = mean;
}

void TOffsetValue::ApplyTypedValue()
{
    TMXLock lock(mutex_);
    // Copied without a test: with nothing typed, the offset in force becomes not set, whereas an
    // empty average leaves it alone.
    applied_ = typed_;
}

double TOffsetValue::GetOffset() const
{
    TMXLock lock(mutex_);
    return IsSet(applied_) ? applied_ : 0.0;
}

// Unlike GetOffset, hands out the NotSet marker, which lets OffsetText tell no offset from an
// offset of 0.
double TOffsetValue::GetAppliedValue() const
{
    TMXLock lock(mutex_);
    return applied_;
}

double TOffsetValue::GetTypedValue() const
{
    TMXLock lock(mutex_);
    return typed_;
}

double TOffsetValue::GetSample(int index) const
{
    if (index < 1 || index > 4) return NotSet;
    TMXLock lock(mutex_);
    return samples_[index - 1];
}

std::string TOffsetValue::DegreesText(double value, int decimals)
{
    return IsSet(value) ? RadiansToDegreesText(value, decimals, 8) : std::string("Not Set");
}

std::string TOffsetValue::OffsetText() const { return DegreesText(GetAppliedValue(), 2); }
std::string TOffsetValue::TypedValueText() const { return DegreesText(GetTypedValue(), 2); }
std::string TOffsetValue::Sample1Text() const { return DegreesText(GetSample(1), 2); }
std::string TOffsetValue::Sample2Text() const { return DegreesText(GetSample(2), 2); }
std::string TOffsetValue::Sample3Text() const { return DegreesText(GetSample(3), 2); }
std::string TOffsetValue::Sample4Text() const { return DegreesText(GetSample(4), 2); }
std::string TOffsetValue::AverageText() const { return DegreesText(GetAverage(), 2); }

std::string TOffsetValue::ToolFaceAverageText() const { return DegreesText(GetToolFaceAverage(), 2); }
