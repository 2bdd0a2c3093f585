// The survey program's connection options dialog offscreen, with a connection
// manager that records what the dialog tells it, a device watcher the test
// drives and the port list read from a sysfs tree in a temporary folder.
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/MainServices/ConnectionOptionsTarget.h"
#include "core/MainServices/IMainDialogs.h"
#include "gui/Forms/ConnectionOptions.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SerialPort.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The connection manager's side of the dialog: the current link it reports,
// and every call the dialog makes, in order.
class TRecordingManager : public IConnectionOptionsTarget {
public:
    // The defaults describe a USB link with high power. A test changes these fields before it
    // opens the dialog, which takes its first selections from them.
    bool Serial = false;
    std::string Port;
    bool Power = true;
    bool LowPower = false;
    // Each call is kept as text with its arguments, so comparing the list checks number, order and
    // values at once, and an empty list means the dialog changed nothing.
    std::vector<std::string> Calls;

    bool IsSerialConnection() override { return Serial; }
    std::string ConnectionPortName() override { return Port; }
    void UseD2XXConnection() override { Calls.push_back("UseD2XXConnection"); }
    void UseSerialConnection(const std::string& portName) override
    {
        Calls.push_back("UseSerialConnection(" + portName + ")");
    }
    bool GetWantedPower() override { return Power; }
    bool GetWantedLowPower() override { return LowPower; }
    // The low-power flag is written down as a voltage even when the power is off, so (false,
    // false) is recorded as "SetWantedPower(off, 26.5)".
    void SetWantedPower(bool power, bool lowPower) override
    {
        Calls.push_back(std::string("SetWantedPower(") + (power ? "on" : "off") + ", " + (lowPower ? "12" : "26.5") +
                        ")");
    }
};

// Returns the entries in the order shown, so a comparison checks the sorting too.
QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

// The dialog is declared last and so destroyed first, while the manager, the watcher and the
// message script it was given still exist.
class ConnectionOptionsDialog : public ::testing::Test {
protected:
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs messages;
    qvp::TUiServicesScope services{&dispatcher, &messages};
    TTempDir sysfs;
    TFakeDeviceWatcher watcher;
    TRecordingManager manager;
    std::unique_ptr<TConnectionOptions> dialog;

    // Two serial devices exist before the dialog opens; tests that need others add them later.
    ConnectionOptionsDialog()
    {
        AddSerialDevice("ttyUSB0");
        AddSerialDevice("ttyUSB1");
        // Present in the tty class but no serial port: never listed.
        fs::create_directories(sysfs.Path() / "tty1");
    }
    // An answer prepared for a question that never came fails the test here. This body runs before
    // the members are destroyed.
    ~ConnectionOptionsDialog() override { EXPECT_EQ(messages.UnusedAnswers(), 0u); }

    // The "device" entry is what makes a name count as a serial port: "ttyUSB0" with it is listed
    // as "/dev/ttyUSB0". Changing the tree does not tell the dialog; the test must also announce
    // the change through the watcher.
    void AddSerialDevice(const std::string& name) { fs::create_directories(sysfs.Path() / name / "device"); }
    void RemoveSerialDevice(const std::string& name) { fs::remove_all(sysfs.Path() / name); }

    // Uses show and not exec, so the test keeps control and can click, look and read the result
    // itself. The manager's fields must be set before this call.
    TConnectionOptions& Open()
    {
        // The port lister runs again after this method has returned, whenever a device is
        // announced, so it holds its own copy of the folder.
        const std::string folder = sysfs.Path().string();
        dialog = std::make_unique<TConnectionOptions>(nullptr, manager, watcher, [folder] {
            return qvp::TSerialPort::EnumSerialDevices(folder);
        });
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }
};

}  // namespace

TEST_F(ConnectionOptionsDialog, ControlsInTheirPlacesWithCaptionsThatFit)
{
    TConnectionOptions& d = Open();
    EXPECT_EQ(d.objectName(), "ConnectionOptions");
    EXPECT_EQ(d.windowTitle(), "Connection Options");
    EXPECT_EQ(d.ConnectionTypeSelect->title(), "Select a connection type");
    EXPECT_EQ(d.ConnectionTypeSelect->Button(0)->text(), "USB (FTDI D2XX)");
    EXPECT_EQ(d.ConnectionTypeSelect->Button(1)->text(), "Serial Port");
    EXPECT_EQ(d.ComPortSelectLabel->text(), "Select your serial port:");
    EXPECT_FALSE(d.ComPortSelect->isEditable());
    EXPECT_EQ(d.ModemPowerLevelRadioGroup->title(), "Modem Power To Tool");
    // An assertion and not an expectation, because the buttons up to index 2 are used below.
    ASSERT_EQ(d.ModemPowerLevelRadioGroup->Count(), 3);
    // The three power choices side by side.
    EXPECT_LT(d.ModemPowerLevelRadioGroup->Button(0)->x(), d.ModemPowerLevelRadioGroup->Button(1)->x());
    EXPECT_LT(d.ModemPowerLevelRadioGroup->Button(1)->x(), d.ModemPowerLevelRadioGroup->Button(2)->x());

    // The right-hand part, 282 pixels wide: two rows of three commands, the
    // power group over two thirds of it and "Update Power" beside it.
    const int right = TConnectionOptions::RightLeft;
    // Row and column give the place in the grid: a third of 282 is 94, so the columns start 0, 94
    // and 188 pixels into the right-hand part.
    const struct {
        QPushButton* button;
        const char* caption;
        int row, column;
    } commands[] = {{d.ResyncToolBtn, "Resynch With Tool", 0, 0}, {d.GetToolDigestBtn, "Get Tool Digest", 0, 1},
                    {d.SystemInfoBtn, "Get System Info", 0, 2},   {d.ModemStatusBtn, "Get Status", 1, 0},
                    {d.ResetModemBtn, "Reset", 1, 1},             {d.DiagnosticsBtn, "Diagnostics", 1, 2}};
    for (const auto& c : commands) {
        EXPECT_EQ(c.button->text(), c.caption);
        EXPECT_NEAR(c.button->x(), right + c.column * TConnectionOptions::RightWidth / 3.0, 1.0) << c.caption;
        EXPECT_NEAR(c.button->width(), TConnectionOptions::RightWidth / 3.0, 1.0) << c.caption;
        // No height is fixed here; each button is compared with the first one of its row.
        EXPECT_EQ(c.button->y(), c.row == 0 ? d.ResyncToolBtn->y() : d.ModemStatusBtn->y()) << c.caption;
    }
    EXPECT_GT(d.ModemStatusBtn->y(), d.ResyncToolBtn->geometry().bottom());
    EXPECT_GT(d.ModemPowerLevelRadioGroup->y(), d.ModemStatusBtn->geometry().bottom());
    EXPECT_EQ(d.ModemPowerLevelRadioGroup->x(), right);
    // Two thirds of 282 is 188; six pixels are allowed for the gap to the button beside it.
    EXPECT_NEAR(d.ModemPowerLevelRadioGroup->width(), TConnectionOptions::RightWidth * 2.0 / 3, 6.0);
    EXPECT_GT(d.UpdateModemPowerButton->x(), d.ModemPowerLevelRadioGroup->geometry().right());
    // QRect::right() is the last pixel inside, left + width - 1, hence the 1 taken off.
    EXPECT_EQ(d.UpdateModemPowerButton->geometry().right(), right + TConnectionOptions::RightWidth - 1);
    // The type and the port on the left.
    for (QWidget* w : {static_cast<QWidget*>(d.ConnectionTypeSelect), static_cast<QWidget*>(d.ComPortSelect)})
        EXPECT_LT(w->geometry().right(), right);

    // Along the bottom: three equal columns over the whole width.
    int left = 0;
    // Each button must start where the one before ended, so widths that differ by a pixel of
    // rounding still leave no gap, and their sum must be the full width.
    for (QPushButton* b : {d.ConnectBtn, d.DisconnectBtn, d.CancelBtn}) {
        EXPECT_EQ(b->geometry().left(), left) << b->text().toStdString();
        EXPECT_EQ(b->geometry().bottom(), TConnectionOptions::ClientHeight - 1);
        EXPECT_NEAR(b->width(), TConnectionOptions::ClientWidth / 3.0, 1.0);
        left += b->width();
    }
    EXPECT_EQ(left, TConnectionOptions::ClientWidth);

    ExpectReadable(d);
    // A radio item needs room for its mark besides its text.
    for (TRadioGroup* group : {d.ConnectionTypeSelect, d.ModemPowerLevelRadioGroup}) {
        for (int i = 0; i < group->Count(); ++i) {
            QRadioButton* item = group->Button(i);
            EXPECT_LE(item->sizeHint().width(), item->width()) << item->text().toStdString();
        }
    }
    // Probed in the picture: each cell of the command rows and of the bottom
    // row, worked out from the layout, is covered by a button face, which the
    // window's own background around them is not.
    const QImage image = SaveScreenshot(d, "ConnectionOptions");
    // Three pixels left of the right-hand part lies between the two halves. The next check makes
    // sure that this really is bare window, or the comparisons below would prove nothing.
    const QColor background = image.pixelColor(right - 3, d.ModemStatusBtn->y() + 5);
    EXPECT_EQ(background, d.palette().color(QPalette::Window));
    // A sixth of the width in and six pixels down is inside the button's face but away from the
    // caption in its middle: for a 94-pixel cell, 15 pixels in.
    const auto cellCorner = [](int left, int width, int top) { return QPoint(left + width / 6, top + 6); };
    for (int column = 0; column < 3; ++column) {
        const int third = TConnectionOptions::RightWidth / 3;
        for (const int top : {d.ResyncToolBtn->y(), d.ModemStatusBtn->y()})
            EXPECT_NE(image.pixelColor(cellCorner(right + column * third, third, top)), background) << column;
        // The bottom row starts ButtonRowHeight above the lower edge of the window.
        const int bottomThird = TConnectionOptions::ClientWidth / 3;
        EXPECT_NE(image.pixelColor(cellCorner(column * bottomThird, bottomThird,
                                              TConnectionOptions::ClientHeight - TConnectionOptions::ButtonRowHeight)),
                  background)
            << column;
    }
}

TEST_F(ConnectionOptionsDialog, SerialWithoutAPortAsksForOneAndStaysOpen)
{
    manager.Serial = true;  // a serial link with no port named
    manager.Port = "";
    TConnectionOptions& d = Open();
    ASSERT_EQ(d.ConnectionTypeSelect->ItemIndex(), TConnectionOptions::SerialItem);
    // With no port in use none is preselected, although two devices are listed; the question below
    // depends on that.
    ASSERT_EQ(d.ComPortSelect->currentIndex(), -1);

    // The answer has to be ready before the click, because the question is asked and answered
    // while the click is handled.
    messages.Press(qvp::answer::Ok);
    QTest::mouseClick(d.GetToolDigestBtn, Qt::LeftButton);
    ASSERT_EQ(messages.AskedCount(), 1u);
    EXPECT_EQ(messages.Asked()[0].Text, "Select a port");
    EXPECT_TRUE(d.isVisible());
    // The refused command leaves no code behind, so a caller would see the same as after Cancel.
    EXPECT_EQ(d.CommandCode(), IMainDialogs::CodeCancel);
    EXPECT_TRUE(manager.Calls.empty());
}

TEST_F(ConnectionOptionsDialog, ThePortInUseIsListedAndChosenEvenWhenNotASystemDevice)
{
    // A pseudo-terminal named on the command line: not in the tty class.
    manager.Serial = true;
    manager.Port = "/dev/pts/7";
    TConnectionOptions& d = Open();
    // The port in use is merged in sorted order and not put at an end: "/dev/pts" comes before
    // "/dev/tty".
    EXPECT_EQ(Items(*d.ComPortSelect), (QStringList{"/dev/pts/7", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(d.ComPortSelect->currentText(), "/dev/pts/7");
    SaveScreenshot(d, "ConnectionOptionsPortInUse");

    // A device plugged in meanwhile leaves it listed and chosen.
    AddSerialDevice("ttyACM0");
    // The folder entry must exist before the announcement, as the list is read again from the tree
    // when the watcher speaks.
    watcher.Announce(qvp::EDeviceChange::Arrival, "/dev/ttyACM0");
    EXPECT_EQ(Items(*d.ComPortSelect), (QStringList{"/dev/pts/7", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(d.ComPortSelect->currentText(), "/dev/pts/7");

    QTest::mouseClick(d.GetToolDigestBtn, Qt::LeftButton);
    EXPECT_EQ(messages.AskedCount(), 0u);
    EXPECT_EQ(manager.Calls, (std::vector<std::string>{"UseSerialConnection(/dev/pts/7)"}));
    EXPECT_EQ(d.CommandCode(), IMainDialogs::CodeToolDigest);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ConnectionOptionsDialog, UsbConnectChoosesTheUsbLinkWithTheListDisabled)
{
    // The manager names a port while its link is USB, so the dialog must go by the type of link
    // and not by whether a port is set.
    manager.Port = "COM3";
    TConnectionOptions& d = Open();
    EXPECT_EQ(d.ConnectionTypeSelect->ItemIndex(), TConnectionOptions::UsbItem);
    EXPECT_FALSE(d.ComPortSelect->isEnabled());
    // A port chosen in the disabled list plays no part.
    d.ComPortSelect->setCurrentIndex(1);

    QTest::mouseClick(d.ConnectBtn, Qt::LeftButton);
    // The one recorded call shows that neither the port picked in the list nor "COM3" led to a
    // serial link.
    EXPECT_EQ(manager.Calls, (std::vector<std::string>{"UseD2XXConnection"}));
    EXPECT_EQ(d.CommandCode(), IMainDialogs::CodeConnect);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(ConnectionOptionsDialog, ShowingSelectsTheLinkInUseAndItsPort)
{
    manager.Serial = true;
    manager.Port = "/dev/ttyUSB1";
    TConnectionOptions& d = Open();
    EXPECT_EQ(d.ConnectionTypeSelect->ItemIndex(), TConnectionOptions::SerialItem);
    EXPECT_TRUE(d.ComPortSelect->isEnabled());
    EXPECT_EQ(Items(*d.ComPortSelect), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(d.ComPortSelect->currentText(), "/dev/ttyUSB1");
    // Switching to USB disables the list, back to serial enables it.
    d.ConnectionTypeSelect->Button(TConnectionOptions::UsbItem)->click();
    // The list must follow the choice at once, without the dialog being closed or opened again.
    EXPECT_FALSE(d.ComPortSelect->isEnabled());
    d.ConnectionTypeSelect->Button(TConnectionOptions::SerialItem)->click();
    EXPECT_TRUE(d.ComPortSelect->isEnabled());
}

// Each command button: the serial link chosen with the port, then its code.
struct TButtonCase {
    // Both the object name by which the button is looked up and the name of the test case, so it
    // must match the dialog's widget and be a valid test name.
    const char* name;
    int code;
};

// Joins the dialog fixture with a parameter, so every case gets a fresh dialog, tree and manager,
// and the check for unused answers at its end.
class ConnectionOptionsButtons : public ConnectionOptionsDialog, public ::testing::WithParamInterface<TButtonCase> {};

TEST_P(ConnectionOptionsButtons, ChoosesTheSerialPortThenClosesWithItsCode)
{
    TConnectionOptions& d = Open();
    // The manager reports a USB link by default, so the serial type has to be chosen by hand
    // before a port counts.
    d.ConnectionTypeSelect->Button(TConnectionOptions::SerialItem)->click();
    d.ComPortSelect->setCurrentIndex(d.ComPortSelect->findText("/dev/ttyUSB1"));
    auto* button = d.findChild<QPushButton*>(GetParam().name);
    // The lookup gives null when no button has that name; the assertion stops the test before the
    // click would use it.
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(manager.Calls, (std::vector<std::string>{"UseSerialConnection(/dev/ttyUSB1)"}));
    EXPECT_EQ(d.CommandCode(), GetParam().code);
    EXPECT_FALSE(d.isVisible());
}

// The codes are written as plain numbers, so that a renumbering of the constants is noticed.
// Update Power is not among them because it chooses no link and has its own test.
INSTANTIATE_TEST_SUITE_P(Commands, ConnectionOptionsButtons,
                         ::testing::Values(TButtonCase{"ConnectBtn", 1}, TButtonCase{"DisconnectBtn", 2},
                                           TButtonCase{"ResyncToolBtn", 3}, TButtonCase{"GetToolDigestBtn", 5},
                                           TButtonCase{"SystemInfoBtn", 6}, TButtonCase{"ModemStatusBtn", 7},
                                           TButtonCase{"ResetModemBtn", 8}, TButtonCase{"DiagnosticsBtn", 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionOptionsDialog, EnterIsConnectWhicheverControlHasTheFocus)
{
    TConnectionOptions& d = Open();
    d.activateWindow();
    // In a Qt dialog a focused push button usually takes Enter for itself, so the focus is put on
    // a different command to show that Connect still wins.
    d.GetToolDigestBtn->setFocus();
    QTest::keyClick(d.GetToolDigestBtn, Qt::Key_Return);
    EXPECT_EQ(manager.Calls, (std::vector<std::string>{"UseD2XXConnection"}));
    EXPECT_EQ(d.CommandCode(), IMainDialogs::CodeConnect);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ConnectionOptionsDialog, EnterOnSerialWithoutAPortAsksForOne)
{
    manager.Serial = true;
    TConnectionOptions& d = Open();
    messages.Press(qvp::answer::Ok);
    // Key_Enter is the keypad's key, Key_Return in the test above the main one; together they
    // cover both. Here the key goes to the port list and not to a button.
    QTest::keyClick(d.ComPortSelect, Qt::Key_Enter);
    ASSERT_EQ(messages.AskedCount(), 1u);
    EXPECT_EQ(messages.Asked()[0].Text, "Select a port");
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(manager.Calls.empty());
}

TEST_F(ConnectionOptionsDialog, PluggedInAndPulledOutDevicesChangeTheOpenList)
{
    manager.Serial = true;
    manager.Port = "/dev/ttyUSB0";
    TConnectionOptions& d = Open();
    ASSERT_EQ(Items(*d.ComPortSelect), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));

    AddSerialDevice("ttyACM0");
    watcher.Announce(qvp::EDeviceChange::Arrival, "/dev/ttyACM0");
    EXPECT_EQ(Items(*d.ComPortSelect), (QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    // The new device sorts first and moves the chosen one from index 0 to 1, so the choice must be
    // kept by name and not by position.
    EXPECT_EQ(d.ComPortSelect->currentText(), "/dev/ttyUSB0");

    // The operator's choice outlives another device coming...
    d.ComPortSelect->setCurrentIndex(d.ComPortSelect->findText("/dev/ttyACM0"));
    AddSerialDevice("ttyUSB2");
    watcher.Announce(qvp::EDeviceChange::Arrival, "/dev/ttyUSB2");
    EXPECT_EQ(Items(*d.ComPortSelect), (QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"}));
    EXPECT_EQ(d.ComPortSelect->currentText(), "/dev/ttyACM0");

    // ...but not its own removal: then the port in use is chosen again.
    RemoveSerialDevice("ttyACM0");
    watcher.Announce(qvp::EDeviceChange::Removal, "/dev/ttyACM0");
    EXPECT_EQ(Items(*d.ComPortSelect), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"}));
    // With the chosen entry gone, the dialog falls back on the port the manager names, not on the
    // first entry or on none.
    EXPECT_EQ(d.ComPortSelect->currentText(), "/dev/ttyUSB0");
    EXPECT_TRUE(d.isVisible());
    // Following the devices changes the list alone; the manager hears nothing until a button is
    // pressed.
    EXPECT_TRUE(manager.Calls.empty());
}

// The two flags the manager reports, and the index and caption of the item that must then be
// selected.
struct TPowerCase {
    bool power, lowPower;
    int shown;
    const char* caption;
};

class ConnectionOptionsPower : public ConnectionOptionsDialog, public ::testing::WithParamInterface<TPowerCase> {};

TEST_P(ConnectionOptionsPower, TheWantedPowerIsShown)
{
    manager.Power = GetParam().power;
    manager.LowPower = GetParam().lowPower;
    TConnectionOptions& d = Open();
    EXPECT_EQ(d.ModemPowerLevelRadioGroup->ItemIndex(), GetParam().shown);
    EXPECT_EQ(d.ModemPowerLevelRadioGroup->Button(GetParam().shown)->text(), GetParam().caption);
}

// The first case has low power wanted with the power off: "Off" must win, and the low-power flag
// matters just when the power is on.
INSTANTIATE_TEST_SUITE_P(Levels, ConnectionOptionsPower,
                         ::testing::Values(TPowerCase{false, true, 0, "Off"}, TPowerCase{true, true, 1, "12 V"},
                                           TPowerCase{true, false, 2, "26.5 V"}));

TEST_F(ConnectionOptionsDialog, UpdatePowerPassesTheChoiceAndNoLink)
{
    manager.Power = true;
    manager.LowPower = true;
    manager.Serial = true;  // no port chosen: no question for this button
    TConnectionOptions& d = Open();
    ASSERT_EQ(d.ModemPowerLevelRadioGroup->Button(TConnectionOptions::Power12VItem)->isChecked(), true);
    // Starts from 12 V and picks "Off", so the call below has both flags changed: off is passed on
    // with low power false, recorded as 26.5.
    QTest::mouseClick(d.ModemPowerLevelRadioGroup->Button(TConnectionOptions::PowerOffItem), Qt::LeftButton);
    QTest::mouseClick(d.UpdateModemPowerButton, Qt::LeftButton);
    // A single call and no link among them, although the serial type is selected without a port.
    EXPECT_EQ(manager.Calls, (std::vector<std::string>{"SetWantedPower(off, 26.5)"}));
    EXPECT_EQ(d.CommandCode(), IMainDialogs::CodeUpdatePower);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ConnectionOptionsDialog, CancelAndEscapeLeaveTheLinkAndGiveCodeZero)
{
    TConnectionOptions& d = Open();
    // Leaves a code other than zero behind, so that the zero after Cancel proves it was reset and
    // not merely never set.
    QTest::mouseClick(d.SystemInfoBtn, Qt::LeftButton);
    ASSERT_EQ(d.CommandCode(), IMainDialogs::CodeSystemInfo);
    // The same dialog object is shown again, so nothing from the earlier run may leak into the
    // next result.
    d.show();
    QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    EXPECT_EQ(d.CommandCode(), IMainDialogs::CodeCancel);
    EXPECT_EQ(d.result(), QDialog::Rejected);

    // The dialog is hidden after Cancel, yet the click still reaches its button, as the second
    // recorded call below shows. It again leaves a code for Escape to clear.
    QTest::mouseClick(d.ResetModemBtn, Qt::LeftButton);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.CommandCode(), IMainDialogs::CodeCancel);
    EXPECT_FALSE(d.isVisible());
    // Only the two command buttons chose a link.
    EXPECT_EQ(manager.Calls, (std::vector<std::string>{"UseD2XXConnection", "UseD2XXConnection"}));
}
