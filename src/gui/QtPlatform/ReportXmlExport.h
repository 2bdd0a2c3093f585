#pragma once
// The report as an XML spreadsheet of the 2003 form: one sheet with the
// texts of the page header and title bands on top, one line to a row, then
// the table's title row (bold on grey) and its rows (the first on
// 0xA9A9A9), empty rows kept. A cell text that is a number in the regional
// form becomes a Number cell written with '.'. Written beside the target and
// renamed over it; a failure throws EReportExportError.
#include <string>

#include "gui/QtPlatform/ReportModel.h"

QByteArray ReportXmlBytes(const TReportDocument& document);
void ExportReportXml(const TReportDocument& document, const std::string& path);
