/*
 * Turns a report set-up and the active survey log into a document model for printing and export.
 * TableReportDocument fills the page header, title block, footer and table in turn, taking the
 * title block's lower lines from AdditionalTitlesText and the cells from TableReportRows. The log
 * is copied before it is read and nothing is kept between calls, so a report shows the log and
 * display settings as they stand at the call. Column titles and cells both follow
 * setup.displayedTitles, which keeps them lined up.
 */
#include "gui/Reports/TableReportDocument.h"

#include "core/Reports/ReportColumns.h"
#include "core/Reports/ReportHeaders.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/QtPlatform/ReportLayout.h"
#include "gui/QtPlatform/StdText.h"

using namespace TableReportTemplate;

namespace {

// Converted with fromLatin1 below, so the text has to stay within Latin-1; a character outside it
// would print as several wrong ones.
constexpr const char* Disclaimer =
    "Velmora Tools Inc. gives no warranty, express or implied, that this document is complete or accurate, and "
    "accepts no liability for any use made of it or of the information it holds.";

// Sets what the memos here have in common. A frame, rules or vertical centring keep the model's
// defaults unless the caller sets them on the result before adding it.
TReportMemo Memo(const QString& name, QRectF rect, const QString& text, TReportFont font, EReportAlign align)
{
    TReportMemo memo;
    memo.name = name;
    memo.rect = rect;
    memo.text = text;
    memo.font = std::move(font);
    memo.align = align;
    return memo;
}

}  // namespace

// A mode other than Data gives "QualityControl". The text becomes part of stored key names, so
// changing it would leave saved set-ups unfound.
std::string ModeName(EReportMode mode) { return mode == EReportMode::Data ? "Data" : "QualityControl"; }

// Data mode gives four lines: the calculation method without a caption, then three captioned
// references. Otherwise there are three captioned lines, the first reading "Expected Gt: 1.000"
// for an expected Gt of 1.000. An empty field still keeps its line.
std::string AdditionalTitlesText(const TReportSetup& setup)
{
    if (setup.mode == EReportMode::Data)
        return setup.calculationMethod + "\r\nVertical Section Plane: " + setup.verticalSectionPlane +
               "\r\nVertical Section Reference: " + setup.verticalSectionReference +
               "\r\nRectangular Coordinates Reference: " + setup.rectangularCoordinatesReference;
    return "Expected Gt: " + setup.expectedGt + "\r\nHorizontal Earth Rotation: " + setup.horizontalEarthRotation +
           "\r\nTotal Earth Rotation: " + setup.totalEarthRotation;
}

std::vector<std::vector<std::string>> TableReportRows(const TReportSetup& setup, const TSurveyLogs& logs,
                                                      const TSettingsManager& settings)
{
    std::vector<std::vector<std::string>> rows;
    // A placeholder for CopyActiveSurveyLog to fill. Without an active log the function returns no
    // rows, and the report is still built, with its titles alone in the table.
    TSurveyLog log(0, "");
    if (!logs.CopyActiveSurveyLog(log)) return rows;
    const bool metric = settings.GetDisplaySettings().IsMetric();
    // The tie-in and a station at depth 0 share the key 0: each is a row.
    log.VisitStations([&](const TSurveyLogStation& station, int, bool isTieIn) {
        // The tie-in is a row in Data mode only: a tie-in and three stations give four rows there
        // and three in quality control.
        if (isTieIn && setup.mode != EReportMode::Data) return;
        std::vector<std::string> row;
        // One cell per displayed title, in the same order, because cells are matched to titles by
        // position.
        for (const std::string& title : setup.displayedTitles)
            row.push_back(ColumnValueText(title, metric, true, station, settings));
        rows.push_back(std::move(row));
    });
    return rows;
}

TReportDocument TableReportDocument(const TReportSetup& setup, const TSurveyLogs& logs,
                                    const TSettingsManager& settings, const QImage& logo)
{
    TReportDocument report;
    report.title = Q(setup.reportTitle.empty() ? std::string("Survey Report") : setup.reportTitle);
    report.pageMm = QSizeF(279.4, 215.9);
    report.marginMm = 10;
    // The width is computed from the report, so page size and margin have to be set before this
    // line. Here 279.4 less two margins of 10 leaves 259.4 mm across.
    const double width = ReportBodyWidth(report);

    const TReportFont header{QStringLiteral("Arial"), 9, false, true, 0};
    report.pageHeader.height = PageHeaderHeight;
    // The frame is 109.61 high. The logo and the columns in it run from 3.78 to 105.83, which
    // leaves the same 3.78 free below them as above.
    TReportMemo background = Memo(QStringLiteral("HeaderBackground"), QRectF(0, 0, width, 109.61), QString(), header,
                                  EReportAlign::Left);
    background.frame = true;
    report.pageHeader.memos.push_back(background);
    TReportPicture picture;
    picture.name = QStringLiteral("HeaderLogo");
    picture.rect = QRectF(3.78, 3.78, 325.04, 102.05);
    picture.image = logo;
    report.pageHeader.pictures.push_back(picture);
    // The columns join edge to edge after the logo, which ends at 3.78 + 325.04 = 328.82, where
    // the first begins. That one ends at 328.82 + 215.43 = 544.25, where the second begins, so a
    // new width needs new left edges too.
    for (int c = 0; c < 3; ++c) {
        TReportMemo column = Memo(QStringLiteral("HeaderCol%1").arg(c + 1),
                                  QRectF(HeaderColumnLeft[c], 3.78, HeaderColumnWidth, HeaderColumnHeight),
                                  Q(HeaderFieldsText(setup.headerPanels[static_cast<std::size_t>(c)], false)), header,
                                  EReportAlign::Justify);
        column.verticalCentre = true;
        report.pageHeader.memos.push_back(column);
    }

    // The memos are stacked without overlap inside the band's 158.74: the company name ends at
    // 34.02, the title runs from 37.8 to 60.48 and the additional titles from 64.25 to 147.4.
    report.reportTitle.height = ReportTitleHeight;
    report.reportTitle.memos.push_back(Memo(QStringLiteral("CompanyNameTitle"), QRectF(0, 7.56, width, 26.46),
                                            Q(setup.companyName), TReportFont{QStringLiteral("Arial"), 12, true, false, 0, 0},
                                            EReportAlign::Centre));
    report.reportTitle.memos.push_back(Memo(QStringLiteral("ReportTitleTitle"), QRectF(0, 37.8, width, 22.68),
                                            Q(setup.reportTitle), TReportFont{QStringLiteral("Arial"), 10, false, false, 0, 0},
                                            EReportAlign::Centre));
    report.reportTitle.memos.push_back(Memo(QStringLiteral("AdditionalTitles"), QRectF(0, 64.25, width, 83.15),
                                            Q(AdditionalTitlesText(setup)),
                                            TReportFont{QStringLiteral("Arial"), 10, false, true, 0, 0}, EReportAlign::Centre));

    const TReportFont footer{QStringLiteral("Arial"), 10, false, false, 0};
    report.pageFooter.height = PageFooterHeight;
    TReportMemo legal = Memo(QStringLiteral("LegalWarningMemo"), QRectF(0, 3.78, width, 37.8), QString::fromLatin1(Disclaimer),
                             footer, EReportAlign::Justify);
    legal.ruleAbove = 2;
    legal.ruleBelow = 2;
    report.pageFooter.memos.push_back(legal);
    report.pageFooter.memos.push_back(Memo(QStringLiteral("DateTime"), QRectF(0, 47.0, width / 2, 20.0),
                                           QStringLiteral("[DATE] - [TIME]"), footer, EReportAlign::Left));
    // Wide blanks keep the page numbers apart from the slash for readers
    // that take the text back out of the file.
    TReportFont pages = footer;
    pages.wordSpacing = 6;
    // Bracketed fields stand here instead of numbers, as the page total is not known before the
    // table has been laid out.
    report.pageFooter.memos.push_back(Memo(QStringLiteral("PageOfPages"), QRectF(width / 2, 47.0, width / 2, 20.0),
                                           QStringLiteral("[PAGE#] / [TOTALPAGES#]"), pages, EReportAlign::Right));

    for (const std::string& title : setup.displayedTitles) report.table.titles.push_back(Q(title));
    for (const std::vector<std::string>& row : TableReportRows(setup, logs, settings)) {
        std::vector<QString> cells;
        for (const std::string& text : row) cells.push_back(Q(text));
        report.table.rows.push_back(std::move(cells));
    }
    report.table.titleFont = TReportFont{QStringLiteral("Segoe UI"), 9, true, false, 0, 0};
    report.table.cellFont = TReportFont{QStringLiteral("Arial"), 8, false, false, 0, 0};
    report.table.titleHeight = 68.03;
    report.table.rowHeight = 22;
    report.table.firstRowBackground = FirstRowColour;
    return report;
}
