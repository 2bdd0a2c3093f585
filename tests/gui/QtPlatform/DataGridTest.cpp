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
