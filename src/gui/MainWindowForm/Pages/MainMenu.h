#pragma once
// The main window's menu bar: "Data", "Tool", "Settings", "Utilities" and
// "View", with their actions, and the testing parameters' action, which is
// in no menu and reached by its key. It hands the settings presenter and
// the status presenter the actions they bind; the window handles the rest.
#include <QObject>

class QAction;
class QMainWindow;
class QWidget;
class TQVPresenter;
class TSettingsPresenter;

class TMainMenu : public QObject {
public:
    // The actions only: the pages show some of them on their buttons.
    explicit TMainMenu(QWidget* window);

    // The menus on the window's menu bar.
    void AddTo(QMainWindow& window);
    void Bind(TSettingsPresenter& settings, TQVPresenter& status);

    QAction* SaveSurveyDataAction;
    QAction* LoadSurveyDataAction;
    QAction* ReprocessSurveyDataAction;
    QAction* ClearAllSurveyDataAction;
    QAction* ToolClearMemoryAction;
    QAction* ToolClearFlagsAction;
    QAction* ToolLogsAction;
    QAction* ToolResyncAction;
    QAction* ToolSystemInfoAction;
    QAction* ToolDetailsAction;
    QAction* ToolResetAction;
    QAction* ModemResetAction;
    QAction* ModemStatusUpdateAction;
    QAction* ShowStatusAction;
    QAction* DisplaySettingsAction;
    QAction* SurveySettingsAction;
    QAction* OffsetSettingsAction;
    QAction* SoftwareSettingsAction;
    QAction* AutoTimersAction;
    QAction* TestingSettingAction;
    QAction* ConfigureConnectionAction;
    QAction* BearingCalculatorAction;
    QAction* DigitInputAction;
    QAction* CompassWindowAction;
    QAction* ManageDataAction;
};
