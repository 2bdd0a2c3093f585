/*
 * Brings calls queued by workers to the user-interface thread: Wake posts RunPending to context_,
 * and Shutdown runs on aboutToQuit and again on destruction.
 */
#include "gui/QtPlatform/QtUiDispatcher.h"

#include <thread>

#include <QCoreApplication>
#include <QEventLoop>

namespace qvp {

TQtUiDispatcher::TQtUiDispatcher() : TQueuedUiDispatcher(std::this_thread::get_id())
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &context_, [this] { Shutdown(); });
}

TQtUiDispatcher::~TQtUiDispatcher() { Shutdown(); }

void TQtUiDispatcher::ProcessPendingEvents()
{
    if (IsUiThread() && !IsServingOnly()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TQtUiDispatcher::Wake()
{
    // Queued on whichever thread calls, so Wake returns before RunPending starts.
    QMetaObject::invokeMethod(&context_, [this] { RunPending(); }, Qt::QueuedConnection);
}

}  // namespace qvp
