#include "Telvinar/forms/Program.h"

#include <string>

#include <QApplication>
#include <QThread>

#include "Telvinar/forms/Bootloader.h"
#include "Telvinar/forms/Main.h"
#include "Telvinar/forms/SetAttenuation.h"
#include "Telvinar/forms/TelvinarConnectionOptions.h"
#include "core/Logging/LogManager.h"
#include "gui/QtPlatform/DisplayConnection.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "gui/QtPlatform/SignalNotifier.h"
#include "platform/DeviceWatcher.h"
#include "platform/SignalPipe.h"
#include "platform/UiServices.h"

namespace Telvinar {

int RunProgram(int argc, char** argv, const std::function<void(TMain&)>& shown)
{
    qvp::PrepareDisplayConnection();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Telvinar");
    qvp::TQtUiDispatcher dispatcher;
    qvp::TQtUserDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);
    TConnectionOptions::Install();
    TSetAttenuation::Install();
    TBootloader::Install();

    const std::string dataFolder = TMain::GetDataFolder();
    // File dialogs (firmware images, logs) open in the data folder, not where the program was started.
    qvp::InstallFileDialogFolder([dataFolder] { return dataFolder; });
    TLogManager& logs = TLogManager::Instance();
    logs.Start(dataFolder);
    const std::string port = argc > 1 ? argv[1] : "";
    // Before the window: it starts the modem thread, and a SIGTERM from the
    // survey program that came before the handler would end the utility
    // without closing its port or handing the tool back. A signal that comes
    // meanwhile waits in the pipe.
    qvp::TSignalPipe signalPipe;
    TMain window(dataFolder, port, qvp::MakeDeviceWatcher(), logs.SoftwareLog(), logs.CommunicationLog());
    CallOnSignals(signalPipe, &window, [&window] { window.close(); });
    window.SetOwnLoopLevel(QThread::currentThread()->loopLevel() + 1);
    window.show();
    if (shown) shown(window);
    const int code = app.exec();
    window.Shutdown();
    qvp::InstallFileDialogFolder({});
    dispatcher.Shutdown();
    // The writers drain now, while the clock they stamp with still exists.
    logs.StopLogs();
    return code;
}

}  // namespace Telvinar
