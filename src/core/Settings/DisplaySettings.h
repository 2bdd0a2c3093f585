#pragma once
// Units, zero convention, precision and planning-graph options, with the
// length and plot helpers every view uses. Colour and number-text helpers of
// the views live here too.
#include <cstdint>
#include <string>

#include "core/Settings/TopDownSettings.h"
#include "core/Stations/StationPosition.h"
#include "core/common/JsonHelper.h"

// 32-bit colour: red in the lowest byte, then green, then blue.
std::uint32_t RatioColour(double value, double maximum);
std::uint32_t LightenColour(std::uint32_t colour, double factor);
std::uint32_t DarkenColour(std::uint32_t colour, double factor);
// For a distance-to-threshold ratio where larger is safer.
std::uint32_t UpperRatioColour(double ratio);
// For a ratio where smaller is better.
std::uint32_t LowerRatioColour(double ratio);

std::string RadiansToDegreesText(double radians, int digits, int precision);
std::string FixedText(double value, int digits, int precision);

class TDisplaySettings : public TTopDownSettings {
public:
    static constexpr const char* ConventionSection = "ConventionSelect";
    static constexpr std::int16_t OilGas = 0;
    static constexpr std::int16_t Mining = 1;
    static constexpr std::int16_t Reverse = 2;
    // Digits that mean "the current precision".
    static constexpr int CurrentPrecision = 999;

    // Axes of the plots; a view is the bitwise or of its two axes.
    enum EAxis : int {
        AxisTVD = 1,
        AxisNS = 2,
        AxisEW = 4,
        AxisVS = 8,
        AxisLR = 16,
        AxisMD = 32,
    };
    static constexpr int ViewTopDown = AxisNS | AxisEW;
    static constexpr int ViewTvdVs = AxisTVD | AxisVS;
    static constexpr int ViewTvdLr = AxisTVD | AxisLR;
    static constexpr int ViewMdLr = AxisLR | AxisMD;

    TDisplaySettings();

    void ResetDefaults();
    // The top-down keys, then ConventionSelect and DisplaySettings.
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);
    void WriteJson(TJson& settingsObject);
    void ReadJson(const TJson* settingsValue);

    bool IsMetric() const;
    void SetMetric(bool metric);
    std::int32_t GetPrecision() const;
    void SetPrecision(std::int32_t precision);
    std::int16_t GetZeroConvention() const;
    bool IsOilGasConvention() const;
    bool IsDipConvention() const;
    bool IsPositiveDown() const;
    void SetZeroConvention(bool oilGas, bool positiveDown);
    // How a dip counts, after "Dip" in a column's heading: " (+ down)" or
    // " (- down)"; "" under the inclination from the vertical.
    std::string DipSignText() const;

    bool GetEqualScaleNSEW() const;
    bool GetEqualScaleTVDVS() const;
    bool GetEqualScaleMDLR() const;
    bool GetDisplayGraphStations() const;
    void SetGraphOptions(bool nsew, bool tvdvs, bool mdlr, bool stations);

    double FromMetres(double metres) const;
    double ToMetres(double displayLength) const;
    std::string LengthUnitText() const;
    std::string LengthText(double metres, bool withUnit, int digits = CurrentPrecision, int precision = 8) const;
    std::string FormatLengthText(const std::string& text, bool withUnit, int digits = CurrentPrecision) const;

    std::string AxisTitle(int axis) const;
    // Which station value one plot axis shows in a view, and whether it is
    // negated; `shown` false for an unknown axis, which shows 0.
    struct TAxisTerm {
        bool shown = false;
        TStationPosition::EValue value = TStationPosition::EValue::NorthSouth;
        bool negated = false;
    };
    static TAxisTerm AxisTerm(int view, int axis);
    // A station's coordinate along one plot axis, in display units; 0 for an
    // unknown axis or an unset measured depth.
    double AxisValue(int view, int axis, const TStationPosition& station) const;
    // Direction (radians) in which the hole points in the plane of a view.
    double ViewAngle(int view, const TStationPosition& station) const;
    // The same from the station's angles and closure direction.
    static double ViewAngle(int view, double inclination, double azimuth, double closureDirection);
    bool ViewAnglePair(int view, const TStationPosition& stationA, const TStationPosition& stationB, double& angleA,
                       double& angleB) const;

private:
    int Digits(int digits) const;

    mutable TMutex displayMutex_;
    bool metric_ = true;
    std::int16_t zeroConvention_ = OilGas;
    std::int32_t precision_ = 2;
    bool equalScaleNSEW_ = true;
    bool equalScaleTVDVS_ = true;
    bool equalScaleMDLR_ = true;
    bool displayGraphStations_ = true;
};
