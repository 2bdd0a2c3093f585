#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include <QApplication>

#include "tests/support/WaitUntil.h"

namespace {

int GuiTestMainOtherThreads()
{
    int threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads - 1;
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
    if (!WaitUntil([] { return GuiTestMainOtherThreads() == 0; })) {
        std::cerr << "threads still running after the application ended: " << GuiTestMainOtherThreads() << '\n';
        return 1;
    }
    return result;
}
