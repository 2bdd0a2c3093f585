#pragma once
// The layout pass of a report: the document laid out into pages of placed
// items in report pixels on the whole page (margins included), with the
// fields filled, ready for any painter. The page header and the table's
// title row repeat on every page, the report title only on the first; a
// table row that does not fit below the last one starts the next page.
#include <vector>

#include <QDateTime>
#include <QFontMetricsF>

#include "gui/QtPlatform/ReportModel.h"

struct TPlacedItem {
    enum EKind { Text, Picture, Box };
    EKind kind = Text;
    QRectF rect;
    QString text;
    TReportFont font;
    EReportAlign align = EReportAlign::Left;
    bool verticalCentre = false;
    bool wrap = true;
    QColor background;  // invalid for none
    bool frame = false;
    double ruleAbove = 0;
    double ruleBelow = 0;
    QImage image;
    // Table cells: the data row (0 the first; -1 the title row) and column;
    // -1 for every other item.
    int tableRow = -2;
    int tableColumn = -1;
};

struct TReportPage {
    std::vector<TPlacedItem> items;
};

struct TReportLayout {
    QSizeF pageSize;  // report pixels
    std::vector<TReportPage> pages;
};

// Room between a table cell's frame and its text, each side, report pixels.
inline constexpr double ReportCellPadding = 2;

// Report pixels (1/96 inch) in a millimetre length.
double ReportPixels(double mm);
// The font a report font is drawn with on a device of `dpi` dots per inch,
// in the device's own pixels: the designed face's stand-in.
QFont ReportQFont(const TReportFont& font, double dpi = 96);
// Measures texts in the font as the layout does, in report pixels.
QFontMetricsF ReportFontMetrics(const TReportFont& font);
// The width of the text's widest word (words part at blanks).
double WidestWordWidth(const QString& text, const QFontMetricsF& metrics);
// The report's own width of the page header, from which the table's
// columns take their width when the table sets none.
double ReportBodyWidth(const TReportDocument& document);

// The width of every table column: the table's own, else the page header's
// width shared out in whole pixels; 0 without columns.
double ReportColumnWidth(const TReportDocument& document);
// The table's title font, made smaller in half points where needed (not
// below 4 points) until the widest word of every title fits inside its
// column with a pixel to spare: titles then wrap between words, never
// inside one, on every device and in the exported documents.
TReportFont FittedTitleFont(const TReportDocument& document);

// Lays the document out; `now` fills [DATE] and [TIME]. Pictures with a
// paint callback are painted here.
TReportLayout LayoutReport(const TReportDocument& document, const QDateTime& now = QDateTime::currentDateTime());
