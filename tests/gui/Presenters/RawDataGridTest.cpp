// The raw stations in their grid: order, texts and the grey rows of
// stations without a result, depth edits as the operator types them, the
// deletions and exports.
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SurveySettings.h"
#include "core/common/Convert.h"
#include "gui/Presenters/RawDataGridPresenter.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/gui/Painters/PainterFixture.h"
#include "tests/gui/Presenters/SurveyDataFixture.h"
#include "tests/support/ScriptedDialogs.h"

using namespace sdtest;

namespace {

using R = TRawDataGridPresenter;

class RawDataGrid : public ::testing::Test {
protected:
    void Make()
    {
        presenter = std::make_unique<R>(view.grid, survey.Raw(), survey.settings.GetSurveySettings(),
                                        survey.settings.GetDisplaySettings());
        presenter->BindDeleteActions(&remove, &removeAll);
        presenter->BindExportFileActions(&exportQc, &exportPackets);
    }

    QLineEdit* OpenEditor(int column, int row)
    {
        return qobject_cast<QLineEdit*>(OpenCellEditor(*presenter, on, off, column, row));
    }

    TRawStation Station(int number)
    {
        TRawStation s;
        EXPECT_TRUE(survey.Raw().GetStation(number, s)) << number;
        return s;
    }

    TOpenSurvey survey;
    TGridWindow view;
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    std::unique_ptr<R> presenter;
    QAction remove, removeAll, exportQc, exportPackets;
    QToolButton on, off;
};

}  // namespace

TEST_F(RawDataGrid, NewestStationFirstAndStationsWithoutAResultGreyedWithNotApplicableRightJustified)
{
    survey.AddRawStations();
    Make();
    TDataGrid* grid = view.grid;
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cell(R::ColStation, 1), "3");
    EXPECT_EQ(grid->Cell(R::ColStation, 3), "1");
    EXPECT_EQ(presenter->ItemIndexOfRow(1), 3);
    EXPECT_EQ(presenter->ItemIndexOfRow(2), 2);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->Cell(R::ColDepth, 1), "300.00");
    EXPECT_EQ(grid->Cell(R::ColDepth, 0), "Depth (m)");
    EXPECT_EQ(grid->Cell(R::ColTemperature, 0), "Temperature (C)");
    for (int column : {4, 5, 10, 11}) {
        EXPECT_EQ(grid->Cell(column, 2), "N/A") << column;
        EXPECT_NE(grid->Cell(column, 1), "N/A") << column;
        EXPECT_EQ(grid->CellAlignment(2, column) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << column;
    }
    EXPECT_TRUE(grid->HasCellProgress(R::ColCompleted, 1));
    EXPECT_TRUE(grid->CellColour(R::ColResultFit, 1).isValid());
    EXPECT_TRUE(grid->CellColour(R::ColDeltaHer, 1).isValid());

    // The main window's grids have 22 px rows.
    constexpr int RowHeight = 22;
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    ASSERT_EQ(grid->rowHeight(1), RowHeight);
    view.window.resize(2400, 300);  // every column in view
    view.window.show();
    grid->SetSelectedRow(-1);  // the selection colour would mix in
    QApplication::processEvents();
    const QImage shot = grid->grab().toImage();
    SaveArtefact(shot, "raw_data_grid");
    // Rows are one header and then equal rows; each cell is probed one pixel
    // inside its top-left corner, clear of the text, the progress bar and the borders.
    const int top = grid->viewport()->mapTo(grid, QPoint(0, 0)).y();
    const int left = grid->viewport()->mapTo(grid, QPoint(0, 0)).x();
    const auto probe = [&](int column, int row) {
        const int x = left + grid->columnViewportPosition(column) + 1;
        const int y = top + (row - 1) * RowHeight + 1;
        return PixelColour(shot, x, y);
    };
    for (int column = 0; column < R::ColumnCount; ++column) {
        ASSERT_LT(grid->columnViewportPosition(column) + 2, grid->viewport()->width()) << column;
        EXPECT_EQ(probe(column, 2), R::NoResultColour) << column;
        EXPECT_NE(probe(column, 1), R::NoResultColour) << column;
        EXPECT_NE(probe(column, 3), R::NoResultColour) << column;
    }
}

// The angle columns are headed as the zero convention counts them, whole.
TEST_F(RawDataGrid, TheAngleColumnsAreHeadedAsTheZeroConventionCounts)
{
    survey.AddRawStations();
    Make();
    TDataGrid* grid = view.grid;
    struct TCase {
        const char* name;
        bool oilGas, positiveDown;
        const char *inclination, *offset;
    };
    const TCase cases[] = {{"reverse", false, true, "Dip (+ down)", "Offset Dip (+ down)"},
                           {"mining", false, false, "Dip (- down)", "Offset Dip (- down)"},
                           {"oil and gas", true, false, "Inclination", "Offset Inclin"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        survey.settings.GetDisplaySettings().SetZeroConvention(c.oilGas, c.positiveDown);
        presenter->Refresh(true);
        EXPECT_EQ(grid->Cell(R::ColInclination, 0), c.inclination);
        EXPECT_EQ(grid->Cell(R::ColOffsetInclination, 0), c.offset);
        EXPECT_EQ(grid->Cell(R::ColInclination, 3), Station(1).GetInclinationText(2, !c.oilGas, c.positiveDown, false));
        // Titles break at a blank onto a second line: the column is as wide
        // as the title's wider line at its best break.
        const QFontMetrics metrics(grid->horizontalHeader()->font());
        for (int column : {R::ColInclination, R::ColOffsetInclination}) {
            const QString title = QString::fromStdString(grid->Cell(column, 0));
            int narrowest = metrics.horizontalAdvance(title);
            for (qsizetype blank = title.indexOf(' '); blank >= 0; blank = title.indexOf(' ', blank + 1))
                narrowest = std::min(narrowest, std::max(metrics.horizontalAdvance(title.left(blank)),
                                                         metrics.horizontalAdvance(title.mid(blank + 1))));
            EXPECT_GE(grid->columnWidth(column), narrowest) << column;
        }
        if (!c.oilGas) SaveArtefact(grid->grab().toImage(), std::string("raw_data_grid_") + c.name);
    }
}

TEST_F(RawDataGrid, DepthTypedInFeetIsStoredInMetresAndCorrectsTheNextCourseLength)
{
    survey.AddRawStations();
    survey.settings.GetDisplaySettings().SetMetric(false);
    Make();
    ASSERT_EQ(presenter->ItemIndexOfRow(3), 1);
    QLineEdit* editor = OpenEditor(R::ColDepth, 3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "328.08");
    editor->setText(QStringLiteral("1000"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NEAR(Station(1).GetDepth(), 304.8, 1e-9);
    EXPECT_NEAR(Station(2).GetCourseLength(), 200 - 304.8, 1e-9);
    EXPECT_EQ(view.grid->Cell(R::ColDepth, 3), "1000.00");

    editor = OpenEditor(R::ColDepth, 2);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NEAR(Station(2).GetDepth(), 200, 1e-9);
    EXPECT_EQ(view.grid->Cell(R::ColDepth, 2), "656.17");
}

TEST_F(RawDataGrid, WithoutStationsOneEmptyRowNothingEditableAndTheActionsOff)
{
    Make();
    QAction csv, text, clipboard;
    presenter->BindExportItems(&csv, &text, &clipboard);
    presenter->Refresh(true);
    EXPECT_EQ(view.grid->RowCount(), 2);
    EXPECT_EQ(view.grid->Cell(R::ColStation, 1), "");
    EXPECT_FALSE(view.grid->Handlers().CanEditCell(1, R::ColDepth));
    for (QAction* a : {&remove, &removeAll, &exportQc, &exportPackets, &csv, &text, &clipboard})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

    survey.AddRawStations();
    presenter->Refresh(false);
    EXPECT_EQ(view.grid->RowCount(), 4);
    EXPECT_TRUE(view.grid->Handlers().CanEditCell(1, R::ColDepth));
    EXPECT_FALSE(view.grid->Handlers().CanEditCell(1, R::ColTrueAzimuth));
    for (QAction* a : {&remove, &removeAll, &exportQc, &exportPackets, &csv})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(exportQc.text(), "Export &Quality Control Data");
    EXPECT_EQ(exportPackets.text(), "Export &Packets Data");
}

TEST_F(RawDataGrid, DeleteStationTakesTheSelectedRowsStation)
{
    survey.AddRawStations();
    Make();
    view.grid->SetSelectedRow(2);
    remove.trigger();
    EXPECT_EQ(survey.Raw().GetCount(), 2);
    TRawStation gone;
    EXPECT_FALSE(survey.Raw().GetStation(2, gone));
    EXPECT_EQ(view.grid->RowCount(), 3);
    EXPECT_EQ(view.grid->Cell(R::ColStation, 2), "1");
}

// A station arriving between choosing a row and deleting it moves the rows
// down: the selection moves with its station, and the deletion takes that
// station, not the one that came into its row.
TEST_F(RawDataGrid, TheSelectionStaysWithItsStationWhenNewStationsArrive)
{
    survey.AddRawStations();
    Make();
    TDataGrid* grid = view.grid;
    grid->SetSelectedRow(2);
    ASSERT_EQ(presenter->CurrentItemIndex(), 2);
    survey.doc.AddRawStation(Packet(4), 60, 400);
    presenter->Refresh(false);
    EXPECT_EQ(grid->SelectedRow(), 3);
    EXPECT_EQ(presenter->CurrentItemIndex(), 2);
    remove.trigger();
    TRawStation station;
    EXPECT_FALSE(survey.Raw().GetStation(2, station));
    EXPECT_TRUE(survey.Raw().GetStation(1, station));
    EXPECT_TRUE(survey.Raw().GetStation(3, station));
    EXPECT_EQ(survey.Raw().GetCount(), 3);
    // Its station gone, the selection keeps its row.
    EXPECT_EQ(grid->SelectedRow(), 3);
    EXPECT_EQ(presenter->CurrentItemIndex(), 1);
}

TEST_F(RawDataGrid, DeleteAllAsksAndOnlyYesEmptiesTheSetAndRestartsTheNumbers)
{
    survey.AddRawStations();
    Make();
    dialogs.Press(qvp::answer::No);
    removeAll.trigger();
    EXPECT_EQ(survey.Raw().GetCount(), 3);
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Flags & qvp::mb::ButtonMask, qvp::mb::YesNo);

    dialogs.Press(qvp::answer::Yes);
    removeAll.trigger();
    EXPECT_EQ(survey.Raw().GetCount(), 0);
    EXPECT_EQ(view.grid->RowCount(), 2);
    EXPECT_EQ(survey.doc.AddRawStation(Packet(9), 60, 10), 1);
}

TEST_F(RawDataGrid, ExportsWriteTheChosenFilesAndAFailureIsTold)
{
    survey.AddRawStations();
    Make();
    const std::string csv = survey.folder / "qc.csv";
    dialogs.Choose(csv);
    exportQc.trigger();
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Caption, "Save Quality Control Data");
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty());

    dialogs.Choose("");  // cancelled
    exportPackets.trigger();
    EXPECT_EQ(dialogs.Asked()[1].Caption, "Save Raw Data Log");

    const std::string blocked = survey.folder / "missing-folder-is-a-file";
    std::ofstream(blocked) << "x";
    dialogs.Choose(blocked + "/packets.txt");
    dialogs.Press(qvp::answer::Ok);
    exportPackets.trigger();
    ASSERT_EQ(dialogs.AskedCount(), 4u);
    EXPECT_EQ(dialogs.Asked()[3].Text, "Unable to write to " + blocked + "/packets.txt: Not a directory.");
    // Both ask before they replace a file that is there.
    for (std::size_t i : {0u, 1u, 2u})
        EXPECT_EQ(dialogs.Asked()[i].File.Options & qvp::fd::OverwritePrompt, qvp::fd::OverwritePrompt) << i;
}

TEST_F(RawDataGrid, NewStationsGoOnTopAndEveryRowStillShowsItsOwnStation)
{
    survey.AddRawStations();
    Make();
    TDataGrid* grid = view.grid;
    const auto expectRows = [&](const std::vector<int>& numbers) {
        ASSERT_EQ(grid->RowCount(), static_cast<int>(numbers.size()) + 1);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            const int n = numbers[i];
            EXPECT_EQ(presenter->ItemIndexOfRow(row), n) << row;
            EXPECT_EQ(grid->Cell(R::ColStation, row), std::to_string(n)) << row;
            EXPECT_EQ(grid->Cell(R::ColDepth, row), FloatFixedText(Station(n).GetDepth(), 2, 8)) << row;
            EXPECT_EQ(grid->Cell(R::ColTrueAzimuth, row) == "N/A", !Station(n).HasResult()) << row;
            EXPECT_TRUE(grid->HasCellProgress(R::ColCompleted, row)) << row;
            EXPECT_TRUE(grid->CellColour(R::ColDeltaHer, row).isValid()) << row;
        }
    };
    survey.doc.AddRawStation(Packet(4, false), 60, 400);
    survey.doc.AddRawStation(Packet(5), 60, 500);
    presenter->Refresh(false);
    expectRows({5, 4, 3, 2, 1});

    // A deletion and an arrival between two fills.
    survey.Raw().RemoveStation(3);
    survey.doc.AddRawStation(Packet(6), 60, 600);
    presenter->Refresh(false);
    expectRows({6, 5, 4, 2, 1});

    survey.Raw().RemoveStation(6);
    presenter->Refresh(false);
    expectRows({5, 4, 2, 1});
}

// A long survey's rows are written only when read, from the stations as they
// stand then: a depth corrected after the fill shows in a row read later,
// and every station still has its row.
TEST_F(RawDataGrid, ARowReadAfterTheFillShowsItsStationAsItStandsThen)
{
    const int count = TDataGrid::AutoSizeSampleRows + 50;
    for (int n = 1; n <= count; ++n) survey.doc.AddRawStation(Packet(static_cast<std::uint16_t>(n)), 60, 10.0 * n);
    Make();
    TDataGrid* grid = view.grid;
    ASSERT_EQ(grid->RowCount(), count + 1);
    const int last = count;  // station 1
    ASSERT_TRUE(grid->IsRowUnwritten(last));
    ASSERT_TRUE(survey.Raw().SetStationDepth(1, 5));
    EXPECT_EQ(grid->Cell(R::ColStation, last), "1");
    EXPECT_EQ(grid->Cell(R::ColDepth, last), "5.00");
    for (int row = 1; row <= count; ++row)
        ASSERT_EQ(grid->Cell(R::ColStation, row), std::to_string(count + 1 - row)) << row;
}

// A refresh after stations only arrived writes the rows of the new stations
// alone (a mark put into an older row stays, moving down with it); any other
// change to the set, to how the texts are written, or a redraw the operator
// asks for writes every row again.
TEST_F(RawDataGrid, ArrivalsAloneWriteOnlyTheNewRows)
{
    survey.AddRawStations();
    Make();
    TDataGrid* grid = view.grid;
    const std::string mark = "mark";
    grid->SetCell(R::ColTemperature, 3, mark);  // station 1
    survey.doc.AddRawStation(Packet(4), 60, 400);
    survey.doc.AddRawStation(Packet(5), 60, 500);
    presenter->Refresh(false);
    ASSERT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->Cell(R::ColStation, 1), "5");
    EXPECT_EQ(grid->Cell(R::ColDepth, 2), "400.00");
    EXPECT_EQ(presenter->ItemIndexOfRow(5), 1);
    EXPECT_EQ(grid->Cell(R::ColTemperature, 5), mark);

    const struct {
        const char* name;
        std::function<void()> change;
        std::string depth;  // station 1's depth text afterwards
        bool forced = false;
    } changes[] = {
        {"depth corrected", [&] { EXPECT_TRUE(survey.Raw().SetStationDepth(1, 150)); }, "150.00"},
        {"stations processed again", [&] { EXPECT_TRUE(survey.Raw().ReprocessAll()); }, "150.00"},
        {"station deleted", [&] { EXPECT_TRUE(survey.Raw().RemoveStation(4)); }, "150.00"},
        {"shown in feet", [&] { survey.settings.GetDisplaySettings().SetMetric(false); }, "492.13"},
        {"redraw asked", [] {}, "492.13", true},
    };
    for (const auto& c : changes) {
        const int last = grid->RowCount() - 1;
        ASSERT_EQ(presenter->ItemIndexOfRow(last), 1) << c.name;
        grid->SetCell(R::ColTemperature, last, mark);
        c.change();
        survey.doc.AddRawStation(Packet(9), 60, 900);  // an arrival as well
        presenter->Refresh(c.forced);
        const int now = grid->RowCount() - 1;
        ASSERT_EQ(presenter->ItemIndexOfRow(now), 1) << c.name;
        EXPECT_EQ(grid->Cell(R::ColTemperature, now), Station(1).GetTemperatureText(
                                                          survey.settings.GetDisplaySettings().IsMetric(), true))
            << c.name;
        EXPECT_EQ(grid->Cell(R::ColDepth, now), c.depth) << c.name;
        EXPECT_EQ(grid->Cell(R::ColStation, 1), std::to_string(survey.Raw().GetNextStationNumber() - 1)) << c.name;
        EXPECT_EQ(grid->RowCount(), survey.Raw().GetCount() + 1) << c.name;
    }
}

// During a measurement a row arrives every few seconds on top of the grid.
// The selection moves down with its station, but the view stays on the
// newest row while the operator has not scrolled away; once he has, the
// rows he looks at stay where they are, and back at the top the newest
// row is followed again.
TEST_F(RawDataGrid, TheNewestRowStaysInViewUntilTheOperatorScrollsAway)
{
    survey.AddRawStations();
    Make();
    TDataGrid* grid = view.grid;
    constexpr int RowHeight = 22;
    constexpr int RowsInView = 5;
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    view.window.show();
    QApplication::processEvents();
    // Five whole rows and part of a sixth in view.
    view.window.resize(1500, view.window.height() - grid->viewport()->height() + RowsInView * RowHeight + 8);
    QApplication::processEvents();
    ASSERT_EQ(grid->viewport()->height() / RowHeight, RowsInView);
    ASSERT_EQ(grid->SelectedRow(), 1);

    // Probed one pixel inside the first column's left edge of a viewport row.
    const auto rowColour = [&](int viewRow, const std::string& shotName) {
        QApplication::processEvents();
        const QImage shot = grid->grab().toImage();
        if (!shotName.empty()) SaveArtefact(shot, shotName);
        const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
        return PixelColour(shot, origin.x() + 2, origin.y() + viewRow * RowHeight + 2);
    };
    const auto arrive = [&](std::uint16_t number, bool withResult) {
        survey.doc.AddRawStation(Packet(number, withResult), 60, 100.0 * number);
        presenter->Refresh(false);
    };

    // The unfinished reading (no result yet, grey) comes in last.
    for (std::uint16_t n = 4; n <= 14; ++n) arrive(n, n != 9 && n != 14);
    EXPECT_EQ(presenter->ItemIndexOfRow(1), 14);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(rowColour(0, "raw_data_grid_follows_newest"), R::NoResultColour);
    EXPECT_NE(rowColour(1, ""), R::NoResultColour);
    // The selection stayed with station 3, far below the view.
    EXPECT_EQ(presenter->CurrentItemIndex(), 3);

    // The operator scrolls down until station 9 (grey) is the top row and
    // picks station 8 below it.
    const int row9 = 14 - 9 + 1;
    grid->verticalScrollBar()->setValue(row9 - 1);
    grid->SetSelectedRow(row9 + 1);
    ASSERT_EQ(rowColour(0, ""), R::NoResultColour);
    for (std::uint16_t n = 15; n <= 17; ++n) arrive(n, true);
    EXPECT_EQ(presenter->CurrentItemIndex(), 8);
    EXPECT_EQ(presenter->ItemIndexOfRow(grid->rowAt(0) + 1), 9);
    EXPECT_EQ(rowColour(0, "raw_data_grid_kept_where_scrolled"), R::NoResultColour);

    // Back at the top, the newest row is followed again.
    grid->verticalScrollBar()->setValue(0);
    arrive(18, false);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    EXPECT_EQ(presenter->ItemIndexOfRow(grid->rowAt(0) + 1), 18);
    EXPECT_EQ(rowColour(0, ""), R::NoResultColour);
}
