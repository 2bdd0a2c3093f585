// The registry of survey-log views: registration by window name, bindings
// that wait for their view, and refreshes from a worker thread while the
// user-interface thread runs its loop.
#include <atomic>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/Settings/DisplaySettingsEx.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Presenters/SurveyLogDataPresenter.h"
#include "gui/Presenters/SurveyLogGridPresenter.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/PaintBox.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/Regional.h"
#include "platform/UiServices.h"
#include "tests/gui/Painters/PainterFixture.h"

namespace {

using G = TSurveyLogGridPresenter;

// Checks the registry that keeps a survey-log grid, the active survey's label and the plot boxes
// under window names. The tests register a view, bind actions to it, change the logs, refresh and
// read the widgets. A binding made before its view exists leaves the action untouched, so views
// have to come first. Stations go into whichever log is active, so a log is created before the
// first one is added. One test adds and refreshes from a worker thread, the others stay on the
// user-interface thread.
bool AddStation(TSurveyLogs& logs, double depth)
{
    TStationOrientation orientation;
    orientation.SetInclination(0.1);
    orientation.SetAzimuth(0.2);
    TBaseStation base;
    base.SetDepth(depth);
    return logs.AddStationToActiveLog(orientation, base, TQualityControl(), std::string());
}

// The registry is built on the logs and the display settings, so it is declared after them and
// destroyed before them. The grid and the label are children of the window, which deletes them.
class SurveyLogRegistry : public ::testing::Test {
protected:
    qvp::TDecimalSeparatorOverride dot{'.'};
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services{&dispatcher, nullptr};
    QMainWindow window;
    TDataGrid* grid = new TDataGrid(&window);
    QLabel* label = new QLabel(&window);
    TSurveyLogs logs;
    TDisplaySettingsEx display;
    TSurveyLogDataPresenter registry{logs, display};
};

}  // namespace

TEST_F(SurveyLogRegistry, AWorkerAddsStationsWhileTheLoopRuns)
{
    registry.AddSurveyLogGrid("MainWindow", grid);
    registry.AddActiveSurveyLabel("MainWindow", label);
    // The first log added becomes the active one without being chosen, which is why the label can
    // show its name. "Other" further down has to be made active explicitly.
    ASSERT_TRUE(logs.AddSurveyLog("Well 7"));
    constexpr int N = 12;
    QEventLoop loop;
    std::thread worker([&] {
        // Deepest first: the grid must still show them in depth order.
        for (int i = N; i >= 1; --i) {
            AddStation(logs, 10.0 * i);
            registry.RefreshViews();
        }
        // Sent after the last refresh, and queued so that it also works if the worker finishes
        // before the loop starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    // The header, the tie-in and twelve stations make 14 rows. Station i stands at row i + 1, so
    // 10 m is at row 2 and 120 m at row 13.
    ASSERT_EQ(grid->RowCount(), N + 2);
    for (int i = 1; i <= N; ++i) EXPECT_EQ(grid->Cell(G::ColDepth, i + 1), qvp::FormatFixed(10.0 * i, 2));
    QBrush brush;
    QFont font;
    // The brush is set to white before each call, so a cell whose colour the handler leaves alone
    // reads as white and not as the previous cell's colour.
    const auto colourOf = [&](int row, int column) {
        brush = QBrush(Qt::white);
        grid->Handlers().GetCellColor(row, column, {}, brush, font);
        return brush.color();
    };
    // The tie-in row is grey in columns 1 and 20 but white in column 0; the first station's row is
    // white.
    EXPECT_EQ(colourOf(1, 1), QColor(0xEB, 0xEB, 0xEB));
    EXPECT_EQ(colourOf(1, 20), QColor(0xEB, 0xEB, 0xEB));
    EXPECT_EQ(colourOf(1, 0), QColor(Qt::white));
    EXPECT_EQ(colourOf(2, 1), QColor(Qt::white));
    EXPECT_EQ(label->text(), "Well 7");

    // On the user-interface thread the refresh runs at once.
    ASSERT_TRUE(logs.AddSurveyLog("Other"));
    ASSERT_TRUE(logs.SetActiveSurveyLog("Other"));
    registry.RefreshViews();
    EXPECT_EQ(label->text(), "Other");
    EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(SurveyLogRegistry, BindingsWaitForTheirViewAndTheFirstGridStays)
{
    QAction remove, removeAll;
    registry.BindSurveyLogDeleteActions("MainWindow", &remove, &removeAll);
    EXPECT_EQ(remove.text(), "") << "nothing registered yet";
    registry.AddSurveyLogGrid("MainWindow", grid);
    // The grid is registered by now and the text is still empty, so the early binding was not kept
    // and applied later. It has to be made again under the right name.
    registry.BindSurveyLogDeleteActions("SurveyLogsView", &remove, &removeAll);
    EXPECT_EQ(remove.text(), "") << "another window's name";
    registry.BindSurveyLogDeleteActions("MainWindow", &remove, nullptr);
    EXPECT_EQ(remove.text(), "&Delete Station");
    EXPECT_EQ(removeAll.text(), "");

    TDataGrid* second = new TDataGrid(&window);
    // The name is already taken, so this grid is ignored: the first one goes on being filled and
    // the second gets neither columns nor handlers.
    registry.AddSurveyLogGrid("MainWindow", second);
    ASSERT_TRUE(logs.AddSurveyLog("Well"));
    AddStation(logs, 10);
    registry.RefreshViewsForced();
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(second->ColumnCount(), 0) << "the second grid was never set up";
    EXPECT_FALSE(second->Handlers().CanEditCell);
}

TEST_F(SurveyLogRegistry, APlainRefreshRefillsOnlyAfterAChange)
{
    registry.AddSurveyLogGrid("MainWindow", grid);
    ASSERT_TRUE(logs.AddSurveyLog("Well"));
    AddStation(logs, 10);
    registry.RefreshViews();
    ASSERT_EQ(grid->Cell(G::ColDepth, 2), "10.00");
    // The station was added with an empty comment, so this text survives until a refill puts the
    // empty one back.
    grid->SetCell(G::ColComment, 2, "sentinel");
    registry.RefreshViews();
    EXPECT_EQ(grid->Cell(G::ColComment, 2), "sentinel");
    registry.RefreshViewsForced();
    EXPECT_EQ(grid->Cell(G::ColComment, 2), "");
}

// A window hands over what it has; a missing action is passed as null.
TEST_F(SurveyLogRegistry, PlotBindingsSkipNullActions)
{
    QAction next, zoomIn, leftMd;
    registry.BindTopDownStationActions("MainWindow", &next, nullptr);
    EXPECT_EQ(next.text(), "") << "no top-down view yet";
    auto* topDown = new TPaintBox(&window);
    auto* planning = new TPaintBox(&window);
    registry.AddTopDownView("MainWindow", topDown);
    registry.AddPlanningView("MainWindow", planning);
    registry.BindTopDownStationActions("MainWindow", &next, nullptr);
    registry.BindTopDownCenterActions("MainWindow", nullptr, nullptr);
    registry.BindPlanningZoomActions("MainWindow", &window, &zoomIn, nullptr, nullptr, nullptr);
    registry.BindPlanningViewActions("MainWindow", nullptr, &leftMd);
    EXPECT_EQ(next.text(), "Next Station");
    EXPECT_EQ(zoomIn.text(), "Zoom &In");
    EXPECT_EQ(leftMd.text(), "View &Left vs MD");
    next.trigger();  // no logs: nothing selected
    // The selected station's depth is kept in the display settings, so a station picked by mistake
    // would show up here.
    EXPECT_FALSE(display.HasStationDepth());

    QPushButton more(&window);
    QMenu menu;
    menu.addAction(QStringLiteral("Zoom"));
    registry.BindPlanningMoreActionsButton("MainWindow", &more, &menu);
    EXPECT_EQ(more.text(), "More Actions...");
    window.show();
    // The click has to return with the menu still open. A menu run in a loop of its own would hold
    // the test here until someone closed it.
    more.click();
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}
