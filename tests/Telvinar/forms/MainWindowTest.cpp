// The utility's main window offscreen against the simulated modem pair over a
// pseudo-terminal on the manual clock: the status diagram's colours probed at
// points placed by the window's designed layout, the refresh queue, the
// attenuation dialog, and the closing order (stop, port closed, hand-back).
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "tests/Telvinar/forms/FormsTestLoop.h"
#include "tests/support/PacedClock.h"

#include "Telvinar/Connection/Connections.h"
#include "Telvinar/Connection/UtilityDialogs.h"
#include "Telvinar/ModemThread/LintrelActor.h"
#include "Telvinar/forms/Bootloader.h"
#include "Telvinar/forms/Main.h"
#include "Telvinar/forms/SetAttenuation.h"
#include "Telvinar/forms/TelvinarMainPresenter.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "gui/QtPlatform/CloseRetry.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "gui/QtPlatform/SignalNotifier.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SignalPipe.h"
#include "platform/UiServices.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using Telvinar::TMain;

namespace {



// How many descriptors of this process have `path` open.
int OpenCount(const std::string& path)
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError).string() == path) ++count;
    }
    return count;
}

// The survey program's side of the hand-back: a listener on the socket in
// a private folder that records the message and, at that moment, what the
// test asks (whether the port is still open).
class TSurveyListener {
public:
    explicit TSurveyListener(const std::string& socketPath, std::function<std::string()> atReceipt)
        : snapshot_(std::move(atReceipt))
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(fd_, 4), 0);
        thread_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string text;
            char buffer[64];
            ssize_t n;
            while ((n = ::read(client, buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(n));
            ::close(client);
            std::lock_guard lock(mutex_);
            received_ = text;
            logAtReceipt_ = snapshot_();
            got_ = true;
        });
    }
    ~TSurveyListener()
    {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    bool Got() const { return got_.load(); }
    std::string Received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::string LogAtReceipt() const
    {
        std::lock_guard lock(mutex_);
        return logAtReceipt_;
    }

private:
    std::function<std::string()> snapshot_;
    int fd_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::string received_;
    std::string logAtReceipt_;
    std::atomic<bool> got_{false};
};

// Sees the firmware window show and hide, whoever closes it.
class TFirmwareWindowWatch : public QObject {
public:
    TFirmwareWindowWatch() { qApp->installEventFilter(this); }
    ~TFirmwareWindowWatch() override { qApp->removeEventFilter(this); }
    QPointer<Telvinar::TBootloader> Shown;
    bool Hidden = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool shows = event->type() == QEvent::Show;
        if (shows || event->type() == QEvent::Hide) {
            if (auto* firmware = dynamic_cast<Telvinar::TBootloader*>(watched)) {
                if (shows) Shown = firmware;
                else Hidden = true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class MainWindow : public ::testing::Test {
protected:
    qvp::TQtUiDispatcher ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    TPacedClock clock{100000};
    qvp::TClockOverride useClock{clock};
    qvp::TFakeD2XXDriver driver;  // no USB device
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems{tool};
    TSimLink served{modems};
    TCapturedLog software;
    TCapturedLog comm;
    TTempDir data;
    TTempDir runtime;
    TEnvironmentOverride runtimeDir{"XDG_RUNTIME_DIR", runtime.Path().string()};
    std::unique_ptr<TMain> window;

    void SetUp() override
    {
        clock.HoldWhile([this] { return served.pty->InFlight(); });
        Telvinar::TSetAttenuation::Install();
        Telvinar::TBootloader::Install();
    }
    void TearDown() override
    {
        window.reset();
        clock.Release();
        Telvinar::TUtilityDialogs::InstallAttenuation(nullptr);
        Telvinar::TUtilityDialogs::InstallBootloader(nullptr);
    }

    std::string SocketFolder() const { return (runtime.Path() / "Quovane").string(); }
    std::string SocketPath() const { return SocketFolder() + "/TMainWindow.sock"; }
    void MakeSocketFolder(mode_t mode)
    {
        fs::create_directory(SocketFolder());
        ::chmod(SocketFolder().c_str(), mode);
    }

    // With the simulator's pty as the command-line port, listed as a serial device.
    void Open(bool withPort)
    {
        std::ofstream(data / "Telvinar.ini") << "[Ports]\nExtraDevices=" << served.PortName() << "\n";
        auto watcher = std::make_unique<TFakeDeviceWatcher>();
        watcher->SetDevices({served.PortName()});
        window = std::make_unique<TMain>(data.Path().string() + "/", withPort ? served.PortName() : "",
                                         std::move(watcher), software, comm);
        window->show();
    }

    bool ProgressHas(const QString& text) const
    {
        return !window->ProgressBarListBox->findItems(text, Qt::MatchExactly).isEmpty();
    }
    std::string ProgressText() const
    {
        std::string text;
        for (int i = 0; i < window->ProgressBarListBox->count(); ++i)
            text += window->ProgressBarListBox->item(i)->text().toStdString() + "\n";
        return text;
    }
    bool Idle() { return !window->Presenter().Lintrel()->HasItems(); }

    // The designed layout: the status area below the 165-pixel command
    // panel and above the status bar; columns 50 % / 150 / 50 %, rows
    // 35 % / 75 / 65 %; the vertical bars 26 wide at 110 from their
    // column's left, the wireline bar 26 high at 87 from its row's top.
    struct TProbes {
        QPoint UHArrow, ToolArrow, Wireline, UHBackground, DHBackground, ToolBackground;
    };
    TProbes Probes() const
    {
        const int top = 165;
        const int height = 572 - window->statusBar()->height() - top;
        const int side = (648 - 150) / 2;
        const int row1 = static_cast<int>((height - 75) * 0.35);
        const int middleTop = top + row1;
        const int bottomTop = middleTop + 75;
        return {QPoint(110 + 13, middleTop + 37),        QPoint(side + 150 + 110 + 13, middleTop + 37),
                QPoint(side + 75, bottomTop + 87 + 13),  QPoint(2, bottomTop + 2),
                QPoint(side + 150 + 2, bottomTop + 2),   QPoint(side + 150 + 2, top + 2)};
    }
    // One pixel as the window paints it (a one-pixel render needs none of
    // Qt's image-conversion threads).
    QColor Pixel(QPoint at) const
    {
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        window->render(&pixel, QPoint(), QRegion(QRect(at, QSize(1, 1))));
        return pixel.pixelColor(0, 0);
    }
};

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

TEST_F(MainWindow, ColoursTheChainByWhatAnsweredAfterStatusAndPing)
{
    Open(true);
    const TProbes p = Probes();
    // Before the first refresh: silver bars.
    EXPECT_EQ(Pixel(p.UHArrow), Rgb(192, 192, 192));
    EXPECT_EQ(Pixel(p.Wireline), Rgb(192, 192, 192));
    EXPECT_EQ(Pixel(p.ToolArrow), Rgb(192, 192, 192));

    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    QTest::mouseClick(window->UpdateStatusBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("DH status processed."); }));
    QTest::mouseClick(window->CheckUHBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return Idle() && Pixel(p.UHArrow) == Rgb(145, 207, 96); })) << ProgressText();
    ASSERT_TRUE(RunUntil([&] { return Pixel(p.DHBackground) == Rgb(26, 152, 80); }));
    EXPECT_EQ(Pixel(p.UHArrow), Rgb(145, 207, 96));
    EXPECT_EQ(Pixel(p.Wireline), Rgb(145, 207, 96));
    EXPECT_EQ(Pixel(p.UHBackground), Rgb(26, 152, 80));
    EXPECT_EQ(Pixel(p.DHBackground), Rgb(26, 152, 80));
    EXPECT_EQ(Pixel(p.ToolBackground), Rgb(215, 48, 39));
    EXPECT_EQ(Pixel(p.ToolArrow), Rgb(252, 141, 89));
    EXPECT_EQ(window->ComputerDetailsListBox->item(0)->text(), "Connection Type: Serial");
    EXPECT_EQ(window->ComputerDetailsListBox->item(1)->text(), "Connected By: Modem");
    EXPECT_EQ(window->UHModemDetailsListBox->count(), 9);
    EXPECT_EQ(window->DHModemDetailsListBox->count(), 11);
    EXPECT_EQ(window->ToolDetailsListBox->item(0)->text(), "Not Active");
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindow.png").string()));

    // A click on a detail list leaves no line selected.
    QListWidget* list = window->UHModemDetailsListBox;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(MainWindow, WithoutALinkTheComputerBoxSaysNotConnectedAndTheBoxesAreRed)
{
    Open(false);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Could not connect to modem."); }));
    const TProbes p = Probes();
    ASSERT_TRUE(RunUntil([&] { return Pixel(p.UHBackground) == Rgb(215, 48, 39); }));
    ASSERT_EQ(window->ComputerDetailsListBox->count(), 1);
    EXPECT_EQ(window->ComputerDetailsListBox->item(0)->text(), "Not Connected");
    EXPECT_EQ(Pixel(p.UHArrow), Rgb(252, 141, 89));
    EXPECT_EQ(Pixel(p.DHBackground), Rgb(215, 48, 39));
    EXPECT_EQ(Pixel(p.ToolBackground), Rgb(215, 48, 39));
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindowNotConnected.png").string()));
}

// Started on a port that is not a serial port of this computer (the
// survey program's Diagnostics on a pseudo-terminal), the utility says why
// in its progress list: the whole reason, on as many lines as it needs,
// none cut short, all in view.
TEST_F(MainWindow, ARefusedPortShowsTheWholeReason)
{
    std::ofstream(data / "Telvinar.ini") << "[Ports]\n";
    window = std::make_unique<TMain>(data.Path().string() + "/", served.PortName(),
                                     std::make_unique<TFakeDeviceWatcher>(), software, comm);
    window->show();
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Could not connect to modem."); }));
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindowRefusedPort.png").string()));

    QListWidget& list = *window->ProgressBarListBox;
    const std::string reason = "Port Not Opened: " + served.PortName() + " is not a serial port of this computer.";
    int first = 0;
    while (first < list.count() && !list.item(first)->text().startsWith("Port Not Opened:")) ++first;
    ASSERT_LT(first, list.count()) << ProgressText();
    std::string shown;
    const QFontMetrics metrics(list.font());
    // The view draws an item's text inside a margin each side, and elides what is wider.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    for (int i = first; i < list.count() && list.item(i)->text() != "Could not connect to modem."; ++i) {
        const QString text = list.item(i)->text();
        SCOPED_TRACE(text.toStdString());
        shown += (shown.empty() ? "" : " ") + text.toStdString();
        const QRect item = list.visualItemRect(list.item(i));
        EXPECT_LE(metrics.horizontalAdvance(text), item.width() - 2 * margin);
        EXPECT_TRUE(list.viewport()->rect().contains(item)) << "in view";
    }
    EXPECT_EQ(shown, reason);
}

TEST_F(MainWindow, TimerTicksWhileARefreshWaitsLeaveOneRefreshQueued)
{
    Open(true);
    // This thread runs no event loop, so the presenter may be waiting on it
    // or may have taken a request already: either way ticks never pile up.
    for (int tick = 0; tick < 50; ++tick) window->UpdateLabelsTimerTimer();
    EXPECT_LE(window->Presenter().RequestCount(), 1u);
    // Asked once: the presenter may take the request between two questions.
    const auto front = window->Presenter().FrontRequest();
    if (front) {
        EXPECT_EQ(*front, Telvinar::ERequest::Refresh);
    }
}

// Counts what the user-interface thread is handed: calls queued by other
// threads, layouts and paints.
class TUiWork : public QObject {
public:
    int calls = 0, layouts = 0, paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall) ++calls;
        if (event->type() == QEvent::LayoutRequest) ++layouts;
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(MainWindow, ARefreshThatFindsNothingNewLeavesTheWindowAlone)
{
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    Telvinar::TMainPresenter& presenter = window->Presenter();
    // The first refreshes have shown the link and the window has drawn them.
    for (int round = 0; round < 2; ++round) {
        presenter.PostRequest(Telvinar::ERequest::Refresh);
        ASSERT_TRUE(RunUntil([&] { return presenter.RequestCount() == 0 && Idle(); }));
    }
    QCoreApplication::processEvents();

    TUiWork work;
    qApp->installEventFilter(&work);
    for (int round = 0; round < 5; ++round) {
        presenter.PostRequest(Telvinar::ERequest::Refresh);
        ASSERT_TRUE(RunUntil([&] { return presenter.RequestCount() == 0; }));
    }
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&work);
    EXPECT_EQ(work.calls, 0);
    EXPECT_EQ(work.layouts, 0);
    EXPECT_EQ(work.paints, 0);
    EXPECT_EQ(window->ComputerDetailsListBox->item(0)->text().toStdString().rfind("Connection Type: ", 0), 0u);
}

TEST_F(MainWindow, PostRequestDropsACodeAlreadyWaiting)
{
    Open(true);
    Telvinar::TMainPresenter& presenter = window->Presenter();
    using Telvinar::ERequest;
    for (ERequest request : {ERequest::Stop, ERequest::Refresh, ERequest::Stop, ERequest::Refresh})
        presenter.PostRequest(request);
    EXPECT_EQ(presenter.RequestCount(), 2u);
}

TEST_F(MainWindow, ClosingWhileTheModemLogStreamsStopsItClosesThePortThenHandsBack)
{
    MakeSocketFolder(0700);
    // The simulator keeps one descriptor of its own on the port's slave side.
    TSurveyListener listener(SocketPath(), [&] { return std::to_string(OpenCount(served.PortName())); });
    modems.SetLogText(std::string(200000, 'x'));
    dialogs.Choose(data / "ModemLog.txt");
    dialogs.Press(qvp::answer::Yes);
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    // The command must be reading the stream when the window closes: once the
    // modems have its letter, its wait for the log cannot time out.
    const auto logAsked = [&] { return modems.Commands().find('L') != std::string::npos; };
    clock.HoldWhile([&] { return served.pty->InFlight() || logAsked(); });
    QTest::mouseClick(window->ModemLogBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil(logAsked)) << modems.Commands();
    // No time passes from here on: the close can end only through the stop
    // flag, never by waiting out the log's time-out.
    window->close();
    clock.HoldWhile([this] { return served.pty->InFlight(); });
    EXPECT_TRUE(window->IsShutDown());
    ASSERT_TRUE(RunUntil([&] { return listener.Got(); }));
    EXPECT_EQ(listener.Received(), "1025 0 0\n");
    EXPECT_EQ(listener.LogAtReceipt(), "1") << "the port was still open at the hand-back";
    window.reset();
    const std::string log = software.Text() + comm.Text();
    EXPECT_NE(log.find("Program Ended"), std::string::npos);
    EXPECT_NE(log.find("Terminating MainPresenter"), std::string::npos);
    EXPECT_NE(log.find("Override Cancel"), std::string::npos) << "the stop flag did not reach the command";
}

TEST_F(MainWindow, ACloseWaitsUntilACallInALoopOfItsOwnHasReturned)
{
    Open(false);
    // This test serves the window at the level the program's exec would.
    window->SetOwnLoopLevel(QThread::currentThread()->loopLevel());
    // A call in a loop of its own with no dialog showing: the moment after a
    // dialog was dismissed, before its loop has returned.
    bool keptInCall = false;
    QEventLoop call;
    QTimer::singleShot(0, &call, [&] {
        window->close();
        keptInCall = !window->IsShutDown();
        call.quit();
    });
    call.exec();
    EXPECT_TRUE(keptInCall) << "shut down under the call's feet";
    // Once the call has returned, the close goes through.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!window->IsShutDown() && std::chrono::steady_clock::now() < limit)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(window->IsShutDown());
}

// A close held by a call that does not return gives up once it has waited
// its limit on the clock: the window stays, the firmware window the operator
// opens next stays open until they close it, and their next close goes through.
TEST_F(MainWindow, AfterACloseGaveUpTheNextDialogStaysOpenAndTheNextCloseGoesThrough)
{
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem.") && Idle(); }));
    window->SetOwnLoopLevel(QThread::currentThread()->loopLevel());
    const std::string givenUp = "Close Given Up: a dialog or a call still held it after 10000 ms";
    bool sawGiveUp = false;
    QEventLoop call;
    QTimer::singleShot(0, &call, [&] {
        window->close();
        clock.Advance(TCloseRetry::GiveUpMs);
        // The retry comes while the call is still in its loop.
        sawGiveUp =
            RunUntil([&] { return ReadFileBytes(software.Log().GetFileName()).find(givenUp) != std::string::npos; });
        call.quit();
    });
    call.exec();
    ASSERT_TRUE(sawGiveUp) << ReadFileBytes(software.Log().GetFileName());
    ASSERT_FALSE(window->IsShutDown());

    // Seen open on several turns of its loop, then closed by the operator.
    TFirmwareWindowWatch watch;
    int turnsSeen = 0;
    bool answered = false;
    QTest::mouseClick(window->BootloaderButton, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] {
        if (watch.Shown && !watch.Hidden && !answered && ++turnsSeen >= 3) {
            answered = true;
            watch.Shown->QDialog::done(QDialog::Rejected);
        }
        return watch.Hidden && Idle();
    }));
    EXPECT_TRUE(answered) << "closed by something else after " << turnsSeen << " turns";

    window->close();
    EXPECT_TRUE(window->IsShutDown());
}

TEST_F(MainWindow, NothingIsSentWithoutAListener)
{
    MakeSocketFolder(0700);
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    window.reset();
    EXPECT_NE(software.Text().find("Nothing sent to the survey program: no listener"), std::string::npos);
}

TEST_F(MainWindow, AFolderOthersCanEnterGetsNothing)
{
    MakeSocketFolder(0755);
    TSurveyListener listener(SocketPath(), [] { return std::string(); });
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    window.reset();
    EXPECT_NE(software.Text().find("is not private (mode must be 0700)"), std::string::npos);
    EXPECT_FALSE(listener.Got());
}

TEST_F(MainWindow, AttenuationDialogShowsTheModemsSettingAndSendsIt)
{
    modems.SetHardware(2.1, 2.1);
    modems.SetAttenuation("M 2", "A 1");
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    // Before any status: nothing to set.
    {
        auto& links = window->Presenter().Lintrel()->Connections();
        Telvinar::TSetAttenuation dialog(window.get(), links);
        dialog.FormShow();
        dialogs.Press(0);
        dialogs.Press(0);
        dialog.SetUHAttenuationBtnClick();
        dialog.SetDHAttenuationBtnClick();
        ASSERT_EQ(dialogs.AskedCount(), 2u);
        EXPECT_EQ(dialogs.Asked()[0].Text, "No Attenuation Levels to set!");
        EXPECT_EQ(dialogs.Asked()[1].Text, "No Attenuation Levels to set!");
        EXPECT_EQ(dialog.UHAttenuationLevelComboBox->itemText(0), "Attenuation Not Available");
        EXPECT_EQ(dialog.UHAttenuationTypeRadioGroup->ItemIndex(), -1);
    }
    QTest::mouseClick(window->UpdateStatusBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("DH status processed."); }));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));

    auto& links = window->Presenter().Lintrel()->Connections();
    Telvinar::TSetAttenuation dialog(window.get(), links);
    dialog.show();
    ASSERT_TRUE(RunUntil([&] { return dialog.isVisible(); }));
    dialog.grab().save(QString::fromStdString((ArtefactDir() / "SetAttenuation.png").string()));
    const std::int32_t level = links.ActiveConnection().ConnectionState().ModemCommunicator().GetUHAttenuationLevel();
    const std::int32_t mode =
        links.ActiveConnection().ConnectionState().ModemCommunicator().Uphole.Attenuation().GetMode();
    ASSERT_EQ(mode, 1) << "the simulator should report manual attenuation";
    EXPECT_EQ(dialog.UHAttenuationTypeRadioGroup->ItemIndex(), 1);
    EXPECT_EQ(dialog.UHAttenuationLevelComboBox->count(), 4);
    EXPECT_EQ(dialog.UHAttenuationLevelComboBox->currentIndex(), level);
    EXPECT_TRUE(dialog.UHAttenuationLevelComboBox->isEnabled());

    EXPECT_EQ(level, 2);
    const std::size_t earlier = modems.HostBytes().size();
    QTest::mouseClick(dialog.SetUHAttenuationBtn, Qt::LeftButton);
    // The simulator reads the port on a thread of its own.
    ASSERT_TRUE(RunUntil([&] { return modems.AttenuationCodes().size() == 1; })) << modems.GuardFaults() << " guard faults";
    const auto bytes = modems.HostBytes();
    std::string sent;
    for (std::size_t i = earlier; i < bytes.size(); ++i) sent += static_cast<char>(bytes[i].byte);
    const std::size_t escape = sent.find("+++A");
    ASSERT_NE(escape, std::string::npos) << sent;
    const std::size_t code = sent.find("M2", escape + 4);
    ASSERT_NE(code, std::string::npos) << sent;
    // The escape came after the modems' guard silence since the previous byte.
    const std::size_t at = earlier + escape;
    ASSERT_GT(at, 0u);
    EXPECT_GE(bytes[at].ms - bytes[at - 1].ms, 2500u);
    EXPECT_EQ(modems.GuardFaults(), 0);
    EXPECT_EQ(modems.AttenuationCodes().back(), "A:M2");

    dialog.UHAttenuationTypeRadioGroup->SetItemIndex(0);
    EXPECT_FALSE(dialog.UHAttenuationLevelComboBox->isEnabled());
    QTest::mouseClick(dialog.SetUHAttenuationBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return modems.AttenuationCodes().size() == 2; }))
        << modems.GuardFaults() << " guard faults; " << dialogs.AskedCount() << " messages";
    EXPECT_EQ(modems.AttenuationCodes().back(), "A:A");
    dialog.accept();
}

}  // namespace

TEST_F(MainWindow, SetAttenuationSaysWhatItSentAndTheStatusShowsTheNewLevel)
{
    modems.SetHardware(2.1, 2.1);
    modems.SetAttenuation("M 2", "A 1");
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    QTest::mouseClick(window->UpdateStatusBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("DH status processed.") && Idle(); }));
    TModemState& state = window->Presenter().Lintrel()->Connections().ActiveConnection().ConnectionState().ModemCommunicator();
    ASSERT_EQ(state.GetUHAttenuationLevel(), 2);
    const QString attenuationBefore = window->UHModemDetailsListBox->item(8)->text();

    // In the dialog the command opens: manual level 1 for the uphole modem,
    // then Done. While it is still open it says what it sent and what the
    // modem reports back.
    QTest::mouseClick(window->SetAttenuationBtn, Qt::LeftButton);
    bool set = false;
    std::string shownInDialog;
    QRect statusRect;
    int textHeight = 0;
    QImage dialogShot;
    ASSERT_TRUE(RunUntil([&] {
        auto* dialog = dynamic_cast<Telvinar::TSetAttenuation*>(QApplication::activeModalWidget());
        if (!set && dialog && dialog->isVisible()) {
            dialog->UHAttenuationLevelComboBox->setCurrentIndex(1);
            QTest::mouseClick(dialog->SetUHAttenuationBtn, Qt::LeftButton);
            shownInDialog = dialog->AttenuationStatusLabel->text().toStdString();
            statusRect = dialog->AttenuationStatusLabel->geometry();
            textHeight = dialog->AttenuationStatusLabel->fontMetrics()
                             .boundingRect(QRect(0, 0, statusRect.width(), 1000), Qt::TextWordWrap,
                                           dialog->AttenuationStatusLabel->text())
                             .height();
            dialogShot = dialog->grab().toImage();
            dialogShot.save(QString::fromStdString((ArtefactDir() / "SetAttenuationReadBack.png").string()));
            EXPECT_EQ(dialog->UHAttenuationLevelComboBox->currentIndex(), 1);
            QTest::mouseClick(dialog->DoneBtn, Qt::LeftButton);
            set = true;
        }
        return set && Idle() && ProgressHas("Modem status updated.");
    })) << ProgressText();
    EXPECT_EQ(modems.AttenuationCodes().back(), "A:M1");
    EXPECT_EQ(shownInDialog, "UH attenuation set to manual, level 1. Read back: UH " + state.GetUHAttenuationText() + ".");
    EXPECT_NE(state.GetUHAttenuationText(), "-");
    // The line lies between the Set buttons and Done, inside the dialog, and its text fits it.
    ASSERT_FALSE(dialogShot.isNull());
    EXPECT_TRUE(QRect(QPoint(0, 0), dialogShot.size()).contains(statusRect));
    EXPECT_GE(statusRect.top(), 112 + 25);
    EXPECT_LE(statusRect.bottom(), Telvinar::TSetAttenuation::ClientHeight - Telvinar::TSetAttenuation::DoneHeight);
    EXPECT_LE(textHeight, statusRect.height()) << "the two sentences are not cut";

    // The list keeps its last eight lines: the setting, then the status read for it.
    EXPECT_EQ(ProgressText(), "UH attenuation set to manual, level 1.\nUpdating status to verify.\n"
                              "Status command sent.\nWaiting for UH status.\nUH status received.\n"
                              "Waiting for DH status.\nDH status received.\nModem status updated.\n");
    // The status area shows the level the modem now uses, without "Update Status".
    EXPECT_EQ(state.GetUHAttenuationLevel(), 1);
    ASSERT_TRUE(RunUntil([&] {
        return window->UHModemDetailsListBox->item(8)->text() ==
               QString::fromStdString("Attenuation: " + state.GetUHAttenuationText());
    }));
    EXPECT_NE(window->UHModemDetailsListBox->item(8)->text(), attenuationBefore);
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindowAttenuationSet.png").string()));

    // The dialog closed with nothing sent: said so, nothing asked of the modems.
    const std::size_t commands = modems.Commands().size();
    bool closed = false;
    QTest::mouseClick(window->SetAttenuationBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] {
        auto* dialog = dynamic_cast<Telvinar::TSetAttenuation*>(QApplication::activeModalWidget());
        if (!closed && dialog && dialog->isVisible()) {
            QTest::mouseClick(dialog->DoneBtn, Qt::LeftButton);
            closed = true;
        }
        return closed && Idle() && ProgressHas("Attenuation not changed.");
    }));
    EXPECT_TRUE(ProgressHas("Opening attenuation settings."));
    EXPECT_EQ(modems.Commands().size(), commands);
}

TEST_F(MainWindow, DisableToolPowerTurnsTheToolBoxRed)
{
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    QTest::mouseClick(window->UpdateStatusBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("DH status processed.") && Idle(); }));
    // A modem answering its ping makes the serial link a modem link.
    QTest::mouseClick(window->CheckUHBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("UH Modem is active.") && Idle(); }));
    const TProbes p = Probes();
    QTest::mouseClick(window->CheckToolBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return Idle() && Pixel(p.ToolBackground) == Rgb(26, 152, 80); })) << ProgressText();
    ASSERT_EQ(window->ToolDetailsListBox->item(0)->text(), "Active");

    QTest::mouseClick(window->PowerToolOffBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Tool power turned off.") && Idle(); })) << ProgressText();
    ASSERT_TRUE(RunUntil([&] {
        const auto found = window->DHModemDetailsListBox->findItems("Tool Powered: Off", Qt::MatchExactly);
        return !found.isEmpty();
    }));
    ASSERT_TRUE(RunUntil([&] { return Pixel(p.ToolBackground) == Rgb(215, 48, 39); }))
        << window->ToolDetailsListBox->item(0)->text().toStdString();
    EXPECT_EQ(Pixel(p.ToolArrow), Rgb(252, 141, 89));
    EXPECT_EQ(window->ToolDetailsListBox->item(0)->text(), "Not Active");
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindowToolPowerOff.png").string()));

    // Enable Tool Power: the box turns green by itself, without Check Tool.
    QTest::mouseClick(window->PowerToolOnBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Tool power turned on.") && Idle(); })) << ProgressText();
    ASSERT_TRUE(RunUntil([&] { return Pixel(p.ToolBackground) == Rgb(26, 152, 80); }))
        << window->ToolDetailsListBox->item(0)->text().toStdString() << "\n" << ProgressText();
    EXPECT_EQ(window->ToolDetailsListBox->item(0)->text(), "Active");
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindowToolPowerOn.png").string()));
}

// The top bar shows work while a command runs; idle, also after a failed
// command, it rests empty instead of standing full.
TEST_F(MainWindow, TheTopBarRestsEmptyWhileIdleAndAfterAFailure)
{
    Open(true);
    QProgressBar& bar = *window->ProgressBar;
    const QRect inWindow(bar.mapTo(window.get(), QPoint(0, 0)), bar.size());
    // Near the right end, where only a full bar has its chunk.
    const QPoint end(inWindow.right() - 4, inWindow.center().y());
    const QColor chunk = bar.palette().color(QPalette::Highlight);
    const auto rests = [&] { return Idle() && bar.maximum() > bar.minimum() && bar.value() == bar.minimum(); };
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem.") && rests(); }))
        << bar.value() << " of " << bar.maximum();
    EXPECT_NE(Pixel(end), chunk);
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindowIdleBar.png").string()));

    // The simulated modems go away: the status command fails at once.
    served.Stop();
    QTest::mouseClick(window->UpdateStatusBtn, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Could not get UH status.") && rests(); })) << ProgressText();
    EXPECT_NE(Pixel(end), chunk);
    window->grab().save(QString::fromStdString((ArtefactDir() / "MainWindowBarAfterFailure.png").string()));
}

TEST_F(MainWindow, ModemBootloaderButtonOpensTheFirmwareWindow)
{
    Open(true);
    ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem."); }));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    QTest::mouseClick(window->BootloaderButton, Qt::LeftButton);
    // The window is modal: it is seen, and closed, from inside its own loop.
    bool seen = false;
    ASSERT_TRUE(RunUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* firmware = dynamic_cast<Telvinar::TBootloader*>(top);
            if (firmware != nullptr && firmware->isVisible()) {
                seen = true;
                firmware->QDialog::done(QDialog::Rejected);
            }
        }
        return seen && Idle();
    }));
    EXPECT_TRUE(seen);
}

namespace {

// How the utility's window closes: by a signal (SIGTERM as a shutdown or
// the survey program sends it, bound as the program binds it), or by the
// operator's close box.
struct TUtilityCloseCase {
    const char* name;
    bool bySignal;
};

class MainWindowCloseWithFocus : public MainWindow, public ::testing::WithParamInterface<TUtilityCloseCase> {
protected:
    // Every control of the window that takes the keyboard now, by name.
    std::vector<std::string> KeyboardControls() const
    {
        std::vector<std::string> names;
        for (QWidget* control : window->findChildren<QWidget*>())
            if (control->window() == window.get() && control->focusPolicy() != Qt::NoFocus && !control->focusProxy() &&
                control->isVisible() && control->isEnabled())
                names.push_back(control->objectName().toStdString());
        return names;
    }
    // How many lines of the software log, written so far, hold `text`.
    std::size_t LoggedCount(const std::string& text)
    {
        const std::string log = ReadFileBytes(software.Log().GetFileName());
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
        return count;
    }
    // Connected to the simulated modems, the first status in.
    void OpenConnected()
    {
        Open(true);
        ASSERT_TRUE(RunUntil([&] { return ProgressHas("Connected to modem.") && Idle(); }));
    }
};

}  // namespace

// The window closes on a connected link while each control that can take
// the keyboard has it in turn: the control loses it as the window hides, after
// the presenters are gone, and nothing of theirs may run then. Every close
// ends the presenter and the modem thread the normal way.
TEST_P(MainWindowCloseWithFocus, EndsCleanlyWithTheKeyboardOnEachControl)
{
    const TUtilityCloseCase& c = GetParam();
    OpenConnected();
    if (HasFatalFailure()) return;
    const std::vector<std::string> controls = KeyboardControls();
    ASSERT_GE(controls.size(), 2u);
    window.reset();
    std::size_t closed = 1;
    for (const std::string& name : controls) {
        SCOPED_TRACE(name);
        OpenConnected();
        if (HasFatalFailure()) return;
        auto* control = window->findChild<QWidget*>(QString::fromStdString(name));
        ASSERT_NE(control, nullptr);
        window->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(RunUntil([&] { return control->hasFocus(); })) << "the window is not active";
        if (c.bySignal) {
            qvp::TSignalPipe signalPipe;
            CallOnSignals(signalPipe, window.get(), [w = window.get()] { w->close(); });
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            ASSERT_TRUE(RunUntil([&] { return window->IsShutDown(); }));
        } else {
            window->close();
        }
        EXPECT_TRUE(window->IsShutDown());
        EXPECT_FALSE(window->isVisible());
        window.reset();
        ++closed;
        // The log's writer may lag behind.
        EXPECT_TRUE(RunUntil([&] { return LoggedCount("Terminating MainPresenter") == closed; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, MainWindowCloseWithFocus,
                         ::testing::Values(TUtilityCloseCase{"BySignal", true}, TUtilityCloseCase{"ByOperator", false}),
                         [](const ::testing::TestParamInfo<TUtilityCloseCase>& info) { return info.param.name; });
