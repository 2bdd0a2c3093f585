#pragma once
// The signal pipe's bytes reach the user-interface thread as a call of
// `onSignal` (the pipe drained first); the watch ends with `context`.
#include <functional>

class QObject;

namespace qvp {
class TSignalPipe;
}

void CallOnSignals(qvp::TSignalPipe& pipe, QObject* context, std::function<void()> onSignal);
