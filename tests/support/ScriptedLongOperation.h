#pragma once
// A long operation whose worker runs a script of the test: the window logic
// and the windows can be tried without a tool.
#include <atomic>
#include <functional>
#include <memory>

#include "core/LongProgress/LongProgress.h"
#include "platform/Thread.h"

class TFunctionThread : public qvp::TThread {
public:
    // Starts at once.
    explicit TFunctionThread(std::function<void()> body);
    ~TFunctionThread() override;

protected:
    void Execute() override;

private:
    std::function<void()> body_;
};

class TScriptedLongOperation : public TLongProgress {
public:
    explicit TScriptedLongOperation(TLogFile& log);

    std::function<void(TScriptedLongOperation&)> Work = [](TScriptedLongOperation&) {};
    std::atomic<bool> Succeeds{true};
    std::atomic<int> WorkersStarted{0};
    std::atomic<int> Stops{0};

    // Outcomes "It worked." and "It did not work.".
    bool Run() override;
    void Stop() override;
};
