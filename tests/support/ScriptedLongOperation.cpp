/*
 * Every Run gives the base class a factory that counts and starts one thread on Work, plus a check
 * that reads Succeeds only when called. Stop just counts and does not end Work.
 */
#include "tests/support/ScriptedLongOperation.h"

TFunctionThread::TFunctionThread(std::function<void()> body) : body_(std::move(body)) { Start(); }

// Waits here because body_ is destroyed before the base destructor runs, and Execute may still be
// using it.
TFunctionThread::~TFunctionThread() { WaitFor(); }

void TFunctionThread::Execute() { body_(); }

TScriptedLongOperation::TScriptedLongOperation(TLogFile& log) : TLongProgress(log) {}

bool TScriptedLongOperation::Run()
{
    return RunWorker(
        [this] {
            ++WorkersStarted;
            return std::make_unique<TFunctionThread>([this] { Work(*this); });
        },
        [this] { return Succeeds.load(); }, "It worked.", "It did not work.");
}

void TScriptedLongOperation::Stop() { ++Stops; }
