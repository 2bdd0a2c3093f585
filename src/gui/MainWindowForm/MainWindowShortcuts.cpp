/*
 * Maps one key and its modifiers to a request that other code carries out: the matching case logs,
 * then triggers an action, clicks a button or posts a presenter event. Nothing is kept between
 * calls, and the result says only that the key was taken, not that the request did anything.
 */
#include "gui/MainWindowForm/MainWindowShortcuts.h"

#include <QAction>
#include <QPushButton>

#include "core/Logging/LogFile.h"
#include "gui/MainPresenter/MainPresenter.h"
#include "gui/MainWindowForm/Pages/MainMenu.h"
#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/MainWindowForm/Pages/RawDataPage.h"
#include "gui/MainWindowForm/Pages/SurveyActionsPage.h"
#include "gui/MainWindowForm/Pages/SurveyLogPage.h"
#include "gui/MainWindowForm/Pages/TimeDepthPage.h"

bool TMainWindowShortcuts::Act(int key, Qt::KeyboardModifiers modifiers, const TTargets& t)
{
    // Further modifiers are not checked, so Ctrl+Alt+Shift+A acts just as Ctrl+Shift+A does.
    if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::ShiftModifier)) return false;
    // Each logs its text first.
    const auto log = [&t](const char* text) { t.Log.Verbose(text, PageWidgets::LogSource, __LINE__); };
    const TMainMenu& menu = t.Menu;
    switch (key) {
    case Qt::Key_A:
        log("Show Secondary Compass Shortcut");
        // A disabled QAction ignores trigger(), so the shortcut obeys the action's enabled state;
        // the key is still logged and reported as taken.
        menu.CompassWindowAction->trigger();
        break;
    case Qt::Key_C:
        log("Configure Connection Shortcut");
        menu.ConfigureConnectionAction->trigger();
        break;
    case Qt::Key_D:
        log("Show Terminal Window Shortcut");
        t.Presenter.PostEvent(IMainPresenter::EventShowTerminal);
        break;
    case Qt::Key_E:
        log("Gyro Data Dump Shortcut");
        // With the button disabled no download is requested, yet the key counts as handled.
        if (t.SurveyActions.DownloadDataBtn->isEnabled()) t.SurveyActions.DownloadDataBtn->click();
        break;
    case Qt::Key_L:
        log("Tool Log File Shortcut");
        menu.ToolLogsAction->trigger();
        break;
    case Qt::Key_M:
        log("Load Motor Controller Shortcut");
        t.Presenter.PostEvent(TMainPresenter::EventSendMCProgram);
        break;
    case Qt::Key_R:
        log("Redraw Tables Shortcut");
        t.TimeDepth.TimeDepthRedrawGridAction->trigger();
        t.RawData.RawDataRedrawGridAction->trigger();
        t.SurveyLog.SurveyLogRedrawGridAction->trigger();
        break;
    case Qt::Key_S:
        log("Testing Parameters Shortcut");
        menu.TestingSettingAction->trigger();
        break;
    case Qt::Key_W:
        log("Wireline State Update Shortcut");
        menu.ModemStatusUpdateAction->trigger();
        break;
    case Qt::Key_Z:
        log("Wireline Reset Shortcut");
        menu.ModemResetAction->trigger();
        break;
    default:
        // Leaves before anything is logged: Ctrl+Shift+B, for example, writes no line.
        return false;
    }
    return true;
}
