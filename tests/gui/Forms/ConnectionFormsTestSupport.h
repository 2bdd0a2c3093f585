#pragma once
// The user-interface thread served until a condition holds.
#include <functional>

#include <QEventLoop>
#include <QTimer>

// Serves the user-interface thread (this one) until `condition` holds; real
// time is only the safety net for what never happens.
inline bool PumpUntil(const std::function<bool()>& condition, int safetyMs = 60000)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition()) loop.quit();
    });
    check.start(2);
    QTimer::singleShot(safetyMs, &loop, &QEventLoop::quit);
    if (!condition()) loop.exec();
    return condition();
}
