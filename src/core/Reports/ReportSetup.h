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
