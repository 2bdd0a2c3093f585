#pragma once
// Helpers of the window tests: where screenshots go, serving the event loop
// until a state is reached, and a check run on the user-interface thread
// once the window has reached a state.
#include <filesystem>
#include <functional>
#include <utility>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include "tests/support/WaitUntil.h"

inline std::filesystem::path ArtefactDir()
{
    std::filesystem::path dir(QV_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

// Serves the event loop until `done` holds; real time only as a safety net.
inline bool SpinUntil(const std::function<bool()>& done)
{
    // WaitUntil pauses between turns: a loop that never waits takes a core
    // from the threads it waits for.
    return done() || WaitUntil([&] {
               QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
               return done();
           });
}

// Runs `act` once, on the user-interface thread, as soon as `ready` holds.
inline void When(QObject* context, std::function<bool()> ready, std::function<void()> act)
{
    auto* timer = new QTimer(context);
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready = std::move(ready), act = std::move(act)] {
        if (!ready()) return;
        timer->stop();
        timer->deleteLater();
        act();
    });
    timer->start();
}
