#pragma once
// The survey program's "Connection Options" dialog: the link to the tool (USB
// or a serial port of this computer, whose list follows devices being plugged
// in and pulled out) and the connection command to run on it. Before it
// closes on a command it has told the connection manager which link to use,
// or for "Update Power" the wanted power to the tool; the manager carries the
// command out after the dialog has closed. User-interface thread only.
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class IConnectionOptionsTarget;
class QComboBox;
class QLabel;
class QPushButton;
class TRadioGroup;

namespace qvp {
class IDeviceWatcher;
}

class TConnectionOptions : public QDialog {
public:
    // The serial devices to offer, sorted.
    using TPortLister = std::function<std::vector<std::string>()>;

    static constexpr int ClientWidth = 496;
    static constexpr int RightWidth = 282;  // the command rows and the power group
    static constexpr int RightLeft = ClientWidth - 8 - RightWidth;
    static constexpr int ClientHeight = 217;
    static constexpr int ButtonRowHeight = 41;
    static constexpr int UsbItem = 0;
    static constexpr int SerialItem = 1;
    static constexpr int PowerOffItem = 0;
    static constexpr int Power12VItem = 1;
    static constexpr int Power26VItem = 2;

    // The serial devices of this computer (the tty class of sysfs).
    static TPortLister SystemPorts();

    TConnectionOptions(QWidget* owner, IConnectionOptionsTarget& connectionManager, qvp::IDeviceWatcher& watcher,
                       TPortLister ports = SystemPorts());
    ~TConnectionOptions() override;

    // Shows the dialog modally; the code of the command that closed it.
    int Execute();
    // The code of the last closing command; 0 after Cancel.
    int CommandCode() const { return Code; }

    void RefreshPortList();
    void FormShow();
    void ConnectionTypeSelectClick();
    void ConnectionFormBtnClick(QPushButton* sender);
    void UpdateModemPowerButtonClick();
    void CancelBtnClick();
    void ComPortDeviceChanged();

    TRadioGroup* ConnectionTypeSelect;
    QLabel* ComPortSelectLabel;
    QComboBox* ComPortSelect;
    QLabel* ToolCommandsLabel;
    QPushButton* ResyncToolBtn;
    QPushButton* GetToolDigestBtn;
    QPushButton* SystemInfoBtn;
    QLabel* ModemCommandsLabel;
    QPushButton* ModemStatusBtn;
    QPushButton* ResetModemBtn;
    QPushButton* DiagnosticsBtn;
    TRadioGroup* ModemPowerLevelRadioGroup;
    QPushButton* UpdateModemPowerButton;
    QPushButton* ConnectBtn;
    QPushButton* DisconnectBtn;
    QPushButton* CancelBtn;

    // Escape and the window's close: as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Sees every key of the dialog's controls first: Enter is "Connect".
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* CommandButton(const char* name, const char* caption, int tag, const QRect& place);

    IConnectionOptionsTarget& Manager;
    qvp::IDeviceWatcher& Watcher;
    TPortLister Ports;
    int Subscription = 0;
    int Code = 0;
};
