/*
 * Keeps the operator's display choices (units, zero convention, precision, graph options), stores
 * and loads them, and turns metric station values into display lengths, texts, axis titles, plot
 * coordinates, view angles and colours. displayMutex_ guards the fields; the base class part of a
 * reset or an INI transfer runs before it is taken. The conversion methods read the fields through
 * the locking getters, so each call uses the settings of that moment. The colour functions at the
 * top are free functions that share no state with the class.
 */
#include "core/Settings/DisplaySettings.h"

#include <cmath>

#include "core/Settings/SettingsText.h"
#include "core/Stations/RatioColours.h"
#include "core/Stations/StationPosition.h"
#include "core/common/Convert.h"
#include "core/common/IniFile.h"

namespace {

// A channel value truncated toward zero and kept within a byte's range.
std::uint32_t Channel(double value, double cap)
{
    // Written as a negated test so that NaN lands here too; converting NaN or a number of -1 or
    // below to an unsigned type is undefined.
    if (!(value > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(value, cap));
}

std::uint32_t Rgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    // Red sits in the lowest byte and blue in the third, so pure red is 0x0000FF; ChannelOf counts
    // its index in the same order, 0 for red to 2 for blue.
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

std::uint32_t ChannelOf(std::uint32_t colour, int index) { return (colour >> (8 * index)) & 0xFF; }

}  // namespace

std::uint32_t RatioColour(double value, double maximum)
{
    // Avoids a division by zero; with a maximum of 0, a value of 5 is then cut to 1 and gets the
    // colour of the full ratio.
    if (maximum == 0) maximum = 1;
    // Must come before the two limits, since comparisons with NaN are false and would let it
    // through to the division.
    if (std::isnan(value)) value = 0;
    if (value > maximum) value = maximum;
    if (value < 0) value = 0;
    const double r = value / maximum;
    // Each slope is twice its cap, so one channel stays full while the other changes: ratio 0
    // gives red 246 and green 0, 0.5 gives 246 and 217, 0.75 gives 123 and 217, and 1 gives 0 and
    // 217. Blue is constant.
    return Rgb(Channel((1 - r) * 492, 246), Channel(r * 434, 217), 0x37);
}

std::uint32_t LightenColour(std::uint32_t colour, double factor)
{
    std::uint32_t c[3];
    for (int i = 0; i < 3; ++i) {
        const double v = ChannelOf(colour, i);
        // Moves the channel by `factor` of its distance to 255: 0 keeps it, 1 makes it white, and
        // 100 at 0.5 gives 177.5, truncated to 177.
        c[i] = Channel(v + (255 - v) * factor, 255);
    }
    return Rgb(c[0], c[1], c[2]);
}

std::uint32_t DarkenColour(std::uint32_t colour, double factor)
{
    std::uint32_t c[3];
    for (int i = 0; i < 3; ++i) c[i] = Channel(ChannelOf(colour, i) * factor, 65535);
    return Rgb(c[0], c[1], c[2]);
}

// The survey-log views share the scales of the inter-log distances.
std::uint32_t UpperRatioColour(double ratio) { return CollisionRatioColour(ratio); }

std::uint32_t LowerRatioColour(double ratio) { return PlanRatioColour(ratio); }

std::string RadiansToDegreesText(double radians, int digits, int precision)
{
    return RadToDegText(radians, digits, precision);
}

std::string FixedText(double value, int digits, int precision) { return FloatFixedText(value, digits, precision); }

// During construction this runs the reset of this class and its base, not one of a derived class,
// which has to set its own fields.
TDisplaySettings::TDisplaySettings() { ResetDefaults(); }

void TDisplaySettings::ResetDefaults()
{
    TTopDownSettings::ResetDefaults();
    // Taken after the base class call, so displayMutex_ is not held while the base does its own
    // work; WriteIni and ReadIni keep the same order.
    TMXLock lock(displayMutex_);
    metric_ = true;
    zeroConvention_ = OilGas;
    precision_ = 2;
    equalScaleNSEW_ = equalScaleTVDVS_ = equalScaleMDLR_ = displayGraphStations_ = true;
}

void TDisplaySettings::WriteIni(TIniFile& ini)
{
    TTopDownSettings::WriteIni(ini);
    // One lock covers all the writes, so the stored set cannot mix values from before and after a
    // SetGraphOptions call.
    TMXLock lock(displayMutex_);
    ini.WriteBool(ConventionSection, "UnitConvention", metric_);
    ini.WriteInteger(ConventionSection, "ZeroConvention", zeroConvention_);
    ini.WriteInteger(Section, "DisplayPrecision", precision_);
    ini.WriteBool(Section, "EqualScaleNSEW", equalScaleNSEW_);
    ini.WriteBool(Section, "EqualScaleTVDVS", equalScaleTVDVS_);
    ini.WriteBool(Section, "EqualScaleMDLR", equalScaleMDLR_);
    ini.WriteBool(Section, "DisplayGraphStations", displayGraphStations_);
}

void TDisplaySettings::ReadIni(const TIniFile& ini)
{
    TTopDownSettings::ReadIni(ini);
    TMXLock lock(displayMutex_);
    // Each field's current value is handed over as the fallback, so defaults have to be in place
    // before the first read.
    metric_ = ini.ReadBool(ConventionSection, "UnitConvention", metric_);
    zeroConvention_ = ReadIniInt16(ini, ConventionSection, "ZeroConvention", zeroConvention_);
    precision_ = ini.ReadInteger(Section, "DisplayPrecision", precision_);
    equalScaleNSEW_ = ini.ReadBool(Section, "EqualScaleNSEW", equalScaleNSEW_);
    equalScaleTVDVS_ = ini.ReadBool(Section, "EqualScaleTVDVS", equalScaleTVDVS_);
    equalScaleMDLR_ = ini.ReadBool(Section, "EqualScaleMDLR", equalScaleMDLR_);
    displayGraphStations_ = ini.ReadBool(Section, "DisplayGraphStations", displayGraphStations_);
}

void TDisplaySettings::WriteJson(TJson& settingsObject)
{
    TMXLock lock(displayMutex_);
    static const char* const kZeroTexts[] = {"OilGas", "Mining", "Reverse"};
    // The convention is the index into the texts, so their order must follow the enumerators. The
    // range test protects that index: a value outside it leaves "Zero" unwritten.
    if (zeroConvention_ >= OilGas && zeroConvention_ <= Reverse) settingsObject["Zero"] = kZeroTexts[zeroConvention_];
    settingsObject["Units"] = metric_ ? "Metric" : "Imperial";
}

void TDisplaySettings::ReadJson(const TJson* settingsValue)
{
    // Both texts are fetched before the lock is taken, which keeps the JSON lookup out of the
    // locked part.
    const std::string zero = JsonReadString("Zero", settingsValue);
    const std::string units = JsonReadString("Units", settingsValue);
    TMXLock lock(displayMutex_);
    // Unlike ReadIni, this does not keep the current value when a text is not recognised: the
    // convention becomes OilGas and the units metric. Matching is exact, so "mining" also gives
    // OilGas.
    zeroConvention_ = zero == "Mining" ? Mining : zero == "Reverse" ? Reverse : OilGas;
    metric_ = units != "Imperial";
}

bool TDisplaySettings::IsMetric() const { return ReadLocked(displayMutex_, metric_); }

void TDisplaySettings::SetMetric(bool metric) { WriteLocked(displayMutex_, metric_, metric); }

std::int32_t TDisplaySettings::GetPrecision() const { return ReadLocked(displayMutex_, precision_); }

void TDisplaySettings::SetPrecision(std::int32_t precision) { WriteLocked(displayMutex_, precision_, precision); }

std::int16_t TDisplaySettings::GetZeroConvention() const { return ReadLocked(displayMutex_, zeroConvention_); }

bool TDisplaySettings::IsOilGasConvention() const { return GetZeroConvention() == OilGas; }

bool TDisplaySettings::IsDipConvention() const
{
    // Read once, so both comparisons judge the same value even if another thread changes the
    // convention in between.
    const std::int16_t convention = GetZeroConvention();
    return convention == Mining || convention == Reverse;
}

bool TDisplaySettings::IsPositiveDown() const { return GetZeroConvention() == Reverse; }

std::string TDisplaySettings::DipSignText() const
{
    const std::int16_t convention = GetZeroConvention();
    return convention == Reverse ? " (+ down)" : convention == Mining ? " (- down)" : "";
}

void TDisplaySettings::SetZeroConvention(bool oilGas, bool positiveDown)
{
    TMXLock lock(displayMutex_);
    // `positiveDown` counts only when `oilGas` is false; with `oilGas` true it is ignored.
    zeroConvention_ = oilGas ? OilGas : positiveDown ? Reverse : Mining;
}

bool TDisplaySettings::GetEqualScaleNSEW() const { return ReadLocked(displayMutex_, equalScaleNSEW_); }

bool TDisplaySettings::GetEqualScaleTVDVS() const { return ReadLocked(displayMutex_, equalScaleTVDVS_); }

bool TDisplaySettings::GetEqualScaleMDLR() const { return ReadLocked(displayMutex_, equalScaleMDLR_); }

bool TDisplaySettings::GetDisplayGraphStations() const { return ReadLocked(displayMutex_, displayGraphStations_); }

void TDisplaySettings::SetGraphOptions(bool nsew, bool tvdvs, bool mdlr, bool stations)
{
    TMXLock lock(displayMutex_);
    equalScaleNSEW_ = nsew;
    equalScaleTVDVS_ = tvdvs;
    equalScaleMDLR_ = mdlr;
    displayGraphStations_ = stations;
}

// The leading :: is needed: inside the class the plain name finds this one-argument member and
// hides the free function.
double TDisplaySettings::FromMetres(double metres) const { return ::FromMetres(metres, IsMetric()); }

double TDisplaySettings::ToMetres(double displayLength) const { return ::ToMetres(displayLength, IsMetric()); }

std::string TDisplaySettings::LengthUnitText() const { return ::LengthUnitText(IsMetric()); }

// CurrentPrecision is a marker, not a digit count; it is replaced by the operator's precision at
// the time of the call, while any other number is used as given.
int TDisplaySettings::Digits(int digits) const { return digits == CurrentPrecision ? GetPrecision() : digits; }

std::string TDisplaySettings::LengthText(double metres, bool withUnit, int digits, int precision) const
{
    return ::LengthText(metres, Digits(digits), IsMetric(), withUnit, precision);
}

std::string TDisplaySettings::FormatLengthText(const std::string& text, bool withUnit, int digits) const
{
    return ::FormatLengthText(text, Digits(digits), IsMetric(), withUnit);
}

std::string TDisplaySettings::AxisTitle(int axis) const
{
    const char* title = nullptr;
    switch (axis) {
    case AxisTVD: title = "TRUE VERTICAL DEPTH"; break;
    case AxisNS: title = "S(-) / N(+)"; break;
    case AxisEW: title = "W(-) / E(+)"; break;
    case AxisVS: title = "VERTICAL SECTION"; break;
    case AxisLR: title = "L(-) / R(+)"; break;
    case AxisMD: title = "MSRD DEPTH"; break;
    // An unknown axis returns at once with an empty title, so it never shows a unit alone.
    default: return {};
    }
    return std::string(title) + " (" + LengthUnitText() + ")";
}

// The one place that says which station value an axis shows and with which sign; AxisValue only
// carries it out. Depth and north/south are negated in every view, true vertical depth in every
// view but ViewTvdVs, where 100 m down stays +100.
TDisplaySettings::TAxisTerm TDisplaySettings::AxisTerm(int view, int axis)
{
    switch (axis) {
    case AxisTVD: return {true, TStationPosition::EValue::TrueVerticalDepth, view != ViewTvdVs};
    case AxisNS: return {true, TStationPosition::EValue::NorthSouth, true};
    case AxisEW: return {true, TStationPosition::EValue::EastWest, false};
    case AxisVS: return {true, TStationPosition::EValue::VerticalSection, false};
    case AxisLR: return {true, TStationPosition::EValue::LeftRight, false};
    case AxisMD: return {true, TStationPosition::EValue::Depth, true};  // 0 when the depth is not set
    default: return {};
    }
}

double TDisplaySettings::AxisValue(int view, int axis, const TStationPosition& station) const
{
    // The station value is read under the station's own lock and converted
    // after it is released: no settings lock is held meanwhile.
    const TAxisTerm term = AxisTerm(view, axis);
    // An axis without a term plots at 0, and the station is not read.
    if (!term.shown) return 0;
    double metres = 0;
    switch (term.value) {
    case TStationPosition::EValue::TrueVerticalDepth: metres = station.GetTrueVerticalDepth(); break;
    case TStationPosition::EValue::NorthSouth: metres = station.GetNorthSouth(); break;
    case TStationPosition::EValue::EastWest: metres = station.GetEastWest(); break;
    case TStationPosition::EValue::VerticalSection: metres = station.GetVerticalSection(); break;
    case TStationPosition::EValue::LeftRight: metres = station.GetLeftRight(); break;
    // Serves the measured depth axis, whose term has the value Depth.
    default: metres = station.GetDepth(); break;
    }
    // The sign is applied in metres and the units come last, so the result is in the same display
    // units that AxisTitle names.
    return FromMetres(term.negated ? -metres : metres);
}

double TDisplaySettings::ViewAngle(int view, const TStationPosition& station) const
{
    return ViewAngle(view, station.GetInclination(), station.GetAzimuth(), station.GetClosureDirection());
}

// Works in radians and does not wrap the result. In ViewTvdVs a vertical hole (inclination 0)
// gives pi/2 and a horizontal one 0; in the closure views a direction of 0 gives -pi; in the
// remaining views an azimuth of pi/2, due east, gives 0.
double TDisplaySettings::ViewAngle(int view, double inclination, double azimuth, double closureDirection)
{
    constexpr double kPi = 3.141592653589793;
    if (view == ViewTvdVs) return kPi / 2 - inclination;
    if (view == ViewTvdLr || view == ViewMdLr) return closureDirection - kPi;
    return azimuth - kPi / 2;
}

bool TDisplaySettings::ViewAnglePair(int view, const TStationPosition& stationA, const TStationPosition& stationB,
                                     double& angleA, double& angleB) const
{
    // Both angles are written for every view, each from a separate reading of its station.
    angleA = ViewAngle(view, stationA);
    angleB = ViewAngle(view, stationB);
    return true;
}
