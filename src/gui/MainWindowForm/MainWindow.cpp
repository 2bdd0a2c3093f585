#include "gui/MainWindowForm/MainWindow.h"

#include <algorithm>
#include <limits>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/DataModels/SurveyData.h"
#include "core/Logging/LogFile.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SettingsManager.h"
#include "core/ViewFramework/UserResponse.h"
#include "gui/Forms/BearingCalculator.h"
#include "gui/Forms/Compass.h"
#include "gui/Forms/DigitInput.h"
#include "gui/MainWindowForm/CloseQuestion.h"
#include "gui/MainWindowForm/MainWindowPages.h"
#include "gui/MainWindowForm/MainWindowShortcuts.h"
#include "gui/Presenters/DepthPresenter.h"
#include "gui/Presenters/QVPresenter.h"
#include "gui/Presenters/QVThreadPresenter.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/DialogDismisser.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/PanelStatusBar.h"
#include "gui/QtPlatform/ResizeWatch.h"
#include "platform/Clock.h"
#include "platform/DeviceWatcher.h"
#include "platform/HandBackListener.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SerialDevicePath.h"
#include "platform/SurveyFileLock.h"
#include "platform/UiServices.h"

TMainWindow::TMainWindow(TOptions options)
    : Owner(std::make_unique<QWidget>()), Watcher(std::move(options.Watcher)), HandBack(options.HandBack)
{
    // 1. The form; dropped files; the owner component.
    setObjectName(QString::fromLatin1(FormName));
    setWindowTitle(QString::fromLatin1(Caption));
    setFont(PageWidgets::FaceFont(DesignedFontSize));
    setMinimumSize(MinimumWidth, MinimumHeight);
    setAcceptDrops(true);
    Owner->setObjectName(QStringLiteral("MainWindowOwner"));
    MainMenu = new TMainMenu(this);
    BuildLayout();
    MainMenu->AddTo(*this);
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());

    // 2. The main presenter on the default data folder.
    if (!Watcher) Watcher = std::shared_ptr<qvp::IDeviceWatcher>(qvp::MakeDeviceWatcher());
    MainPresenter = std::make_unique<TMainPresenter>(TMainPresenter::TParts{
        .Owner = Owner.get(), .DialogOwner = this, .DataFolder = options.DataFolder, .Watcher = Watcher.get(),
        .SoftwareLog = options.SoftwareLog, .PacketsLog = options.PacketsLog,
        .CommunicationLog = options.CommunicationLog, .SurveyLogsWindow = options.SurveyLogsWindow});
    SoftwareLog = &MainPresenter->GetSoftwareLog();
    MainStatusBar->SetLog(SoftwareLog);

    // 3. The compass window on the same folder.
    Compass = new TCompass(this, MainPresenter->DataFolder());

    // 4. The depth controls, here and in the compass window.
    TDepthPresenter& depth = MainPresenter->DepthPresenter();
    DepthTimersPanel->BindDepth(depth);
    depth.AddDepthEdits(Compass->DepthIncrementEdit, Compass->CurrentDepthEdit);

    // 5. The clocks: here, and in the compass window without the clock.
    TQVPresenter& status = MainPresenter->StatusPresenter();
    DepthTimersPanel->BindTimers(status);
    status.AddTimers(nullptr, Compass->SurveyTimeLabel, Compass->MeasurementTimePanel, Compass->MeasurementProgressBar);

    // 6. The data file of the command line.
    if (!options.Files.empty()) LoadCommandLineFile(options.Files.front());

    // 7. The view, the data timer, the serial port asked for, the auto-connect.
    SetupView();
    ConnectHandlers();
    ListenForHandBack();
    DataTimer->start();
    if (!options.SerialPort.empty()) {
        std::string reason;
        if (qvp::IsTerminalDevice(options.SerialPort, reason)) {
            SoftwareLog->Info("Serial Port: " + options.SerialPort, LogSource, __LINE__);
            MainPresenter->ThreadPresenter().ConnectionManager().UseSerialConnection(options.SerialPort);
        } else {
            SoftwareLog->Error("Serial Port Refused: " + reason, LogSource, __LINE__);
        }
    }
    MainPresenter->PostEvent(IMainPresenter::EventAutoConnect);
}

TMainWindow::~TMainWindow()
{
    if (qApp) qApp->removeEventFilter(this);
    CloseConfirmed();
    Owner.reset();
}

void TMainWindow::BuildLayout()
{
    auto* client = Named(new QWidget(this), "ClientPanel");
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MainGridPanel = GridPanel(client, "MainGridPanel", {50, 50}, {60, 40});
    column->addWidget(MainGridPanel, 1);

    // Each page joins the window as it is built: the tab order follows.
    MainPageControl = Named(new QTabWidget(MainGridPanel), "MainPageControl");
    CompassPage = new TCompassPage(this, MainPageControl, MainMenu->CompassWindowAction, MainMenu->ShowStatusAction,
                                   MainMenu->DisplaySettingsAction);
    TimeDepthPage = new TTimeDepthPage(this, MainPageControl);
    SurveyLogPage = new TSurveyLogPage(this, MainPageControl, MainMenu->ManageDataAction);
    PlanningPage = new TPlanningPage(this, MainPageControl);
    TopDownPage = new TTopDownPage(this, MainPageControl);
    Place(MainGridPanel, MainPageControl, 0, 0);

    ControlsGridPanel = GridPanel(MainGridPanel, "ControlsGridPanel", {40, 60}, {93, 7});
    SurveyActionsPage = new TSurveyActionsPage(this, ControlsGridPanel);
    Place(ControlsGridPanel, SurveyActionsPage->SurveyActionsPageControl, 0, 0);
    DepthTimersPanel = new TDepthTimersPanel(this, ControlsGridPanel);
    Place(ControlsGridPanel, DepthTimersPanel->TimeDepthGridPanel, 0, 1);
    StatusCaption = new TStatusCaption(this, ControlsGridPanel);
    PlaceSpan(ControlsGridPanel, StatusCaption->StatusCaptionPanel, 1, 0, 1, 2);
    Place(MainGridPanel, ControlsGridPanel, 0, 1);

    RawDataPage = new TRawDataPage(this, MainGridPanel);
    PlaceSpan(MainGridPanel, RawDataPage->RawDataPanel, 1, 0, 1, 2);

    MainStatusBar = new TMainStatusBar(this, client);
    column->addWidget(MainStatusBar->StatusBarPanels);
    setCentralWidget(client);

    DataTimer = Named(new QTimer(this), "DataTimer");
    DataTimer->setInterval(DataTimerMs);
    // Its pace follows what moves on screen (DataTimerTimer): exact, so the clock turns on time.
    DataTimer->setTimerType(Qt::PreciseTimer);
}

std::vector<QWidget*> TMainWindow::ButtonRows() const
{
    return {CompassPage->CompassButtonRow, TimeDepthPage->TimeDepthButtonRow, SurveyLogPage->SurveyLogButtonRow,
            PlanningPage->PlanningButtonRow, TopDownPage->TopDownButtonRow, RawDataPage->RawDataButtonRow};
}

void TMainWindow::SetupView()
{
    MainPageControl->setCurrentIndex(0);
    MainStatusBar->ShowVersion(TMainPresenter::GetVersionText());
    qApp->installEventFilter(this);
    SurveyActionsPage->SurveyActionsPageControl->setCurrentIndex(0);
    StatusCaption->StopActionPanel->hide();
    BindPresenters();
}

void TMainWindow::BindPresenters()
{
    const std::string name = FormName;
    TMainPresenter& main = *MainPresenter;
    StatusCaption->Bind(main.GetProgressView(), name);

    MainMenu->Bind(main.SettingsPresenter(), main.StatusPresenter());

    TSurveyDataPresenter& data = main.SurveyDataPresenter();
    RawDataPage->Bind(data, name);
    TimeDepthPage->Bind(data, name);
    SurveyLogPage->Bind(data, name);
    PlanningPage->Bind(data, name);
    CompassPage->Bind(data, name);
    data.AddCompassView(Compass->objectName().toStdString(), Compass->CompassPaintBox);
    TopDownPage->Bind(data, name);
    data.BindAddToSurveyActions(RawDataPage->RawDataAddToSurveyAction, RawDataPage->RawDataAddAllToSurveyAction,
                                MainMenu->ClearAllSurveyDataAction);

    SurveyActionsPage->Bind(main.SurveyActionsPresenter());
}

void TMainWindow::ConnectHandlers()
{
    const TMainMenu& menu = *MainMenu;
    connect(menu.SaveSurveyDataAction, &QAction::triggered, this, [this] { SaveSurveyDataActionExecute(); });
    connect(menu.LoadSurveyDataAction, &QAction::triggered, this, [this] { LoadSurveyDataActionExecute(); });
    connect(menu.ReprocessSurveyDataAction, &QAction::triggered, this, [this] { ReprocessSurveyDataActionExecute(); });
    connect(menu.ConfigureConnectionAction, &QAction::triggered, this, [this] { ConfigureConnectionActionExecute(); });
    connect(menu.ShowStatusAction, &QAction::triggered, this, [this] { ShowStatusActionExecute(); });
    connect(menu.ManageDataAction, &QAction::triggered, this, [this] { ManageDataActionExecute(); });
    connect(menu.CompassWindowAction, &QAction::triggered, this, [this] { CompassWindowActionExecute(); });
    connect(menu.BearingCalculatorAction, &QAction::triggered, this, [this] { BearingCalculatorActionExecute(); });
    connect(menu.DigitInputAction, &QAction::triggered, this, [this] { DigitInputActionExecute(); });
    connect(SurveyActionsPage->MemoryViewTimeDepthAction, &QAction::triggered, this,
            [this] { MemoryViewTimeDepthActionExecute(); });
    connect(StatusCaption->StopActionBtn, &QPushButton::clicked, this, [this] { StopActionBtnClick(); });
    connect(DataTimer, &QTimer::timeout, this, [this] { DataTimerTimer(); });
    connect(MainPageControl->tabBar(), &QTabBar::currentChanged, this, [this] { MainPageControlResize(); });
    // The layout sizes the page control after the window's own resize.
    new TResizeWatch(MainPageControl, [this] { MainPageControlResize(); });
}

void TMainWindow::ListenForHandBack()
{
    if (!HandBack || HandBack->Descriptor() < 0) return;
    HandBackNotifier = new QSocketNotifier(HandBack->Descriptor(), QSocketNotifier::Read, this);
    connect(HandBackNotifier, &QSocketNotifier::activated, this, [this] {
        for (const auto& message : HandBack->ReadMessages()) {
            const std::uint64_t now = qvp::Clock().TickMs();
            if (!message.Valid) HandBackLog.Dropped(*SoftwareLog, message, now);
            else if (HandBackLog.HandBack(*SoftwareLog, message, now)) ReconnectDevice();
        }
    });
}

TPanelStatusBar* TMainWindow::StatusBar() const { return MainStatusBar->StatusBarPanels; }

void TMainWindow::SaveSurveyDataActionExecute() { if (MainPresenter) MainPresenter->SaveSurveyData(); }
void TMainWindow::LoadSurveyDataActionExecute() { if (MainPresenter) MainPresenter->LoadSurveyData(); }
void TMainWindow::ReprocessSurveyDataActionExecute() { if (MainPresenter) MainPresenter->ReprocessSurveyData(); }

void TMainWindow::ConfigureConnectionActionExecute()
{
    if (!MainPresenter) return;
    SoftwareLog->Verbose("Configure Connection Click", LogSource, __LINE__);
    MainPresenter->PostEvent(IMainPresenter::EventConnectionCommand);
}

void TMainWindow::ShowStatusActionExecute()
{
    if (!MainPresenter) return;
    SoftwareLog->Verbose("Show Status Click", LogSource, __LINE__);
    MainPresenter->PostEvent(IMainPresenter::EventShowStatusWindow);
}

void TMainWindow::ManageDataActionExecute()
{
    if (!MainPresenter) return;
    SoftwareLog->Info("Manage Data Execute", LogSource, __LINE__);
    MainPresenter->PostEvent(TMainPresenter::EventShowSurveyLogs);
}

void TMainWindow::CompassWindowActionExecute()
{
    SoftwareLog->Info("Show Secondary Compass", LogSource, __LINE__);
    Compass->show();
    Compass->raise();
}

void TMainWindow::BearingCalculatorActionExecute()
{
    if (!MainPresenter) return;
    TBearingCalculator calculator(this, MainPresenter->GetSettingsManager().SettingsFolder());
    calculator.exec();
}

void TMainWindow::DigitInputActionExecute()
{
    if (!Keypad) return;
    Keypad->SetTarget(this);
    Keypad->show();
    Keypad->raise();
}

void TMainWindow::MemoryViewTimeDepthActionExecute()
{
    MainPageControl->setCurrentIndex(1);
    QAction* wirelineSurvey = SurveyActionsPage->WirelineSurveyAction;
    wirelineSurvey->setEnabled(!wirelineSurvey->isEnabled());
}

void TMainWindow::StopActionBtnClick()
{
    SoftwareLog->Info("Stop Action Click", LogSource, __LINE__);
    if (MainPresenter) MainPresenter->StatusPresenter().StopAction();
    StatusCaption->StopActionPanel->hide();
}

void TMainWindow::ReconnectDevice()
{
    if (!MainPresenter) return;
    SoftwareLog->Info("Reconnect Device", LogSource, __LINE__);
    MainPresenter->PostEvent(IMainPresenter::EventReconnect);
}

void TMainWindow::LoadCommandLineFile(const std::string& file)
{
    const std::string refused = TMainPresenter::DataFileRefusal(file);
    if (!refused.empty()) {
        SoftwareLog->Warn("Command Line File Refused: " + refused, LogSource, __LINE__);
        TUserResponse().Ask(TSurveyData::MessageCaption, refused, qvp::mb::Ok | qvp::mb::IconWarning);
        return;
    }
    SoftwareLog->Info("Loading " + file, LogSource, __LINE__);
    MainPresenter->LoadFile(file);
}

void TMainWindow::LoadDroppedFiles(const std::vector<std::string>& paths)
{
    // A load may end in the window closing: look again before each.
    for (const std::string& path : paths)
        if (MainPresenter) MainPresenter->LoadFile(path);
}

void TMainWindow::DataTimerTimer()
{
    if (!MainPresenter) return;
    if (HandBackLog.Flush(SoftwareLog, qvp::Clock().TickMs())) ReconnectDevice();
    TQVPresenter& status = MainPresenter->StatusPresenter();
    status.Refresh();
    MainStatusBar->ShowStatus(status);
    const bool metric = MainPresenter->GetSettingsManager().GetDisplaySettings().IsMetric();
    DepthTimersPanel->SetDepthUnits(metric);
    Compass->SetDepthUnits(metric);
    MainPresenter->DepthPresenter().FollowDisplayUnit();
    // Every 100 ms while a measurement runs; otherwise nothing shown moves
    // before the next second, and an idle window sleeps until then.
    const int next = status.NextRefreshMs(DataTimerMs);
    if (DataTimer->interval() != next) DataTimer->setInterval(next);
}

void TMainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
    MainPageControlResize();
    SurveyActionsPage->SurveyActionsPageControlResize();
    DepthTimersPanel->CurrentDepthEditGridPanelResize();
}

void TMainWindow::FormResize()
{
    const int size = width() * DesignedFontSize / MinimumWidth;
    if (size >= DesignedFontSize) {
        FontSize = std::min(size, LargestFontSize);
        setFont(PageWidgets::FaceFont(FontSize));
        DepthTimersPanel->FitReadouts();
    }
    // The tabs' button rows as high as the raw data's.
    QWidget* rawDataRow = RawDataPage->RawDataButtonRow;
    const int rowHeight = rawDataRow->height();
    for (QWidget* row : ButtonRows())
        if (row != rawDataRow) row->setFixedHeight(rowHeight);
    SurveyLogPage->SurveyLogLabelRow->setFixedHeight(DepthTimersPanel->CurrentDepthLabel->height());
    // The rows were laid out before the font changed.
    for (QWidget* row : ButtonRows()) PageWidgets::FitButtonCaptions(row, font());
}

int TMainWindow::MainTabWidth(int width, int tabs)
{
    if (tabs <= 0) return 1;
    // The largest whole t, not above w / n, with t * n < w - 2n.
    int tab = width / tabs;
    while (tab > 1 && tab * tabs >= width - 2 * tabs) --tab;
    return std::max(tab, 1);
}

void TMainWindow::MainPageControlResize()
{
    PageWidgets::SetTabWidth(MainPageControl, MainTabWidth(MainPageControl->width(), MainPageControl->count()));
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees its controls' keys first, as a key preview does. A
    // release no control takes is offered to each of its parents in turn,
    // and this filter sees every offer: one the window acts on is taken
    // here, so it acts once per key.
    // Every event of the application passes here: only a key release is cast.
    auto* widget = event->type() == QEvent::KeyRelease ? qobject_cast<QWidget*>(watched) : nullptr;
    if (widget && widget->window() == this && !Closing) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool onRawData = watched == RawDataPage->RawDataStringGrid;
        if (!key->isAutoRepeat() && ((onRawData && RawDataPage->RawDataStringGridKeyUp(key->key())) ||
                                     FormKeyUp(key->key(), key->modifiers()))) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainWindow::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (!MainPresenter) return false;
    return TMainWindowShortcuts::Act(key, modifiers,
                                     {*MainMenu, *MainPresenter, *SurveyActionsPage, *TimeDepthPage, *RawDataPage,
                                      *SurveyLogPage, *SoftwareLog});
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    // The URL's own bytes: a name the locale cannot decode stays whole.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    LoadDroppedFiles(paths);
    event->acceptProposedAction();
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (!MainPresenter) {  // already shut down
        event->accept();
        return;
    }
    if (!CloseAsked && !MayClose()) {
        event->ignore();
        return;
    }
    CloseConfirmed();
    event->accept();
    if (ClosedHandler) ClosedHandler();
}

bool TMainWindow::MayClose()
{
    return TCloseQuestion::MayClose(*MainPresenter, *SoftwareLog, CloseQuestion, UnsavedCloseQuestion);
}

void TMainWindow::CloseWithoutQuestion()
{
    CloseAsked = true;
    // Nobody answers a question once the program ends this way (the tool
    // thread's whether to reset a surveying tool, asked as it ends).
    if (!Dismisser) Dismisser = std::make_unique<TDialogDismisser>();
    // A worker waiting in a dialog deep in this stack (the close would wait for
    // it, and it for us), or a presenter's call still in a nested loop (closing
    // would free it under its feet): stop, dismiss, try again once it returned.
    QWidget* modal = QApplication::activeModalWidget();
    if (CloseRetry.InCall() || modal) {
        if (MainPresenter) MainPresenter->StatusPresenter().StopAction();
        if (modal) {
            modal->close();
            // One that leaves only by its own buttons still gives way.
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (dialog && dialog->isVisible()) dialog->done(QDialog::Rejected);
        }
        if (!CloseRetry.Schedule(SoftwareLog, [this] { CloseWithoutQuestion(); })) {
            // Given up: the window stays, and the operator's next close and
            // dialogs are their own again.
            CloseAsked = false;
            Dismisser.reset();
        }
        return;
    }
    CloseRetry.Reset();
    close();
}

void TMainWindow::CloseConfirmed()
{
    if (Closing || !MainPresenter) return;
    Closing = true;
    // 1. Stop the running action.
    StopActionBtnClick();
    // 2. Give it a moment to let go of the link.
    qvp::Clock().SleepMs(CloseWaitMs);
    // 3. No timer may fire into what is taken down next.
    DataTimer->stop();
    MainPresenter->StopTimers();
    if (HandBackNotifier) HandBackNotifier->setEnabled(false);
    // Closing: a reconnect still due is not asked for any more.
    (void)HandBackLog.Flush(SoftwareLog, std::numeric_limits<std::uint64_t>::max());
    // 4. The controller ends the tool thread; meanwhile this thread serves
    // only the calls the two queue for it.
    MainPresenter->Finish();
    // A signal's close: nobody to ask whether to keep what is not saved.
    if (CloseAsked) MainPresenter->SaveIntoSurveysOwnFileUnasked();
    MainPresenter.reset();
    // 5. Nothing saves the survey file any more: another program may take it.
    qvp::TSurveyFileLock::Process().Release();
}
