#include "MainWindowForm/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "DataModels/SurveyData.h"
#include "Forms/BearingCalculator.h"
#include "Forms/Compass.h"
#include "Forms/DigitInput.h"
#include "Logging/LogFile.h"
#include "Presenters/DepthPresenter.h"
#include "Presenters/QVPresenter.h"
#include "Presenters/QVThreadPresenter.h"
#include "Presenters/SettingsPresenter.h"
#include "Presenters/SurveyDataPresenter.h"
#include "QtPlatform/Colours.h"
#include "QtPlatform/GridPanel.h"
#include "QtPlatform/PanelStatusBar.h"
#include "QtPlatform/ResizeWatch.h"
#include "Settings/DisplaySettingsEx.h"
#include "Settings/SettingsManager.h"
#include "ViewFramework/UserResponse.h"
#include "common/TextEncoding.h"
#include "platform/Clock.h"
#include "platform/DeviceWatcher.h"
#include "platform/HandBackListener.h"
#include "platform/SerialDevicePath.h"
#include "platform/MessageBoxCodes.h"
#include "platform/QueuedUiDispatcher.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* WindowSource = TMainWindow::LogSource;
void Trigger(QAction* action)
{
    if (action) action->trigger();
}

}  // namespace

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
    BuildActions();
    BuildLayout();
    BuildMenus();
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());

    // 2. The main presenter on the default data folder.
    if (!Watcher) Watcher = std::shared_ptr<qvp::IDeviceWatcher>(qvp::MakeDeviceWatcher());
    TMainPresenter::TParts parts;
    parts.Owner = Owner.get();
    parts.DialogOwner = this;
    parts.DataFolder = options.DataFolder;
    parts.Watcher = Watcher.get();
    parts.SoftwareLog = options.SoftwareLog;
    parts.PacketsLog = options.PacketsLog;
    parts.CommunicationLog = options.CommunicationLog;
    parts.SurveyLogsWindow = options.SurveyLogsWindow;
    MainPresenter = std::make_unique<TMainPresenter>(parts);
    SoftwareLog = &MainPresenter->GetSoftwareLog();

    // 3. The compass window on the same folder.
    Compass = new TCompass(this, MainPresenter->DataFolder());

    // 4. The depth controls, here and in the compass window.
    TDepthPresenter& depth = MainPresenter->DepthPresenter();
    DepthTimersPanel->BindDepth(depth);
    depth.AddDepthEdits(Compass->DepthIncrementEdit, Compass->CurrentDepthEdit);

    // 5. The clocks: here, and in the compass window without the clock.
    TQVPresenter& status = MainPresenter->StatusPresenter();
    DepthTimersPanel->BindTimers(status);
    status.AddTimers(nullptr, Compass->SurveyTimeLabel, Compass->MeasurementTimePanel,
                     Compass->MeasurementProgressBar);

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
            SoftwareLog->Info("Serial Port: " + options.SerialPort, WindowSource, __LINE__);
            MainPresenter->ThreadPresenter().ConnectionManager().UseSerialConnection(options.SerialPort);
        } else {
            SoftwareLog->Error("Serial Port Refused: " + reason, WindowSource, __LINE__);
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

QAction* TMainWindow::MakeAction(const char* name, const char* caption)
{
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

void TMainWindow::BuildActions()
{
    SaveSurveyDataAction = MakeAction("SaveSurveyDataAction", "&Save Survey Data");
    LoadSurveyDataAction = MakeAction("LoadSurveyDataAction", "&Load Survey Data");
    ReprocessSurveyDataAction = MakeAction("ReprocessSurveyDataAction", "&Reprocess Survey Data");
    ClearAllSurveyDataAction = MakeAction("ClearAllSurveyDataAction", "&Clear All Survey Data");
    ToolClearMemoryAction = MakeAction("ToolClearMemoryAction", "&Clear Tool Memory");
    ToolClearFlagsAction = MakeAction("ToolClearFlagsAction", "Clear Transient Flags");
    ToolLogsAction = MakeAction("ToolLogsAction", "Get Tool Logs");
    ToolResyncAction = MakeAction("ToolResyncAction", "Resync Tool");
    ToolSystemInfoAction = MakeAction("ToolSystemInfoAction", "System Info");
    ToolDetailsAction = MakeAction("ToolDetailsAction", "Tool Details");
    ToolResetAction = MakeAction("ToolResetAction", "&Reset Tool");
    ModemResetAction = MakeAction("ModemResetAction", "Reset Modems");
    ModemStatusUpdateAction = MakeAction("ModemStatusUpdateAction", "Update Modem Status");
    ShowStatusAction = MakeAction("ShowStatusAction", "View &Status");
    DisplaySettingsAction = MakeAction("DisplaySettingsAction", "&Display Settings");
    SurveySettingsAction = MakeAction("SurveySettingsAction", "&Survey Settings");
    OffsetSettingsAction = MakeAction("OffsetSettingsAction", "&Offsets");
    SoftwareSettingsAction = MakeAction("SoftwareSettingsAction", "S&oftware Settings");
    AutoTimersAction = MakeAction("AutoTimersAction", "&Auto Timers");
    TestingSettingAction = MakeAction("TestingSettingAction", "");
    ConfigureConnectionAction = MakeAction("ConfigureConnectionAction", "&Configure Connection");
    BearingCalculatorAction = MakeAction("BearingCalculatorAction", "&Bearing Calculator");
    DigitInputAction = MakeAction("DigitInputAction", "&Digit Input");
    CompassWindowAction = MakeAction("CompassWindowAction", "&Compass Window");
    ManageDataAction = MakeAction("ManageDataAction", "&Manage Data");
}

void TMainWindow::BuildLayout()
{
    auto* client = Named(new QWidget(this), "ClientPanel");
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MainGridPanel = GridPanel(client, "MainGridPanel", {50, 50}, {60, 40});
    column->addWidget(MainGridPanel, 1);
    Place(MainGridPanel, BuildPages(), 0, 0);
    Place(MainGridPanel, BuildControls(), 0, 1);
    RawDataPage = new TRawDataPage(this, MainGridPanel);
    PlaceSpan(MainGridPanel, RawDataPage->RawDataPanel, 1, 0, 1, 2);

    StatusBarPanels = Named(new TPanelStatusBar(client), "StatusBar");
    StatusBarPanels->SetPanelWidths(StatusPanelWidths);
    // Its panels keep their widths: its texts keep the designed size.
    StatusBarPanels->setFont(PageWidgets::FaceFont(DesignedFontSize));
    StatusBarPanels->SetText(0, "NOT CONNECTED");
    StatusBarPanels->SetDrawHandler(
        [this](QPainter& canvas, int panel, const QRect& rect) { return StatusBarDrawPanel(canvas, panel, rect); });
    column->addWidget(StatusBarPanels);
    setCentralWidget(client);

    DataTimer = Named(new QTimer(this), "DataTimer");
    DataTimer->setInterval(DataTimerMs);
    // Its pace follows what moves on screen (DataTimerTimer): exact, so the clock turns on time.
    DataTimer->setTimerType(Qt::PreciseTimer);
}

QWidget* TMainWindow::BuildPages()
{
    MainPageControl = Named(new QTabWidget(MainGridPanel), "MainPageControl");

    // Each page joins the window as it is built: the tab order follows.
    CompassPage = new TCompassPage(this, MainPageControl, CompassWindowAction, ShowStatusAction, DisplaySettingsAction);
    TimeDepthPage = new TTimeDepthPage(this, MainPageControl);
    SurveyLogPage = new TSurveyLogPage(this, MainPageControl, ManageDataAction);
    PlanningPage = new TPlanningPage(this, MainPageControl);
    TopDownPage = new TTopDownPage(this, MainPageControl);
    return MainPageControl;
}

QWidget* TMainWindow::BuildControls()
{
    ControlsGridPanel = GridPanel(MainGridPanel, "ControlsGridPanel", {40, 60}, {93, 7});
    SurveyActionsPage = new TSurveyActionsPage(this, ControlsGridPanel);
    Place(ControlsGridPanel, SurveyActionsPage->SurveyActionsPageControl, 0, 0);
    DepthTimersPanel = new TDepthTimersPanel(this, ControlsGridPanel);
    Place(ControlsGridPanel, DepthTimersPanel->TimeDepthGridPanel, 0, 1);

    StatusCaption = new TStatusCaption(this, ControlsGridPanel);
    PlaceSpan(ControlsGridPanel, StatusCaption->StatusCaptionPanel, 1, 0, 1, 2);
    return ControlsGridPanel;
}

void TMainWindow::BuildMenus()
{
    auto add = [](QMenu* menu, std::initializer_list<QAction*> actions) {
        for (QAction* action : actions) {
            if (action) menu->addAction(action);
            else menu->addSeparator();
        }
    };
    add(menuBar()->addMenu(QStringLiteral("Data")),
        {SaveSurveyDataAction, LoadSurveyDataAction, ReprocessSurveyDataAction, nullptr, ClearAllSurveyDataAction});
    add(menuBar()->addMenu(QStringLiteral("Tool")),
        {ToolClearMemoryAction, ToolClearFlagsAction, ToolLogsAction, nullptr, ToolResyncAction, ToolSystemInfoAction,
         ToolDetailsAction, ToolResetAction, nullptr, ModemResetAction, ModemStatusUpdateAction, nullptr,
         ShowStatusAction});
    add(menuBar()->addMenu(QStringLiteral("Settings")),
        {DisplaySettingsAction, SurveySettingsAction, OffsetSettingsAction, nullptr, SoftwareSettingsAction});
    add(menuBar()->addMenu(QStringLiteral("Utilities")),
        {ConfigureConnectionAction, AutoTimersAction, BearingCalculatorAction, DigitInputAction});
    add(menuBar()->addMenu(QStringLiteral("View")), {CompassWindowAction, ManageDataAction});
    // The key shortcut's action is in no menu; it still has to be reachable.
    addAction(TestingSettingAction);
}

void TMainWindow::SetupView()
{
    MainPageControl->setCurrentIndex(0);
    StatusBarPanels->SetText(5, TMainPresenter::GetVersionText());
    StatusBarPanels->SetText(0, "NOT CONNECTED");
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

    main.SettingsPresenter().BindActions(SoftwareSettingsAction, SurveySettingsAction, DisplaySettingsAction,
                                         AutoTimersAction, OffsetSettingsAction, TestingSettingAction);

    TQVPresenter& status = main.StatusPresenter();
    status.BindToolActions(ToolResetAction, ToolClearMemoryAction, ToolClearFlagsAction, ToolLogsAction);
    status.BindToolInfoActions(ToolResyncAction, ToolSystemInfoAction, ToolDetailsAction);
    status.BindModemActions(ModemStatusUpdateAction, ModemResetAction);

    TSurveyDataPresenter& data = main.SurveyDataPresenter();
    RawDataPage->Bind(data, name);

    TimeDepthPage->Bind(data, name);
    SurveyLogPage->Bind(data, name);

    PlanningPage->Bind(data, name);
    CompassPage->Bind(data, name);
    data.AddCompassView(Compass->objectName().toStdString(), Compass->CompassPaintBox);
    TopDownPage->Bind(data, name);
    data.BindAddToSurveyActions(RawDataPage->RawDataAddToSurveyAction, RawDataPage->RawDataAddAllToSurveyAction,
                                ClearAllSurveyDataAction);

    SurveyActionsPage->Bind(main.SurveyActionsPresenter());
}

void TMainWindow::ConnectHandlers()
{
    connect(SaveSurveyDataAction, &QAction::triggered, this, [this] { SaveSurveyDataActionExecute(); });
    connect(LoadSurveyDataAction, &QAction::triggered, this, [this] { LoadSurveyDataActionExecute(); });
    connect(ReprocessSurveyDataAction, &QAction::triggered, this, [this] { ReprocessSurveyDataActionExecute(); });
    connect(ConfigureConnectionAction, &QAction::triggered, this, [this] { ConfigureConnectionActionExecute(); });
    connect(ShowStatusAction, &QAction::triggered, this, [this] { ShowStatusActionExecute(); });
    connect(ManageDataAction, &QAction::triggered, this, [this] { ManageDataActionExecute(); });
    connect(CompassWindowAction, &QAction::triggered, this, [this] { CompassWindowActionExecute(); });
    connect(BearingCalculatorAction, &QAction::triggered, this, [this] { BearingCalculatorActionExecute(); });
    connect(DigitInputAction, &QAction::triggered, this, [this] { DigitInputActionExecute(); });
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
            if (message.Valid) {
                ReconnectDevice();
                continue;
            }
            // Whatever a peer sent goes into the log escaped and bounded.
            const std::string text = PrintableBytes(message.Text, qvp::THandBackListener::MaxLineLength);
            SoftwareLog->Warn("Hand-Back Message Dropped: \"" + text + "\"" + (message.Cut ? "..." : ""), WindowSource,
                              __LINE__);
        }
    });
}

void TMainWindow::SaveSurveyDataActionExecute()
{
    if (MainPresenter) MainPresenter->SaveSurveyData();
}

void TMainWindow::LoadSurveyDataActionExecute()
{
    if (MainPresenter) MainPresenter->LoadSurveyData();
}

void TMainWindow::ReprocessSurveyDataActionExecute()
{
    if (MainPresenter) MainPresenter->ReprocessSurveyData();
}

void TMainWindow::ConfigureConnectionActionExecute()
{
    if (!MainPresenter) return;
    SoftwareLog->Verbose("Configure Connection Click", WindowSource, __LINE__);
    MainPresenter->PostEvent(IMainPresenter::EventConnectionCommand);
}

void TMainWindow::ShowStatusActionExecute()
{
    if (!MainPresenter) return;
    SoftwareLog->Verbose("Show Status Click", WindowSource, __LINE__);
    MainPresenter->PostEvent(IMainPresenter::EventShowStatusWindow);
}

void TMainWindow::ManageDataActionExecute()
{
    if (!MainPresenter) return;
    SoftwareLog->Info("Manage Data Execute", WindowSource, __LINE__);
    MainPresenter->PostEvent(TMainPresenter::EventShowSurveyLogs);
}

void TMainWindow::CompassWindowActionExecute()
{
    SoftwareLog->Info("Show Secondary Compass", WindowSource, __LINE__);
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
    SoftwareLog->Info("Stop Action Click", WindowSource, __LINE__);
    if (MainPresenter) MainPresenter->StatusPresenter().StopAction();
    StatusCaption->StopActionPanel->hide();
}

void TMainWindow::ReconnectDevice()
{
    if (!MainPresenter) return;
    SoftwareLog->Info("Reconnect Device", WindowSource, __LINE__);
    MainPresenter->PostEvent(IMainPresenter::EventReconnect);
}

void TMainWindow::LoadCommandLineFile(const std::string& file)
{
    std::string refused;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        refused = "Cannot open " + file + ": there is no such file.";
    else if (!TMainPresenter::IsDataFileName(file))
        refused = "Cannot open " + file + ": survey files end in \".qvd\", \".zdpr\" or \".zdrw\".";
    if (!refused.empty()) {
        SoftwareLog->Warn("Command Line File Refused: " + refused, WindowSource, __LINE__);
        TUserResponse().Ask(TSurveyData::MessageCaption, refused, qvp::mb::Ok | qvp::mb::IconWarning);
        return;
    }
    SoftwareLog->Info("Loading " + file, WindowSource, __LINE__);
    MainPresenter->LoadFile(file);
}

void TMainWindow::LoadDroppedFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (!MainPresenter) return;
        MainPresenter->LoadFile(path);
    }
}

void TMainWindow::DataTimerTimer()
{
    if (!MainPresenter) return;
    TQVPresenter& status = MainPresenter->StatusPresenter();
    status.Refresh();
    StatusBarPanels->SetText(0, status.ConnectionText());
    StatusBarPanels->SetText(1, status.SerialNumberText());
    StatusBarPanels->SetText(2, status.VersionText());
    StatusBarPanels->SetText(3, status.RevisionText());
    StatusBarPanels->SetText(4, status.MemoryUsageText());
    const bool metric = MainPresenter->GetSettingsManager().GetDisplaySettings().IsMetric();
    DepthTimersPanel->SetDepthUnits(metric);
    Compass->SetDepthUnits(metric);
    // Every 100 ms while a measurement runs; otherwise nothing shown moves
    // before the next second, and an idle window sleeps until then.
    const int next = status.NextRefreshMs(DataTimerMs);
    if (DataTimer->interval() != next) DataTimer->setInterval(next);
}

bool TMainWindow::StatusBarDrawPanel(QPainter& canvas, int panel, const QRect& rect)
{
    if (panel != 0 && panel != 4) return false;
    if (SoftwareLog) SoftwareLog->Verbose("Status Bar Draw", WindowSource, __LINE__);
    const QString text = QString::fromStdString(StatusBarPanels->Text(panel));
    if (panel == 0) {
        canvas.fillRect(rect, text.startsWith(QLatin1Char('N')) ? QColor(255, 0, 0) : QColor(0, 128, 0));
        canvas.setPen(Qt::white);
        // Centred across, at the top, on one line.
        canvas.drawText(rect.adjusted(0, 1, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
        return true;
    }
    if (text.isEmpty()) return true;
    canvas.fillRect(rect, QColor(128, 128, 128));
    bool number = false;
    double percent = text.toDouble(&number);
    if (!number || !std::isfinite(percent)) percent = 0;
    const int width = rect.width();
    const int bar = std::clamp(static_cast<int>(std::trunc(width * percent / 100.0)), 0, width);
    canvas.fillRect(QRect(rect.left(), rect.top(), bar, rect.height()), ToQColor(RatioColour(width - bar, width)));
    canvas.setPen(Qt::white);
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text + QStringLiteral(" %"));
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(rect.adjusted(0, 0, -1, -1));
    return true;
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
    const int rowHeight = RawDataPage->RawDataButtonRow->height();
    for (QWidget* row :
         {CompassPage->CompassButtonRow, TimeDepthPage->TimeDepthButtonRow, SurveyLogPage->SurveyLogButtonRow,
          PlanningPage->PlanningButtonRow, TopDownPage->TopDownButtonRow})
        row->setFixedHeight(rowHeight);
    SurveyLogPage->SurveyLogLabelRow->setFixedHeight(DepthTimersPanel->CurrentDepthLabel->height());
    // The rows were laid out before the font changed.
    for (QWidget* row :
         {CompassPage->CompassButtonRow, TimeDepthPage->TimeDepthButtonRow, SurveyLogPage->SurveyLogButtonRow,
          PlanningPage->PlanningButtonRow, TopDownPage->TopDownButtonRow, RawDataPage->RawDataButtonRow})
        PageWidgets::FitButtonCaptions(row, font());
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
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyRelease && widget && widget->window() == this && !Closing) {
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
    if (!(modifiers & Qt::ControlModifier) || !(modifiers & Qt::ShiftModifier) || !MainPresenter) return false;
    auto log = [this](const char* text) { SoftwareLog->Verbose(text, WindowSource, __LINE__); };
    switch (key) {
    case Qt::Key_A:
        log("Show Secondary Compass Shortcut");
        Trigger(CompassWindowAction);
        break;
    case Qt::Key_C:
        log("Configure Connection Shortcut");
        Trigger(ConfigureConnectionAction);
        break;
    case Qt::Key_D:
        log("Show Terminal Window Shortcut");
        MainPresenter->PostEvent(IMainPresenter::EventShowTerminal);
        break;
    case Qt::Key_E:
        log("Gyro Data Dump Shortcut");
        if (SurveyActionsPage->DownloadDataBtn->isEnabled()) SurveyActionsPage->DownloadDataBtn->click();
        break;
    case Qt::Key_L:
        log("Tool Log File Shortcut");
        Trigger(ToolLogsAction);
        break;
    case Qt::Key_M:
        log("Load Motor Controller Shortcut");
        MainPresenter->PostEvent(TMainPresenter::EventSendMCProgram);
        break;
    case Qt::Key_R:
        log("Redraw Tables Shortcut");
        Trigger(TimeDepthPage->TimeDepthRedrawGridAction);
        Trigger(RawDataPage->RawDataRedrawGridAction);
        Trigger(SurveyLogPage->SurveyLogRedrawGridAction);
        break;
    case Qt::Key_S:
        log("Testing Parameters Shortcut");
        Trigger(TestingSettingAction);
        break;
    case Qt::Key_W:
        log("Wireline State Update Shortcut");
        Trigger(ModemStatusUpdateAction);
        break;
    case Qt::Key_Z:
        log("Wireline Reset Shortcut");
        Trigger(ModemResetAction);
        break;
    default:
        return false;
    }
    return true;
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TMainWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    LoadDroppedFiles(paths);
    event->acceptProposedAction();
}

void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (!MainPresenter) {  // already shut down
        event->accept();
        return;
    }
    if (!CloseAsked) {
        const std::int32_t answer =
            TUserResponse().Ask("Are you sure?", CloseQuestion, qvp::mb::OkCancel | qvp::mb::IconQuestion);
        if (answer != qvp::answer::Ok) {
            event->ignore();
            return;
        }
    }
    CloseConfirmed();
    event->accept();
    if (ClosedHandler) ClosedHandler();
}

void TMainWindow::CloseWithoutQuestion()
{
    CloseAsked = true;
    // A worker may be waiting in a dialog shown for it, deep in this
    // thread's stack: the close would wait for that worker, which waits for
    // this thread. Stop its action, dismiss the dialog, and try again once
    // the call has returned.
    auto* queued = dynamic_cast<qvp::TQueuedUiDispatcher*>(qvp::InstalledUiDispatcher());
    QWidget* modal = QApplication::activeModalWidget();
    if ((queued && queued->IsRunningCall()) || modal) {
        if (MainPresenter) MainPresenter->StatusPresenter().StopAction();
        if (modal) modal->close();
        QTimer::singleShot(CloseRetryMs, this, [this] { CloseWithoutQuestion(); });
        return;
    }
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
    // 4. The controller ends the tool thread; meanwhile this thread serves
    // only the calls the two queue for it.
    MainPresenter->Finish();
    MainPresenter.reset();
}
