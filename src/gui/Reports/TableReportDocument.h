#pragma once
// The table report's printed form: the landscape Letter template with its
// page header (logo and three header-field columns), title block, page
// footer (disclaimer, date and time, page of pages) and the table of the
// active survey log, one row per station and one column per displayed
// title. In Data mode the tie-in is the first row; every station is a row
// of its own, the one at depth 0 as well.
#include <string>

#include <QImage>

#include "core/Reports/ReportSetup.h"
#include "gui/QtPlatform/ReportModel.h"

class TSettingsManager;
class TSurveyLogs;

namespace TableReportTemplate {
inline constexpr double PageHeaderHeight = 136.06;
inline constexpr double ReportTitleHeight = 158.74;
inline constexpr double PageFooterHeight = 71.81;
inline constexpr double HeaderColumnWidth = 215.43;
inline constexpr double HeaderColumnHeight = 102.05;
inline constexpr double HeaderColumnLeft[3] = {328.82, 544.25, 759.69};
// The first data row of the table as printed.
inline const QColor FirstRowColour{0xA9, 0xA9, 0xA9};
}  // namespace TableReportTemplate

// "Data" or "QualityControl": the suffix of the stored set-up's keys.
std::string ModeName(EReportMode mode);

// The three lines under the report title: the calculation method and the
// vertical-section and rectangular references (Data), or the expected Gt
// and the earth rotations (QualityControl); lines broken by CR LF.
std::string AdditionalTitlesText(const TReportSetup& setup);

// The rows of the table: per row the cell texts of the displayed columns
// with unit suffixes. Empty without an active survey log.
std::vector<std::vector<std::string>> TableReportRows(const TReportSetup& setup, const TSurveyLogs& logs,
                                                      const TSettingsManager& settings);

TReportDocument TableReportDocument(const TReportSetup& setup, const TSurveyLogs& logs,
                                    const TSettingsManager& settings, const QImage& logo);
