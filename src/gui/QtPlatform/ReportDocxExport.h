#pragma once
// The report as a word-processing document (WordprocessingML in a zip): a
// page header with the first picture of the page-header band (as PNG) and
// its memos side by side, the title band's memos as centred paragraphs, the
// table with its title row repeated on every page and the first data row
// shaded, and a page footer whose [PAGE#] and [TOTALPAGES#] become the PAGE
// and NUMPAGES fields; the page as the document sets it. A failure throws
// EReportExportError; an earlier file of the name is then left as it was.
#include <string>

#include <QDateTime>

#include "gui/QtPlatform/ReportModel.h"

void ExportReportDocx(const TReportDocument& document, const std::string& path,
                      const QDateTime& now = QDateTime::currentDateTime());
