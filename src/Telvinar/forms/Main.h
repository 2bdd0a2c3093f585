#pragma once
// The utility's main window "Wireline Modem": the nine command buttons, the
// progress bar and list with the Stop button, and the status diagram of the
// link (Computer, Uphole Modem, wireline, Downhole Modem, Tool). Closing it
// stops the running command, ends the modem thread (which closes the port)
// and only then hands the tool back to the survey program.
#include <limits>
#include <memory>
#include <string>

#include <QMainWindow>

#include "gui/QtPlatform/CloseRetry.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TCommIndicator;
class TDialogDismisser;
class TLogFile;
class TMarqueeBar;

namespace qvp {
class IDeviceWatcher;
}

namespace Telvinar {

class TMainPresenter;
class TWirelinePresenter;

class TMain : public QMainWindow {
public:
    static constexpr int ClientWidth = 648;
    static constexpr int ClientHeight = 572;
    static constexpr int CommandsHeight = 165;
    static constexpr int CommandButtonsWidth = 319;
    static constexpr int ProgressMargin = 40;
    static constexpr int DetailItemHeight = 13;
    static constexpr int MiddleColumnWidth = 150;
    static constexpr int MiddleRowHeight = 75;
    static constexpr int BarThickness = 26;
    static constexpr int VerticalBarLeft = 110;
    static constexpr int WirelineBarTop = 87;
    static constexpr int BoxFrame = 5;
    static constexpr const char* Version = "1.0.7.0";

    // The program's form: the data folder from the environment, its logs,
    // the serial port of the first argument, the system's device watcher.
    TMain(const std::string& dataFolder, const std::string& portArgument,
          std::unique_ptr<qvp::IDeviceWatcher> watcher, TLogFile& softwareLog, TLogFile& communicationLog);
    ~TMain() override;

    static std::string GetDataFolder();

    void BindStatusBoxes(TWirelinePresenter& presenter);
    void BindActions(TWirelinePresenter& presenter);
    void UpdateLabelsTimerTimer();
    // The shutdown order: timers, stop request, presenter and modem thread
    // (the port closes), then the hand-back message. Runs once.
    void Shutdown();

    TMainPresenter& Presenter() { return *MainPresenter; }
    bool IsShutDown() const { return ShutDown; }
    // The event loop level the window runs in (QThread::loopLevel() inside
    // QApplication::exec). Deeper, a call of the presenters is still on the
    // stack (a dialog's loop, also one just dismissed), and a close waits
    // until it has returned. Unset, the close does not ask.
    void SetOwnLoopLevel(int level) { CloseRetry.SetOwnLoopLevel(level); }

    QWidget* ModemStatePanel;
    QLabel* StatusBarLabel;
    TMarqueeBar* ProgressBar;
    QListWidget* ProgressBarListBox;
    QPushButton* StopBtn;
    QPushButton* ConnectButton;
    QPushButton* BootloaderButton;
    QPushButton* SetAttenuationBtn;
    QPushButton* ResetBtn;
    QPushButton* PowerToolOnBtn;
    QPushButton* PowerToolOffBtn;
    QPushButton* ModemLogBtn;
    QPushButton* SetToolPower26VBtn;
    QPushButton* SetToolPower12VBtn;
    QPushButton* UpdateStatusBtn;
    QPushButton* CheckUHBtn;
    QPushButton* CheckDHBtn;
    QPushButton* CheckToolBtn;
    QWidget* CommIndicatorsPanel;
    QWidget* ComputerStatusBackgroundPanel;
    QWidget* UHModemStatusBackgroundPanel;
    QWidget* DHModemStatusBackgroundPanel;
    QWidget* ToolStatusBackgroundPanel;
    QWidget* UHModemArrowPanel;
    QWidget* DHModemArrowPanel;
    QWidget* ToolArrowPanel;
    QListWidget* ComputerDetailsListBox;
    QListWidget* UHModemDetailsListBox;
    QListWidget* WirelineDetailsListBox;
    QListWidget* DHModemDetailsListBox;
    QListWidget* ToolDetailsListBox;

    QAction* ActionConnect;
    QAction* ActionStop;
    QAction* ActionUpdateStatus;
    QAction* ActionResetModem;
    QAction* ActionGetLogs;
    QAction* ActionEnableToolPower;
    QAction* ActionDisableToolPower;
    QAction* ActionToolPower26V;
    QAction* ActionToolPower12V;
    QAction* ActionModemBootloader;
    QAction* ActionSetAttenuation;
    QAction* ActionPingUH;
    QAction* ActionPingDH;
    QAction* ActionPingTool;

protected:
    // A close while a dialog is open (SIGTERM, SIGINT) dismisses the dialogs
    // first and ends the program once they are gone.
    void closeEvent(QCloseEvent* event) override;

private:
    bool DialogsGone();
    void BuildCommands(QWidget* client);
    void BuildStatusArea(QWidget* client, int top, int height);
    QListWidget* MakeDetailsList(QWidget* parent);
    QAction* MakeAction(const char* name, const char* caption);

    std::unique_ptr<TMainPresenter> MainPresenter;
    std::unique_ptr<TCommIndicator> Indicator;
    // From a close on until it goes through or gives up: no dialog stays
    // open, none opens.
    std::unique_ptr<TDialogDismisser> Dismisser;
    bool ShutDown = false;
    TCloseRetry CloseRetry{*this, "MainForm"};
};

}  // namespace Telvinar
