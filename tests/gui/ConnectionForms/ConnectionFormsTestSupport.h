#pragma once
// What the connection dialog and status window tests share: the folder the
// screenshots are kept in, and the user-interface thread served until a
// condition holds.
#include <filesystem>
#include <functional>

#include <QEventLoop>
#include <QTimer>

// Screenshots land here for a person to look at.
inline std::filesystem::path ArtefactDir()
{
    std::filesystem::path dir(QV_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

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
