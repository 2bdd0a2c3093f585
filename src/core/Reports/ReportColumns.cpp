/*
 * Defines the columns of each report mode and turns a column title and a station into cell text.
 * FillColumnLists starts from one of the two title lists and divides it by the stored set-up.
 * ColumnValueText compares titles with the same constants, so a title added to a list also needs a
 * branch there, or its cells read "N/A". Nothing is kept between calls: the settings are asked
 * again for each cell.
 */
#include "core/Reports/ReportColumns.h"

#include <algorithm>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/Stations/SurveyLogStation.h"

using namespace ReportColumnTitle;

namespace {

// Applies to the sensor readings, their totals and the two deltas; depth, inclination and azimuth
// follow the operator's display precision even in QualityControl mode.
constexpr int QualityControlDigits = 4;

}  // namespace

void SurveyColumnTitles(std::vector<std::string>& list)
{
    list = {MeasuredDepth,   Inclin,           Azimuth,        TrueVerticalDepth, NorthSouth,
            EastWest,        ClosureDistance,  ClosureDirection, DoglegSeverity, VerticalSection,
            RightLeft,       GyroTF,           GravTF,         CourseLength,      StationComment};
}

void QualityControlColumnTitles(std::vector<std::string>& list)
{
    list = {MeasuredDepth,  AccelGx,  AccelGy,          AccelGz,  GyroWx, GyroWy, GyroWz,
            AccelMagnitude, HER,      DeltaAccelMagnitude, DeltaHER, Inclin, Azimuth};
}

void FillColumnLists(bool dataMode, const std::vector<std::string>& stored, std::vector<std::string>& displayed,
                     std::vector<std::string>& available)
{
    // Holds the titles not yet claimed by the stored set-up, so one list serves both as the check
    // for valid titles and as the remainder.
    std::vector<std::string> remaining;
    if (dataMode) SurveyColumnTitles(remaining);
    else QualityControlColumnTitles(remaining);
    // Both outputs are emptied before `stored` is read, so `stored` must not be the same vector as
    // either of them.
    displayed.clear();
    available.clear();
    for (const std::string& title : stored) {
        const auto it = std::find(remaining.begin(), remaining.end(), title);
        // Since each match is erased, a repeat looks like an unknown title: stored Azimuth, Foo,
        // Azimuth, Inclin displays Azimuth and Inclin and drops the other two.
        if (it == remaining.end()) continue;
        displayed.push_back(title);
        remaining.erase(it);
    }
    available = std::move(remaining);
}

std::string ColumnValueText(const std::string& title, bool metric, bool withUnit, const TSurveyLogStation& station,
                            const TSettingsManager& settings)
{
    const TDisplaySettingsEx& display = settings.GetDisplaySettings();
    const TOffsetSettings& offsets = settings.GetOffsetSettings();
    const int p = display.GetPrecision();
    // The angle branches ask for text without a unit whatever `withUnit` says; only the lengths
    // and the dogleg pass it on.
    if (title == Azimuth)
        return offsets.UseGridAzimuth() ? station.GetCorrectedAzimuthText(p, false) : station.GetAzimuthText(p, false);
    if (title == Inclination || title == Inclin) {
        const bool dip = display.IsDipConvention();
        const bool positiveDown = display.IsPositiveDown();
        // Like the azimuth: the operator's offset counts when processing with it.
        return offsets.UseOffsetInclination() ? station.GetCorrectedInclinationText(p, dip, positiveDown, false)
                                              : station.GetInclinationText(p, dip, positiveDown, false);
    }
    // The choice rests on the station's own offset, not on a setting as for azimuth and
    // inclination, so rows of one report can differ in it.
    if (title == GyroTF)
        return station.HasToolFaceOffset() ? station.GetCorrectedGyroToolFaceText(p, false)
                                           : station.GetGyroToolFaceText(p, false);
    if (title == GravTF)
        return station.HasToolFaceOffset() ? station.GetCorrectedGravityToolFaceText(p, false)
                                           : station.GetGravityToolFaceText(p, false);
    if (title == MeasuredDepth) return station.GetDepthText(p, metric, withUnit);
    if (title == TrueVerticalDepth) return station.GetTrueVerticalDepthText(p, metric, withUnit);
    if (title == NorthSouth) return station.GetNorthSouthText(p, metric, withUnit);
    if (title == EastWest) return station.GetEastWestText(p, metric, withUnit);
    if (title == ClosureDistance) return station.GetClosureDistanceText(p, metric, withUnit);
    if (title == ClosureDirection) return station.GetClosureDirectionText(p);
    if (title == VerticalSection) return station.GetVerticalSectionText(p, metric, withUnit);
    if (title == RightLeft) return station.GetLeftRightText(p, metric, withUnit);
    if (title == DoglegSeverity) return station.GetDogLegText(p, metric, withUnit);
    if (title == CourseLength) return station.GetCourseLengthText(p, metric, withUnit);
    if (title == StationComment) return station.GetComment();
    if (title == AccelGx) return station.GetAccelText(0, QualityControlDigits);
    if (title == AccelGy) return station.GetAccelText(1, QualityControlDigits);
    if (title == AccelGz) return station.GetAccelText(2, QualityControlDigits);
    if (title == GyroWx) return station.GetGyroText(0, QualityControlDigits);
    if (title == GyroWy) return station.GetGyroText(1, QualityControlDigits);
    if (title == GyroWz) return station.GetGyroText(2, QualityControlDigits);
    if (title == AccelMagnitude) return station.GetTotalGravityText(QualityControlDigits);
    if (title == HER) return station.GetTotalRateText(QualityControlDigits);
    // The two deltas are taken against the reference in the settings at the time of the call, so
    // changing that reference changes the cells of stations already surveyed.
    if (title == DeltaAccelMagnitude)
        return station.GetGravityErrorText(settings.GetTestingSettings().GetExpectedGt(), QualityControlDigits);
    if (title == DeltaHER)
        return station.GetRateErrorText(settings.GetSurveySettings().HorizontalEarthRate(), QualityControlDigits);
    return "N/A";
}
