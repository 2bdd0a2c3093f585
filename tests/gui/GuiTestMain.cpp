#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <QApplication>

#include "tests/support/WaitUntil.h"

namespace {

// Qt's pool threads by the name Qt gives them (a sanitizer's own thread stays to the end).
int GuiTestMainPoolThreads()
{
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.starts_with("Thread (pooled")) ++threads;
    }
    return threads;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The application's end waits for the work of Qt's own threads (its painting pool's), not for the threads
    // to exit: they are detached, and each frees its Qt thread data on its way out, through a thread-specific
    // key Qt deletes at exit. A thread still leaving when we return would keep that data forever.
    if (!WaitUntil([] { return GuiTestMainPoolThreads() == 0; })) {
        std::cerr << "Qt pool threads still running after the application ended: " << GuiTestMainPoolThreads() << '\n';
        return 1;
    }
    return result;
}
