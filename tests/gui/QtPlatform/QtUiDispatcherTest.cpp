/*
 * Checks how work handed over by worker threads reaches the thread of the Qt event loop, and how
 * the sinks pass text and positions on to widgets. The event loop has to run while a worker waits
 * for its call, so a helper runs both and joins the worker once the loop has ended. The rest
 * covers quitting with a question pending, the busy state of the bar, and sinks that outlive their
 * widgets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "core/ViewFramework/ProgressView.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/QtPlatform/QtLabelSink.h"
#include "gui/QtPlatform/QtListSink.h"
#include "gui/QtPlatform/QtProgressBarSink.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/FormTestTools.h"
#include "tests/support/WaitUntil.h"

namespace {

bool WaitForQueued(const qvp::TQtUiDispatcher& d, std::size_t count)
{
    return WaitUntil([&] { return d.QueuedCount() >= count; });
}

// Runs the event loop until `work`, on a worker thread, is done.
void RunWorker(const std::function<void()>& work)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued, so a worker that finishes before the loop starts still ends it: the event waits
        // for exec(), while a direct quit() before exec() would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Must come before the join: a worker waiting in Invoke needs this loop to run its call, and
    // joining first would block both threads.
    loop.exec();
    worker.join();
}

}  // namespace

TEST(QtUiDispatcher, WorkerCallRunsOnTheApplicationThread)
{
    qvp::TQtUiDispatcher dispatcher;
    const auto uiThread = std::this_thread::get_id();
    std::thread::id ranOn;
    bool accepted = false;
    RunWorker([&] { accepted = dispatcher.Invoke([&] { ranOn = std::this_thread::get_id(); }); });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_TRUE(dispatcher.IsUiThread());
}

TEST(QtUiDispatcher, ErrorOfTheCallReachesTheWorker)
{
    qvp::TQtUiDispatcher dispatcher;
    bool caught = false;
    RunWorker([&] {
        // Caught inside the worker, since an exception that leaves a thread's function ends the
        // program.
        try {
            (void)dispatcher.Invoke([] { throw std::runtime_error("dialog failed"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
    });
    EXPECT_TRUE(caught);
}

TEST(QtUiDispatcher, WorkerBlockedInAskWhenTheProgramQuitsGetsARefusal)
{
    qvp::TQtUiDispatcher dispatcher;
    qvp::TQtUserDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);

    // The user closes the main window; before the loop gets to it, the tool
    // thread asks a question.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    TUserResponse response;
    std::thread worker([&] { response.Ask("Update tool calibration?", "Update the calibration?", 36); });
    // The question must be pending before the loop starts, or the worker might ask only after the
    // quit and the blocked case would go untested.
    ASSERT_TRUE(WaitForQueued(dispatcher, 1));

    QApplication::exec();  // returns: the program can exit
    EXPECT_TRUE(dispatcher.IsShutDown());
    // Returns only if the pending question was released; the refusal reads as No.
    worker.join();
    EXPECT_EQ(response.Result, qvp::answer::No);

    // The main thread now waits for its workers; their questions and
    // progress lines no longer wait for anyone.
    TProgressView progress;
    // No event loop runs during this join, so a line or question that still waited for the main
    // thread would hang here.
    std::thread late([&] {
        progress.Finish("Closing.");
        response.Ask("Reset Tool?", "Reset the tool?", 36);
    });
    late.join();
    EXPECT_EQ(response.Result, qvp::answer::No);
    EXPECT_EQ(progress.QueuedCount(), 0u);
}

TEST(QtUiDispatcher, ProgressLinesFromWorkersReachTheWidgets)
{
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services(&dispatcher, nullptr);

    QWidget window;
    auto* label = new QLabel(&window);
    auto* bar = new TMarqueeBar(&window);
    auto* list = new QListWidget(&window);
    window.show();
    // A throwaway row, there only to give the row height in the current style and font.
    list->addItem(QStringLiteral("measure"));
    const int itemHeight = list->sizeHintForRow(0);
    ASSERT_GT(itemHeight, 0);
    list->clear();
    // Room for exactly four rows: with rows of 16 and a frame of 1 this is 66, and the viewport
    // keeps 64.
    list->setFixedHeight(4 * itemHeight + 2 * list->frameWidth());
    QApplication::processEvents();
    ASSERT_EQ(list->viewport()->height() / itemHeight, 4);

    TProgressView progress;
    // Both views share one bar but have their own text sinks, so each line goes to the label and
    // to the list.
    progress.RegisterView("A", std::make_shared<qvp::TQtProgressBarSink>(bar),
                            std::make_shared<qvp::TQtLabelSink>(label));
    progress.RegisterView("B", std::make_shared<qvp::TQtProgressBarSink>(bar),
                           std::make_shared<qvp::TQtListSink>(list));

    // Five lines go to a list with room for four, so the first, "Reading", must be gone and "1" is
    // at the top.
    RunWorker([&] {
        progress.Progress(40, "<b>Reading</b>");
        for (const char* t : {"1", "2", "3", "4"}) progress.Finish(t);
    });
    EXPECT_EQ(label->text(), QStringLiteral("4"));
    // Plain text, so the tags of a line such as "<b>Reading</b>" show as written.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(bar->value(), 100);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("4"));
}

TEST(QtProgressBarSink, PositionIsClampedAndMarqueeKeepsTheRange)
{
    TMarqueeBar bar;
    bar.setRange(0, 200);
    qvp::TQtProgressBarSink sink(&bar);
    // QProgressBar ignores a value outside its range, so the sink has to clamp: 500 becomes 200
    // and -3 becomes 0.
    sink.SetPosition(500);
    EXPECT_EQ(bar.value(), 200);
    sink.SetPosition(-3);
    EXPECT_EQ(bar.value(), 0);
    // A hidden bar does not run its marquee, so it is shown first to make the checks below depend
    // on the range alone.
    bar.show();
    sink.SetPosition(50);
    EXPECT_FALSE(bar.IsMarqueeRunning());
    sink.SetMarquee(true);
    EXPECT_EQ(bar.maximum(), 0) << "busy bar";
    EXPECT_TRUE(SpinUntil([&] { return bar.IsMarqueeRunning(); }));
    EXPECT_EQ(sink.Maximum(), 200);
    EXPECT_EQ(sink.Position(), 50);
    // Set while busy, when the bar's own range is 0 to 0; the sink holds the 200 and gives it to
    // the bar once the marquee ends.
    sink.SetPosition(sink.Maximum());
    sink.SetMarquee(false);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 200);
    EXPECT_EQ(bar.value(), 200);
    EXPECT_TRUE(SpinUntil([&] { return !bar.IsMarqueeRunning(); }));
}

TEST(QtProgressSinks, ControlDeletedBeforeTheViewIsSkipped)
{
    auto* label = new QLabel;
    auto* list = new QListWidget;
    auto* bar = new TMarqueeBar;
    qvp::TQtLabelSink labelSink(label);
    qvp::TQtListSink listSink(list);
    qvp::TQtProgressBarSink barSink(bar);
    delete label;
    delete list;
    delete bar;
    EXPECT_NO_FATAL_FAILURE({
        labelSink.SetText("x");
        listSink.Append("x");
        listSink.DeleteFirst();
        barSink.SetPosition(3);
        barSink.SetMarquee(true);
    });
    // With its list gone the sink counts 0, even after the Append above.
    EXPECT_EQ(listSink.Count(), 0);
}
