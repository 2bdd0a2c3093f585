#pragma once
// The columns of the table report: their titles in the two modes, how a
// stored set-up splits into displayed and available columns, and what a
// column shows for a station. A title is the key of its column everywhere
// (lists, stored set-up, cell texts, LAS curves).
#include <string>
#include <vector>

class TSettingsManager;
class TSurveyLogStation;

namespace ReportColumnTitle {

inline constexpr const char* MeasuredDepth = "Measured Depth";
inline constexpr const char* Inclin = "Inclin";
inline constexpr const char* Azimuth = "Azimuth";
inline constexpr const char* TrueVerticalDepth = "True Vertical Depth";
inline constexpr const char* NorthSouth = "N[+]/S[-]";
inline constexpr const char* EastWest = "E[+]/W[-]";
inline constexpr const char* ClosureDistance = "Closure Distance";
inline constexpr const char* ClosureDirection = "Closure Direction";
inline constexpr const char* DoglegSeverity = "Dogleg Severity";
inline constexpr const char* VerticalSection = "Vertical Section";
inline constexpr const char* RightLeft = "R[+]/L[-]";
inline constexpr const char* GyroTF = "Gyro TF";
inline constexpr const char* GravTF = "Grav TF";
inline constexpr const char* CourseLength = "Course Length";
inline constexpr const char* StationComment = "Comment";
inline constexpr const char* AccelGx = "Gx";
inline constexpr const char* AccelGy = "Gy";
inline constexpr const char* AccelGz = "Gz";
inline constexpr const char* GyroWx = "Wx";
inline constexpr const char* GyroWy = "Wy";
inline constexpr const char* GyroWz = "Wz";
inline constexpr const char* AccelMagnitude = "Gt";
inline constexpr const char* HER = "HER";
inline constexpr const char* DeltaAccelMagnitude = "Delta Gt";
inline constexpr const char* DeltaHER = "Delta HER";
// In neither list; a second name of Inclin wherever a title is looked up.
inline constexpr const char* Inclination = "Inclination";

}  // namespace ReportColumnTitle

// Empty the list and fill it with the Data mode's 15 titles, or the
// QualityControl mode's 13, in report order.
void SurveyColumnTitles(std::vector<std::string>& list);
void QualityControlColumnTitles(std::vector<std::string>& list);

// Splits the mode's titles by a stored set-up: the stored titles that are
// titles of the mode go to `displayed` in stored order (a title stored twice
// once), the rest of the mode's titles to `available` in list order. Both
// lists are emptied first; stored titles of no column are dropped.
void FillColumnLists(bool dataMode, const std::vector<std::string>& stored, std::vector<std::string>& displayed,
                     std::vector<std::string>& available);

// The cell text of one column for one station, at the display precision
// (4 decimals for the quality-control values), in display units when
// `metric` is false, with unit suffixes when `withUnit`. Titles are matched
// exactly; a title of no column gives "N/A".
std::string ColumnValueText(const std::string& title, bool metric, bool withUnit, const TSurveyLogStation& station,
                            const TSettingsManager& settings);
