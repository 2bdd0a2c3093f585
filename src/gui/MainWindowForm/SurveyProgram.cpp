/*
 * Runs the whole program inside one function, whose local objects serve as the application,
 * dispatcher and dialogs. Pointers to some of these locals are installed globally before the entry
 * runs and cleared again afterwards, so an early return in between would leave them dangling.
 */
#include "gui/MainWindowForm/SurveyProgram.h"

#include <string>
#include <vector>

#include <QApplication>

#include "core/Commands/ToolAccessRule.h"
#include "core/Logging/LogManager.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/Settings/DisplaySettingsDialog.h"
#include "gui/Forms/LongProgressFormHost.h"
#include "gui/MainWindowForm/ProgramEntry.h"
#include "gui/QtPlatform/DisplayConnection.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "gui/Settings/QtDisplaySettingsDialog.h"
#include "platform/Beep.h"
#include "platform/UiServices.h"

int RunSurveyProgram(int argc, char** argv, const std::function<void()>& started)
{
    qvp::PrepareDisplayConnection();
    QApplication app(argc, argv);
    QApplication::setApplicationName("QVClientSoftware");
    qvp::TQtUiDispatcher dispatcher;
    qvp::TQtUserDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);
    TQtDisplaySettingsDialog displaySettings;
    InstallDisplaySettingsDialog(&displaySettings);
    TLongProgressFormHost longProgress;
    ILongProgressHost::Install(&longProgress);
    InstallAccessRuleLoading();
    qvp::SetBeepHook([](int, int) { QApplication::beep(); });
    // Calling an empty std::function throws, hence the test.
    if (started) started();

    // Needs argc to be at least 1; an argc of 3 gives two strings, without the program's name.
    TProgramEntry entry(std::vector<std::string>(argv + 1, argv + argc));
    const int code = entry.Run();

    // The exit code is held back until this teardown is done.
    qvp::SetBeepHook({});
    ILongProgressHost::Install(nullptr);
    InstallDisplaySettingsDialog(nullptr);
    dispatcher.Shutdown();
    // The writers drain now, while the clock they stamp with still exists.
    TLogManager::Instance().StopLogs();
    return code;
}
