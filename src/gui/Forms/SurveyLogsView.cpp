/*
 * Builds and runs the survey logs window. The constructor makes the controls, then registers the
 * grids, the active-name label and the actions with the presenter, which fills and serves them
 * from then on; the handlers here change the log collection and afterwards refill the list and
 * force a refresh. The highlighted row and the active log are separate: only a click on a row
 * makes that log active, while Delete Survey and Log Options act on the highlighted one. Dialogs
 * and reports run with the window hidden, and showing it again goes through FormShow, which
 * reloads everything.
 */
#include "gui/Forms/SurveyLogsView.h"

#include <QAction>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/Logging/LogManager.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Forms/SurveyLogOptions.h"
#include "gui/Forms/SurveyNameListDelegate.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/Colours.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/StdText.h"
#include "gui/QtPlatform/WindowPlacement.h"
#include "gui/Reports/TableReport.h"
#include "gui/ViewFramework/SaveFormState.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace {

// The layout is computed from the fixed client size: the pages start at 185 + 6 = 191 and are 821
// - 191 - 6 = 624 wide. They end at 38 + 406 = 444, which leaves the strip down to 492 for the
// Done button. Changing one of these moves whatever is derived from it.
constexpr int LogsViewMargin = 6;
constexpr int PagesLeft = TSurveyLogsView::LeftPanelWidth + LogsViewMargin;
constexpr int PagesWidth = TSurveyLogsView::ClientWidth - PagesLeft - LogsViewMargin;
constexpr int PagesTop = 38;
constexpr int PagesHeight = 406;
constexpr int ButtonHeight = 28;
constexpr int DoneWidth = 410;

QFont HeadingFont(int points, bool bold = false)
{
    QFont font = UiFont(points);
    font.setBold(bold);
    return font;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// The grid's context menu.
void PopupOnRightClick(TDataGrid* grid, QMenu* menu)
{
    // Qt emits customContextMenuRequested only under this policy. For a scroll area the point
    // comes in the viewport's coordinates, not the widget's, so it is mapped through the viewport;
    // mapping it through the grid would shift the menu by the headers. The menu is the context
    // object, so the connection ends with it.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
}

QAction* Action(QObject* parent, const char* name, const QString& caption = {})
{
    auto* action = new QAction(caption, parent);
    action->setObjectName(name);
    return action;
}

}  // namespace

// The flags name a title and a maximise button but no close button, so Done is the way out that
// the window itself offers. The order of the body matters: the left panel and the pages create the
// controls, and BindViews comes last because it hands their pointers to the presenter; before that
// they are still null.
TSurveyLogsView::TSurveyLogsView(QWidget* owner, TSurveyDataPresenter& presenter, TSettingsManager& settings,
                                 TSurveyLogs& logs, TLogFile* softwareLog)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowMaximizeButtonHint),
      logs_(logs), display_(settings.GetDisplaySettings()), presenter_(presenter),
      softwareLog_(softwareLog ? *softwareLog : TLogManager::Instance().SoftwareLog()), random_(std::random_device{}())
{
    setObjectName(FormName);
    setWindowTitle("Survey Logs Manager");
    setFont(UiFont(8));
    resize(ClientWidth, ClientHeight);
    BuildLeftPanel();
    BuildPages();
    DoneBtn = Button(this, "DoneBtn", "Done",
                     QRect((ClientWidth - DoneWidth) / 2, PagesTop + PagesHeight + 8, DoneWidth, 32));
    connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });

    // On a screen smaller than the window every part stays in reach.
    ScrollFixedClientArea(*this, QSize(ClientWidth, ClientHeight));
    FitToScreen(*this);
    CentreOnOwner(*this, nullptr);
    report_ = new TTableReport(this, settings, logs);
    formState_ = std::make_unique<TSaveFormState>(this, settings.SettingsFolder());
    SurveyLogPageControl->setCurrentIndex(0);
    BindViews(presenter);
}

// Defined here and not in the header because formState_ is a unique_ptr to a type the header only
// declares; destroying it needs the full type, which this file includes.
TSurveyLogsView::~TSurveyLogsView() = default;

// Every row of the panel is placed relative to PagesTop, so the list lines up with the top of the
// pages. The last button ends at 38 + 374 + 28 = 440, just above the lower edge of the pages at
// 444.
void TSurveyLogsView::BuildLeftPanel()
{
    constexpr int width = LeftPanelWidth - 2 * LogsViewMargin;
    SurveyLabel = new QLabel("Surveys", this);
    SurveyLabel->setObjectName("SurveyLabel");
    SurveyLabel->setFont(HeadingFont(16));
    SurveyLabel->setAlignment(Qt::AlignCenter);
    SurveyLabel->setGeometry(LogsViewMargin, 4, width, 30);

    SurveyNameList = new QListWidget(this);
    SurveyNameList->setObjectName("SurveyNameList");
    SurveyNameList->setFont(UiFont(12));
    // The view measures one item and takes its size for all, so the delegate has to give every row
    // the same height.
    SurveyNameList->setUniformItemSizes(true);
    // setItemDelegate does not take ownership; the list is passed as the delegate's parent so that
    // it is deleted with the list. The callback writes a debug line through this window.
    SurveyNameList->setItemDelegate(new TSurveyNameListDelegate(
        logs_, [this] { Debug("Survey Name List Draw Item", 237); }, SurveyNameList));
    SurveyNameList->setGeometry(LogsViewMargin, PagesTop, width, 250);
    // itemClicked comes from the mouse alone. Setting the current row in code, or moving it with
    // the arrow keys, therefore highlights a log without making it active, and FillSurveyList
    // relies on this.
    connect(SurveyNameList, &QListWidget::itemClicked, this, [this] { SurveyNameListClick(); });

    Label3 = new QLabel("Active Survey:", this);
    Label3->setObjectName("Label3");
    Label3->setFont(HeadingFont(12, true));
    Label3->setGeometry(LogsViewMargin, PagesTop + 256, width, 24);
    ActiveSurveyLabel = new QLabel(this);
    ActiveSurveyLabel->setObjectName("ActiveSurveyLabel");
    QFont mono = UiFont(11);
    mono.setFamily(SubstituteFontFamily("Lucida Console"));
    ActiveSurveyLabel->setFont(mono);
    ActiveSurveyLabel->setAlignment(Qt::AlignCenter);
    ActiveSurveyLabel->setWordWrap(true);
    // A label does not paint the Window colour of its own palette unless it fills its background;
    // without this line the white text would stand on the parent's background.
    ActiveSurveyLabel->setAutoFillBackground(true);
    QPalette palette = ActiveSurveyLabel->palette();
    palette.setColor(QPalette::Window, ToQColor(0x000080));
    palette.setColor(QPalette::WindowText, Qt::white);
    ActiveSurveyLabel->setPalette(palette);
    ActiveSurveyLabel->setGeometry(LogsViewMargin, PagesTop + 282, width, 50);

    AddSurveyBtn =
        Button(this, "AddSurveyBtn", "Add Survey", QRect(LogsViewMargin, PagesTop + 340, width, ButtonHeight));
    connect(AddSurveyBtn, &QPushButton::clicked, this, [this] { AddSurveyBtnClick(); });
    DeleteSurveyBtn =
        Button(this, "DeleteSurveyBtn", "Delete Survey", QRect(LogsViewMargin, PagesTop + 374, width, ButtonHeight));
    connect(DeleteSurveyBtn, &QPushButton::clicked, this, [this] { DeleteSurveyBtnClick(); });
}

// The options action is created before the two pages because each page connects its Log Options
// button to it while being built; a page built earlier would connect to a null receiver.
void TSurveyLogsView::BuildPages()
{
    SurveyLogLabel = new QLabel("Survey Data", this);
    SurveyLogLabel->setObjectName("SurveyLogLabel");
    SurveyLogLabel->setFont(HeadingFont(16));
    SurveyLogLabel->setAlignment(Qt::AlignCenter);
    SurveyLogLabel->setGeometry(PagesLeft, 4, PagesWidth, 30);

    SurveyLogOptionsAction = Action(this, "SurveyLogOptionsAction", "Log Options");
    connect(SurveyLogOptionsAction, &QAction::triggered, this, [this] { SurveyLogOptionsActionExecute(); });

    SurveyLogPageControl = new QTabWidget(this);
    SurveyLogPageControl->setObjectName("SurveyLogPageControl");
    SurveyLogPageControl->setGeometry(PagesLeft, PagesTop, PagesWidth, PagesHeight);
    SurveyLogPageControl->addTab(BuildSurveyLogPage(), "Survey Log");
    SurveyLogPageControl->addTab(BuildQualityControlPage(), "Quality Control");
}

QWidget* TSurveyLogsView::BuildSurveyLogPage()
{
    auto* page = new QWidget;
    page->setObjectName("SurveyLogPage");
    // The tab bar takes its height off the page control's.
    constexpr int pageHeight = PagesHeight - 30;
    // With PagesHeight 406 the page is 376 high and the button row starts at 376 - 28 - 6 = 342.
    // The grid, 332 high from 4, ends at 336, 6 above the row.
    constexpr int rowTop = pageHeight - ButtonHeight - 6;
    SurveyLogStringGrid = new TDataGrid(page);
    SurveyLogStringGrid->setObjectName("SurveyLogStringGrid");
    // The window opens when the operator asks: until then its grids cost nothing.
    SurveyLogStringGrid->SetFilledWhenShown(true);
    SurveyLogStringGrid->setGeometry(4, 4, PagesWidth - 12, rowTop - 10);
    SurveyLogStringGrid->SetFixedCols(1);
    SurveyLogStringGrid->verticalHeader()->setDefaultSectionSize(22);

    SurveyLogEditOnSpeedButton = new QToolButton(page);
    SurveyLogEditOnSpeedButton->setObjectName("SurveyLogEditOnSpeedButton");
    SurveyLogEditOnSpeedButton->setText("Edit On");
    SurveyLogEditOffSpeedButton = new QToolButton(page);
    SurveyLogEditOffSpeedButton->setObjectName("SurveyLogEditOffSpeedButton");
    SurveyLogEditOffSpeedButton->setText("Edit Off");
    // A button group is exclusive by default, so checking one of the two buttons unchecks the
    // other and exactly one is down. Edit Off is checked below, before the presenter is given the
    // pair.
    auto* group = new QButtonGroup(page);
    for (QToolButton* button : {SurveyLogEditOnSpeedButton, SurveyLogEditOffSpeedButton}) {
        button->setCheckable(true);
        group->addButton(button);
    }
    SurveyLogEditOffSpeedButton->setChecked(true);
    SurveyLogEditOnSpeedButton->setGeometry(4, rowTop, 60, ButtonHeight);
    SurveyLogEditOffSpeedButton->setGeometry(66, rowTop, 60, ButtonHeight);

    // These actions are made without caption or handler. They belong to the window and not to the
    // page, and BindGridActions passes them to the presenter. The popup menu and the Delete
    // Station button share the same action objects, so one binding serves both.
    SurveyLogExportCsvAction = Action(this, "SurveyLogExportCsvAction");
    SurveyLogExportTextAction = Action(this, "SurveyLogExportTextAction");
    SurveyLogCopyToClipboardAction = Action(this, "SurveyLogCopyToClipboardAction");
    SurveyLogHideColumnsAction = Action(this, "SurveyLogHideColumnsAction");
    SurveyLogResetColumnsAction = Action(this, "SurveyLogResetColumnsAction");
    SurveyLogRedrawGridAction = Action(this, "SurveyLogRedrawGridAction");
    SurveyLogDeleteStationAction = Action(this, "SurveyLogDeleteStationAction");
    SurveyLogDeleteAllStationsAction = Action(this, "SurveyLogDeleteAllStationsAction");
    SurveyLogPopupMenu = new QMenu(this);
    SurveyLogPopupMenu->setObjectName("SurveyLogPopupMenu");
    SurveyLogPopupMenu->addActions({SurveyLogExportCsvAction, SurveyLogExportTextAction,
                                    SurveyLogCopyToClipboardAction});
    SurveyLogPopupMenu->addSeparator();
    SurveyLogPopupMenu->addActions({SurveyLogHideColumnsAction, SurveyLogResetColumnsAction,
                                    SurveyLogRedrawGridAction});
    SurveyLogPopupMenu->addSeparator();
    SurveyLogPopupMenu->addActions({SurveyLogDeleteStationAction, SurveyLogDeleteAllStationsAction});
    PopupOnRightClick(SurveyLogStringGrid, SurveyLogPopupMenu);

    // The remaining width shared by four buttons.
    constexpr int left = 134;
    // (624 - 12 - 134 - 18) / 4 = 115, so the buttons start at 134, 255, 376 and 497 and the last
    // ends at 612. 134 leaves room for the two edit buttons, which end at 126.
    constexpr int width = (PagesWidth - 12 - left - 3 * 6) / 4;
    const auto at = [&](int n) { return QRect(left + n * (width + 6), rowTop, width, ButtonHeight); };
    SurveyLogLogOptionsBtn = Button(page, "SurveyLogLogOptionsBtn", "Log Options", at(0));
    connect(SurveyLogLogOptionsBtn, &QPushButton::clicked, SurveyLogOptionsAction, &QAction::trigger);
    SurveyLogDeleteStationBtn = Button(page, "SurveyLogDeleteStationBtn", "Delete Station", at(1));
    connect(SurveyLogDeleteStationBtn, &QPushButton::clicked, SurveyLogDeleteStationAction, &QAction::trigger);
    SurveyLogCreateReportBtn = Button(page, "SurveyLogCreateReportBtn", "Create Report", at(2));
    connect(SurveyLogCreateReportBtn, &QPushButton::clicked, this, [this] { SurveyLogCreateReportBtnClick(); });
    SurveyLogMoreActionsBtn = Button(page, "SurveyLogMoreActionsBtn", "More Actions...", at(3));
    return page;
}

QWidget* TSurveyLogsView::BuildQualityControlPage()
{
    auto* page = new QWidget;
    page->setObjectName("QualityControlPage");
    constexpr int pageHeight = PagesHeight - 30;
    constexpr int rowTop = pageHeight - ButtonHeight - 6;
    QualityControlStringGrid = new TDataGrid(page);
    QualityControlStringGrid->setObjectName("QualityControlStringGrid");
    QualityControlStringGrid->SetFilledWhenShown(true);
    QualityControlStringGrid->setGeometry(4, 4, PagesWidth - 12, rowTop - 10);

    QualityControlExportCsvAction = Action(this, "QualityControlExportCsvAction");
    QualityControlExportTextAction = Action(this, "QualityControlExportTextAction");
    QualityControlCopyToClipboardAction = Action(this, "QualityControlCopyToClipboardAction");
    QualityControlHideColumnsAction = Action(this, "QualityControlHideColumnsAction");
    QualityControlResetColumnsAction = Action(this, "QualityControlResetColumnsAction");
    QualityControlRedrawGridAction = Action(this, "QualityControlRedrawGridAction");
    QualityControlPopupMenu = new QMenu(this);
    QualityControlPopupMenu->setObjectName("QualityControlPopupMenu");
    QualityControlPopupMenu->addActions({QualityControlExportCsvAction, QualityControlExportTextAction,
                                         QualityControlCopyToClipboardAction});
    QualityControlPopupMenu->addSeparator();
    QualityControlPopupMenu->addActions({QualityControlHideColumnsAction, QualityControlResetColumnsAction,
                                         QualityControlRedrawGridAction});
    PopupOnRightClick(QualityControlStringGrid, QualityControlPopupMenu);

    // (624 - 12 - 12) / 3 = 200: the buttons start at 4, 210 and 416, and the last ends at 616,
    // level with the right edge of the grid.
    constexpr int width = (PagesWidth - 12 - 2 * 6) / 3;
    const auto at = [&](int n) { return QRect(4 + n * (width + 6), rowTop, width, ButtonHeight); };
    QualityControlLogOptionsBtn = Button(page, "QualityControlLogOptionsBtn", "Log Options", at(0));
    connect(QualityControlLogOptionsBtn, &QPushButton::clicked, SurveyLogOptionsAction, &QAction::trigger);
    QualityControlCreateReportBtn = Button(page, "QualityControlCreateReportBtn", "Create Report", at(1));
    connect(QualityControlCreateReportBtn, &QPushButton::clicked, this,
            [this] { QualityControlCreateReportBtnClick(); });
    QualityControlMoreActionsBtn = Button(page, "QualityControlMoreActionsBtn", "More Actions", at(2));
    return page;
}

// Everything is registered under FormName, the key that tells this window's views apart in the
// presenter, so each call must use the same name.
void TSurveyLogsView::BindViews(TSurveyDataPresenter& presenter)
{
    presenter.AddSurveyLogGrid(FormName, SurveyLogStringGrid);
    presenter.AddQualityControlGrid(FormName, QualityControlStringGrid);
    presenter.AddActiveSurveyLabel(FormName, ActiveSurveyLabel);
    BindGridActions(presenter);
}

void TSurveyLogsView::BindGridActions(TSurveyDataPresenter& presenter)
{
    presenter.BindSurveyLogColumnActions(FormName, SurveyLogHideColumnsAction, SurveyLogResetColumnsAction,
                                         SurveyLogRedrawGridAction);
    presenter.BindSurveyLogExportActions(FormName, SurveyLogExportCsvAction, SurveyLogExportTextAction,
                                         SurveyLogCopyToClipboardAction);
    presenter.BindSurveyLogDeleteActions(FormName, SurveyLogDeleteStationAction, SurveyLogDeleteAllStationsAction);
    presenter.BindSurveyLogEditButtons(FormName, SurveyLogEditOnSpeedButton, SurveyLogEditOffSpeedButton);
    presenter.BindSurveyLogMoreActionsButton(FormName, SurveyLogMoreActionsBtn, SurveyLogPopupMenu);
    // Triggered only after the redraw action is bound: a trigger before the binding would reach no
    // handler. The quality-control grid follows the same order below.
    SurveyLogRedrawGridAction->trigger();
    presenter.BindQualityControlColumnActions(FormName, QualityControlHideColumnsAction,
                                              QualityControlResetColumnsAction, QualityControlRedrawGridAction);
    presenter.BindQualityControlExportActions(FormName, QualityControlExportCsvAction,
                                              QualityControlExportTextAction, QualityControlCopyToClipboardAction);
    presenter.BindQualityControlMoreActionsButton(FormName, QualityControlMoreActionsBtn, QualityControlPopupMenu);
    QualityControlRedrawGridAction->trigger();
}

// Callers pass a literal number for the line, so it does not follow the code when lines are added
// or moved.
void TSurveyLogsView::Debug(const char* text, int line) const
{
    softwareLog_.Debug(text, LogSource, line);
}

// Rebuilds the list from the collection and highlights the active log. The names are copied out
// first and the items made from the copy. It activates nothing, so it may be called after any
// change to the logs.
void TSurveyLogsView::FillSurveyList()
{
    Debug("Fill Survey List", 124);
    // Read before clear(), which leaves the list with no current row.
    const int remembered = SurveyNameList->currentRow();
    SurveyNameList->clear();
    std::vector<std::string> names;
    logs_.GetSurveyLogNames(names);
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(Q(name), SurveyNameList);
        item->setToolTip(Q(name));
    }
    const std::string active = logs_.GetActiveSurveyLogName();
    ActiveSurveyLabel->setText(Q(active));
    // The active log's row: after a survey file was loaded the row remembered
    // from before names another log.
    const int count = SurveyNameList->count();
    const int activeRow = RowOf(active);
    // Without a row for the active log the old position is kept if it still exists, else the last
    // row is taken: a remembered row 4 in a list of 3 becomes row 2. For an empty list this gives
    // -1, which is no row at all.
    if (activeRow >= 0) SurveyNameList->setCurrentRow(activeRow);
    else SurveyNameList->setCurrentRow(remembered >= 0 && remembered < count ? remembered : count - 1);
}

// Not a pure query: when no row is current it moves the highlight to the first one, so
// currentItem() below is never null. An empty list gives an empty name, which the callers take as
// "nothing to act on".
std::string TSurveyLogsView::SelectedSurveyName()
{
    if (SurveyNameList->count() == 0) return {};
    const int row = SurveyNameList->currentRow();
    if (row < 0 || row >= SurveyNameList->count()) SurveyNameList->setCurrentRow(0);
    return SurveyNameList->currentItem()->text().toStdString();
}

void TSurveyLogsView::RefreshViews() { presenter_.RefreshViewsForced(); }

void TSurveyLogsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

// Runs at every show event, including the one RunHidden causes, so the list and views catch up
// with whatever changed while the window was hidden. FitToScreen comes after Load because the
// stored geometry may not fit the present screen.
void TSurveyLogsView::FormShow()
{
    FillSurveyList();
    RefreshViews();
    formState_->Load();
    FitToScreen(*this);
}

void TSurveyLogsView::DoneBtnClick()
{
    Debug("Done Button Click", 144);
    formState_->Save();
    hide();
}

// Showing the window again runs FormShow, which loads the stored form state; that is why Save
// comes before hide(), or an older state would come back. The guard is declared first, so its
// destructor shows the window even when Save or `modal` throws.
void TSurveyLogsView::RunHidden(const std::function<void()>& modal)
{
    struct TShowAgain {
        TSurveyLogsView* view;
        ~TShowAgain() { view->show(); }
    } showAgain{this};
    formState_->Save();
    hide();
    modal();
}

int TSurveyLogsView::RunReport() { return report_->ShowModal(); }

// The mode is set before the report is shown. If the report throws, unwinding shows the window
// again first, then the message box appears, and the state is loaded last, because `restore` lives
// outside the try block.
void TSurveyLogsView::OpenReport(bool qualityControl)
{
    if (qualityControl) report_->SetQualityControlMode();
    else report_->SetDataMode();
    {
        // The geometry comes back after the report however it ended.
        struct TRestore {
            TSaveFormState& state;
            ~TRestore() { state.Load(); }
        } restore{*formState_};
        try {
            RunHidden([this] { RunReport(); });
        } catch (const std::exception& e) {
            if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
                dialogs->MessageBox(e.what(), "Survey Logs Manager", qvp::mb::Ok | qvp::mb::IconError);
        }
    }
}

void TSurveyLogsView::SurveyLogCreateReportBtnClick()
{
    Debug("Create Data Report Button Click", 152);
    OpenReport(false);
}

void TSurveyLogsView::QualityControlCreateReportBtnClick()
{
    Debug("Create QC Report Button Click", 163);
    OpenReport(true);
}

// Gives a name that was free when asked about, but reserves nothing; the caller must still check
// that adding it succeeds.
std::string TSurveyLogsView::NewSurveyLogName()
{
    if (!logs_.HasSurveyLog(TSurveyLogs::DefaultName)) return TSurveyLogs::DefaultName;
    const auto numbered = [](int n) { return std::string(TSurveyLogs::DefaultName) + " " + std::to_string(n); };
    std::vector<int> free;
    for (int n = 0; n < 1000; ++n)
        if (!logs_.HasSurveyLog(numbered(n))) free.push_back(n);
    // The distribution includes both ends, hence size() - 1, and the check for empty keeps that
    // from wrapping round. With only numbers 0 and 1 taken, `free` holds 998 entries and the index
    // runs from 0 to 997.
    if (!free.empty())
        return numbered(free[std::uniform_int_distribution<std::size_t>(0, free.size() - 1)(random_)]);
    int n = 1000;
    while (logs_.HasSurveyLog(numbered(n))) ++n;
    return numbered(n);
}

// The log is added and made active before its options are shown, since the dialog reaches it by
// name in the collection. Done keeps it and applies the chosen name; any other ending, a closed
// dialog with no result code included, removes it.
void TSurveyLogsView::AddSurveyBtnClick()
{
    // Read before the new log becomes active; a cancel needs it to hand activity back.
    const std::string previousActive = logs_.GetActiveSurveyLogName();
    // A name free when chosen may be taken before it is added (the tool
    // thread adds a first log of its own): choose again then.
    std::string name = NewSurveyLogName();
    while (!logs_.AddSurveyLog(name)) name = NewSurveyLogName();
    logs_.SetActiveSurveyLog(name);
    const std::string activeName = logs_.GetActiveSurveyLogName();
    if (activeName.empty() || !logs_.HasSurveyLog(activeName)) {
        if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
            dialogs->MessageBox("An unexpected error occured. Please try again.", "Survey Logs Manager",
                                qvp::mb::Ok | qvp::mb::IconError);
        return;
    }
    TSurveyLogOptions options(nullptr, logs_.GetActiveStationCount(), display_, logs_, activeName);
    RunHidden([&options] { options.exec(); });
    if (options.ResultCode() == TSurveyLogOptions::ResultDone) {
        // The log is still known by its old name here: the dialog only reports the name chosen,
        // and the rename is done by this handler. So it is activated first and renamed afterwards.
        logs_.SetActiveSurveyLog(activeName);
        logs_.RenameSurveyLog(activeName, options.SurveyName());
        // Its type and any imported stations change the distances to it.
        logs_.UpdateDistances();
    } else {
        // A cancelled new survey log disappears again, and the log active
        // before goes on taking the stations.
        logs_.DeleteSurveyLog(activeName);
        logs_.SetActiveSurveyLog(previousActive);
    }
    // RunHidden has already refilled the list on showing the window, but that was before the
    // rename or the deletion above, so list and views are brought up to date once more.
    FillSurveyList();
    // The highlight goes with the log that now takes the stations, as a
    // click on it would have put it.
    const int active = RowOf(logs_.GetActiveSurveyLogName());
    if (active >= 0) SurveyNameList->setCurrentRow(active);
    RefreshViews();
}

// Compares with the text the rows show, so it finds a log only as of the last FillSurveyList.
int TSurveyLogsView::RowOf(const std::string& name) const
{
    for (int row = 0; row < SurveyNameList->count(); ++row)
        if (SurveyNameList->item(row)->text().toStdString() == name) return row;
    return -1;
}

// Deletes the highlighted log, whether or not it is the active one, without asking.
void TSurveyLogsView::DeleteSurveyBtnClick()
{
    Debug("Delete Survey Click", 215);
    const std::string name = SelectedSurveyName();
    if (name.empty()) return;
    // Taken after SelectedSurveyName, which may have moved the highlight to the first row.
    const int remembered = SurveyNameList->currentRow();
    logs_.DeleteSurveyLog(name);
    FillSurveyList();
    const int count = SurveyNameList->count();
    // Replaces the row FillSurveyList chose, so the highlight stays in place: deleting row 1 of 4
    // highlights the log that followed it, deleting row 3 highlights row 2, and deleting the only
    // log leaves none.
    SurveyNameList->setCurrentRow(remembered < count ? remembered : count - 1);
    RefreshViews();
}

void TSurveyLogsView::SurveyNameListClick()
{
    Debug("Survey Name List Click", 258);
    const std::string name = SelectedSurveyName();
    if (name.empty()) return;
    logs_.SetActiveSurveyLog(name);
    // The label shows the name read back from the collection, not the one clicked, so it tells
    // what is really active.
    ActiveSurveyLabel->setText(Q(logs_.GetActiveSurveyLogName()));
    // Activating a log changes no list item, so the rows are repainted explicitly.
    SurveyNameList->viewport()->update();
    RefreshViews();
}

void TSurveyLogsView::SurveyLogOptionsActionExecute()
{
    Debug("Survey Log Options Click", 289);
    const std::string name = SelectedSurveyName();
    if (name.empty()) {
        if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
            dialogs->MessageBox("Add a survey before you can change that survey's parameters.", "Survey Logs Manager",
                                qvp::mb::Ok | qvp::mb::IconInformation);
        return;
    }
    TSurveyLog log(0, "");
    // The copy serves only to read the station count. It fails when the log has gone since the
    // list was filled, and then nothing is opened.
    if (!logs_.CopySurveyLog(name, log)) return;
    // The running count of the log being edited, whichever log is active.
    TSurveyLogOptions options(nullptr, log.GetStationCount(), display_, logs_, name);
    RunHidden([&options] { options.exec(); });
    // Unlike for a newly added log, a cancel here deletes nothing. The rename is skipped when the
    // name is unchanged, while the distances, list and views are refreshed however the dialog
    // ended.
    if (options.ResultCode() == TSurveyLogOptions::ResultDone && options.SurveyName() != name)
        logs_.RenameSurveyLog(name, options.SurveyName());
    logs_.UpdateDistances();
    FillSurveyList();
    RefreshViews();
}
