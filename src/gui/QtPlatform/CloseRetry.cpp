/*
 * Tells whether a running call holds up a close, and spaces out the retries, timing them from the
 * first Schedule after a reset.
 */
#include "gui/QtPlatform/CloseRetry.h"

#include <string>
#include <utility>

#include <QThread>
#include <QTimer>

#include "core/Logging/LogFile.h"
#include "platform/Clock.h"
#include "platform/QueuedUiDispatcher.h"
#include "platform/UiServices.h"

TCloseRetry::TCloseRetry(QObject& context, const char* source) : context_(context), source_(source) {}

bool TCloseRetry::InCall() const
{
    auto* queued = dynamic_cast<qvp::TQueuedUiDispatcher*>(qvp::InstalledUiDispatcher());
    return (queued && queued->IsRunningCall()) || QThread::currentThread()->loopLevel() > ownLoopLevel_;
}

bool TCloseRetry::Schedule(TLogFile* log, std::function<void()> again)
{
    const std::uint64_t now = qvp::Clock().TickMs();
    // Later tries measure from this first stamp: at 9980 ms one more is queued, at 10000 ms none.
    if (!since_) since_ = now;
    if (now - *since_ >= GiveUpMs) {
        // Cleared so that a later close gets its full wait.
        since_.reset();
        if (log)
            log->Error("Close Given Up: a dialog or a call still held it after " + std::to_string(GiveUpMs) + " ms",
                       source_, __LINE__);
        return false;
    }
    QTimer::singleShot(RetryMs, &context_, std::move(again));
    return true;
}
