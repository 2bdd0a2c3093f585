// The utility's connection dialog offscreen: its controls, and the dialog as
// the connect command opens it from the modem thread when the USB search
// finds nothing, driven through its controls while the command waits.
#include <filesystem>
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "Telvinar/Connection/Connections.h"
#include "Telvinar/Connection/UtilityDialogs.h"
#include "Telvinar/forms/TelvinarConnectionOptions.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "tests/Telvinar/ModemThreadFixture.h"
#include "tests/Telvinar/forms/FormsTestLoop.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/SimLink.h"

using Telvinar::TConnectionOptions;

namespace {

// Plays the user on each connection dialog that opens, one script per dialog.
class TUser {
public:
    using TScript = std::function<void(TConnectionOptions&)>;
    // Polling begins at once, so a test creates its TUser before queueing the connect. The timer's
    // handler holds `this`, so the object must stay in place and outlive the dialogs it serves.
    explicit TUser(std::vector<TScript> scripts) : scripts_(std::move(scripts))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<TConnectionOptions*>(QApplication::activeModalWidget());
            // A dialog gone is null here, even when the next one takes its address.
            if (!dialog || dialog == last_.data() || next_ >= scripts_.size()) return;
            // Remembered before the script runs, so a dialog that stays open after its script is
            // not handed the next one.
            last_ = dialog;
            scripts_[next_++](*dialog);
        });
        poll_.start(5);
    }
    // Counts scripts started, since the index moves on before the call. A dialog opening after the
    // last script is left alone.
    std::size_t Acted() const { return next_; }

private:
    std::vector<TScript> scripts_;
    std::size_t next_ = 0;
    QTimer poll_;
    QPointer<TConnectionOptions> last_;
};

// Lists the entries only; text typed into an editable box is not among them.
QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

// The overrides are members, in place before the constructor's body starts the modem thread. The
// destructor's body ends with lintrel gone, before they are undone in reverse order.
class ConnectionOptions : public ModemThreadWith<qvp::TQtUiDispatcher>, public ::testing::Test {
protected:
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock{clock};
    qvp::TFakeD2XXDriver driver;  // no USB device: the search finds nothing
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems{tool};
    TSimLink served{modems};

    // The connect at start-up is expected to fail and to end by itself: no TUser exists yet to
    // answer a dialog. Each test then begins with an idle link and queues its own connect.
    ConnectionOptions()
    {
        TConnectionOptions::Install();
        StartModemThread("");
        EXPECT_TRUE(RunUntil([&] { return lines->Has("F Could not connect to modem."); }));
    }
    ~ConnectionOptions() override
    {
        // lintrel goes first, so no connect command is left to ask for a dialog when the hook is
        // cleared.
        lintrel.reset();
        Telvinar::TUtilityDialogs::InstallConnectionOptions(nullptr);
    }

    // `count` is the total in the log since the start, not the number of new lines. The empty
    // queue shows that nothing is still waiting behind the command.
    bool ConnectCommandDone(std::size_t count)
    {
        return RunUntil([&] { return lines->Count("F Done connecting.") >= count && !lintrel->HasItems(); });
    }
};

}  // namespace

TEST_F(ConnectionOptions, HasItsControlsInTheirPlaces)
{
    // Set near the end of the script, so a fatal check that leaves the script early, or a dialog
    // that never opened, fails the test as well.
    bool checked = false;
    TUser user({[&](TConnectionOptions& d) {
        EXPECT_EQ(d.objectName(), "ConnectionOptions");
        EXPECT_EQ(d.windowTitle(), "Connection Options");
        EXPECT_EQ(d.size(), QSize(299, 152));
        EXPECT_EQ(d.ConnectionTypeSelect->title(), "Select a connection type");
        ASSERT_EQ(d.ConnectionTypeSelect->Count(), 2);
        EXPECT_EQ(d.ConnectionTypeSelect->Button(0)->text(), "USB (FTDI D2XX)");
        EXPECT_EQ(d.ConnectionTypeSelect->Button(1)->text(), "Serial Port");
        EXPECT_EQ(d.ComPortSelectLabel->text(), "Select your serial port:");
        EXPECT_TRUE(d.ComPortSelect->isEditable());
        // The bottom row, 41 pixels high, in equal thirds.
        int left = 0;
        // `left` adds up the real widths, so each button must start exactly where the one before
        // it ends. 299 / 3 is not a whole number, hence the tolerance of one pixel on the width.
        // Their top is at 152 - 41 = 111.
        for (QPushButton* b : {d.ConnectBtn, d.DisconnectBtn, d.CancelBtn}) {
            EXPECT_EQ(b->geometry().top(), 152 - 41) << b->text().toStdString();
            EXPECT_EQ(b->height(), 41);
            EXPECT_NEAR(b->width(), 299.0 / 3, 1.0);
            EXPECT_EQ(b->geometry().left(), left);
            left += b->width();
        }
        EXPECT_EQ(d.ConnectBtn->text(), "Connect");
        EXPECT_EQ(d.DisconnectBtn->text(), "Disconnect");
        EXPECT_EQ(d.CancelBtn->text(), "Cancel");
        d.grab().save(QString::fromStdString((ArtefactDir() / "ConnectionOptions.png").string()));
        checked = true;
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    }});
    lintrel->QueueConnect();
    ASSERT_TRUE(ConnectCommandDone(1));
    EXPECT_TRUE(checked);
}

TEST_F(ConnectionOptions, OpensOnUsbAndCancelIsAFailedConnect)
{
    TUser user({[&](TConnectionOptions& d) {
        EXPECT_EQ(d.ConnectionTypeSelect->ItemIndex(), TConnectionOptions::UsbItem);
        EXPECT_FALSE(d.ComPortSelect->isEnabled());
        QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
    }});
    lintrel->QueueConnect();
    ASSERT_TRUE(ConnectCommandDone(1));
    EXPECT_EQ(user.Acted(), 1u);
    // Comparing from this line on leaves out what the start-up connect wrote, and the exact list
    // shows that cancelling adds no message of its own.
    EXPECT_EQ(lines->TextsFrom("P0 Opening connection."),
              (std::vector<std::string>{"P0 Opening connection.", "F Could not connect.", "F Done connecting."}));
}

TEST_F(ConnectionOptions, SerialWithoutAChosenItemAsksForAPortAndStaysOpen)
{
    // Listed before the connect is queued, so the dialog finds the port when it first fills its
    // list.
    watcher->SetDevices({served.PortName()});
    bool stayedOpen = false;
    TUser user({[&](TConnectionOptions& d) {
        d.ConnectionTypeSelect->SetItemIndex(TConnectionOptions::SerialItem);
        EXPECT_TRUE(d.ComPortSelect->isEnabled());
        EXPECT_EQ(Items(*d.ComPortSelect), QStringList{QString::fromStdString(served.PortName())});
        // The text names the port, but no item was chosen.
        d.ComPortSelect->setEditText(QString::fromStdString(served.PortName()));
        // The message box is answered from this queue during the click, so the answer has to be
        // there first.
        dialogs.Press(1);
        QTest::mouseClick(d.ConnectBtn, Qt::LeftButton);
        // Taken between the two clicks, because the second one connects and closes the dialog.
        stayedOpen = d.isVisible();
        // Now chosen from the list.
        d.ComPortSelect->setCurrentIndex(0);
        QTest::mouseClick(d.ConnectBtn, Qt::LeftButton);
    }});
    lintrel->QueueConnect();
    ASSERT_TRUE(ConnectCommandDone(1));
    EXPECT_TRUE(stayedOpen);
    // One message for two clicks: the second, with an item chosen, was accepted without a
    // question.
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Text, "Select a Port!");
    EXPECT_EQ(lines->TextsFrom("P0 Opening connection."),
              (std::vector<std::string>{"P0 Opening connection.",
                                        "F Connected. Click 'Update Status' to get Modem status.",
                                        "F Done connecting."}));
    // The link is checked itself, not just the log: it is a serial one, on the port picked from
    // the list.
    EXPECT_TRUE(lintrel->Connections().GetCommunicator()->bIsSerial());
    EXPECT_EQ(lintrel->Connections().GetCommunicator()->PortName(), served.PortName());
}

TEST_F(ConnectionOptions, AnArrivalRefillsTheListAndDisconnectClosesLinkAndDialog)
{
    QStringList before, after;
    TUser user({[&](TConnectionOptions& d) {
                    before = Items(*d.ComPortSelect);
                    // The list is read again right after the arrival, with no event loop in
                    // between, so the dialog must have refilled it by the time Arrive returns.
                    watcher->Arrive(served.PortName());
                    after = Items(*d.ComPortSelect);
                    QTest::mouseClick(d.DisconnectBtn, Qt::LeftButton);
                },
                // The arrival also queued a connect after the device settles.
                [&](TConnectionOptions& d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); }});
    lintrel->QueueConnect();
    // The capitals matter: "Could Not Connect." ends the connect queued by the arrival, while the
    // dialog's own command ends with "Could not connect." and would stop the wait too early.
    ASSERT_TRUE(RunUntil([&] { return lines->Has("F Could Not Connect.") && !lintrel->HasItems(); }));
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(after, QStringList{QString::fromStdString(served.PortName())});
    // The first three lines belong to the command whose dialog was disconnected, the rest to the
    // connect that the arrival queued, with its countdown from 4 seconds to 1.
    EXPECT_EQ(lines->TextsFrom("P0 Opening connection."),
              (std::vector<std::string>{"P0 Opening connection.", "F Could not connect.", "F Done connecting.",
                                        "F Waiting for device to connect.", "F Waiting: 4 seconds.",
                                        "F Waiting: 3 seconds.", "F Waiting: 2 seconds.", "F Waiting: 1 second.",
                                        "F Could Not Connect."}));
    EXPECT_FALSE(lintrel->Connections().GetCommunicator()->bIsConnected());
    // Both scripts ran, so the second connect opened a dialog of its own and did not fail without
    // asking.
    EXPECT_EQ(user.Acted(), 2u);
}
