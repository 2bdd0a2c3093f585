// The active survey log in its grid: rows and their order, the tie-in row,
// headers in the display's units, editing as the operator types, and
// deletion. Edits are played through the grid's own editors.
#include <cmath>
#include <memory>
#include <numbers>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Presenters/SurveyLogGridPresenter.h"
#include "gui/QtPlatform/DataGrid.h"
#include "platform/Regional.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

// Test data and grid texts give angles in degrees, while the stations hold them in radians.
constexpr double DegToRad = std::numbers::pi / 180;
using G = TSurveyLogGridPresenter;

// Draining the events after the key lets the grid finish closing the editor and taking its text
// before the test looks at the result. The editor is finished with after that, so each test asks
// OpenEditor for a new pointer for its next edit.
void Press(QWidget* editor, Qt::Key key)
{
    QTest::keyClick(editor, key);
    QApplication::processEvents();
}

// Finds a station of the active log by its key, the depth in thousandths: 100 m is 100000 and
// 30.48 m is 30480. It reads from a copy, so the log itself is untouched. A missing key fails the
// test but does not stop it, and a default station comes back.
TSurveyLogStation StationOf(TSurveyLogs& logs, int key)
{
    TSurveyLog copy(0, "");
    EXPECT_TRUE(logs.CopyActiveSurveyLog(copy));
    TSurveyLogStation s;
    EXPECT_TRUE(copy.CopyStation(key, s)) << key;
    return s;
}

// Runs a real presenter on a real grid. A test calls Make to add a log and build the presenter,
// then reads cells, header texts and fonts back from the grid. For edits it calls EditOn, opens a
// cell with OpenEditor and confirms with Press, and checks both the log and the grid. Grid rows
// count the header as row 0, so the tie-in row is 1 and the first station is row 2.
class SurveyLogGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1400, 400);
        window.setCentralWidget(grid);
    }

    // Each station is depth in metres, inclination and azimuth, both in degrees. The log is added
    // before the presenter is built, so the grid is already filled when this returns.
    void Make(std::uint16_t type, const std::vector<std::array<double, 3>>& stations)
    {
        AddLog(logs, {"Active", type, 0xB4641E, 10, {0, 0, 0, 0}, stations});
        presenter = std::make_unique<G>(grid, logs, display);
    }

    // The model has no header row, so grid row 2 is model row 1. The result is null when no line
    // edit opened on the cell, which callers check before they type.
    QLineEdit* OpenEditor(int column, int row)
    {
        const QModelIndex index = grid->model()->index(row - 1, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        return qobject_cast<QLineEdit*>(grid->indexWidget(index));
    }

    // Goes through the bound button as the operator would. It needs a presenter, so it comes after
    // Make, and a new presenter needs it again.
    void EditOn()
    {
        presenter->BindEditButtons(&on, &off);
        on.click();
    }

    // The expected texts are written with a point. Being the first member, this is in force before
    // the grid exists and until after it is gone.
    qvp::TDecimalSeparatorOverride dot{'.'};
    QMainWindow window;
    // The window is its parent and deletes it, so the window has to be declared first.
    TDataGrid* grid = new TDataGrid(&window);
    TSurveyLogs logs;
    TDisplaySettingsEx display;
    // Declared after the window, the logs and the display it works on, so that it is destroyed
    // before them.
    std::unique_ptr<G> presenter;
    QToolButton on, off;
};

}  // namespace

TEST_F(SurveyLogGrid, TieInThenStationsInDepthOrderWithTheTieInRowGrey)
{
    // The depths are given out of order, so the sorted rows below cannot come from the order of
    // entry.
    Make(TSurveyLogSettings::ActiveSurvey, {{300, 20, 10}, {100, 10, 10}, {200, 15, 10}});
    // The header, the tie-in row and three stations.
    ASSERT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->Cell(G::ColDepth, 1), "0.00");
    EXPECT_EQ(grid->Cell(G::ColComment, 1), "Tie In Station");
    EXPECT_EQ(grid->Cell(G::ColDepth, 2), "100.00");
    EXPECT_EQ(grid->Cell(G::ColDepth, 3), "200.00");
    EXPECT_EQ(grid->Cell(G::ColDepth, 4), "300.00");
    EXPECT_EQ(grid->Cell(G::ColAzimuth, 2), "10.00");
    EXPECT_EQ(grid->Cell(G::ColInclination, 4), "20.00");
    EXPECT_EQ(presenter->ItemIndexOfRow(1), -1) << "the tie-in row names no station";
    EXPECT_EQ(presenter->ItemIndexOfRow(2), 100000);
    EXPECT_EQ(grid->Cell(G::ColDistance, 2), "") << "no other log, no distance";
    EXPECT_FALSE(grid->CellColour(G::ColDistance, 2).isValid());

    window.show();
    grid->SetSelectedRow(-1);  // the selection colour would mix in
    QApplication::processEvents();
    const QImage shot = grid->grab().toImage();
    SaveArtefact(shot, "survey_log_grid");
    // Cell rectangles are relative to the viewport, but the picture covers the whole grid with its
    // headers, so probes are shifted by this origin.
    const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
    const auto probe = [&](int column, int row) {
        // A corner of the cell, clear of its text and its borders.
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, column));
        return PixelColour(shot, origin.x() + cell.left() + 2, origin.y() + cell.top() + 2);
    };
    // The grey belongs to the tie-in row's data cells: its station column, and the same depth
    // column two rows further down, must not have it.
    for (int column : {G::ColDepth, G::ColInclination, G::ColOffsetGyroToolFace})
        EXPECT_EQ(probe(column, 1), G::TieInColour) << column;
    EXPECT_NE(probe(G::ColStation, 1), G::TieInColour);
    EXPECT_NE(probe(G::ColDepth, 3), G::TieInColour);
    // Every header and cell fits its column.
    const QFontMetrics metrics(grid->horizontalHeader()->font());
    for (int column : {G::ColDepth, G::ColNorthSouth, G::ColTrueVerticalDepth, G::ColDogLeg})
        EXPECT_GE(grid->columnWidth(column), metrics.horizontalAdvance(QString::fromStdString(grid->Cell(column, 0))))
            << column;
    // The dog leg has its unit in the cell and not in the header, so here the cell's text has to
    // fit as well.
    EXPECT_GE(grid->columnWidth(G::ColDogLeg),
              grid->fontMetrics().horizontalAdvance(QString::fromStdString(grid->Cell(G::ColDogLeg, 3))));
}

TEST_F(SurveyLogGrid, ImperialHeadersCarryTheUnitExceptTheDogLeg)
{
    Make(TSurveyLogSettings::ActiveSurvey, {{100, 10, 10}, {200, 15, 10}});
    display.SetMetric(false);
    // The cells and headers are compared after this refresh, which brings them into the units just
    // chosen.
    presenter->Refresh(true);
    const std::pair<int, const char*> headers[] = {{G::ColStation, "Station"},
                                                   {G::ColDepth, "Depth (ft)"},
                                                   {G::ColCourseLength, "Course Length (ft)"},
                                                   {G::ColAzimuth, "True Azimuth"},
                                                   {G::ColInclination, "Inclination"},
                                                   {G::ColNorthSouth, "N[+]/S[-] (ft)"},
                                                   {G::ColEastWest, "E[+]/W[-] (ft)"},
                                                   {G::ColVerticalSection, "Vertical Section (ft)"},
                                                   {G::ColLeftRight, "R[+]/L[-] (ft)"},
                                                   {G::ColTrueVerticalDepth, "True Vert Depth (ft)"},
                                                   {G::ColDogLeg, "Dog Leg"},
                                                   {G::ColClosureDistance, "Closure Distance (ft)"},
                                                   {G::ColClosureDirection, "Closure Direction"},
                                                   {G::ColDistance, "Distance (ft)"},
                                                   {G::ColComment, "Comment"}};
    for (const auto& [column, title] : headers) EXPECT_EQ(grid->Cell(column, 0), title) << column;
    // 100 m times 3.28084 is 328.08 ft.
    EXPECT_EQ(grid->Cell(G::ColDepth, 2), "328.08");
    const std::string dogLeg = grid->Cell(G::ColDogLeg, 3);
    // The last seven characters are the unit alone; the figure before it is not what is tested
    // here.
    EXPECT_EQ(dogLeg.substr(dogLeg.size() - 7), "/100 ft") << dogLeg;
}

// The angle columns are headed as the zero convention shows them, dips with
// the way they count, and follow a change of it; the header is whole.
TEST_F(SurveyLogGrid, TheAngleColumnsAreHeadedAsTheZeroConventionCounts)
{
    // The two flags go to SetZeroConvention; the three texts are the two headers and the first
    // station's inclination under that convention.
    struct Case {
        const char* name;
        bool oilGas, positiveDown;
        const char *inclination, *offset, *shown;
    };
    // One station, 0.3 degrees from vertical, is read three ways: 90 - 0.3 gives a dip of 89.70,
    // negative where down counts as minus, and oil and gas shows the 0.30 itself.
    const Case cases[] = {{"mining", false, false, "Dip (- down)", "Offset Dip (- down)", "-89.70"},
                          {"reverse", false, true, "Dip (+ down)", "Offset Dip (+ down)", "89.70"},
                          {"oil and gas", true, false, "Inclination", "Offset Inclin", "0.30"}};
    Make(TSurveyLogSettings::ActiveSurvey, {{100, 0.3, 10}, {200, 15, 10}});
    window.show();
    // The same presenter and log serve all the cases, so each pass also checks the change from the
    // convention before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display.SetZeroConvention(c.oilGas, c.positiveDown);
        presenter->Refresh(true);
        EXPECT_EQ(grid->Cell(G::ColInclination, 0), c.inclination);
        EXPECT_EQ(grid->Cell(G::ColOffsetInclination, 0), c.offset);
        EXPECT_EQ(grid->Cell(G::ColInclination, 2), c.shown);
        QApplication::processEvents();
        const QFontMetrics metrics(grid->horizontalHeader()->font());
        for (int column : {G::ColInclination, G::ColOffsetInclination})
            EXPECT_GE(grid->columnWidth(column),
                      metrics.horizontalAdvance(QString::fromStdString(grid->Cell(column, 0))))
                << column;
        if (!c.oilGas) SaveArtefact(grid->grab().toImage(), std::string("survey_log_grid_") + c.name);
    }
}

TEST_F(SurveyLogGrid, TypedDepthIsReadInDisplayUnitsAndNonsenseChangesNothing)
{
    Make(TSurveyLogSettings::ActiveSurvey, {{50, 10, 10}, {200, 15, 10}});
    display.SetMetric(false);
    presenter->Refresh(true);
    EditOn();

    QLineEdit* editor = OpenEditor(G::ColDepth, 2);
    ASSERT_NE(editor, nullptr);
    // 50 m is 164.04 ft, so the editor opens with the text in display units.
    EXPECT_EQ(editor->text(), "164.04");
    editor->clear();
    QTest::keyClicks(editor, "100");
    Press(editor, Qt::Key_Return);
    // A new depth moves the station to a new key, here from 50000 to 30480, and must not leave a
    // second station behind.
    EXPECT_EQ(logs.GetActiveStationCount(), 2);
    EXPECT_NEAR(StationOf(logs, 30480).GetDepth(), 30.48, 1e-9);
    EXPECT_EQ(grid->Cell(G::ColDepth, 2), "100.00");

    editor = OpenEditor(G::ColDepth, 3);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("abc"));
    Press(editor, Qt::Key_Return);
    // The station is still found under its old key, and its cell again reads 200 m as 656.17 ft.
    EXPECT_NEAR(StationOf(logs, 200000).GetDepth(), 200, 1e-9);
    EXPECT_EQ(grid->Cell(G::ColDepth, 3), "656.17");

    // A comma is a decimal separator too, whatever the locale.
    editor = OpenEditor(G::ColDepth, 3);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("700,5"));
    Press(editor, Qt::Key_Return);
    // 700.5 ft is about 213.512 m. The station is looked up as the next one below 30.48 m, and the
    // tight tolerance shows that the depth is not rounded to the thousandths of its key.
    EXPECT_NEAR(logs.GetNextStationDepth(30.48), 700.5 / 3.2808398950132, 1e-9);
}

TEST_F(SurveyLogGrid, InclinationIsTypedAsTheZeroConventionShowsIt)
{
    struct Case {
        const char* name;
        bool oilGas, positiveDown;
        double typed, inclinationDeg;
    };
    // A typed dip is turned into an angle from vertical: -70 with down negative and 70 with down
    // positive both give 90 - 70 = 20 degrees. Oil and gas takes 12 as it stands.
    const Case cases[] = {{"oil and gas", true, false, 12, 12},
                          {"mining", false, false, -70, 20},
                          {"reverse", false, true, 70, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from a log of its own, so the 33.333 degrees are not those left by the
        // edit before.
        TSurveyLogs fresh;
        AddLog(fresh, {"Active", TSurveyLogSettings::ActiveSurvey, 0, 10, {0, 0, 0, 0}, {{100, 33.333, 10}}});
        display.SetZeroConvention(c.oilGas, c.positiveDown);
        presenter.reset();
        presenter = std::make_unique<G>(grid, fresh, display);
        EditOn();

        // Confirming the cell as shown keeps the station where it was,
        // within the display's two decimals.
        QLineEdit* editor = OpenEditor(G::ColInclination, 2);
        ASSERT_NE(editor, nullptr);
        Press(editor, Qt::Key_Return);
        // The cell shows 33.33, or a dip of 56.67, and either reads back as 33.33 degrees. That is
        // 0.0033 off, inside half of the second decimal.
        EXPECT_NEAR(StationOf(fresh, 100000).GetInclination(), 33.333 * DegToRad, 0.005 * DegToRad);
        // Confirming counts as an edit even when the text was not changed.
        EXPECT_TRUE(grid->CellFont(G::ColInclination, 2).bold());

        editor = OpenEditor(G::ColInclination, 2);
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::number(c.typed));
        Press(editor, Qt::Key_Return);
        EXPECT_NEAR(StationOf(fresh, 100000).GetInclination(), c.inclinationDeg * DegToRad, 1e-9);
        const QFont inc = grid->CellFont(G::ColInclination, 2);
        const QFont offset = grid->CellFont(G::ColOffsetInclination, 2);
        // Bold upright marks the value that was typed, bold italic the offset inclination that
        // changed along with it.
        EXPECT_TRUE(inc.bold() && !inc.italic());
        EXPECT_TRUE(offset.bold() && offset.italic());
        EXPECT_FALSE(grid->CellFont(G::ColAzimuth, 2).bold()) << "the azimuth was not touched";
        // The log of this pass ends with the loop body, so the presenter using it has to go first.
        presenter.reset();
    }
}

TEST_F(SurveyLogGrid, ACollisionLogShowsNotApplicableDistances)
{
    Make(TSurveyLogSettings::CollisionDetectSurvey, {{100, 10, 10}, {200, 15, 10}, {300, 15, 10}});
    // Row 1 is the tie-in row and rows 2 to 4 are the stations; all of them read the same.
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(grid->Cell(G::ColDistance, row), "N/A") << row;
        EXPECT_FALSE(grid->CellColour(G::ColDistance, row).isValid());
    }
}

TEST_F(SurveyLogGrid, TheTieInRowIsNeverTheStationAtDepthZero)
{
    Make(TSurveyLogSettings::ActiveSurvey, {{0, 0, 0}, {100, 10, 10}});
    QAction remove, removeAll;
    presenter->BindDeleteActions(&remove, &removeAll);
    EXPECT_EQ(remove.text(), "&Delete Station");
    EXPECT_EQ(removeAll.text(), "Delete &All Stations");
    ASSERT_EQ(grid->RowCount(), 4);
    // Key 0 is a real station, so a row without a station has to answer -1 and a test for zero
    // would mix up the two.
    EXPECT_EQ(presenter->ItemIndexOfRow(2), 0);

    // Row 1 takes neither an edit nor a deletion.
    EXPECT_FALSE(grid->Handlers().CanEditCell(1, G::ColDepth));
    EXPECT_TRUE(grid->Handlers().CanEditCell(2, G::ColDepth));
    std::string text = "55";
    // Starts as true, so the false below can only come from the handler.
    bool valid = true;
    grid->Handlers().CellValidate(G::ColDepth, 1, text, valid);
    EXPECT_FALSE(valid);
    grid->SetSelectedRow(1);
    remove.trigger();
    EXPECT_EQ(logs.GetActiveStationCount(), 2);

    // The depth-0 station is edited and deleted through its own row.
    EditOn();
    QLineEdit* editor = OpenEditor(G::ColComment, 2);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("collar"));
    Press(editor, Qt::Key_Return);
    EXPECT_EQ(StationOf(logs, 0).GetComment(), "collar");
    off.click();
    grid->SetSelectedRow(2);
    remove.trigger();
    EXPECT_EQ(logs.GetActiveStationCount(), 1);
    // The station at depth 0 is the one that went; 100 m is now the first.
    EXPECT_EQ(logs.GetFirstStationDepth(), 100);
    TSurveyLog copy(0, "");
    ASSERT_TRUE(logs.CopyActiveSurveyLog(copy));
    // Neither the comment typed at depth 0 nor the deletion there reached the tie-in station.
    EXPECT_EQ(copy.CopyTieInStation().GetComment(), "Tie In Station");
    EXPECT_EQ(grid->RowCount(), 3);

    removeAll.trigger();
    EXPECT_EQ(logs.GetActiveStationCount(), 0);
    // The header and the tie-in row stay when no station is left, and with nothing to delete both
    // actions are off.
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_FALSE(remove.isEnabled());
    EXPECT_FALSE(removeAll.isEnabled());
    EXPECT_FALSE(grid->Handlers().CanEditCell(1, G::ColComment));
}

// A long log's rows are counted at a refill and written once read: the rows
// in view when the window paints, any other when asked for or exported, each
// as the log stood at the refill; the fit of the columns reads a bounded
// sample of rows.
TEST_F(SurveyLogGrid, ALongLogsRowsAreWrittenWhenReadAsTheLogStoodAtTheRefill)
{
    constexpr int Stations = 3000;
    std::vector<std::array<double, 3>> stations;
    // Station n lies at 10 * n metres with azimuth n % 360, so any row can be checked from its
    // number: station 2500 is at 25000 with azimuth 340.
    for (int n = 1; n <= Stations; ++n) stations.push_back({10.0 * n, 5.0, static_cast<double>(n % 360)});
    Make(TSurveyLogSettings::ActiveSurvey, stations);
    ASSERT_EQ(grid->RowCount(), Stations + 2);
    int written = 0;
    // Asking whether a row is unwritten does not write it. The window is not shown yet, so nothing
    // has been painted either.
    for (int row = 1; row <= Stations + 1; ++row) written += grid->IsRowUnwritten(row) ? 0 : 1;
    EXPECT_LE(written, TDataGrid::AutoSizeSampleRows);
    EXPECT_TRUE(grid->IsRowUnwritten(Stations + 1));

    // Changed after the refill, before any row was read.
    ASSERT_TRUE(logs.SetComment(DepthKey(25000.0), "later"));
    const int row2500 = 2500 + 1;
    EXPECT_EQ(grid->Cell(G::ColDepth, row2500), "25000.00");
    EXPECT_EQ(grid->Cell(G::ColAzimuth, row2500), "340.00");
    // This row was first written by the reads just above, after the comment had changed, and still
    // shows none.
    EXPECT_EQ(grid->Cell(G::ColComment, row2500), "") << "the rows show the log as it was filled";
    presenter->Refresh(false);
    EXPECT_EQ(grid->Cell(G::ColComment, row2500), "later");

    window.show();
    grid->SetSelectedRow(-1);
    QApplication::processEvents();
    // Model row 3000 is the last station, so this scrolls to the end.
    grid->scrollTo(grid->model()->index(Stations, 0));
    QApplication::processEvents();
    const QImage shot = grid->grab().toImage();
    SaveArtefact(shot, "survey_log_grid_long");
    // A row in the middle of the view (model row n is station n) was painted.
    const int inView = grid->rowAt(grid->viewport()->height() / 2);
    // Makes sure the view really moved to the end before its rows are judged.
    ASSERT_GT(inView, 2500);
    EXPECT_FALSE(grid->IsRowUnwritten(inView + 1));
    EXPECT_TRUE(grid->IsRowUnwritten(2000)) << "a row never in view";
    // Its depth is drawn: dark text pixels inside its cell.
    const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
    const QRect cell = grid->visualRect(grid->model()->index(inView, G::ColDepth)).translated(origin);
    int dark = 0, light = 0;
    // The cell's outermost pixels are left out so that its borders are not counted as text.
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            dark += grey < 128 ? 1 : 0;
            light += grey > 200 ? 1 : 0;
        }
    EXPECT_GT(dark, 10);
    EXPECT_GT(light, dark) << "text on the cell's light ground";
    EXPECT_EQ(grid->Cell(G::ColDepth, inView + 1), std::to_string(10 * inView) + ".00");

    // An export writes every row as a fill of every row would.
    const std::string csv = grid->CsvText(',');
    std::size_t lines = 0;
    for (char c : csv) lines += c == '\n' ? 1 : 0;
    // The header, the tie-in row and 3000 stations, each ended by a newline.
    EXPECT_EQ(lines, static_cast<std::size_t>(Stations + 2));
    EXPECT_NE(csv.find(",20000.00,"), std::string::npos) << csv.substr(0, 400);
    EXPECT_TRUE(grid->IsRowUnwritten(2000)) << "the export keeps no row it wrote";
}
