#pragma once
// The user-interface thread served until a condition holds.
#include <functional>

#include <QEventLoop>
#include <QTimer>

// Serves the user-interface thread (this one) until `condition` holds; real
// time is only the safety net for what never happens.
inline bool PumpUntil(const std::function<bool()>& condition, int safetyMs = 90000)
{
    // What was seen when the loop was told to quit, not a second look after:
    // the loop may serve a few more events (a timer queuing the next poll)
    // before it returns, and the condition may no longer hold by then.
    bool met = condition();
    if (met) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!met && condition()) {
            met = true;
            loop.quit();
        }
    });
    check.start(2);
    QTimer::singleShot(safetyMs, &loop, &QEventLoop::quit);
    loop.exec();
    return met;
}
