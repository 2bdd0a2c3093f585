/*
 * Places a report's bands and table as items on pages, in pixels of 96 to the inch from the page's
 * top-left corner. LayoutReport first paints the pictures and fixes the column width, title font
 * and title row height, then lets the rows flow down, opening a page when one does not fit. A
 * second pass adds the footers and fills the fields, since the page total is known only then. Text
 * is measured against one fixed device with fonts from ReportQFont, so row heights do not depend
 * on the screen.
 */
#include "gui/QtPlatform/ReportLayout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include "gui/QtPlatform/Fonts.h"

namespace {

constexpr double CellPadding = ReportCellPadding;
constexpr double SmallestTitlePoints = 4;

// A device of 96 dots per inch: the layout measures text as report pixels.
const QImage& MeasuringDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

// The height the text takes when wrapped to the width. The rectangle is a million pixels tall so
// that it does not limit the result, and a width below 1 is raised to 1 so that a very narrow
// column still gives a valid rectangle.
double WrappedHeight(const QString& text, const TReportFont& font, double width)
{
    const QFontMetricsF metrics(ReportQFont(font), &MeasuringDevice());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6),
                                               Qt::TextWordWrap | Qt::AlignHCenter, text);
    return bounds.height();
}

QString FillFields(QString text, const QDateTime& now, int page, int pages)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("[DATE]"), now.date().toString(QStringLiteral("dd/MM/yyyy")));
    text.replace(QLatin1String("[TIME]"), now.time().toString(QStringLiteral("HH:mm:ss")));
    text.replace(QLatin1String("[PAGE#]"), QString::number(page));
    text.replace(QLatin1String("[TOTALPAGES#]"), QString::number(pages));
    return text;
}

// A picture with a callback gets an image of the rect's size cut to whole pixels, 120.7 giving
// 120, and at least 1 by 1 so that it can be painted. It starts out white, because a new QImage
// holds undefined pixels where the callback draws nothing.
QImage PaintedPicture(const TReportPicture& picture)
{
    if (!picture.paint) return picture.image;
    const int w = std::max(1, static_cast<int>(picture.rect.width()));
    const int h = std::max(1, static_cast<int>(picture.rect.height()));
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    picture.paint(image);
    return image;
}

struct TBandPictures {
    std::vector<QImage> images;
};

// Paints a band once for the whole report. PlaceBand picks the images by index on each page, so
// they must stay in the order of band.pictures.
TBandPictures PaintBand(const TReportBand& band)
{
    TBandPictures painted;
    for (const TReportPicture& picture : band.pictures) painted.images.push_back(PaintedPicture(picture));
    return painted;
}

// Pictures enter the page's list before memos, so a painter going through it in order puts the
// text on top. tableRow keeps its default of -2, by which LayoutReport later tells memo texts,
// whose fields it fills, from table cells, whose text stays as given.
void PlaceBand(TReportPage& page, const TReportBand& band, const TBandPictures& pictures, QPointF origin)
{
    for (std::size_t i = 0; i < band.pictures.size(); ++i) {
        TPlacedItem item;
        item.kind = TPlacedItem::Picture;
        item.rect = band.pictures[i].rect.translated(origin);
        item.image = pictures.images[i];
        page.items.push_back(std::move(item));
    }
    for (const TReportMemo& memo : band.memos) {
        TPlacedItem item;
        item.kind = TPlacedItem::Text;
        item.rect = memo.rect.translated(origin);
        item.text = memo.text;  // fields filled once the pages are counted
        item.font = memo.font;
        item.align = memo.align;
        item.verticalCentre = memo.verticalCentre;
        item.background = memo.background;
        item.frame = memo.frame;
        item.ruleAbove = memo.ruleAbove;
        item.ruleBelow = memo.ruleBelow;
        page.items.push_back(std::move(item));
    }
}

TPlacedItem Cell(QRectF rect, const QString& text, const TReportFont& font, QColor background, int row, int column)
{
    TPlacedItem item;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = EReportAlign::Centre;
    item.verticalCentre = true;
    item.background = background;
    item.frame = true;
    item.tableRow = row;
    item.tableColumn = column;
    return item;
}

}  // namespace

double ReportPixels(double mm) { return mm / 25.4 * 96; }

// Only the word spacing needs dpi: Qt scales point sizes to the device itself but takes word
// spacing in pixels, so 2 report pixels become 6.25 at 300 dots per inch. A weight above 0 wins
// over bold.
QFont ReportQFont(const TReportFont& font, double dpi)
{
    QFont f(SubstituteFontFamily(font.face));
    f.setPointSizeF(font.points);
    if (font.weight > 0)
        f.setWeight(static_cast<QFont::Weight>(font.weight));
    else
        f.setBold(font.bold);
    f.setItalic(font.italic);
    // Glyph positions in design units, so the text breaks the same on the
    // screen, in a PDF and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    if (font.wordSpacing > 0) f.setWordSpacing(font.wordSpacing * dpi / 96);
    return f;
}

QFontMetricsF ReportFontMetrics(const TReportFont& font) { return QFontMetricsF(ReportQFont(font), &MeasuringDevice()); }

double WidestWordWidth(const QString& text, const QFontMetricsF& metrics)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    double widest = 0;
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

double ReportBodyWidth(const TReportDocument& document)
{
    return ReportPixels(document.pageMm.width()) - 2 * ReportPixels(document.marginMm);
}

double ReportColumnWidth(const TReportDocument& document)
{
    const TReportTable& table = document.table;
    if (table.columnWidth > 0) return table.columnWidth;
    const int columns = static_cast<int>(table.titles.size());
    // The body is cut to whole pixels and the division drops its remainder: 980 pixels over 6
    // columns give 163 each and leave 2 free at the right.
    return columns > 0 ? static_cast<double>(static_cast<int>(ReportBodyWidth(document)) / columns) : 0;
}

TReportFont FittedTitleFont(const TReportDocument& document)
{
    TReportFont font = document.table.titleFont;
    // A pixel to spare for another device's or program's rounding.
    const double room = ReportColumnWidth(document) - 2 * CellPadding - 1;
    const auto widestWord = [&](const TReportFont& candidate) {
        const QFontMetricsF metrics = ReportFontMetrics(candidate);
        double widest = 0;
        for (const QString& title : document.table.titles) widest = std::max(widest, WidestWordWidth(title, metrics));
        return widest;
    };
    // Rounds up to a half point, then takes half a point off: 9 goes to 8.5, and 9.2 to 9. The
    // loop ends at the smallest size even if a word is still too wide.
    while (font.points > SmallestTitlePoints && widestWord(font) > room)
        font.points = std::max(SmallestTitlePoints, std::ceil(font.points * 2) / 2 - 0.5);
    return font;
}

TReportLayout LayoutReport(const TReportDocument& document, const QDateTime& now)
{
    TReportLayout layout;
    layout.pageSize = QSizeF(ReportPixels(document.pageMm.width()), ReportPixels(document.pageMm.height()));
    const double margin = ReportPixels(document.marginMm);
    const double footerTop = layout.pageSize.height() - margin - document.pageFooter.height;

    const TBandPictures headerPictures = PaintBand(document.pageHeader);
    const TBandPictures titlePictures = PaintBand(document.reportTitle);
    const TBandPictures footerPictures = PaintBand(document.pageFooter);

    const TReportTable& table = document.table;
    const int columns = static_cast<int>(table.titles.size());
    const double columnWidth = ReportColumnWidth(document);
    const TReportFont titleFont = FittedTitleFont(document);

    // One height serves the title row on every page: the tallest wrapped title with its padding,
    // but at least titleHeight.
    double titleRowHeight = table.titleHeight;
    for (const QString& title : table.titles)
        titleRowHeight =
            std::max(titleRowHeight, WrappedHeight(title, titleFont, columnWidth - 2 * CellPadding) + 2 * CellPadding);

    // Opens a page, adds it to the layout and returns where its first row starts. Rows go to
    // layout.pages.back(), so it must run before any row is placed; a table without rows still
    // gets its one page.
    auto startPage = [&](bool first) {
        TReportPage page;
        double y = margin;
        PlaceBand(page, document.pageHeader, headerPictures, QPointF(margin, y));
        y += document.pageHeader.height;
        if (first) {
            PlaceBand(page, document.reportTitle, titlePictures, QPointF(margin, y));
            y += document.reportTitle.height;
        }
        if (columns > 0) {
            for (int c = 0; c < columns; ++c)
                page.items.push_back(Cell(QRectF(margin + c * columnWidth, y, columnWidth, titleRowHeight),
                                          table.titles[static_cast<std::size_t>(c)], titleFont,
                                          table.titleBackground, -1, c));
            y += titleRowHeight;
        }
        layout.pages.push_back(std::move(page));
        return y;
    };

    double y = startPage(true);
    // False until the page holds a data row. Without this test a row too tall for any page would
    // move on to a new one where it fits no better, leaving a page with titles alone behind.
    bool rowOnPage = false;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const std::vector<QString>& row = table.rows[r];
        // The tallest wrapped cell sets the row's height. Cells beyond the last title are ignored,
        // and missing ones are drawn empty below.
        double height = table.rowHeight;
        for (int c = 0; c < columns && c < static_cast<int>(row.size()); ++c)
            height = std::max(height, WrappedHeight(row[static_cast<std::size_t>(c)], table.cellFont,
                                                    columnWidth - 2 * CellPadding) +
                                          2 * CellPadding);
        // A row taller than a whole page still goes on a page of its own.
        if (y + height > footerTop && rowOnPage) {
            y = startPage(false);
            rowOnPage = false;
        }
        // The shade goes to the report's first data row alone, not to the first row of each page.
        const QColor background = r == 0 ? table.firstRowBackground : QColor();
        for (int c = 0; c < columns; ++c) {
            const QString text = c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : QString();
            layout.pages.back().items.push_back(Cell(QRectF(margin + c * columnWidth, y, columnWidth, height), text,
                                                     table.cellFont, background, static_cast<int>(r), c));
        }
        y += height;
        rowOnPage = true;
    }

    // Second pass: the page count is known, so the fields can be filled.
    const int pages = static_cast<int>(layout.pages.size());
    // The footer goes in before the page's texts are filled, so its fields are replaced along with
    // those of the other bands.
    for (int p = 0; p < pages; ++p) {
        TReportPage& page = layout.pages[static_cast<std::size_t>(p)];
        PlaceBand(page, document.pageFooter, footerPictures, QPointF(margin, footerTop));
        for (TPlacedItem& item : page.items)
            if (item.kind == TPlacedItem::Text && item.tableRow == -2)
                item.text = FillFields(item.text, now, p + 1, pages);
    }
    return layout;
}
