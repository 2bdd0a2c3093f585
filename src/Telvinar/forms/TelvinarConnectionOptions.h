#pragma once
// The utility's connection dialog: USB or a serial port of this computer,
// opened with Connect, closed with Disconnect. Shown modally by the modem
// thread's connect commands when the USB device search found nothing; its
// outcome is read from the link afterwards.
#include <string>

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TRadioGroup;

namespace Telvinar {

class TConnections;

class TConnectionOptions : public QDialog {
public:
    static constexpr int ClientWidth = 299;
    static constexpr int ClientHeight = 152;
    static constexpr int ButtonRowHeight = 41;
    static constexpr int UsbItem = 0;
    static constexpr int SerialItem = 1;

    TConnectionOptions(QWidget* owner, TConnections& connections);
    ~TConnectionOptions() override;

    // Makes this dialog the one the connect commands show.
    static void Install();

    void FormShow();
    void ConnectionTypeSelectClick();
    void ConnectBtnClick();
    void DisconnectBtnClick();
    void CancelBtnClick();
    // Refills the port list (also on every device arrival or removal while open).
    void DeviceChanged(const std::string& devicePath);
    void ShowCurrentConnection();
    bool ConnectSelected();

    TRadioGroup* ConnectionTypeSelect;
    QLabel* ComPortSelectLabel;
    QComboBox* ComPortSelect;
    QPushButton* ConnectBtn;
    QPushButton* DisconnectBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TConnections& Connections;
    int Subscription = 0;
};

}  // namespace Telvinar
