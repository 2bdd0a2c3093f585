/*
 * Lets the user choose between the USB link and a serial port, then applies the choice to the
 * active connection. The widgets are filled from that connection on construction and again on each
 * show, while device changes refill only the port list. Connect first selects the link type and
 * then opens it; Disconnect closes the link, and Cancel leaves it alone. The device subscription
 * spans the dialog's life, from the end of the constructor to the destructor.
 */
#include "Telvinar/forms/TelvinarConnectionOptions.h"

#include <exception>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "Telvinar/Connection/Connections.h"
#include "Telvinar/Connection/UtilityDialogs.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "platform/DeviceWatcher.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace Telvinar {

TConnectionOptions::TConnectionOptions(QWidget* owner, TConnections& connections)
    : QDialog(owner), Connections(connections)
{
    setObjectName("ConnectionOptions");
    setWindowTitle("Connection Options");
    setFixedSize(ClientWidth, ClientHeight);

    ConnectionTypeSelect = new TRadioGroup("Select a connection type", {"USB (FTDI D2XX)", "Serial Port"}, 2, this);
    ConnectionTypeSelect->setObjectName("ConnectionTypeSelect");
    ConnectionTypeSelect->setGeometry(8, 4, ClientWidth - 16, 50);
    ConnectionTypeSelect->SetItemIndex(UsbItem);
    ConnectionTypeSelect->OnClick = [this] { ConnectionTypeSelectClick(); };

    ComPortSelectLabel = new QLabel("Select your serial port:", this);
    ComPortSelectLabel->setObjectName("ComPortSelectLabel");
    ComPortSelectLabel->setGeometry(8, 60, ClientWidth - 16, 16);

    ComPortSelect = new QComboBox(this);
    ComPortSelect->setObjectName("ComPortSelect");
    // Its text may differ from the item chosen.
    ComPortSelect->setEditable(true);
    ComPortSelect->setInsertPolicy(QComboBox::NoInsert);
    ComPortSelect->setGeometry(8, 78, ClientWidth - 16, 26);

    // The bottom row in equal thirds, each edge rounded to the nearest pixel.
    const int top = ClientHeight - ButtonRowHeight;
    // With a width of 299 the edges are 0, 100, 199 and 299, giving buttons of 100, 99 and 100
    // pixels. Taking each width as the difference of two edges leaves no gap or overlap.
    const auto edge = [](int i) { return (i * ClientWidth + 1) / 3; };
    const auto button = [&](const char* name, const char* caption, int column) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(edge(column), top, edge(column + 1) - edge(column), ButtonRowHeight);
        return b;
    };
    ConnectBtn = button("ConnectBtn", "Connect", 0);
    DisconnectBtn = button("DisconnectBtn", "Disconnect", 1);
    CancelBtn = button("CancelBtn", "Cancel", 2);
    connect(ConnectBtn, &QPushButton::clicked, this, [this] { ConnectBtnClick(); });
    connect(DisconnectBtn, &QPushButton::clicked, this, [this] { DisconnectBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    // Subscribed only once the widgets exist, because the handler refills ComPortSelect. The
    // number returned is kept for the destructor.
    Subscription = Connections.DeviceWatcher().Subscribe(
        [this](qvp::EDeviceChange, const std::string& path) { DeviceChanged(path); });
    ShowCurrentConnection();
}

// The handler holds this dialog's address, so it must be withdrawn before the dialog is gone.
TConnectionOptions::~TConnectionOptions() { Connections.DeviceWatcher().Unsubscribe(Subscription); }

void TConnectionOptions::Install()
{
    // The dialog lives on the stack for one modal run; its destructor then ends the subscription.
    TUtilityDialogs::InstallConnectionOptions([](TConnections& connections) {
        TConnectionOptions dialog(nullptr, connections);
        dialog.exec();
    });
}

void TConnectionOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TConnectionOptions::FormShow() { ShowCurrentConnection(); }

void TConnectionOptions::ShowCurrentConnection()
{
    TActiveConnection& active = Connections.ActiveConnection();
    ConnectionTypeSelect->SetItemIndex(active.IsD2XX() ? UsbItem : SerialItem);
    // Called directly so that the port box's enabled state matches the type just set, without
    // relying on SetItemIndex to raise OnClick.
    ConnectionTypeSelectClick();
    const QString port = QString::fromStdString(active.GetCommunicator().PortName());
    ComPortSelect->setCurrentIndex(ComPortSelect->findText(port));
    // Set before DeviceChanged, which carries the edit text over the refill; the other way round
    // the list would be refilled around the old text.
    ComPortSelect->setEditText(port.isEmpty() ? QString("Select a port") : port);
    DeviceChanged("");
}

void TConnectionOptions::DeviceChanged(const std::string&)
{
    // Saved first, since clearing the combo box empties its edit text, and adding to an empty one
    // can select the first item. That is also why the index and then the text are put back at the
    // end.
    const QString text = ComPortSelect->currentText();
    ComPortSelect->clear();
    try {
        for (const auto& path : Connections.SerialPorts()) ComPortSelect->addItem(QString::fromStdString(path));
    } catch (const std::exception&) {
        // The list stays as far as it was filled.
    }
    // Refilled: the text stays, no item is chosen.
    ComPortSelect->setCurrentIndex(-1);
    ComPortSelect->setEditText(text);
}

void TConnectionOptions::ConnectionTypeSelectClick()
{
    ComPortSelect->setEnabled(ConnectionTypeSelect->ItemIndex() == SerialItem);
}

bool TConnectionOptions::ConnectSelected()
{
    TActiveConnection& active = Connections.ActiveConnection();
    // Any item other than SerialItem, including no selection, means USB and needs no port.
    if (ConnectionTypeSelect->ItemIndex() != SerialItem) {
        active.UseD2XX();
        return true;
    }
    // The chosen item decides, not the edit text: the box may show a port name while the index is
    // -1, and that gives an empty port and the message below.
    const int index = ComPortSelect->currentIndex();
    const std::string port = index < 0 ? std::string() : ComPortSelect->itemText(index).toStdString();
    if (port.empty()) {
        if (auto* dialogs = qvp::InstalledUserDialogs())
            (void)dialogs->MessageBox("Select a Port!", windowTitle().toStdString(), qvp::mb::Ok);
        return false;
    }
    active.UseSerialPort(port);
    return true;
}

void TConnectionOptions::ConnectBtnClick()
{
    // Without a port the dialog stays open so that the user can pick one; nothing has been changed
    // on the connection by then.
    if (!ConnectSelected()) return;
    // Closed whatever the connect gave: the calling command reports it.
    (void)Connections.ActiveConnection().bConnect();
    accept();
}

void TConnectionOptions::DisconnectBtnClick()
{
    (void)Connections.ActiveConnection().bDisconnect();
    accept();
}

void TConnectionOptions::CancelBtnClick() { reject(); }

}  // namespace Telvinar
