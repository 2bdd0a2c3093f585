#pragma once
// What the utility's window tests share: the event loop run until a
// condition holds, and the folder the screenshots are kept in.
#include <filesystem>
#include <functional>

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until `done` holds; real time only as a safety net.
inline bool RunUntil(const std::function<bool()>& done, int safetyMs = 90000)
{
    // Answers with what it saw: a second look after the loop has served more
    // events could find a condition such as "the queue is idle" gone again.
    bool seen = false;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!seen && done()) {
            seen = true;
            loop.quit();
        }
    });
    check.start(2);
    QTimer::singleShot(safetyMs, &loop, &QEventLoop::quit);
    loop.exec();
    return seen;
}

// Screenshots land here for a person to look at.
inline std::filesystem::path ArtefactDir()
{
    std::filesystem::path dir(QV_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}
