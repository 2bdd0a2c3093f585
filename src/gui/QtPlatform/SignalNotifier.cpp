/*
 * Watches the pipe's read end from the event loop and makes the call there, outside any signal
 * handler; a pipe that is not open gets no watch.
 */
#include "gui/QtPlatform/SignalNotifier.h"

#include <QSocketNotifier>

#include "platform/SignalPipe.h"

void CallOnSignals(qvp::TSignalPipe& pipe, QObject* context, std::function<void()> onSignal)
{
    if (!pipe.IsOpen()) return;
    auto* notifier = new QSocketNotifier(pipe.ReadDescriptor(), QSocketNotifier::Read, context);
    // The pipe is captured by reference, so it must outlive `context`.
    QObject::connect(notifier, &QSocketNotifier::activated, context, [&pipe, onSignal = std::move(onSignal)] {
        pipe.Drain();
        onSignal();
    });
}
