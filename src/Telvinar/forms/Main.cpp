/*
 * Builds the fixed-size main window in code, starts the presenter behind it and takes both down
 * again in a set order. The constructor makes the actions first, then the buttons that mirror them
 * and the status boxes, and last the presenter, which is handed the lists, panels and actions. A
 * click travels from button to action, and a change of the action's text or enabled state travels
 * back to the button. UpdateLabelsTimerTimer requests a refresh and rests an idle progress bar. A
 * close first clears open dialogs, if need be over several attempts, and then runs Shutdown.
 */
#include "Telvinar/forms/Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>

#include "Telvinar/DataFolder.h"
#include "Telvinar/ModemThread/LintrelActor.h"
#include "Telvinar/forms/StatusBox.h"
#include "Telvinar/forms/TelvinarMainPresenter.h"
#include "Telvinar/forms/WirelinePresenter.h"
#include "core/Connections/ConnectionState.h"
#include "core/Logging/LogFile.h"
#include "gui/ConnectionPanel/CommIndicator.h"
#include "gui/QtPlatform/DialogDismisser.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "gui/QtPlatform/QtListSink.h"
#include "gui/QtPlatform/QtProgressBarSink.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/DeviceWatcher.h"
#include "platform/SurveyProgramSocket.h"
#include "platform/UiServices.h"

namespace Telvinar {

namespace {

constexpr const char* Source = "MainForm";
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Silver = 0xC0C0C0;
constexpr int StatusBarHeight = 20;
// Inside a status box the title takes the top 18 pixels and a button or the lamp strip the bottom
// 25; the detail list gets what lies between.
constexpr int BoxLabelHeight = 18;
constexpr int BoxButtonHeight = 25;

// A detail line centred as the boxes were designed: x is half the row less
// half the text, both truncated, one pixel further left.
class TCentredItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // In a row 150 pixels wide, a text of 61 pixels starts at 75 - 30 - 1 = 44. A text wider than
    // the row gives a negative x and begins left of the row. The base class is not called, so it
    // draws no selection or hover background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics metrics(option.font);
        const int x = option.rect.width() / 2 - metrics.horizontalAdvance(text) / 2 - 1;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(option.rect.left() + x, option.rect.top(), option.rect.width(), option.rect.height()),
                          Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is fixed whatever the font, because the wireline list is sized as a multiple
        // of it: three lines take 3 * 13 = 39 pixels.
        return {QStyledItemDelegate::sizeHint(option, index).width(), TMain::DetailItemHeight};
    }
};

// A push button that shows and triggers an action.
QPushButton* ActionButton(QAction* action, QWidget* parent, const char* name)
{
    // The action holds the state and the button copies it. Handlers are bound to the action, so
    // code that renames or disables a command needs no pointer to its button.
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // With the button as context object, Qt drops this connection when the button is destroyed, so
    // the lambda cannot run on a dead button.
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
    return button;
}

// The geometry is relative to `parent`, which also owns the panel; callers keep the pointer but
// must not delete it.
QWidget* Panel(QWidget* parent, const char* name, std::uint32_t colour, const QRect& geometry)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    TStatusBox::PaintPanel(panel, colour);
    return panel;
}

}  // namespace

// The order matters: the actions must exist before BuildCommands and BuildStatusArea pass them to
// ActionButton, and the widgets must exist before the presenter is given pointers to them. The
// widget members have no initial value, so none may be read before the build calls have set it.
TMain::TMain(const std::string& dataFolder, const std::string& portArgument,
             std::unique_ptr<qvp::IDeviceWatcher> watcher, TLogFile& softwareLog, TLogFile& communicationLog)
{
    setObjectName("Main");
    setWindowTitle("Wireline Modem");
    // These flags leave out the maximise button, and the fixed size keeps the pixel positions
    // computed below valid: no code here lays the widgets out again after a resize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(UiFontPx(11));

    auto* bar = new QStatusBar(this);
    bar->setObjectName("StatusBar");
    bar->setFixedHeight(StatusBarHeight);
    bar->setSizeGripEnabled(false);
    StatusBarLabel = new QLabel(Version, bar);
    StatusBarLabel->setAlignment(Qt::AlignCenter);
    StatusBarLabel->setFixedWidth(50);
    bar->addWidget(StatusBarLabel);
    setStatusBar(bar);

    auto* client = new QWidget(this);
    setCentralWidget(client);

    ActionConnect = MakeAction("ActionConnect", "Connect");
    ActionStop = MakeAction("ActionStop", "Stop");
    ActionUpdateStatus = MakeAction("ActionUpdateStatus", "Update Status");
    ActionResetModem = MakeAction("ActionResetModem", "Reset Modem");
    ActionGetLogs = MakeAction("ActionGetLogs", "Get Logs");
    ActionEnableToolPower = MakeAction("ActionEnableToolPower", "Enable Tool Power");
    ActionDisableToolPower = MakeAction("ActionDisableToolPower", "Disable Tool Power");
    ActionToolPower26V = MakeAction("ActionToolPower26V", "Tool Power To 26V");
    ActionToolPower12V = MakeAction("ActionToolPower12V", "Tool Power To 12V");
    ActionModemBootloader = MakeAction("ActionModemBootloader", "Modem Bootloader");
    ActionSetAttenuation = MakeAction("ActionSetAttenuation", "Set Attenuation");
    ActionPingUH = MakeAction("ActionPingUH", "Ping UH");
    ActionPingDH = MakeAction("ActionPingDH", "Ping DH");
    ActionPingTool = MakeAction("ActionPingTool", "Check Tool");

    BuildCommands(client);
    // The client area ends above the status bar, so 572 - 20 - 165 = 387 pixels remain for the
    // status diagram.
    BuildStatusArea(client, CommandsHeight, ClientHeight - StatusBarHeight - CommandsHeight);

    MainPresenter = std::make_unique<TMainPresenter>(dataFolder, portArgument, std::move(watcher), softwareLog,
                                                     communicationLog);
    softwareLog.Info("Program Started", Source, __LINE__);
    softwareLog.Info(Version, Source, __LINE__);
    // The sinks are given widgets of this window, so the presenter has to end before those widgets
    // are deleted.
    MainPresenter->ProgressView().RegisterView("Main", std::make_shared<qvp::TQtProgressBarSink>(ProgressBar),
                                               std::make_shared<qvp::TQtListSink>(ProgressBarListBox));
    BindStatusBoxes(MainPresenter->WirelinePresenter());
}

// Covers a window destroyed without a close; after a completed close the call returns at once. It
// runs before the base class destructor deletes the child widgets that the presenter was given.
TMain::~TMain() { Shutdown(); }

std::string TMain::GetDataFolder() { return DataFolder(); }

// The window is the action's parent and deletes it. The caption is also the first text of a button
// made from the action.
QAction* TMain::MakeAction(const char* name, const char* caption)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    return action;
}

QListWidget* TMain::MakeDetailsList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    // setItemDelegate does not take ownership, so the list is made the delegate's parent and frees
    // it.
    list->setItemDelegate(new TCentredItem(list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    list->setPalette(palette);
    // No line stays selected, whatever is clicked.
    connect(list, &QListWidget::itemPressed, list, [list] { list->setCurrentRow(-1); });
    connect(list, &QListWidget::itemClicked, list, [list] { list->setCurrentRow(-1); });
    return list;
}

void TMain::BuildCommands(QWidget* client)
{
    auto* commands = new QWidget(client);
    commands->setObjectName("ModemCommandsPanel");
    commands->setGeometry(0, 0, ClientWidth, CommandsHeight);

    auto* buttonsPanel = new QWidget(commands);
    buttonsPanel->setObjectName("CommandBtnsPanel");
    buttonsPanel->setGeometry(0, 0, CommandButtonsWidth, CommandsHeight);
    auto* label = new QLabel("Modem Commands", buttonsPanel);
    label->setObjectName("ModemCommandsLabel");
    label->setFont(UiFontPx(16));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, 0, CommandButtonsWidth, 24);

    const int gridTop = 24;
    const int gridHeight = CommandsHeight - gridTop;
    // Rounded thirds that leave no gap. For the width of 319 the edges are 0, 106, 213 and 319, so
    // the columns are 106, 107 and 106 wide; for the height of 141 they are 0, 47, 94 and 141.
    // Each size is taken as the difference of two edges, which keeps neighbours touching.
    const auto edge = [](int i, int size) { return (i * size + 1) / 3; };
    // The three tables are read at the same row and column. A button moved in one must move in the
    // other two, or a member would point at a button that runs another command.
    QPushButton** cells[3][3] = {{&ConnectButton, &BootloaderButton, &SetAttenuationBtn},
                                 {&ResetBtn, &PowerToolOnBtn, &PowerToolOffBtn},
                                 {&ModemLogBtn, &SetToolPower26VBtn, &SetToolPower12VBtn}};
    QAction* actions[3][3] = {{ActionConnect, ActionModemBootloader, ActionSetAttenuation},
                              {ActionResetModem, ActionEnableToolPower, ActionDisableToolPower},
                              {ActionGetLogs, ActionToolPower26V, ActionToolPower12V}};
    const char* names[3][3] = {{"ConnectButton", "BootloaderButton", "SetAttenuationBtn"},
                               {"ResetBtn", "PowerToolOnBtn", "PowerToolOffBtn"},
                               {"ModemLogBtn", "SetToolPower26VBtn", "SetToolPower12VBtn"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QPushButton* button = ActionButton(actions[row][column], buttonsPanel, names[row][column]);
            button->setGeometry(edge(column, CommandButtonsWidth), gridTop + edge(row, gridHeight),
                                edge(column + 1, CommandButtonsWidth) - edge(column, CommandButtonsWidth),
                                edge(row + 1, gridHeight) - edge(row, gridHeight));
            *cells[row][column] = button;
        }
    }

    auto* progress = new QWidget(commands);
    progress->setObjectName("ProgressPanel");
    // The progress panel takes the rest of the width, 648 - 319 = 329 pixels, and the bar 329 - 2
    // * 40 = 249 of them.
    const int width = ClientWidth - CommandButtonsWidth;
    progress->setGeometry(CommandButtonsWidth, 0, width, CommandsHeight);
    ProgressBar = new TMarqueeBar(progress);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(ProgressMargin, 4, width - 2 * ProgressMargin, 17);
    ProgressBarListBox = new QListWidget(progress);
    ProgressBarListBox->setObjectName("ProgressBarListBox");
    ProgressBarListBox->setUniformItemSizes(true);
    ProgressBarListBox->setFrameShape(QFrame::NoFrame);
    // The 13px must stay equal to DetailItemHeight, because the list is sized for eight such
    // lines: 8 * 13 + 2 = 106 pixels, from 25 down to 131, which ends above the Stop button at 165
    // - 29 = 136.
    ProgressBarListBox->setStyleSheet("QListWidget::item { height: 13px; padding: 0px; }");
    ProgressBarListBox->setGeometry(4, 25, width - 8, 8 * DetailItemHeight + 2);
    StopBtn = ActionButton(ActionStop, progress, "StopBtn");
    StopBtn->setGeometry(ProgressMargin, CommandsHeight - 29, width - 2 * ProgressMargin, 25);
}

// Lays out a grid of three by three cells. The corners hold the four boxes, the left and right
// middle cells the vertical bars, the centre the Update Status button and the bottom middle cell
// the wireline; the top middle cell stays empty.
void TMain::BuildStatusArea(QWidget* client, int top, int height)
{
    ModemStatePanel = new QWidget(client);
    ModemStatePanel->setObjectName("ModemStatePanel");
    ModemStatePanel->setGeometry(0, top, ClientWidth, height);

    // Columns 50 % / 150 px / 50 %, rows 35 % / 75 px / 65 %.
    const int sideWidth = (ClientWidth - MiddleColumnWidth) / 2;
    // With the height of 387 the columns start at 0, 249 and 399 and the rows at 0, 109 and 184,
    // as 312 * 35 / 100 is cut from 109.2 to 109. The fourth entry is the outer edge, so `cell`
    // can take each size as a difference.
    const int columns[4] = {0, sideWidth, sideWidth + MiddleColumnWidth, ClientWidth};
    const int topRow = (height - MiddleRowHeight) * 35 / 100;
    const int rows[4] = {0, topRow, topRow + MiddleRowHeight, height};
    const auto cell = [&](int row, int column) {
        return QRect(columns[column], rows[row], columns[column + 1] - columns[column], rows[row + 1] - rows[row]);
    };

    // A framed box: background panel, white inner panel, bold title, the
    // detail list and an optional button at the bottom.
    const auto box = [&](QRect area, const char* backgroundName, std::uint32_t frame, const char* title,
                         QListWidget*& list, QAction* action, const char* buttonName, QPushButton** button) {
        // The frame is the five pixels of background left uncovered around the inner panel, so a
        // new colour for the background is a new colour for the frame.
        QWidget* background = Panel(ModemStatePanel, backgroundName, frame, area);
        QWidget* inner = Panel(background, "", White,
                               QRect(BoxFrame, BoxFrame, area.width() - 2 * BoxFrame, area.height() - 2 * BoxFrame));
        auto* label = new QLabel(title, inner);
        QFont bold = UiFontPx(13);
        bold.setBold(true);
        label->setFont(bold);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(0, 1, inner->width(), BoxLabelHeight);
        // The bottom strip is kept free for a button, and also when neither action nor button is
        // given, because the Computer box needs it for the lamps. That cell is 249 by 109, its
        // inner panel 239 by 99, and the list runs from 18 to 74.
        const int bottom = button || !action ? inner->height() - BoxButtonHeight : inner->height();
        list = MakeDetailsList(inner);
        list->setGeometry(0, BoxLabelHeight, inner->width(), bottom - BoxLabelHeight);
        if (button) {
            *button = ActionButton(action, inner, buttonName);
            (*button)->setGeometry(0, bottom, inner->width(), BoxButtonHeight);
        }
        return background;
    };

    ComputerStatusBackgroundPanel = box(cell(0, 0), "ComputerStatusBackgroundPanel", Black, "Computer",
                                        ComputerDetailsListBox, nullptr, nullptr, nullptr);
    // The lamps go into the strip that `box` left free. The inner panel is reached as the list's
    // parent, because `box` returns the background.
    CommIndicatorsPanel = new QWidget(ComputerDetailsListBox->parentWidget());
    CommIndicatorsPanel->setObjectName("CommIndicatorsPanel");
    const QWidget* computerInner = ComputerDetailsListBox->parentWidget();
    CommIndicatorsPanel->setGeometry(0, computerInner->height() - BoxButtonHeight, computerInner->width(),
                                     BoxButtonHeight);
    ToolStatusBackgroundPanel = box(cell(0, 2), "ToolStatusBackgroundPanel", White, "Tool", ToolDetailsListBox,
                                    ActionPingTool, "CheckToolBtn", &CheckToolBtn);
    UHModemStatusBackgroundPanel = box(cell(2, 0), "UHModemStatusBackgroundPanel", White, "Uphole Modem",
                                       UHModemDetailsListBox, ActionPingUH, "CheckUHBtn", &CheckUHBtn);
    DHModemStatusBackgroundPanel = box(cell(2, 2), "DHModemStatusBackgroundPanel", White, "Downhole Modem",
                                       DHModemDetailsListBox, ActionPingDH, "CheckDHBtn", &CheckDHBtn);
    // Plain button face until the first refresh colours them.
    for (QWidget* panel : {ToolStatusBackgroundPanel, UHModemStatusBackgroundPanel, DHModemStatusBackgroundPanel}) {
        // The Computer box is not in this loop and keeps the black it was made with.
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Button));
        panel->setPalette(palette);
    }

    // The vertical bars fill the height of the middle row, so each joins the box above it to the
    // box below. This one lies at x 110 to 136, the tool's begins at 399 + 110 = 509.
    const QRect uhArrowCell = cell(1, 0);
    UHModemArrowPanel = Panel(ModemStatePanel, "UHModemArrowPanel", Silver,
                              QRect(uhArrowCell.left() + VerticalBarLeft, uhArrowCell.top(), BarThickness,
                                    uhArrowCell.height()));
    const QRect toolArrowCell = cell(1, 2);
    ToolArrowPanel = Panel(ModemStatePanel, "ToolArrowPanel", Silver,
                           QRect(toolArrowCell.left() + VerticalBarLeft, toolArrowCell.top(), BarThickness,
                                 toolArrowCell.height()));

    // The centre cell of 150 by 75 is reduced to a button of 134 by 35.
    const QRect middle = cell(1, 1);
    UpdateStatusBtn = ActionButton(ActionUpdateStatus, ModemStatePanel, "UpdateStatusBtn");
    UpdateStatusBtn->setGeometry(middle.adjusted(8, 20, -8, -20));

    // The horizontal bar is as wide as the middle column and so touches both modem boxes. It
    // starts at 184 + 87 = 271, and the wireline list four pixels below it, at 271 + 26 + 4 = 301.
    const QRect wire = cell(2, 1);
    DHModemArrowPanel = Panel(ModemStatePanel, "DHModemArrowPanel", Silver,
                              QRect(wire.left(), wire.top() + WirelineBarTop, wire.width(), BarThickness));
    WirelineDetailsListBox = MakeDetailsList(ModemStatePanel);
    WirelineDetailsListBox->setGeometry(wire.left(), wire.top() + WirelineBarTop + BarThickness + 4, wire.width(),
                                        3 * DetailItemHeight);
}

// MainPresenter must exist before this call, because the indicator is built on a connection state
// reached through it.
void TMain::BindStatusBoxes(TWirelinePresenter& presenter)
{
    // The lamps follow the link's own tracker; only the window knows Qt.
    Indicator = std::make_unique<TCommIndicator>(
        MainPresenter->Lintrel()->Connections().ActiveConnection().ConnectionState());
    Indicator->Build(CommIndicatorsPanel);
    presenter.SetComputerListBox(ComputerDetailsListBox);
    presenter.SetWirelineListBox(WirelineDetailsListBox);
    presenter.SetUHModemBox(UHModemDetailsListBox, UHModemStatusBackgroundPanel, UHModemArrowPanel);
    presenter.SetDHModemBox(DHModemDetailsListBox, DHModemStatusBackgroundPanel, DHModemArrowPanel);
    presenter.SetToolBox(ToolDetailsListBox, ToolStatusBackgroundPanel, ToolArrowPanel);
    BindActions(presenter);
}

// The presenter gets the actions and not the buttons: when it disables an action, the handler set
// in ActionButton disables the button as well.
void TMain::BindActions(TWirelinePresenter& presenter)
{
    presenter.BindConnectActions(ActionConnect, ActionStop);
    presenter.BindModemActions(ActionUpdateStatus, ActionResetModem, ActionGetLogs);
    presenter.BindToolPowerActions(ActionEnableToolPower, ActionDisableToolPower, ActionToolPower26V,
                                   ActionToolPower12V);
    presenter.BindDialogActions(ActionModemBootloader, ActionSetAttenuation);
    presenter.BindPingActions(ActionPingUH, ActionPingDH, ActionPingTool);
}

void TMain::UpdateLabelsTimerTimer()
{
    // Shutdown frees the presenter, so a call that comes later has nothing to refresh.
    if (!MainPresenter) return;
    MainPresenter->PostRequest(ERequest::Refresh);
    // No command queued or running: a full bar would read as work going on,
    // or as success after a failure. Rested from here, so the modem thread
    // never waits for it.
    const bool barBusy = ProgressBar->maximum() == ProgressBar->minimum() ||
                         ProgressBar->value() != ProgressBar->minimum();
    // An empty range counts as busy, since Qt draws 0 to 0 as a moving bar, and so does a value
    // off the minimum: in a range of 0 to 100, both 40 and a leftover 100 are busy and 0 is at
    // rest. Testing the bar first avoids resting one that already rests.
    TLintrelActor* lintrel = MainPresenter->Lintrel();
    if (barBusy && lintrel && !lintrel->HasItems()) MainPresenter->ProgressView().Rest();
}

// Ignoring the event keeps the window open while a dialog's call is still on the stack; by then
// DialogsGone has either scheduled another close or given up. Once ShutDown is set, the dialogs
// are not asked about again.
void TMain::closeEvent(QCloseEvent* event)
{
    if (!ShutDown && !DialogsGone()) {
        event->ignore();
        return;
    }
    Shutdown();
    QMainWindow::closeEvent(event);
}

// Returns true when the shutdown may go ahead. A first close that finds a dialog dismisses it and
// still returns false, as the dialog's own call has yet to return; the scheduled close() then
// comes back here through closeEvent and tests again.
bool TMain::DialogsGone()
{
    // A command may wait in a dialog shown for it, deep in this thread's
    // stack: the shutdown would wait for the modem thread, which waits for
    // this thread. Or a call is still in a loop of its own (a dialog just
    // dismissed, its loop not yet returned): the shutdown would free what it
    // returns into. Dismiss the dialogs (and any that opens from now on) and
    // close again once the call has returned.
    if (!Dismisser) Dismisser = std::make_unique<TDialogDismisser>();
    const bool dialogs = TDialogDismisser::DismissOpenDialogs();
    // The three tests cover a dialog dismissed just now, a call still inside a nested loop and a
    // modal widget that is still up. On success the dismisser is kept, so that no dialog opens
    // while Shutdown serves queued calls.
    if (!dialogs && !CloseRetry.InCall() && !QApplication::activeModalWidget()) {
        CloseRetry.Reset();
        return true;
    }
    // Given up: the window stays, and the dialogs opened from now on are the operator's again.
    if (!CloseRetry.Schedule(MainPresenter ? &MainPresenter->SoftwareLog() : nullptr, [this] { close(); }))
        Dismisser.reset();
    return false;
}

// Reached from closeEvent, from RunProgram after the event loop and from the destructor; the first
// call does the work and later ones return.
void TMain::Shutdown()
{
    if (ShutDown) return;
    // Set before the work starts, because ServeUntil runs queued calls on this thread and a
    // Shutdown nested in one of them has to return at once.
    ShutDown = true;
    // Done while the presenter still exists, as the indicator was built on a connection state
    // reached through it. The object itself is freed further down.
    if (Indicator) Indicator->Reset();
    // The reference is used again after the presenter is freed, so the log must outlive the
    // presenter. RunProgram stops the logs after this method has returned.
    TLogFile& log = MainPresenter->SoftwareLog();
    MainPresenter->PostRequest(ERequest::Stop);
    log.Info("Program Ended", Source, __LINE__);
    MainPresenter->Terminate();
    // The presenter's refresh and the commands' progress lines wait on this
    // thread: run only those queued calls until the presenter has ended.
    auto* queued = dynamic_cast<qvp::TQueuedUiDispatcher*>(qvp::InstalledUiDispatcher());
    // Without a queued dispatcher, or on another thread, this step is skipped and WaitFor does all
    // the waiting.
    if (queued && queued->IsUiThread()) queued->ServeUntil([this] { return MainPresenter->IsFinished(); });
    MainPresenter->WaitFor();
    MainPresenter.reset();
    Indicator.reset();

    std::string reason;
    // A failed send is logged with its reason and the program still ends; it is not tried again
    // here.
    if (qvp::SendToSurveyProgram(qvp::HandBackMessage, reason))
        log.Info("Survey program told to take the tool back", Source, __LINE__);
    else
        log.Info("Nothing sent to the survey program: " + reason, Source, __LINE__);
}

}  // namespace Telvinar
