/*
 * Keeps eight movement thresholds as 32-bit tool units and converts them from and to engineering
 * numbers. Typed text passes through SetFromText, SetFromValues and ToToolUnits to SetAll, which
 * stores the eight together; Text goes the other way, dividing by the scale. The constant table
 * kRows supplies key, default, scale and minimum, and values_ runs in the same order. Loads, saves
 * and updates of the set hold mutex_ throughout, so that a reader does not get a half-changed set.
 */
#include "core/Settings/MovementThresholdSettings.h"

#include <cmath>
#include <limits>

#include "core/common/Convert.h"
#include "core/common/IniFile.h"
#include "platform/Regional.h"

namespace {

using T = TMovementThresholdSettings;

// The scale is tool units per engineering unit. The minimum is in tool units and takes effect in
// ToToolUnits; SetAll and ReadIni do not apply it.
struct TRow {
    const char* key;
    std::int32_t defaultValue;
    double scale;
    std::int32_t minimum;
};

// Indexed directly by EThreshold, so the rows have to stay in the enum's order; a swapped row
// would pair a value with another's key and scale. The accelerometer default 83886 / 3355443.2 is
// 0.025.
constexpr TRow kRows[T::ThresholdCount] = {
    {"ZAccelMean", 83886, AccelThresholdScale, 1},
    {"XYAccelMean", 83886, AccelThresholdScale, 1},
    {"ZGyroMean", 67110, GyroThresholdScale, 1},
    {"ZHGyroMean", 5593, ZHGyroThresholdScale, 1},
    {"ZAccelVariance", 83886, AccelThresholdScale, 1000},
    {"XYAccelVariance", 83886, AccelThresholdScale, 1000},
    {"ZGyroVariance", 33554, GyroThresholdScale, 1000},
    {"ZHGyroVariance", 2796, ZHGyroThresholdScale, 1000},
};

// The settings file keeps the accelerometer keys first.
constexpr T::EThreshold kIniOrder[T::ThresholdCount] = {
    T::ZAccelMean, T::XYAccelMean, T::ZAccelVariance, T::XYAccelVariance,
    T::ZGyroMean,  T::ZHGyroMean,  T::ZGyroVariance,  T::ZHGyroVariance,
};

}  // namespace

TMovementThresholdSettings::TMovementThresholdSettings() { ResetDefaults(); }

const char* TMovementThresholdSettings::KeyName(EThreshold which) { return kRows[which].key; }

std::int32_t TMovementThresholdSettings::DefaultValue(EThreshold which) { return kRows[which].defaultValue; }

double TMovementThresholdSettings::Scale(EThreshold which) { return kRows[which].scale; }

std::int32_t TMovementThresholdSettings::Minimum(EThreshold which) { return kRows[which].minimum; }

void TMovementThresholdSettings::ResetDefaults()
{
    TMXLock lock(mutex_);
    for (int i = 0; i < ThresholdCount; ++i) values_[i] = kRows[i].defaultValue;
}

void TMovementThresholdSettings::WriteIni(TIniFile& ini)
{
    TMXLock lock(mutex_);
    for (EThreshold which : kIniOrder) ini.WriteInteger(Section, kRows[which].key, values_[which]);
}

void TMovementThresholdSettings::ReadIni(const TIniFile& ini)
{
    TMXLock lock(mutex_);
    // The current value is handed in as the fallback. What is read is stored as it comes, in tool
    // units.
    for (EThreshold which : kIniOrder) values_[which] = ini.ReadInteger(Section, kRows[which].key, values_[which]);
}

bool TMovementThresholdSettings::SetAll(std::int32_t zAccelMean, std::int32_t xyAccelMean, std::int32_t zGyroMean,
                                        std::int32_t zhGyroMean, std::int32_t zAccelVariance,
                                        std::int32_t xyAccelVariance, std::int32_t zGyroVariance,
                                        std::int32_t zhGyroVariance)
{
    TMXLock lock(mutex_);
    // Filled by position, so the arguments must follow EThreshold. The units are stored unchecked,
    // and the result is true for any input.
    values_ = {zAccelMean,     xyAccelMean,     zGyroMean,     zhGyroMean,
               zAccelVariance, xyAccelVariance, zGyroVariance, zhGyroVariance};
    return true;
}

std::optional<std::int32_t> TMovementThresholdSettings::ToToolUnits(double value, double scale, std::int32_t minimum)
{
    // NaN would pass both range comparisons below and reach the integer cast, which is undefined
    // for it.
    if (!std::isfinite(value) || !std::isfinite(scale)) return std::nullopt;
    // Zero leaves before the minimum is applied, so a typed 0 stays 0 even where the minimum is
    // 1000.
    if (std::fabs(value) <= 0.00001) return 0;
    // Extended precision, as the tool's units were always computed; the
    // default rounding mode sends halves to the even neighbour.
    const long double product = static_cast<long double>(value) * static_cast<long double>(scale);
    const long double rounded = std::nearbyint(product);
    if (rounded > std::numeric_limits<std::int32_t>::max() || rounded < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    const auto units = static_cast<std::int32_t>(rounded);
    // For ZAccelVariance, 0.0001 x 3355443.2 = 335.54 rounds to 336 and is raised to 1000. A
    // negative result that fits 32 bits also ends at the minimum.
    return units < minimum ? minimum : units;
}

bool TMovementThresholdSettings::SetFromValues(const TEngineering& values)
{
    // Converted into a local array first, so a failure on the last value leaves the stored ones
    // untouched.
    TValues units{};
    for (int i = 0; i < ThresholdCount; ++i) {
        const auto converted = ToToolUnits(values[i], kRows[i].scale, kRows[i].minimum);
        if (!converted) return false;
        units[i] = *converted;
    }
    return SetAll(units[0], units[1], units[2], units[3], units[4], units[5], units[6], units[7]);
}

bool TMovementThresholdSettings::SetFromText(const std::string& zAccelMean, const std::string& xyAccelMean,
                                             const std::string& zGyroMean, const std::string& zhGyroMean,
                                             const std::string& zAccelVariance, const std::string& xyAccelVariance,
                                             const std::string& zGyroVariance, const std::string& zhGyroVariance)
{
    const std::string* texts[ThresholdCount] = {&zAccelMean,     &xyAccelMean,     &zGyroMean,     &zhGyroMean,
                                                &zAccelVariance, &xyAccelVariance, &zGyroVariance, &zhGyroVariance};
    TEngineering values{};
    for (int i = 0; i < ThresholdCount; ++i)
        if (!qvp::TryParseDouble(*texts[i], values[i])) return false;
    return SetFromValues(values);
}

std::int32_t TMovementThresholdSettings::Get(EThreshold which) const
{
    TMXLock lock(mutex_);
    return values_[which];
}

TMovementThresholdSettings::TValues TMovementThresholdSettings::GetAll() const { return ReadLocked(mutex_, values_); }

std::string TMovementThresholdSettings::EngineeringText(std::int32_t toolValue, double scale)
{
    // Read as unsigned, a stored -1 is 4294967295 and comes out near 1280 with the accelerometer
    // scale, not as a negative number.
    return FloatFixedText(static_cast<std::uint32_t>(toolValue) / scale, 3, 8);
}

std::string TMovementThresholdSettings::Text(EThreshold which) const
{
    return EngineeringText(Get(which), kRows[which].scale);
}
