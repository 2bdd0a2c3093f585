// The survey's views refreshed from the thread that receives the stations,
// as the main presenter does after every tool action, while the
// user-interface thread runs its loop.
#include <thread>

#include <QEventLoop>

#include "gui/Presenters/RawDataGridPresenter.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/UiServices.h"
#include "tests/gui/Presenters/SurveyDataFixture.h"

using namespace sdtest;

// Adds twelve stations and refreshes the views on a worker thread while Qt's event loop runs on
// the test's own thread, then checks the raw grid and the add and clear actions. The grid is read
// after the loop has ended and the worker has been joined, so nothing changes it meanwhile.
TEST(SurveyDataThreads, StationsArrivingOnAWorkerAreAllShownNewestFirst)
{
    TOpenSurvey survey;
    TGridWindow view;
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services{&dispatcher, nullptr};
    TSurveyDataPresenter presenter(survey.doc, survey.settings);
    ASSERT_TRUE(presenter.AddRawDataGrid("MainWindow", view.grid));
    QAction add, addAll, clearAll;
    presenter.BindAddToSurveyActions(&add, &addAll, &clearAll);
    presenter.RefreshViews();
    EXPECT_FALSE(add.isEnabled());

    constexpr int N = 12;
    QEventLoop loop;
    std::thread worker([&] {
        for (int n = 1; n <= N; ++n) {
            survey.doc.AddRawStation(Packet(static_cast<std::uint16_t>(n), n % 3 != 0), 60, 10.0 * n);
            presenter.RefreshViews();
        }
        // Queued, so a quit sent before exec() starts is not lost but waits until the loop runs.
        // It comes after the worker's last refresh.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    ASSERT_EQ(view.grid->RowCount(), N + 1);
    for (int row = 1; row <= N; ++row) {
        // Newest first: row 1 shows station 12 and row 12 station 1. Stations 3, 6, 9 and 12 have
        // no result and must read "N/A", the others must not.
        const int n = N + 1 - row;
        EXPECT_EQ(view.grid->Cell(TRawDataGridPresenter::ColStation, row), std::to_string(n)) << row;
        EXPECT_EQ(view.grid->Cell(TRawDataGridPresenter::ColTrueAzimuth, row) == "N/A", n % 3 == 0) << row;
    }
    EXPECT_TRUE(add.isEnabled());
    EXPECT_TRUE(addAll.isEnabled());
    EXPECT_TRUE(clearAll.isEnabled());
}
