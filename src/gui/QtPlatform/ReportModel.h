#pragma once
// A printed report as plain data: the page, three bands (page header on
// every page, title on the first page, page footer on every page) holding
// memos and pictures, and one table of texts. Sizes are report pixels,
// 96 to the inch; band items are placed relative to their band's top-left
// corner inside the margins. Memo texts may hold the fields [DATE], [TIME],
// [PAGE#] and [TOTALPAGES#], which the layout fills.
#include <functional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct TReportFont {
    QString face = QStringLiteral("Arial");  // the face as designed; the layout substitutes it
    double points = 10;
    bool bold = false;
    bool italic = false;
    int weight = 0;  // 100 to 900 when set, instead of `bold`
    double wordSpacing = 0;  // report pixels added to every blank
};

enum class EReportAlign { Left, Centre, Right, Justify };

struct TReportMemo {
    QString name;
    QRectF rect;
    QString text;  // lines broken by CR LF
    TReportFont font;
    EReportAlign align = EReportAlign::Left;
    bool verticalCentre = false;
    bool frame = false;
    double ruleAbove = 0;  // line widths of rules across the memo's top and bottom; 0 for none
    double ruleBelow = 0;
    QColor background;  // invalid for none
};

struct TReportPicture {
    QString name;
    QRectF rect;
    QImage image;  // drawn scaled into the rect, keeping its proportions
    // When set, called with an image the size of the rect (whole pixels) to
    // paint; the result replaces `image`.
    std::function<void(QImage&)> paint;
};

struct TReportBand {
    double height = 0;
    std::vector<TReportMemo> memos;
    std::vector<TReportPicture> pictures;
};

struct TReportTable {
    std::vector<QString> titles;
    std::vector<std::vector<QString>> rows;  // every row as long as `titles`
    TReportFont titleFont{QStringLiteral("Segoe UI"), 9, true, false, 0, 0};
    TReportFont cellFont{QStringLiteral("Arial"), 8, false, false, 0, 0};
    double titleHeight = 68.03;
    double rowHeight = 22;  // the least; a row is as tall as its tallest wrapped cell
    QColor titleBackground{0xF0, 0xF0, 0xF0};
    QColor firstRowBackground;  // invalid for none
    // Columns are this wide; 0 spreads them over the page header's width.
    double columnWidth = 0;
};

struct TReportDocument {
    QString title;
    QSizeF pageMm{279.4, 215.9};  // as printed, so landscape is wider than tall
    double marginMm = 10;
    TReportBand pageHeader;
    TReportBand reportTitle;
    TReportBand pageFooter;
    TReportTable table;
    bool landscape() const { return pageMm.width() > pageMm.height(); }
};
