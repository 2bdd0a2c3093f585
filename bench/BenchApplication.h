#pragma once
// The Qt application of a benchmark that paints: made once, offscreen unless
// QT_QPA_PLATFORM says otherwise, and kept to the end of the process (freed
// among the exit handlers it would outlast the statics it still uses).
#include <QApplication>

inline void EnsureBenchApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (app) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QApplication(argc, argv);
}
