#pragma once
// What the report dialog hands to the exports: the mode, the displayed
// columns, the texts of its heading edits and the header fields of its
// three header panels, each panel's fields in the order of their edits.
#include <array>
#include <string>
#include <vector>

enum class EReportMode { Data, QualityControl };

struct THeaderField {
    std::string name;  // the edit's label
    std::string value;  // the typed text
};

using THeaderFields = std::vector<THeaderField>;

// The labels of the heading edits, as the dialog shows them.
namespace HeadingLabel {
inline constexpr const char* CompanyName = "Company Name";
inline constexpr const char* ReportTitle = "Report Title";
inline constexpr const char* CalculationMethod = "Calculation Method";
inline constexpr const char* VerticalSectionPlane = "Vertical Section Plane";
inline constexpr const char* VerticalSectionReference = "Vertical Section Reference";
inline constexpr const char* RectangularCoordinatesReference = "Rectangular Coordinates Reference";
inline constexpr const char* TotalEarthRotation = "Total Earth Rotation";
inline constexpr const char* HorizontalEarthRotation = "Horizontal Earth Rotation";
inline constexpr const char* ExpectedGt = "Expected Gt";
}  // namespace HeadingLabel

struct TReportSetup {
    EReportMode mode = EReportMode::Data;
    std::vector<std::string> displayedTitles;

    std::string companyName;
    std::string reportTitle;
    // Data mode.
    std::string calculationMethod;
    std::string verticalSectionPlane;
    std::string verticalSectionReference;
    std::string rectangularCoordinatesReference;
    // QualityControl mode.
    std::string expectedGt;
    std::string horizontalEarthRotation;
    std::string totalEarthRotation;

    std::array<THeaderFields, 3> headerPanels;
};
