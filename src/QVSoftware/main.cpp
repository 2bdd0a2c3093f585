// The survey program. One instance holds the single-instance lock, listens
// for the modem utility's hand-back and connects by itself; SIGTERM and
// SIGINT close it the normal way.
#include <exception>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>

#include "core/Commands/ToolAccessRule.h"
#include "core/Logging/LogManager.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/Settings/DisplaySettingsDialog.h"
#include "gui/Forms/LongProgressFormHost.h"
#include "gui/MainWindowForm/ProgramEntry.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "gui/Settings/QtDisplaySettingsDialog.h"
#include "platform/Beep.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* Title = "QVClientSoftware";

int Run(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Title);
    qvp::TQtUiDispatcher dispatcher;
    qvp::TQtUserDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);
    TQtDisplaySettingsDialog displaySettings;
    InstallDisplaySettingsDialog(&displaySettings);
    TLongProgressFormHost longProgress;
    ILongProgressHost::Install(&longProgress);
    InstallAccessRuleLoading();
    qvp::SetBeepHook([](int, int) { QApplication::beep(); });

    TProgramEntry entry(std::vector<std::string>(argv + 1, argv + argc));
    const int code = entry.Run();

    qvp::SetBeepHook({});
    ILongProgressHost::Install(nullptr);
    InstallDisplaySettingsDialog(nullptr);
    dispatcher.Shutdown();
    // The writers drain now, while the clock they stamp with still exists.
    TLogManager::Instance().StopLogs();
    return code;
}

void Show(const QString& message)
{
    int zero = 0;
    QApplication app(zero, nullptr);
    QMessageBox::critical(nullptr, QString::fromLatin1(Title), message);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        Show(QString::fromUtf8(e.what()));
    } catch (...) {
        Show(QString());
    }
    return 0;
}
