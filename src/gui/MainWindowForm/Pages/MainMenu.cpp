/*
 * Makes the window's actions, arranges them in menus and hands some of them to the presenters. The
 * three steps are separate: the constructor only creates the actions, so that other parts can use
 * them before AddTo builds the menus. Bind passes on the same action objects, so a menu item, a
 * button made for the action and the presenter all share one caption and one enabled state.
 */
#include "gui/MainWindowForm/Pages/MainMenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/QVPresenter.h"
#include "gui/Presenters/SettingsPresenter.h"

// The object is owned by `window`, and the actions by the object, so they live as long as the
// menus that show them need them. All the action pointers are set here, before AddTo or Bind can
// use them.
TMainMenu::TMainMenu(QWidget* window) : QObject(window)
{
    const auto action = [this](const char* name, const char* caption) {
        return PageWidgets::MakeAction(this, name, caption);
    };
    // The ampersand marks the key that picks the item in its open menu; it isn't shown as a
    // character.
    SaveSurveyDataAction = action("SaveSurveyDataAction", "&Save Survey Data");
    LoadSurveyDataAction = action("LoadSurveyDataAction", "&Load Survey Data");
    ReprocessSurveyDataAction = action("ReprocessSurveyDataAction", "&Reprocess Survey Data");
    ClearAllSurveyDataAction = action("ClearAllSurveyDataAction", "&Clear All Survey Data");
    ToolClearMemoryAction = action("ToolClearMemoryAction", "&Clear Tool Memory");
    ToolClearFlagsAction = action("ToolClearFlagsAction", "Clear Transient Flags");
    ToolLogsAction = action("ToolLogsAction", "Get Tool Logs");
    ToolResyncAction = action("ToolResyncAction", "Resync Tool");
    ToolSystemInfoAction = action("ToolSystemInfoAction", "System Info");
    ToolDetailsAction = action("ToolDetailsAction", "Tool Details");
    ToolResetAction = action("ToolResetAction", "&Reset Tool");
    ModemResetAction = action("ModemResetAction", "Reset Modems");
    ModemStatusUpdateAction = action("ModemStatusUpdateAction", "Update Modem Status");
    ShowStatusAction = action("ShowStatusAction", "View &Status");
    DisplaySettingsAction = action("DisplaySettingsAction", "&Display Settings");
    SurveySettingsAction = action("SurveySettingsAction", "&Survey Settings");
    OffsetSettingsAction = action("OffsetSettingsAction", "&Offsets");
    SoftwareSettingsAction = action("SoftwareSettingsAction", "S&oftware Settings");
    AutoTimersAction = action("AutoTimersAction", "&Auto Timers");
    // No caption, because the action is shown in no menu.
    TestingSettingAction = action("TestingSettingAction", "");
    ConfigureConnectionAction = action("ConfigureConnectionAction", "&Configure Connection");
    BearingCalculatorAction = action("BearingCalculatorAction", "&Bearing Calculator");
    DigitInputAction = action("DigitInputAction", "&Digit Input");
    CompassWindowAction = action("CompassWindowAction", "&Compass Window");
    ManageDataAction = action("ManageDataAction", "&Manage Data");
}

// Call it once per window: each call would add all five menus again. A null entry in a list
// becomes a separator, as in "Data", where it sets clearing apart from saving, loading and
// reprocessing.
void TMainMenu::AddTo(QMainWindow& window)
{
    using PageWidgets::AddMenuItems;
    QMenuBar* bar = window.menuBar();
    AddMenuItems(bar->addMenu(QStringLiteral("Data")), {SaveSurveyDataAction, LoadSurveyDataAction,
                                                        ReprocessSurveyDataAction, nullptr, ClearAllSurveyDataAction});
    AddMenuItems(bar->addMenu(QStringLiteral("Tool")),
                 {ToolClearMemoryAction, ToolClearFlagsAction, ToolLogsAction, nullptr, ToolResyncAction,
                  ToolSystemInfoAction, ToolDetailsAction, ToolResetAction, nullptr, ModemResetAction,
                  ModemStatusUpdateAction, nullptr, ShowStatusAction});
    AddMenuItems(bar->addMenu(QStringLiteral("Settings")),
                 {DisplaySettingsAction, SurveySettingsAction, OffsetSettingsAction, nullptr, SoftwareSettingsAction});
    AddMenuItems(bar->addMenu(QStringLiteral("Utilities")),
                 {ConfigureConnectionAction, AutoTimersAction, BearingCalculatorAction, DigitInputAction});
    AddMenuItems(bar->addMenu(QStringLiteral("View")), {CompassWindowAction, ManageDataAction});
    // The key shortcut's action is in no menu; it still has to be reachable.
    window.addAction(TestingSettingAction);
}

// Wires only the actions the two presenters handle. Those of the "Data" and "View" menus, the
// status view, the connection, the bearing calculator and the digit input are not passed on here.
void TMainMenu::Bind(TSettingsPresenter& settings, TQVPresenter& status)
{
    // Auto Timers sits in the "Utilities" menu but is bound with the settings. All the parameters
    // are plain actions, so the compiler would not notice two in the wrong order.
    settings.BindActions(SoftwareSettingsAction, SurveySettingsAction, DisplaySettingsAction, AutoTimersAction,
                         OffsetSettingsAction, TestingSettingAction);
    status.BindToolActions(ToolResetAction, ToolClearMemoryAction, ToolClearFlagsAction, ToolLogsAction);
    status.BindToolInfoActions(ToolResyncAction, ToolSystemInfoAction, ToolDetailsAction);
    // The status update comes first here, though the menu lists the reset first.
    status.BindModemActions(ModemStatusUpdateAction, ModemResetAction);
}
