/*
 * Stores the sample counts, flip count, filter and flip plane of a gyro station, and works out how
 * long the measurement takes. A filter is handled as its row index in one fixed table, which
 * supplies both the sample rate and the code text. The setters refuse an unknown filter or plane,
 * and the text setters parse before storing anything. MeasurementSeconds passes the stored values
 * to the free duration functions, which can also be called with values that are not stored.
 */
#include "core/Settings/MeasurementSettings.h"

#include <array>
#include <cmath>
#include <limits>

#include "core/Settings/SettingsText.h"

namespace {

struct TFilterRow {
    const char* code;
    int toolCode;
    double rate;
};

// The row position is the filter index that callers store, and it differs from the tool code:
// index 0 is code 4 and index 8 is code 51. Reordering rows would change the meaning of stored
// indexes, and a new row needs MaxFilter raised too.
constexpr std::array<TFilterRow, 11> kFilters{{
    {"04", 4, 33.333},
    {"00", 0, 16.6667},
    {"01", 1, 11.1111},
    {"02", 2, 8.333},
    {"03", 3, 4.167},
    {"05", 5, 2.083},
    {"06", 6, 1.39},
    {"50", 50, 6.25},
    {"51", 51, 12.5},
    {"52", 52, 25},
    {"53", 53, 50},
}};

bool IsFilterIndex(int index) { return index >= 0 && index < static_cast<int>(kFilters.size()); }

std::int32_t TruncateSeconds(double seconds)
{
    // Converting a double beyond the int32 range is undefined, so large values are caught first.
    // The negated comparison also sends NaN to the maximum, since every comparison with NaN is
    // false.
    if (!(seconds < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(seconds));
}

}  // namespace

// The fallback of 1.0 keeps the divisions below away from zero; a count then reads directly as
// seconds.
double FilterSampleRate(int index) { return IsFilterIndex(index) ? kFilters[index].rate : 1.0; }

std::string FilterCodeText(int index) { return IsFilterIndex(index) ? kFilters[index].code : ""; }

double SamplesToSeconds(int count, int index) { return count / FilterSampleRate(index); }

double BinsToSeconds(int bin0, int bin1, int bin2, int index) { return SamplesToSeconds(bin0 + bin1 + bin2, index); }

std::int32_t GyroMeasurementSeconds(int bin0, int bin1, int bin2, int flips, int index)
{
    const double s = static_cast<double>(bin0 + bin1 + bin2) / FilterSampleRate(index);
    // With bins 4, 4 and 23, one flip and filter 8, s is 31 / 12.5 = 2.48, and 4.96 + 7.1 = 12.06
    // gives 12 seconds. Zero flips leave just the fixed 4 seconds.
    return TruncateSeconds(s * 2 * flips + (flips * 3.1 + 4));
}

// For 12 samples at filter 8: 0.96 * 6 + 4 = 9.76, cut to 9 seconds.
std::int32_t AccelSeconds(int optimal, int index) { return TruncateSeconds(SamplesToSeconds(optimal, index) * 2 * 3 + 4); }

TMeasurementSettings::TMeasurementSettings() { ResetDefaults(); }

void TMeasurementSettings::ResetDefaults()
{
    TMXLock lock(mutex_);
    // With all counts at zero, MeasurementSeconds still returns 7, from 3.1 for the single flip
    // plus 4.
    bin0_ = bin1_ = bin2_ = optimal_ = 0;
    flips_ = 1;
    filter_ = 8;
    flipPlane_ = 1;
}

void TMeasurementSettings::WriteIni(TIniFile&) { TMXLock lock(mutex_); }

void TMeasurementSettings::ReadIni(const TIniFile&) { TMXLock lock(mutex_); }

bool TMeasurementSettings::SetBinCounts(std::uint16_t bin0, std::uint16_t bin1, std::uint16_t bin2,
                                        std::uint16_t optimal)
{
    // All four counts change under one lock, so MeasurementSeconds cannot mix old and new bins.
    TMXLock lock(mutex_);
    bin0_ = bin0;
    bin1_ = bin1;
    bin2_ = bin2;
    optimal_ = optimal;
    return true;
}

// The three presets differ only in the third bin. With one flip and filter 8 they last 12, 23 and
// 38 seconds.
void TMeasurementSettings::SetShortBins() { SetBinCounts(4, 4, 23, 12); }

void TMeasurementSettings::SetMediumBins() { SetBinCounts(4, 4, 93, 12); }

void TMeasurementSettings::SetLongBins() { SetBinCounts(4, 4, 186, 12); }

bool TMeasurementSettings::SetBinCountsText(const std::string& bin0, const std::string& bin1,
                                            const std::string& bin2, const std::string& optimal)
{
    std::uint16_t b0 = 0, b1 = 0, b2 = 0, opt = 0;
    if (!TryParseUInt16(bin0, b0) || !TryParseUInt16(bin1, b1) || !TryParseUInt16(bin2, b2) ||
        !TryParseUInt16(optimal, opt))
        return false;
    return SetBinCounts(b0, b1, b2, opt);
}

void TMeasurementSettings::SetFlipCount(std::uint16_t flips) { WriteLocked(mutex_, flips_, flips); }

bool TMeasurementSettings::SetFlipCountText(const std::string& text)
{
    std::uint16_t flips = 0;
    if (!TryParseUInt16(text, flips)) return false;
    SetFlipCount(flips);
    return true;
}

bool TMeasurementSettings::SetFilter(std::uint16_t index)
{
    // A refused index leaves the old filter in place, so filter_ is always a valid table row.
    if (index > MaxFilter) return false;
    TMXLock lock(mutex_);
    filter_ = index;
    return true;
}

bool TMeasurementSettings::SetFlipPlane(std::uint16_t plane)
{
    if (plane > 1) return false;
    TMXLock lock(mutex_);
    flipPlane_ = plane;
    return true;
}

std::uint16_t TMeasurementSettings::GetBin0Count() const { return ReadLocked(mutex_, bin0_); }

std::uint16_t TMeasurementSettings::GetBin1Count() const { return ReadLocked(mutex_, bin1_); }

std::uint16_t TMeasurementSettings::GetBin2Count() const { return ReadLocked(mutex_, bin2_); }

std::uint16_t TMeasurementSettings::GetOptimalBin() const { return ReadLocked(mutex_, optimal_); }

std::uint16_t TMeasurementSettings::GetFlipCount() const { return ReadLocked(mutex_, flips_); }

std::uint16_t TMeasurementSettings::GetFilter() const { return ReadLocked(mutex_, filter_); }

std::uint16_t TMeasurementSettings::GetFlipPlane() const { return ReadLocked(mutex_, flipPlane_); }

std::string TMeasurementSettings::FilterCodeText() const
{
    TMXLock lock(mutex_);
    // The leading :: is needed because the member function of the same name hides the free one.
    return ::FilterCodeText(filter_);
}

std::int32_t TMeasurementSettings::FilterFromToolCode(std::int32_t code)
{
    // Searches by tool code, not by position: code 0 gives index 1, while code 8 is in no row and
    // gives UnknownToolCode, which SetFilter would refuse.
    for (std::size_t i = 0; i < kFilters.size(); ++i)
        if (kFilters[i].toolCode == code) return static_cast<std::int32_t>(i);
    return UnknownToolCode;
}

std::int32_t TMeasurementSettings::MeasurementSeconds() const
{
    TMXLock lock(mutex_);
    return GyroMeasurementSeconds(bin0_, bin1_, bin2_, flips_, filter_);
}
