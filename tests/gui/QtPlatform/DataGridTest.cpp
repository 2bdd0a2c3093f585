// The data grid on its own, offscreen: column layout text, copies of a
// selection, wheel scrolling and how selected and coloured cells are drawn.
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "gui/QtPlatform/DataGrid.h"

namespace {

// A 4-column grid with `rows` data rows; cell texts "r<row>c<column>".
std::unique_ptr<TDataGrid> MakeGrid(int rows = 3)
{
    auto grid = std::make_unique<TDataGrid>();
    grid->resize(400, 200);
    grid->SetColumnCount(4);
    grid->SetColumnHeaders({"A", "B", "C", "D"});
    grid->SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < 4; ++c) grid->SetCell(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
    return grid;
}

std::vector<int> Order(const TDataGrid& grid)
{
    std::vector<int> order;
    for (int p = 0; p < grid.ColumnCount(); ++p) order.push_back(grid.DataColumnAt(p));
    return order;
}

}  // namespace

TEST(DataGrid, ColumnStatesKeepOrderWidthsAndHiddenColumns)
{
    auto grid = MakeGrid();
    grid->horizontalHeader()->moveSection(3, 0);
    grid->setColumnWidth(1, 77);
    grid->setColumnWidth(2, 91);
    grid->SetColumnVisible(2, false);
    const std::string states = grid->ColumnStatesToString();

    auto other = MakeGrid();
    ASSERT_TRUE(other->StringToColumnStates(states));
    EXPECT_EQ(Order(*other), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(other->columnWidth(1), 77);
    EXPECT_FALSE(other->IsColumnVisible(2));
    other->SetColumnVisible(2, true);
    EXPECT_EQ(other->columnWidth(2), 91) << "a hidden column comes back at its width";
    EXPECT_EQ(other->LastColumn(), 2);
}

TEST(DataGrid, LayoutTextThatDoesNotFitChangesNothing)
{
    auto grid = MakeGrid();
    grid->horizontalHeader()->moveSection(0, 3);
    const std::vector<int> before = Order(*grid);
    const int width = grid->columnWidth(1);
    for (const char* text : {
             "",
             "v2;4;0,50,1;1,50,1;2,50,1;3,50,1",       // unknown form
             "v1;3;0,50,1;1,50,1;2,50,1",              // another grid's columns
             "v1;4;0,50,1;1,50,1;2,50,1",              // a column missing
             "v1;4;0,50,1;1,50,1;2,50,1;2,50,1",       // a column twice
             "v1;4;0,50,1;1,50,1;2,50,1;4,50,1",       // no such column
             "v1;4;0,50,1;1,50,1;2,50,1;3,999999,1",   // absurd width
             "v1;4;0,50,1;1,50,1;2,50,1;3,50,2",       // visibility neither 0 nor 1
             "v1;4;0,50,1;1,50,1;2,50,1;3,50,1x",      // trailing junk
             "v1;4;0,50,1;1,50,1;2,50,1;3,50,1;",      // one part too many
             "v1;4;0,50,1;1,50,1;2,50,1;3,99999999999999999999,1",  // beyond an int
             "v1;4;0,50,1;1,50,1;2,50,1;3,50",         // a field missing
             "v1;4;0,50,1;1,50,1;2,50,1;3, 50,1",      // a blank inside
         }) {
        EXPECT_FALSE(grid->StringToColumnStates(text)) << text;
        EXPECT_EQ(Order(*grid), before) << text;
        EXPECT_EQ(grid->columnWidth(1), width) << text;
    }
}

TEST(DataGrid, HeaderRowIsRowZeroAndDataRowsFollow)
{
    auto grid = MakeGrid(2);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cell(1, 0), "B");
    EXPECT_EQ(grid->Cell(1, 2), "r2c1");
    EXPECT_TRUE(grid->IsFixedCell(1, 0));
    EXPECT_FALSE(grid->IsFixedCell(1, 1));
    EXPECT_EQ(grid->Cell(9, 1), "") << "outside the grid reads empty";
    grid->SetCell(9, 9, "ignored");

    grid->SetCellColour(2, 1, QColor(Qt::red));
    grid->SetCellProgress(2, 1, 40);
    EXPECT_EQ(grid->CellColour(2, 1), QColor(Qt::red));
    EXPECT_TRUE(grid->HasCellProgress(2, 1));
    grid->SetCellColour(2, 1, QColor());
    grid->RemoveCellProgress(2, 1);
    EXPECT_FALSE(grid->CellColour(2, 1).isValid());
    EXPECT_FALSE(grid->HasCellProgress(2, 1));
}

TEST(DataGrid, ARefreshRestoresACellTheOperatorChanged)
{
    // The grid skips texts it already shows; an edit in between must not
    // make it skip the program's text afterwards.
    auto grid = MakeGrid();
    grid->SetCell(1, 1, "10.00");
    grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("99"));
    ASSERT_EQ(grid->Cell(1, 1), "99");
    grid->SetCell(1, 1, "10.00");
    EXPECT_EQ(grid->Cell(1, 1), "10.00");
    grid->model()->setData(grid->model()->index(0, 2), QStringLiteral("typed"));
    grid->SetCell(2, 1, "r1c2");
    EXPECT_EQ(grid->Cell(2, 1), "r1c2");
}

TEST(DataGrid, CopySelectionCopiesTheSelectedBlockInDisplayOrder)
{
    auto grid = MakeGrid();
    grid->SetOptions(TDataGrid::Editing);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->horizontalHeader()->moveSection(2, 1);  // A C B D
    const QModelIndex from = grid->model()->index(1, 1);
    const QModelIndex to = grid->model()->index(2, 2);
    grid->selectionModel()->select(QItemSelection(from, to), QItemSelectionModel::ClearAndSelect);
    grid->CopySelectionToClipboard('\t');
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "r2c2\tr2c1\nr3c2\tr3c1\n");
}

TEST(DataGrid, OneWheelNotchScrollsTheIncrement)
{
    auto grid = MakeGrid(60);
    grid->SetWheelIncrement(5);
    grid->show();
    QApplication::processEvents();
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 10);
    const QPointF at(20, 40);
    QWheelEvent down(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 5);
    QApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 10);
}

TEST(DataGrid, SelectedCellsAreDrawnInTheMixedColour)
{
    auto grid = MakeGrid();
    grid->SetCellColour(1, 2, QColor(255, 255, 255));
    grid->SetCellColour(1, 3, QColor(200, 0, 0));
    grid->SetSelectionMixing(true, 50);
    grid->SetOptions(TDataGrid::RowSelect);
    grid->show();
    grid->SetSelectedRow(2);
    QApplication::processEvents();
    const QImage image = grid->viewport()->grab().toImage();
    auto pixel = [&](int column, int row) {
        const QRect rect = grid->visualRect(grid->model()->index(row - 1, column));
        return image.pixelColor(rect.left() + 2, rect.top() + 2);
    };
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    const QColor mixed(static_cast<int>(255 * 0.5 + highlight.red() * 0.5),
                       static_cast<int>(255 * 0.5 + highlight.green() * 0.5),
                       static_cast<int>(255 * 0.5 + highlight.blue() * 0.5));
    EXPECT_EQ(pixel(1, 2), mixed);
    EXPECT_EQ(pixel(1, 3), QColor(200, 0, 0)) << "an unselected coloured cell";

    grid->SetSelectionMixing(false, 50);
    grid->viewport()->repaint();
    const QImage plain = grid->viewport()->grab().toImage();
    const QRect rect = grid->visualRect(grid->model()->index(1, 1));
    EXPECT_EQ(plain.pixelColor(rect.left() + 2, rect.top() + 2), highlight);
}

TEST(DataGrid, HandlersBelongToTheirOwnerUntilReplaced)
{
    TDataGrid grid;
    int a = 0, b = 0;
    TDataGrid::THandlers ha;
    ha.EditingDone = [&] { ++a; };
    grid.SetHandlers(&a, ha);
    TDataGrid::THandlers hb;
    hb.EditingDone = [&] { ++b; };
    grid.SetHandlers(&b, hb);
    grid.ClearHandlers(&a);
    ASSERT_TRUE(grid.Handlers().EditingDone) << "a former owner cannot clear them";
    grid.Handlers().EditingDone();
    EXPECT_EQ(b, 1);
    grid.ClearHandlers(&b);
    EXPECT_FALSE(grid.Handlers().EditingDone);
}

// A long survey's rows are written by their owner only once read: the view
// paints the rows in view, a cell asked for writes its row, a cell set on
// such a row has the row written first, and an export writes every row cell
// for cell as rows written up front would read, keeping none of them.
TEST(DataGrid, RowsLeftUnwrittenAreWrittenWhenRead)
{
    constexpr int Rows = 20000;
    const auto text = [](int column, int row) { return "r" + std::to_string(row) + "c" + std::to_string(column); };
    auto grid = MakeGrid(0);
    std::vector<int> written;
    TDataGrid::THandlers handlers;
    handlers.WriteRow = [&](int row) {
        written.push_back(row);
        for (int c = 0; c < 4; ++c) grid->SetCell(c, row, text(c, row));
        grid->SetCellColour(3, row, row % 2 ? QColor(200, 0, 0) : QColor());
    };
    grid->SetHandlers(&written, handlers);
    std::vector<std::pair<int, int>> told;
    QObject::connect(grid->model(), &QAbstractItemModel::dataChanged,
                     [&told](const QModelIndex& from, const QModelIndex& to) { told.emplace_back(from.row(), to.row()); });

    grid->SetRowCount(Rows + 1);
    grid->LeaveRowsUnwritten(1, Rows);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, Rows - 1}})) << "the view is told once";

    grid->show();
    QApplication::processEvents();
    const int lastInView = grid->rowAt(grid->viewport()->height() - 1) + 1;
    ASSERT_GT(lastInView, 2);
    ASSERT_FALSE(written.empty());
    for (int row : written) EXPECT_LE(row, lastInView) << "only the rows in view are painted";
    EXPECT_TRUE(grid->IsRowUnwritten(lastInView + 1));
    const QImage shot = grid->viewport()->grab().toImage();
    const auto colourAt = [&](int column, int row) {
        const QRect rect = grid->visualRect(grid->model()->index(row - 1, column));
        return shot.pixelColor(rect.left() + 2, rect.top() + 2);
    };
    EXPECT_EQ(colourAt(3, 1), QColor(200, 0, 0)) << "row 1 drawn as written";
    EXPECT_EQ(colourAt(3, 2), colourAt(2, 2)) << "row 2 has no colour of its own";

    EXPECT_EQ(grid->Cell(2, 15000), text(2, 15000));
    EXPECT_EQ(grid->CellColour(3, 15001), QColor(200, 0, 0));
    EXPECT_FALSE(grid->IsRowUnwritten(15000));
    grid->SetCell(1, 16000, "set");
    EXPECT_EQ(grid->Cell(0, 16000), text(0, 16000)) << "the rest of the row as written";
    EXPECT_EQ(grid->Cell(1, 16000), "set");

    std::string expected = "A,B,C,D\r\n";
    for (int row = 1; row <= Rows; ++row) {
        for (int c = 0; c < 4; ++c) expected += (c ? "," : "") + (row == 16000 && c == 1 ? "set" : text(c, row));
        expected += "\r\n";
    }
    EXPECT_EQ(grid->CsvText(','), expected);
    EXPECT_TRUE(grid->IsRowUnwritten(10000)) << "the export keeps no row it wrote";
    EXPECT_FALSE(grid->IsRowUnwritten(15000)) << "a row read before stays";

    // A refill counts rows afresh; without an owner that writes, they read blank.
    grid->ClearHandlers(&written);
    grid->LeaveRowsUnwritten(1, 10);
    EXPECT_EQ(grid->Cell(0, 5), "");
    EXPECT_FALSE(grid->CellColour(3, 5).isValid());
}

// A text export aligns each cell by what its row holds: a row left
// unwritten is written once for its texts and their alignment, and dropped
// again afterwards.
TEST(DataGrid, ATextExportWritesEachUnwrittenRowOnce)
{
    auto grid = MakeGrid(0);
    grid->SetRowCount(4);
    std::vector<int> writes(4, 0);
    TDataGrid::THandlers handlers;
    handlers.WriteRow = [&](int row) {
        ++writes[static_cast<std::size_t>(row)];
        grid->SetCell(0, row, std::string(static_cast<std::size_t>(row), '7'));
        for (int c = 1; c < 4; ++c) grid->SetCell(c, row, "x");
    };
    // Numbers to the right, as the grids' owners align them.
    handlers.GetAlignment = [&](int row, int column) -> Qt::Alignment {
        return row > 0 && grid->Cell(column, row).starts_with('7') ? Qt::AlignRight : Qt::AlignLeft;
    };
    grid->SetHandlers(&writes, handlers);
    grid->LeaveRowsUnwritten(1, 3);

    EXPECT_EQ(grid->PlainText(), "A    B  C  D\r\n"
                                 "  7  x  x  x\r\n"
                                 " 77  x  x  x\r\n"
                                 "777  x  x  x\r\n");
    EXPECT_EQ(writes, (std::vector<int>{0, 1, 1, 1}));
    for (int row = 1; row <= 3; ++row) EXPECT_TRUE(grid->IsRowUnwritten(row)) << row;
    grid->ClearHandlers(&writes);
}

// A bulk change while the grid's parent holds updates off (a page switch
// does) leaves the grid drawn once the parent turns them on again.
TEST(DataGrid, ABulkChangeUnderAParentWithoutUpdatesLeavesTheGridDrawn)
{
    QWidget page;
    auto* grid = new TDataGrid(&page);
    grid->SetColumnCount(2);
    page.setUpdatesEnabled(false);
    {
        const TDataGrid::TBulkChange bulk(*grid);
        grid->SetRowCount(3);
        grid->SetCell(0, 1, "a");
    }
    page.setUpdatesEnabled(true);
    EXPECT_TRUE(grid->updatesEnabled());
    EXPECT_TRUE(grid->viewport()->updatesEnabled());
    {
        const TDataGrid::TBulkChange bulk(*grid);
        EXPECT_FALSE(grid->updatesEnabled()) << "off while it lasts";
    }
    EXPECT_TRUE(grid->updatesEnabled());
}
