// The connection options dialog as the connection manager shows it from the
// tool thread, and the status window built from the tool thread's sources,
// against the simulated modems on a pseudo-terminal. The test's thread is the
// user-interface thread and plays the operator; a thread of its own plays
// the tool thread. The steady clock runs ten times fast.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/MainServices/IMainDialogs.h"
#include "core/QVCommunicators/ConnectionManager.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "gui/ConnectionPanel/ConnectionPresenter.h"
#include "gui/Forms/ConnectionOptions.h"
#include "gui/Forms/StatusDisplay.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "tests/gui/Forms/ConnectionFormsTestSupport.h"
#include "tests/gui/Forms/WindowChecks.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

namespace {

// The main window's side for these tests: the connection options dialog,
// kept from its first showing on, and the status window.
class TDialogHost : public IMainDialogs {
public:
    TDialogHost(qvp::IDeviceWatcher& watcher, TConnectionOptions::TPortLister ports)
        : watcher_(watcher), ports_(std::move(ports))
    {
    }

    std::uint16_t ShowConnectionOptions(IConnectionOptionsTarget& manager) override
    {
        if (!options_) options_ = std::make_unique<TConnectionOptions>(nullptr, manager, watcher_, ports_);
        return static_cast<std::uint16_t>(options_->Execute());
    }
    void ShowOffsetWizard(TQVTool&, TOffsetSettings&, ICommunicator&, int) override
    {
        ADD_FAILURE() << "no offset wizard here";
    }
    void ShowOffsetSettings() override { ADD_FAILURE() << "no offset settings here"; }
    void CreateStatusWindow(const TStatusWindowSources& s) override
    {
        status_ = std::make_unique<TStatusDisplay>(nullptr, s.SettingsFolder, *s.DisplaySettings, *s.Connection,
                                                   *s.Tool, *s.Modems, *s.OffsetSettings);
    }
    void ShowStatusWindow() override { status_->show(); }
    void ReleaseStatusWindow() override { status_.reset(); }

    TStatusDisplay& Status() { return *status_; }

private:
    qvp::IDeviceWatcher& watcher_;
    TConnectionOptions::TPortLister ports_;
    std::unique_ptr<TConnectionOptions> options_;
    std::unique_ptr<TStatusDisplay> status_;
};

// Plays the operator on the next connection options dialog that opens.
class TOperator {
public:
    explicit TOperator(std::function<void(TConnectionOptions&)> script) : script_(std::move(script))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<TConnectionOptions*>(QApplication::activeModalWidget());
            if (!dialog || acted_) return;
            acted_ = true;
            script_(*dialog);
        });
        poll_.start(2);
    }
    bool Acted() const { return acted_; }

private:
    std::function<void(TConnectionOptions&)> script_;
    bool acted_ = false;
    QTimer poll_;
};

std::string HostText(const std::vector<qvsim::TSimModems::THostByte>& bytes)
{
    std::string text;
    for (const auto& b : bytes) text.push_back(static_cast<char>(b.byte));
    return text;
}

class ConnectionOverPty : public ::testing::Test {
protected:
    TScaledClock fast{0.1};
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs messages;  // none expected
    qvp::TUiServicesScope services{&dispatcher, &messages};
    qvp::TFakeD2XXDriver driver;  // no USB device
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool simTool;
    qvsim::TSimModems modems{simTool};
    std::unique_ptr<TSimLink> served;
    TTempDir folder;
    TCapturedLog log, packetsLog, commLog;
    TProgressView progress;
    TQVTool tool{(folder.Path() / "data").string()};
    TDisplaySettingsEx display;
    TOffsetSettings offsets;
    TFakeDeviceWatcher watcher;
    std::string pty;
    std::unique_ptr<TDialogHost> host;
    std::unique_ptr<TConnectionManager> manager;

    ConnectionOverPty()
    {
        modems.SetFirmware(1.012, 1.011);
        // The pty hands bytes over late by a few scaled milliseconds: the
        // modems measure the guard with room for that.
        modems.SetGuardMs(1500);
        served = std::make_unique<TSimLink>(modems);
        pty = served->PortName();
        host = std::make_unique<TDialogHost>(watcher, [this] { return std::vector<std::string>{pty}; });
        manager = std::make_unique<TConnectionManager>(progress, tool, *host, log, packetsLog, commLog);
    }
    ~ConnectionOverPty() override
    {
        host->ReleaseStatusWindow();
        manager.reset();
        served->Stop();
        EXPECT_EQ(messages.AskedCount(), 0u);
    }

    // The tool thread runs one connection command while this thread serves
    // the dialog and the operator acts on it.
    bool RunCommand(const std::function<void(TConnectionOptions&)>& script)
    {
        TOperator user(script);
        std::atomic<bool> done{false};
        bool result = false;
        std::thread toolThread([&] {
            result = manager->RunConnectionCommand(3);
            done = true;
        });
        const bool finished = PumpUntil([&] { return done.load(); });
        toolThread.join();
        EXPECT_TRUE(finished);
        EXPECT_TRUE(user.Acted());
        return result;
    }
};

}  // namespace

TEST_F(ConnectionOverPty, ChoosingThePortAndGetStatusAsksTheModemsAndTheStatusWindowShowsThem)
{
    // The operator chooses the serial port offered and connects.
    (void)RunCommand([&](TConnectionOptions& d) {
        EXPECT_EQ(d.ConnectionTypeSelect->ItemIndex(), TConnectionOptions::UsbItem);
        d.ConnectionTypeSelect->Button(TConnectionOptions::SerialItem)->click();
        d.ComPortSelect->setCurrentIndex(d.ComPortSelect->findText(QString::fromStdString(pty)));
        QTest::mouseClick(d.ConnectBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(manager->IsSerialConnection());
    // The reconnect the tool thread makes on the link chosen.
    ASSERT_TRUE(manager->Reconnect());
    EXPECT_EQ(manager->ConnectionPortName(), pty);

    // Opened again, the dialog shows the port in use; "Get Status".
    EXPECT_TRUE(RunCommand([&](TConnectionOptions& d) {
        EXPECT_EQ(d.ConnectionTypeSelect->ItemIndex(), TConnectionOptions::SerialItem);
        EXPECT_EQ(d.ComPortSelect->currentText().toStdString(), pty);
        QTest::mouseClick(d.ModemStatusBtn, Qt::LeftButton);
    }));
    EXPECT_EQ(HostText(modems.HostBytes()), "+++S");

    // A second status at once: the escape waits for the guard time after the
    // last byte sent.
    EXPECT_TRUE(RunCommand([&](TConnectionOptions& d) { QTest::mouseClick(d.ModemStatusBtn, Qt::LeftButton); }));
    const auto bytes = modems.HostBytes();
    ASSERT_EQ(HostText(bytes), "+++S+++S");
    EXPECT_GE(bytes[4].ms - bytes[3].ms, 2000u);
    EXPECT_EQ(modems.GuardFaults(), 0);

    // The status window as the tool thread builds it.
    TActiveConnection& active = manager->GetActiveConnection();
    TStatusWindowSources sources;
    sources.SettingsFolder = folder.Path().string();
    sources.DisplaySettings = &display;
    sources.Connection = &active;
    sources.Tool = &tool;
    sources.Modems = &active.ConnectionState().ModemCommunicator();
    sources.OffsetSettings = &offsets;
    host->CreateStatusWindow(sources);
    host->ShowStatusWindow();
    QApplication::processEvents();
    TStatusDisplay& status = host->Status();
    EXPECT_EQ(status.FirmwareValue->text().toStdString(), "1.012/1.011");
    EXPECT_EQ(status.LineStatusValue->text().toStdString(), "LIVE");
    EXPECT_EQ(status.ConnectionPresenter().PcList()->Lines(), (std::vector<std::string>{pty, "Modem", "Serial"}));
    SaveScreenshot(status, "StatusDisplayOverPty");
}
