// The modem utility: one window over the modem thread. SIGTERM and SIGINT
// close the window the normal way, so the link is released and the survey
// program is told to take the tool back.
#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "Logging/LogManager.h"
#include "QtPlatform/QtUiDispatcher.h"
#include "QtPlatform/QtUserDialogs.h"
#include "QtPlatform/SignalNotifier.h"
#include "forms/ConnectionOptions.h"
#include "forms/Main.h"
#include "forms/Bootloader.h"
#include "forms/SetAttenuation.h"
#include "platform/DeviceWatcher.h"
#include "platform/SignalPipe.h"
#include "platform/UiServices.h"

namespace {

int Run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Telvinar");
    qvp::TQtUiDispatcher dispatcher;
    qvp::TQtUserDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);
    Telvinar::TConnectionOptions::Install();
    Telvinar::TSetAttenuation::Install();
    Telvinar::TBootloader::Install();

    const std::string dataFolder = Telvinar::TMain::GetDataFolder();
    TLogManager& logs = TLogManager::Instance();
    logs.Start(dataFolder);
    const std::string port = argc > 1 ? argv[1] : "";
    Telvinar::TMain window(dataFolder, port, qvp::MakeDeviceWatcher(), logs.SoftwareLog(), logs.CommunicationLog());

    qvp::TSignalPipe signalPipe;
    CallOnSignals(signalPipe, &window, [&window] { window.close(); });
    window.show();
    const int code = app.exec();
    window.Shutdown();
    dispatcher.Shutdown();
    // The writers drain now, while the clock they stamp with still exists.
    logs.StopLogs();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        int zero = 0;
        QApplication app(zero, nullptr);
        QMessageBox::critical(nullptr, "Telvinar", QString::fromUtf8(e.what()));
    } catch (...) {
        int zero = 0;
        QApplication app(zero, nullptr);
        QMessageBox::critical(nullptr, "Telvinar", QString());
    }
    return 1;
}
