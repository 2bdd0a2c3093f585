#pragma once
// The survey program's main window "Quovane Software": it makes the main
// presenter, composes its pages (each builds its own controls and hands its
// presenter what it binds), turns the Ctrl+Shift shortcuts, dropped files
// and the modem utility's hand-back message into requests, refreshes its
// status bar every 100 ms, scales its fonts with its width and asks before
// the program closes. No survey logic of its own. It opens maximised and
// keeps no placement.
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "gui/MainPresenter/MainPresenter.h"
#include "gui/MainWindowForm/HandBackLog.h"
#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/QtPlatform/CloseRetry.h"

class QSocketNotifier;
class QTabWidget;
class QTimer;
class TCompass;
class TCompassPage;
class TDepthTimersPanel;
class TMainMenu;
class TMainStatusBar;
class TPlanningPage;
class TRawDataPage;
class TStatusCaption;
class TSurveyActionsPage;
class TSurveyLogPage;
class TTimeDepthPage;
class TTopDownPage;
class TDialogDismisser;
class TDigitInput;
class TPanelStatusBar;

namespace qvp {
class THandBackListener;
}

class TMainWindow : public QMainWindow {
public:
    static constexpr const char* FormName = "MainWindow";
    static constexpr const char* Caption = "Quovane Software";
    static constexpr const char* LogSource = PageWidgets::LogSource;
    static constexpr int ClientWidth = 791;
    static constexpr int ClientHeight = 542;
    static constexpr int MinimumWidth = 800;
    static constexpr int MinimumHeight = 600;
    static constexpr int DesignedFontSize = PageWidgets::DesignedFontSize;
    static constexpr int LargestFontSize = 18;
    static constexpr int DataTimerMs = 100;
    static constexpr int CloseWaitMs = 50;
    static constexpr const char* CloseQuestion =
        "Are you sure you want to close this application? Click 'Ok' to close the application or 'Cancel' to "
        "continue using it.";
    static constexpr const char* UnsavedCloseQuestion =
        "Click 'Yes' to save them, 'No' to close the application without saving them or 'Cancel' to continue "
        "using it.";

    struct TOptions {
        // The program's arguments after the options: the first names a data file.
        std::vector<std::string> Files;
        // A serial port to use before the auto-connect (empty: none).
        std::string SerialPort;
        // Null: the system's device watcher.
        std::shared_ptr<qvp::IDeviceWatcher> Watcher;
        // Messages from the modem utility (null: none are taken).
        qvp::THandBackListener* HandBack = nullptr;
        // The presenter's logs and survey logs window (see TMainPresenter::TParts).
        TLogFile* SoftwareLog = nullptr;
        TLogFile* PacketsLog = nullptr;
        TLogFile* CommunicationLog = nullptr;
        TSurveyLogsWindowFactory SurveyLogsWindow;
        // Empty: the default data folder.
        std::string DataFolder;
    };

    explicit TMainWindow(TOptions options);
    ~TMainWindow() override;

    // Called once the window closed for good.
    void SetClosedHandler(std::function<void()> handler) { ClosedHandler = std::move(handler); }
    // The on-screen keypad the "Digit Input" action shows.
    void SetKeypad(TDigitInput* keypad) { Keypad = keypad; }
    // Null once the window closed.
    TMainPresenter* Presenter() const { return MainPresenter.get(); }
    TCompass* CompassWindow() const { return Compass; }
    TPanelStatusBar* StatusBar() const;

    void SetupView();
    void BindPresenters();
    void DataTimerTimer();
    void FormResize();
    void MainPageControlResize();
    // The page control's tab width for `tabs` tabs across `width` pixels.
    static int MainTabWidth(int width, int tabs);
    // A key released with Ctrl and Shift held; false when it is no shortcut.
    bool FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
    // The modem utility handed the tool back.
    void ReconnectDevice();
    // The file named on the command line; a missing file or one of another
    // kind is named to the user.
    void LoadCommandLineFile(const std::string& file);
    void LoadDroppedFiles(const std::vector<std::string>& paths);
    // The close question answered OK: the shutdown in its order. Runs once.
    void CloseConfirmed();
    // Closes as after OK in the close question (SIGTERM, SIGINT); a dialog
    // that a worker waits on is dismissed first, and so is any that opens
    // until the window has closed. A close that gives up leaves the window
    // as it was: the next close asks again, and dialogs stay open.
    void CloseWithoutQuestion();
    // The event loop level the window runs in (QThread::loopLevel() inside
    // QApplication::exec). Deeper, a call of the window's presenters is still
    // on the stack (a dialog's loop, also one just dismissed), and
    // CloseWithoutQuestion waits until it has returned. Unset, it does not ask.
    void SetOwnLoopLevel(int level) { CloseRetry.SetOwnLoopLevel(level); }
    void StopActionBtnClick();
    int FormFontSize() const { return FontSize; }
    const TLogRateLimit& HandBackLogLimit() const { return HandBackLog.Limit(); }

    // The menu and the pages, in the order the window builds them, by the
    // titles of their tabs and panels.
    TMainMenu* MainMenu;
    TCompassPage* CompassPage;
    TTimeDepthPage* TimeDepthPage;
    TSurveyLogPage* SurveyLogPage;
    TPlanningPage* PlanningPage;
    TTopDownPage* TopDownPage;
    TSurveyActionsPage* SurveyActionsPage;
    TDepthTimersPanel* DepthTimersPanel;
    TStatusCaption* StatusCaption;
    TRawDataPage* RawDataPage;
    TMainStatusBar* MainStatusBar;

    // The window's own controls: the grids the pages are laid out on.
    QWidget* MainGridPanel;
    QTabWidget* MainPageControl;
    QWidget* ControlsGridPanel;
    QTimer* DataTimer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The close question; with changes not on disk it offers to save them.
    bool MayClose();
    void BuildLayout();
    // The button rows under the pages' views, which share their height and font.
    std::vector<QWidget*> ButtonRows() const;
    void ConnectHandlers();
    void ListenForHandBack();
    // The lines a peer of the hand-back socket had held back, once its period is over.
    void SaveSurveyDataActionExecute();
    void LoadSurveyDataActionExecute();
    void ReprocessSurveyDataActionExecute();
    void ConfigureConnectionActionExecute();
    void ShowStatusActionExecute();
    void ManageDataActionExecute();
    void CompassWindowActionExecute();
    void BearingCalculatorActionExecute();
    void DigitInputActionExecute();
    void MemoryViewTimeDepthActionExecute();

    // The owner component of the windows and timers made for the presenter;
    // freed after the presenter.
    std::unique_ptr<QWidget> Owner;
    std::shared_ptr<qvp::IDeviceWatcher> Watcher;
    std::unique_ptr<TMainPresenter> MainPresenter;
    TCompass* Compass = nullptr;
    TLogFile* SoftwareLog = nullptr;
    TDigitInput* Keypad = nullptr;
    qvp::THandBackListener* HandBack = nullptr;
    QSocketNotifier* HandBackNotifier = nullptr;
    // What each peer of the hand-back socket may write into the software log.
    THandBackLog HandBackLog{LogSource};
    int FontSize = DesignedFontSize;
    std::function<void()> ClosedHandler;
    bool Closing = false;
    // Set by a close without question until it closes or gives up.
    bool CloseAsked = false;
    std::unique_ptr<TDialogDismisser> Dismisser;
    TCloseRetry CloseRetry{*this, LogSource};
};
