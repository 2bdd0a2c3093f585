#pragma once
// The program's dispatcher: a call from a worker is queued to the
// application's event loop and the worker waits for it. When the event loop
// is about to quit, every waiting worker is woken with a refusal.
#include <QObject>

#include "platform/QueuedUiDispatcher.h"

namespace qvp {

class TQtUiDispatcher : public TQueuedUiDispatcher {
public:
    // Create on the user-interface thread once the QApplication exists.
    TQtUiDispatcher();
    ~TQtUiDispatcher() override;

    // Repaints and the like; user input waits for the event loop. Nothing
    // while ServeUntil runs.
    void ProcessPendingEvents() override;
    // Runs the calls that workers queued, and nothing else of the event
    // loop: for a window that waits on a worker which may itself be
    // waiting on this thread.
    std::size_t RunQueuedCalls() { return RunPending(); }

private:
    void Wake() override;

    QObject context_;  // lives on the user-interface thread; drops its queued calls with it
};

}  // namespace qvp
