/*
 * Lets the operator choose the link, the modem power and one command, and returns that command's
 * code. Execute blocks in exec; each show loads the controls from Manager, and a click writes the
 * chosen link or power back to Manager, stores Code and closes the dialog. The dialog runs no
 * command itself, it only hands back the code. The port list is rebuilt at each show and each time
 * the watcher reports a device change. Manager and Watcher are held by reference and must outlive
 * the dialog.
 */
#include "gui/Forms/ConnectionOptions.h"

#include <algorithm>

#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QPushButton>

#include "core/MainServices/ConnectionOptionsTarget.h"
#include "core/MainServices/IMainDialogs.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "gui/QtPlatform/WordWrapButton.h"
#include "platform/DeviceWatcher.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SerialPort.h"
#include "platform/UiServices.h"

namespace {

constexpr const char* TagProperty = "Tag";
constexpr int Margin = 8;
constexpr int LeftWidth = TConnectionOptions::RightLeft;
constexpr int CaptionHeight = 16;
constexpr int CommandHeight = 36;  // two lines of a wrapped caption

// The left edge of column `i` of `columns` equal columns over `width`, rounded
// to the nearest pixel, so the columns meet without a gap.
int ColumnEdge(int i, int columns, int width) { return (i * width + columns / 2) / columns; }

}  // namespace

TConnectionOptions::TPortLister TConnectionOptions::SystemPorts()
{
    return [] { return qvp::TSerialPort::EnumSerialDevices(); };
}

TConnectionOptions::TConnectionOptions(QWidget* owner, IConnectionOptionsTarget& connectionManager,
                                       qvp::IDeviceWatcher& watcher, TPortLister ports)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Manager(connectionManager),
      Watcher(watcher), Ports(std::move(ports))
{
    setObjectName("ConnectionOptions");
    setWindowTitle("Connection Options");
    setFont(UiFont(8));
    setFixedSize(ClientWidth, ClientHeight);

    // Left: the link.
    ConnectionTypeSelect = new TRadioGroup("Select a connection type", {"USB (FTDI D2XX)", "Serial Port"}, 1, this);
    ConnectionTypeSelect->setObjectName("ConnectionTypeSelect");
    ConnectionTypeSelect->setGeometry(Margin, 4, LeftWidth - 2 * Margin, 84);
    ConnectionTypeSelect->SetItemIndex(UsbItem);
    // The handler uses ComPortSelect, which is created just below, so it must not run before then.
    ConnectionTypeSelect->OnClick = [this] { ConnectionTypeSelectClick(); };

    ComPortSelectLabel = new QLabel("Select your serial port:", this);
    ComPortSelectLabel->setObjectName("ComPortSelectLabel");
    ComPortSelectLabel->setGeometry(Margin, 96, LeftWidth - 2 * Margin, CaptionHeight);

    ComPortSelect = new QComboBox(this);
    ComPortSelect->setObjectName("ComPortSelect");
    ComPortSelect->setEditable(false);
    ComPortSelect->setGeometry(Margin, 114, LeftWidth - 2 * Margin, 26);

    // Right: two command rows of three, the power group and its button.
    const auto row = [&](int top) {
        // Capture by value is needed: top belongs to the outer call, which has ended by the time
        // the inner lambda runs.
        return [=](int column) {
            const int left = LeftWidth + ColumnEdge(column, 3, RightWidth);
            return QRect(left, top, LeftWidth + ColumnEdge(column + 1, 3, RightWidth) - left, CommandHeight);
        };
    };
    ToolCommandsLabel = new QLabel("Tool Commands:", this);
    ToolCommandsLabel->setObjectName("ToolCommandsLabel");
    ToolCommandsLabel->setGeometry(LeftWidth, 4, RightWidth, CaptionHeight);
    const auto toolRow = row(4 + CaptionHeight + 2);
    ResyncToolBtn = CommandButton("ResyncToolBtn", "Resynch With Tool", IMainDialogs::CodeResynchronize, toolRow(0));
    GetToolDigestBtn = CommandButton("GetToolDigestBtn", "Get Tool Digest", IMainDialogs::CodeToolDigest, toolRow(1));
    SystemInfoBtn = CommandButton("SystemInfoBtn", "Get System Info", IMainDialogs::CodeSystemInfo, toolRow(2));

    // QRect's bottom is the last pixel row inside: the tool row covers 22 to 57, so the modem
    // label starts at 62, after a gap of 4 pixels.
    const int modemTop = toolRow(0).bottom() + 5;
    ModemCommandsLabel = new QLabel("Modem Commands:", this);
    ModemCommandsLabel->setObjectName("ModemCommandsLabel");
    ModemCommandsLabel->setGeometry(LeftWidth, modemTop, RightWidth, CaptionHeight);
    const auto modemRow = row(modemTop + CaptionHeight + 2);
    ModemStatusBtn = CommandButton("ModemStatusBtn", "Get Status", IMainDialogs::CodeModemStatus, modemRow(0));
    ResetModemBtn = CommandButton("ResetModemBtn", "Reset", IMainDialogs::CodeModemReset, modemRow(1));
    DiagnosticsBtn = CommandButton("DiagnosticsBtn", "Diagnostics", IMainDialogs::CodeDiagnostics, modemRow(2));

    const int powerTop = modemRow(0).bottom() + 5;
    const int powerWidth = RightWidth * 2 / 3;
    const int powerHeight = ClientHeight - ButtonRowHeight - 4 - powerTop;
    // The captions must stay in the order of PowerOffItem, Power12VItem and Power26VItem, by which
    // FormShow and the update button address them.
    ModemPowerLevelRadioGroup = new TRadioGroup("Modem Power To Tool", {"Off", "12 V", "26.5 V"}, 3, this);
    ModemPowerLevelRadioGroup->setObjectName("ModemPowerLevelRadioGroup");
    ModemPowerLevelRadioGroup->setGeometry(LeftWidth, powerTop, powerWidth, powerHeight);
    // Narrow margins, so that "26.5 V" fits its third of the group.
    ModemPowerLevelRadioGroup->layout()->setContentsMargins(4, 2, 2, 2);
    ModemPowerLevelRadioGroup->layout()->setSpacing(2);
    UpdateModemPowerButton = new TWordWrapButton("Update Power", this);
    UpdateModemPowerButton->setObjectName("UpdateModemPowerButton");
    UpdateModemPowerButton->setAutoDefault(false);
    UpdateModemPowerButton->setGeometry(LeftWidth + powerWidth + 4, powerTop + 6, RightWidth - powerWidth - 4,
                                        powerHeight - 6);
    connect(UpdateModemPowerButton, &QPushButton::clicked, this, [this] { UpdateModemPowerButtonClick(); });

    // Bottom: three equal columns over the whole width.
    const auto bottom = [&](int column) {
        // A width is the difference of two edges, so rounding leaves no gap: over 100 pixels the
        // edges 0, 33, 67 and 100 give widths of 33, 34 and 33.
        const int left = ColumnEdge(column, 3, ClientWidth);
        return QRect(left, ClientHeight - ButtonRowHeight, ColumnEdge(column + 1, 3, ClientWidth) - left,
                     ButtonRowHeight);
    };
    ConnectBtn = CommandButton("ConnectBtn", "Connect", IMainDialogs::CodeConnect, bottom(0));
    DisconnectBtn = CommandButton("DisconnectBtn", "Disconnect", IMainDialogs::CodeDisconnect, bottom(1));
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setAutoDefault(false);
    CancelBtn->setGeometry(bottom(2));
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    // Key preview: the dialog sees the keys of every control first.
    installEventFilter(this);
    // Finds nested children too, but only those that exist now, so this must follow the creation
    // of the last control.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    Subscription = Watcher.Subscribe([this](qvp::EDeviceChange, const std::string&) { ComPortDeviceChanged(); });
}

// The callback holds this, so it must be gone before the dialog is.
TConnectionOptions::~TConnectionOptions() { Watcher.Unsubscribe(Subscription); }

QPushButton* TConnectionOptions::CommandButton(const char* name, const char* caption, int tag, const QRect& place)
{
    auto* button = new TWordWrapButton(caption, this);
    button->setObjectName(name);
    button->setProperty(TagProperty, tag);
    // Enter is "Connect" whichever button has the focus.
    button->setAutoDefault(false);
    button->setGeometry(place);
    connect(button, &QPushButton::clicked, this, [this, button] { ConnectionFormBtnClick(button); });
    return button;
}

// Code was set by a click handler or by reject before exec returned; exec's own result is not
// used.
int TConnectionOptions::Execute()
{
    exec();
    return Code;
}

void TConnectionOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Setting the index from code is followed by an explicit ConnectionTypeSelectClick, so the port
// box is enabled to match. The low-power setting is asked for only when power is wanted at all.
void TConnectionOptions::FormShow()
{
    ConnectionTypeSelect->SetItemIndex(Manager.IsSerialConnection() ? SerialItem : UsbItem);
    ConnectionTypeSelectClick();
    RefreshPortList();
    if (!Manager.GetWantedPower())
        ModemPowerLevelRadioGroup->SetItemIndex(PowerOffItem);
    else
        ModemPowerLevelRadioGroup->SetItemIndex(Manager.GetWantedLowPower() ? Power12VItem : Power26VItem);
}

void TConnectionOptions::RefreshPortList()
{
    ComPortSelect->clear();
    std::vector<std::string> ports = Ports();
    // The serial port in use is offered even when this computer does not
    // list it as a serial device (a pseudo-terminal named on the command
    // line): the commands must be able to go to the link the program has.
    const std::string inUse = Manager.IsSerialConnection() ? Manager.ConnectionPortName() : std::string();
    // upper_bound needs the ports in ascending order and keeps them so: /dev/pts/3 goes in before
    // /dev/ttyUSB0.
    if (!inUse.empty() && std::find(ports.begin(), ports.end(), inUse) == ports.end())
        ports.insert(std::upper_bound(ports.begin(), ports.end(), inUse), inUse);
    for (const auto& path : ports) ComPortSelect->addItem(QString::fromStdString(path));
    // Only the port in use is chosen; otherwise nothing is.
    ComPortSelect->setCurrentIndex(ComPortSelect->findText(QString::fromStdString(Manager.ConnectionPortName())));
}

void TConnectionOptions::ComPortDeviceChanged()
{
    // A port the operator has chosen stays chosen while it is still there.
    const QString chosen = ComPortSelect->currentIndex() < 0 ? QString() : ComPortSelect->currentText();
    // The refresh empties the box and selects the port in use, which is why the choice was saved
    // first. If the chosen port has gone, the refresh's selection stands.
    RefreshPortList();
    const int index = chosen.isEmpty() ? -1 : ComPortSelect->findText(chosen);
    if (index >= 0) ComPortSelect->setCurrentIndex(index);
}

void TConnectionOptions::ConnectionTypeSelectClick()
{
    ComPortSelect->setEnabled(ConnectionTypeSelect->ItemIndex() == SerialItem);
}

// A command button hands the selected link to Manager before its code is returned, so the command
// goes to the link shown. With Serial Port selected and no port chosen, the dialog asks for one
// and stays open, changing nothing. A null sender applies the link and leaves the dialog open.
void TConnectionOptions::ConnectionFormBtnClick(QPushButton* sender)
{
    if (ConnectionTypeSelect->ItemIndex() == SerialItem) {
        if (ComPortSelect->currentIndex() < 0) {
            if (auto* dialogs = qvp::InstalledUserDialogs())
                (void)dialogs->MessageBox("Select a port", windowTitle().toStdString(), qvp::mb::Ok);
            return;
        }
        Manager.UseSerialConnection(ComPortSelect->currentText().toStdString());
    } else {
        Manager.UseD2XXConnection();
    }
    if (!sender) return;
    Code = sender->property(TagProperty).toInt();
    accept();
}

// SetWantedPower gets on and low: Off gives false, false; 12 V gives true, true; 26.5 V gives
// true, false. The link choice is not passed on here.
void TConnectionOptions::UpdateModemPowerButtonClick()
{
    const int index = ModemPowerLevelRadioGroup->ItemIndex();
    Manager.SetWantedPower(index != PowerOffItem, index == Power12VItem);
    Code = IMainDialogs::CodeUpdatePower;
    accept();
}

void TConnectionOptions::CancelBtnClick() { reject(); }

// Escape, Cancel and the window's close all end here, so an old Code cannot be returned.
void TConnectionOptions::reject()
{
    Code = IMainDialogs::CodeCancel;
    QDialog::reject();
}

bool TConnectionOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The port list's open drop-down is a window of its own and takes its own Enter.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && widget && widget->window() == this) {
            // Enter acts as Connect from any control in this window; returning true consumes the
            // key, so the focused control does not act on it as well.
            ConnectionFormBtnClick(ConnectBtn);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
