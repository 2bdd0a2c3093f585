#pragma once
// What the utility's window tests share: running the event loop until a
// condition holds, and the folder their screenshots land in.
#include <filesystem>
#include <functional>

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until `done` holds; real time only as a safety net.
inline bool RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    check.start(2);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Screenshots for a person to look at; not committed.
inline std::filesystem::path ArtefactDir()
{
    std::filesystem::path dir(QV_ARTEFACT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}
