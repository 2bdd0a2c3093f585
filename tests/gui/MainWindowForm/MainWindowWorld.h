#pragma once
// What a whole main window runs in, in a test: the temporary home, the
// clock scaled for protocol time-outs, the dispatcher and the scripted
// dialogs as the user-interface services, the long-progress windows, no USB
// device, a quiet device watcher, the hand-back socket listening, and the
// program's logs in files the test reads.
#include <memory>
#include <string>

#include "gui/Forms/LongProgressFormHost.h"
#include "gui/MainWindowForm/MainWindow.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/D2XXDriver.h"
#include "platform/HandBackListener.h"
#include "platform/UiServices.h"
#include "tests/gui/MainWindowForm/ProgramHome.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"

namespace mwtest {

class TMainWindowWorld {
public:
    TMainWindowWorld();
    ~TMainWindowWorld();
    TMainWindowWorld(const TMainWindowWorld&) = delete;
    TMainWindowWorld& operator=(const TMainWindowWorld&) = delete;

    // The window's options on this world, with the serial port to use.
    TMainWindow::TOptions Options(const std::string& serialPort);

    TProgramHome home;
    TScaledClock fast{0.1};
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    TLongProgressFormHost longProgress;
    qvp::TFakeD2XXDriver driver;  // no USB device
    qvp::TD2XXDriverOverride useDriver{driver};
    std::shared_ptr<TFakeDeviceWatcher> watcher = std::make_shared<TFakeDeviceWatcher>();
    qvp::THandBackListener handBack;
    TLogInFile software{home.Path() / "logs" / "software.txt"};
    TLogInFile packets{home.Path() / "logs" / "packets.txt"};
    TLogInFile communication{home.Path() / "logs" / "communication.txt"};
};

}  // namespace mwtest
