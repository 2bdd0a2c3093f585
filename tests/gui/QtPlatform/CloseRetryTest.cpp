// A close held up by a call still in a loop of its own is tried again until
// it goes through, and gives up with a log line once it has waited its limit
// on the injectable clock; a later close waits anew.
#include <functional>

#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/Logging/LogFile.h"
#include "gui/QtPlatform/CloseRetry.h"
#include "platform/Clock.h"
#include "tests/support/TempDir.h"

namespace {

// Tries a close from inside a loop that stands for the call not yet
// returned; before each try `advance` may move the clock. Returns the tries
// and whether the retry gave up.
struct TCloseRetryRun {
    int tries = 0;
    bool gaveUp = false;
};

TCloseRetryRun RunHeldClose(TCloseRetry& retry, TLogFile& log, const std::function<void(int)>& advance)
{
    TCloseRetryRun run;
    QEventLoop call;
    std::function<void()> attempt = [&] {
        ++run.tries;
        EXPECT_TRUE(retry.InCall()) << "the call's loop is deeper than the window's";
        advance(run.tries);
        if (!retry.Schedule(&log, attempt)) {
            run.gaveUp = true;
            call.quit();
        }
    };
    QTimer::singleShot(0, &call, attempt);
    call.exec();
    return run;
}

}  // namespace

TEST(CloseRetry, TriesAgainUntilItsLimitThenGivesUpWithALogLine)
{
    TTempDir dir;
    const std::string path = (dir.Path() / "software.txt").string();
    TLogFile log;
    log.Open(path);
    {
        qvp::TManualClock clock;
        qvp::TClockOverride use(clock);
        QObject window;
        TCloseRetry retry(window, "CloseRetryTest");
        retry.SetOwnLoopLevel(QThread::currentThread()->loopLevel());
        EXPECT_FALSE(retry.InCall());
        // Just short of the limit on the third try: it goes on; at it on the fourth: it gives up.
        TCloseRetryRun run = RunHeldClose(retry, log, [&](int tries) {
            if (tries == 3) clock.Advance(TCloseRetry::GiveUpMs - 1);
            if (tries == 4) clock.Advance(1);
        });
        EXPECT_EQ(run.tries, 4);
        EXPECT_TRUE(run.gaveUp);
        // A close asked for later has the whole time again.
        run = RunHeldClose(retry, log, [&](int tries) {
            if (tries == 2) clock.Advance(TCloseRetry::GiveUpMs);
        });
        EXPECT_EQ(run.tries, 2);
        EXPECT_TRUE(run.gaveUp);
    }
    log.Stop();
    const std::string text = ReadFileBytes(path);
    const std::string line = "Close Given Up: a dialog or a call still held it after 10000 ms";
    const std::size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + 1), std::string::npos) << "once for each close given up:\n" << text;
}
