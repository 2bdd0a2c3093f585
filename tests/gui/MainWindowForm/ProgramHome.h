#pragma once
// What the tests of the whole main window share: the user's folders in a
// temporary home (HOME and the XDG folders point into it), an empty start
// folder the test runs in, which must stay empty, the logs in files the test
// reads while they are written, and serving the window's event loop and its
// workers' calls until a condition holds.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "core/Logging/LogFile.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace mwtest {

// Serves the window's event loop and the workers' calls until `done`; false
// when it did not come within 90 s (a safety net, never the oracle).
template <class F>
bool Serve(qvp::TQtUiDispatcher& dispatcher, F done)
{
    // WaitUntil pauses between turns: a loop that never waits takes a core
    // from the threads it waits for.
    return done() || WaitUntil([&] {
               QApplication::processEvents(QEventLoop::AllEvents, 5);
               dispatcher.RunQueuedCalls();
               return static_cast<bool>(done());
           });
}

// The program's one top-level window of a kind, or null.
template <class T>
T* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<T*>(widget)) return found;
    return nullptr;
}

// Everything below `root`, as paths relative to it, sorted.
std::vector<std::string> FilesUnder(const std::filesystem::path& root);
bool IsBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

// A log in a file the test can read while it is written.
struct TLogInFile {
    explicit TLogInFile(const std::filesystem::path& file);
    std::string Text() const;
    std::size_t Count(const std::string& text) const;
    std::filesystem::path path;
    TLogFile log;
};

// The current folder, changed for the lifetime of the guard.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const std::filesystem::path& folder);
    ~TCurrentFolder();
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// The temporary home (private, as the hand-back socket's folder must be;
// it is also the runtime folder) and the start folder. The constructor
// checks that every folder the program and Qt take from the environment
// lies in the home.
class TProgramHome {
public:
    TProgramHome();
    const std::filesystem::path& Path() const { return home_.Path(); }
    const std::filesystem::path& StartFolder() const { return start_.Path(); }
    // The folder the tests hand the window as its data folder.
    std::filesystem::path DataFolder() const { return Path() / "data"; }
    std::filesystem::path DocumentsFolder() const { return Path() / "user" / "Documents"; }

private:
    TTempDir home_;
    TEnvironmentOverride homeFolder_{"HOME", (home_.Path() / "user").string()};
    TEnvironmentOverride dataHome_{"XDG_DATA_HOME", (home_.Path() / "user" / "share").string()};
    TEnvironmentOverride configHome_{"XDG_CONFIG_HOME", (home_.Path() / "user" / "config").string()};
    TEnvironmentOverride cacheHome_{"XDG_CACHE_HOME", (home_.Path() / "user" / "cache").string()};
    TEnvironmentOverride documents_{"XDG_DOCUMENTS_DIR", (home_.Path() / "user" / "Documents").string()};
    TEnvironmentOverride runtimeDir_{"XDG_RUNTIME_DIR", home_.Path().string()};
    TTempDir start_;
    TCurrentFolder inStart_{start_.Path()};
};

}  // namespace mwtest
