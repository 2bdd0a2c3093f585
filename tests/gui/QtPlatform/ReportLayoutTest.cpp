// The layout pass alone: where the bands, the table's title row and its rows
// land on the pages, and what the page fields read, without drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "gui/QtPlatform/ReportLayout.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

// Checks the layout pass on documents built in memory, reading the placed items of each page
// instead of any drawing. Most tests take a document with a header, title, footer and numbered
// table cells from one builder, change what they need and pass it to LayoutReport with a fixed
// time. An item's tableRow and tableColumn tell where it belongs: -1 as the row marks the title
// row, and data rows count from 0. Expected positions are worked out from the band heights set
// here and the 10 mm margin.
TReportDocument Document(int columns, int rows)
{
    TReportDocument doc;
    doc.pageHeader.height = 100;
    doc.pageHeader.memos.push_back({QStringLiteral("Head"), QRectF(0, 0, 300, 40), QStringLiteral("Header text"),
                                    {}, EReportAlign::Left, false, false, 0, 0, {}});
    doc.reportTitle.height = 50;
    doc.reportTitle.memos.push_back({QStringLiteral("Title"), QRectF(0, 0, 300, 40), QStringLiteral("Title text"),
                                     {}, EReportAlign::Centre, false, false, 0, 0, {}});
    doc.pageFooter.height = 40;
    doc.pageFooter.memos.push_back({QStringLiteral("Pages"), QRectF(0, 0, 300, 20),
                                    QStringLiteral("[PAGE#] / [TOTALPAGES#]"), {}, EReportAlign::Right, false, false, 0, 0, {}});
    doc.pageFooter.memos.push_back({QStringLiteral("When"), QRectF(300, 0, 300, 20), QStringLiteral("[DATE] - [TIME]"),
                                    {}, EReportAlign::Left, false, false, 0, 0, {}});
    for (int c = 0; c < columns; ++c) doc.table.titles.push_back(QStringLiteral("Col %1").arg(c));
    for (int r = 0; r < rows; ++r) {
        std::vector<QString> row;
        for (int c = 0; c < columns; ++c) row.push_back(QStringLiteral("r%1c%2").arg(r).arg(c));
        doc.table.rows.push_back(row);
    }
    return doc;
}

// Matches the whole text exactly, so the size of the result counts how often a text was placed on
// the page. The pointers lead into page.items and hold only as long as that page is alive and its
// items are unchanged.
std::vector<const TPlacedItem*> Texts(const TReportPage& page, const QString& text)
{
    std::vector<const TPlacedItem*> found;
    for (const TPlacedItem& item : page.items)
        if (item.kind == TPlacedItem::Text && item.text == text) found.push_back(&item);
    return found;
}

// Day 4 and month 3 differ, so the expected 04/03/2026 also proves that the day is printed before
// the month.
const QDateTime Now(QDate(2026, 3, 4), QTime(5, 6, 7));

}  // namespace

TEST(ReportLayout, LetterLandscapeIsTheJpegPageSize)
{
    const TReportLayout layout = LayoutReport(Document(2, 1), Now);
    // 11 x 8.5 inches at 96 pixels per inch give 1056 x 816.
    EXPECT_NEAR(layout.pageSize.width(), 1056, 0.01);
    EXPECT_NEAR(layout.pageSize.height(), 816, 0.01);
}

TEST(ReportLayout, ColumnsShareTheHeaderWidthInWholePixels)
{
    PinPlotFonts();
    for (int columns : {1, 3, 8}) {
        const TReportDocument doc = Document(columns, 2);
        const double body = ReportBodyWidth(doc);
        const TReportLayout layout = LayoutReport(doc, Now);
        // The cast and the integer division both drop fractions: a body of 980.41 pixels becomes
        // 980, and three columns get 326 each. The remaining 2 pixels stay unused at the right.
        const double expected = static_cast<int>(body) / columns;
        for (const TPlacedItem& item : layout.pages[0].items)
            if (item.tableColumn >= 0) {
                EXPECT_EQ(item.rect.width(), expected) << columns << " columns";
                EXPECT_NEAR(item.rect.left(), ReportPixels(10) + item.tableColumn * expected, 1e-9);
            }
    }
    // With eight columns of a 980-pixel header each is 122 wide.
    EXPECT_EQ(static_cast<int>(ReportBodyWidth(Document(8, 0))) / 8, 122);
}

TEST(ReportLayout, RowsFlowOverPagesWithHeadersRepeatedAndPageFieldsFilled)
{
    PinPlotFonts();
    // At 22 pixels a row, 120 rows need 2640 pixels, while a page has about 600 between header and
    // footer, so the table must run over several pages.
    const int rows = 120;
    const TReportLayout layout = LayoutReport(Document(3, rows), Now);
    const int pages = static_cast<int>(layout.pages.size());
    ASSERT_GT(pages, 2);
    // The footer band sits on the bottom margin: 816 - 37.8 - 40 puts its top at about 738.2, the
    // limit for every data row.
    const double footerTop = layout.pageSize.height() - ReportPixels(10) - 40;

    // Carried across the page loop, not reset per page, so a row lost or repeated at a page break
    // shows up as a wrong number.
    int nextRow = 0;
    for (int p = 0; p < pages; ++p) {
        const TReportPage& page = layout.pages[static_cast<std::size_t>(p)];
        SCOPED_TRACE("page " + std::to_string(p + 1));
        EXPECT_EQ(Texts(page, QStringLiteral("Header text")).size(), 1u);
        EXPECT_EQ(Texts(page, QStringLiteral("Title text")).size(), p == 0 ? 1u : 0u);
        // The total is known only after all rows are placed, yet the first page must already show
        // it.
        EXPECT_EQ(Texts(page, QStringLiteral("%1 / %2").arg(p + 1).arg(pages)).size(), 1u);
        EXPECT_EQ(Texts(page, QStringLiteral("04/03/2026 - 05:06:07")).size(), 1u);
        // The title row tops every page, right under the header (and title).
        std::map<int, double> titleTop;
        double lastBottom = 0;
        for (const TPlacedItem& item : page.items) {
            if (item.tableRow == -1) titleTop[item.tableColumn] = item.rect.top();
            if (item.tableRow >= 0) {
                // The at() call throws if no title cell for column 0 came earlier, so the title
                // row must also precede the data rows in the item list.
                EXPECT_GT(item.rect.top(), titleTop.at(0));
                EXPECT_LE(item.rect.bottom(), footerTop + 1e-9);
                lastBottom = std::max(lastBottom, item.rect.bottom());
            }
        }
        ASSERT_EQ(titleTop.size(), 3u);
        EXPECT_NEAR(titleTop[0], ReportPixels(10) + 100 + (p == 0 ? 50 : 0), 1e-9);
        // The rows continue where the previous page stopped, in order.
        for (const TPlacedItem& item : page.items)
            if (item.tableRow >= 0 && item.tableColumn == 0) {
                EXPECT_EQ(item.tableRow, nextRow);
                EXPECT_EQ(item.text, QStringLiteral("r%1c0").arg(nextRow));
                ++nextRow;
            }
        // A page is left only when the next row would not fit.
        if (p + 1 < pages) {
            // 22 is the height of a row with one line of text. The last page is exempt because it
            // ends when the rows run out.
            EXPECT_GT(lastBottom + 22, footerTop);
        }
    }
    EXPECT_EQ(nextRow, rows);
}

TEST(ReportLayout, ARowIsAsTallAsItsTallestWrappedCell)
{
    PinPlotFonts();
    TReportDocument doc = Document(8, 3);
    doc.table.rows[1][2] = QStringLiteral("a comment long enough to need several lines in a narrow column of the table");
    const TReportLayout layout = LayoutReport(doc, Now);
    std::map<int, std::vector<double>> heights;
    for (const TPlacedItem& item : layout.pages[0].items)
        if (item.tableRow >= 0) heights[item.tableRow].push_back(item.rect.height());
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0], std::vector<double>(8, 22.0));
    EXPECT_EQ(heights[2], std::vector<double>(8, 22.0));
    ASSERT_EQ(heights[1].size(), 8u);
    // Column 0 holds short text, so its growth past 33 pixels can only come from the long cell in
    // column 2 of the same row.
    EXPECT_GT(heights[1][0], 22 * 1.5);
    EXPECT_TRUE(std::all_of(heights[1].begin(), heights[1].end(), [&](double h) { return h == heights[1][0]; }));
}

TEST(ReportLayout, OnlyTheFirstDataRowIsShaded)
{
    TReportDocument doc = Document(2, 3);
    doc.table.firstRowBackground = QColor(0xA9, 0xA9, 0xA9);
    const TReportLayout layout = LayoutReport(doc, Now);
    int shaded = 0;
    for (const TPlacedItem& item : layout.pages[0].items) {
        if (item.tableRow == 0) {
            EXPECT_EQ(item.background, doc.table.firstRowBackground);
            ++shaded;
        } else if (item.tableRow > 0) {
            // An invalid QColor stands for no background. Title cells, with row -1, pass through
            // neither branch.
            EXPECT_FALSE(item.background.isValid());
        }
    }
    // One count for each of the two columns; without it the loop would also pass if row 0 had not
    // been placed.
    EXPECT_EQ(shaded, 2);
}

TEST(ReportLayout, APaintedPictureIsPaintedAtItsSizeInWholePixels)
{
    TReportDocument doc;
    // Letter upright, 816 x 1056 pixels. Less 37.8 on each side, that leaves about 740.41 x
    // 980.41, which the title band and its picture fill completely.
    doc.pageMm = QSizeF(215.9, 279.4);
    doc.reportTitle.height = 980.41;
    TReportPicture picture;
    picture.rect = QRectF(0, 0, 740.409927, 980.410082);
    QSize asked;
    // The lambda writes to a local variable by reference, so that variable has to outlive the
    // layout call, during which the painting happens.
    picture.paint = [&](QImage& image) {
        asked = image.size();
        image.fill(Qt::red);
    };
    doc.reportTitle.pictures.push_back(picture);
    const TReportLayout layout = LayoutReport(doc, Now);
    EXPECT_EQ(asked, QSize(740, 980));
    // The band takes the full height between the margins and must still not spill onto a second
    // page.
    ASSERT_EQ(layout.pages.size(), 1u);
    const auto it = std::find_if(layout.pages[0].items.begin(), layout.pages[0].items.end(),
                                 [](const TPlacedItem& i) { return i.kind == TPlacedItem::Picture; });
    ASSERT_NE(it, layout.pages[0].items.end());
    EXPECT_EQ(it->image.pixelColor(10, 10), QColor(Qt::red));
}
