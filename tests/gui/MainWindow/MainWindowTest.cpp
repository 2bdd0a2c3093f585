// The survey program's main window offscreen, on the simulated tool over a
// pseudo-terminal given as --serial-port, with a survey file named on the
// command line: the raw grid shows the file, the status bar's connection
// panel turns from red to green once the window connected by itself, the
// memory panel's bar and the fonts follow the window's geometry, the modem
// utility's hand-back queues reconnects (also while other processes hold
// silent connections to its socket, which never stall the window, and what
// they send reaches the log escaped), and OK in the close question ends
// everything in order.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <QPixmap>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "EnvironmentOverride.h"
#include "FakeD2XXDriver.h"
#include "FakeDeviceWatcher.h"
#include "Forms/LongProgressFormHost.h"
#include "Forms/SurveyLogsView.h"
#include "Forms/TerminalWindow.h"
#include "Logging/LogFile.h"
#include "LongProgress/LongProgressHost.h"
#include "MainWindowForm/MainWindow.h"
#include "Presenters/QVPresenter.h"
#include "QtPlatform/DataGrid.h"
#include "QtPlatform/PanelStatusBar.h"
#include "QtPlatform/QtUiDispatcher.h"
#include "RecordingSinks.h"
#include "ViewFramework/ProgressView.h"
#include "ScaledClock.h"
#include "ScriptedDialogs.h"
#include "SimPtyServer.h"
#include "SimTool.h"
#include "SurveyDataFixture.h"
#include "TempDir.h"
#include "Tool/QVTool.h"
#include "platform/D2XXDriver.h"
#include "platform/HandBackListener.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyProgramSocket.h"
#include "platform/UiServices.h"

namespace fs = std::filesystem;

namespace {

// A log in a file the test can read while it is written.
struct TLogInFile {
    explicit TLogInFile(const fs::path& file) : path(file) { log.Open(file.string()); }
    std::string Text() const { return ReadFileBytes(path); }
    std::size_t Count(const std::string& text) const
    {
        const std::string all = Text();
        std::size_t n = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    fs::path path;
    TLogFile log;
};

// Serves the window's event loop and the workers' calls until `done`.
template <class F>
bool Serve(qvp::TQtUiDispatcher& dispatcher, F done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        dispatcher.RunQueuedCalls();
    }
    return true;
}

QColor Pixel(const QImage& image, QPoint at) { return image.pixelColor(at); }

// The window with its drop handler in reach: an offscreen test cannot drag.
struct TDropTarget : TMainWindow {
    using TMainWindow::TMainWindow;
    using TMainWindow::dropEvent;
};

// The program's one top-level window of a kind, or null.
template <class T>
T* TopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<T*>(widget)) return found;
    return nullptr;
}

void SaveArtefact(QWidget& widget, const std::string& name)
{
    fs::create_directories(QV_ARTEFACT_DIR);
    widget.grab().save(QString::fromStdString((fs::path(QV_ARTEFACT_DIR) / (name + ".png")).string()));
}

// Part of the foundation's colour rule for a used fraction, written out here.
QColor ExpectedRatioColour(double value, double maximum)
{
    const double r = std::clamp(value / (maximum == 0 ? 1 : maximum), 0.0, 1.0);
    const int red = std::min(static_cast<int>(std::trunc((1 - r) * 492)), 246);
    const int green = std::min(static_cast<int>(std::trunc(r * 434)), 217);
    return QColor(red, green, 55);
}

// A socket connected to the hand-back socket at `path`; -1 when refused.
int ConnectTo(const std::string& path, int flags = 0)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return fd;
    ::close(fd);
    return -1;
}

// Another process of the same user holding `count` connections to the
// hand-back socket for `span`, sending nothing, each made again as soon as
// the program lets it go.
class TSilentFlood {
public:
    TSilentFlood(std::string path, std::size_t count, std::chrono::milliseconds span)
        : path_(std::move(path)), fds_(count, -1), end_(std::chrono::steady_clock::now() + span),
          thread_([this] { Run(); })
    {
    }
    ~TSilentFlood() { thread_.join(); }
    bool Done() const { return done_.load(); }
    std::size_t Connections() const { return connections_.load(); }

private:
    void Run()
    {
        while (std::chrono::steady_clock::now() < end_) {
            std::vector<pollfd> watched;
            for (int& fd : fds_) {
                if (fd < 0 && (fd = ConnectTo(path_, SOCK_NONBLOCK)) >= 0) ++connections_;
                if (fd >= 0) watched.push_back({fd, POLLIN, 0});
            }
            ::poll(watched.data(), watched.size(), 10);
            for (const pollfd& p : watched) {
                char byte = 0;
                if (p.revents == 0 || ::recv(p.fd, &byte, 1, MSG_DONTWAIT) != 0) continue;
                ::close(p.fd);
                *std::find(fds_.begin(), fds_.end(), p.fd) = -1;
            }
        }
        for (const int fd : fds_)
            if (fd >= 0) ::close(fd);
        done_ = true;
    }

    std::string path_;
    std::vector<int> fds_;
    std::chrono::steady_clock::time_point end_;
    std::atomic<bool> done_{false};
    std::atomic<std::size_t> connections_{0};
    std::thread thread_;
};

class MainWindowOnSimulator : public ::testing::Test {
protected:
    MainWindowOnSimulator()
    {
        ::chmod(home.Path().c_str(), 0700);
        ILongProgressHost::Install(&longProgress);
        server.Start();
        survey.AddRawStations();
        EXPECT_TRUE(survey.doc.SaveToFile(surveyFile.string()));
        std::string reason;
        EXPECT_TRUE(handBack.Listen(reason)) << reason;
    }
    ~MainWindowOnSimulator() override { ILongProgressHost::Install(nullptr); }

    // Serves the window until its status bar shows the link it opened by itself.
    bool ServeUntilConnected(TMainWindow& window)
    {
        TPanelStatusBar& bar = *window.StatusBar();
        return Serve(dispatcher, [&] { return bar.Text(0).rfind("N", 0) != 0 && !bar.Text(0).empty(); });
    }

    TMainWindow::TOptions Options()
    {
        TMainWindow::TOptions options;
        options.Files = {surveyFile.string()};
        options.SerialPort = server.SlavePath();
        options.Watcher = watcher;
        options.HandBack = &handBack;
        options.SoftwareLog = &software.log;
        options.PacketsLog = &packets.log;
        options.CommunicationLog = &communication.log;
        options.DataFolder = (home.Path() / "data").string();
        return options;
    }

    TTempDir home;
    TEnvironmentOverride runtimeDir{"XDG_RUNTIME_DIR", home.Path().string()};
    TScaledClock fast{0.1};
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&dispatcher, &dialogs};
    TLongProgressFormHost longProgress;
    qvp::TFakeD2XXDriver driver;  // no USB device
    qvp::TD2XXDriverOverride useDriver{driver};
    std::shared_ptr<TFakeDeviceWatcher> watcher = std::make_shared<TFakeDeviceWatcher>();
    qvsim::TSimTool tool;
    qvsim::TSimPtyServer server{tool};
    sdtest::TOpenSurvey survey;
    fs::path surveyFile = home.Path() / "Well 7.qvd";
    qvp::THandBackListener handBack;
    TLogInFile software{home.Path() / "logs" / "software.txt"};
    TLogInFile packets{home.Path() / "logs" / "packets.txt"};
    TLogInFile communication{home.Path() / "logs" / "communication.txt"};
};

}  // namespace

TEST_F(MainWindowOnSimulator, ConnectsShowsTheFileAndClosesInOrder)
{
    dialogs.Press(qvp::answer::No);  // the tool is not behind the wireline modems
    TMainWindow window(Options());
    window.setWindowState(Qt::WindowNoState);
    window.resize(1000, 700);
    window.show();
    TPanelStatusBar& bar = *window.StatusBar();
    const QRect connection = bar.PanelRect(0);
    ASSERT_EQ(connection.width(), 200);
    ASSERT_EQ(bar.PanelRect(4).width(), 140);

    // Before the link is up: "NOT CONNECTED" on red.
    EXPECT_EQ(bar.Text(0), "NOT CONNECTED");
    const QImage before = bar.grab().toImage();
    EXPECT_EQ(Pixel(before, {connection.left() + 2, connection.bottom() - 1}), QColor(255, 0, 0));

    // The file of the command line fills the raw grid.
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.RawDataStringGrid->RowCount() - 1 == 3; }))
        << window.RawDataStringGrid->RowCount();

    // It connected by itself: the connection's description on green.
    ASSERT_TRUE(Serve(dispatcher, [&] { return bar.Text(0).rfind("N", 0) != 0 && !bar.Text(0).empty(); }))
        << software.Text();
    EXPECT_NE(communication.Text().find("Connected Serial: " + server.SlavePath()), std::string::npos);
    const QImage after = bar.grab().toImage();
    EXPECT_EQ(Pixel(after, {connection.left() + 2, connection.bottom() - 1}), QColor(0, 128, 0));
    EXPECT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);

    // The memory panel, now held still: a bar over 37.5 % of its 140 pixels.
    window.DataTimer->stop();
    const QRect memory = bar.PanelRect(4);
    bar.SetText(4, "37.5");
    const QImage used = bar.grab().toImage();
    const int filled = static_cast<int>(std::trunc(memory.width() * 37.5 / 100));  // 52
    const QColor fill = ExpectedRatioColour(memory.width() - filled, memory.width());
    EXPECT_EQ(Pixel(used, {memory.left() + 3, memory.top() + 3}), fill);
    EXPECT_EQ(Pixel(used, {memory.left() + filled - 2, memory.top() + 3}), fill);
    EXPECT_EQ(Pixel(used, {memory.left() + filled + 1, memory.top() + 3}), QColor(128, 128, 128));
    EXPECT_EQ(Pixel(used, {memory.right() - 3, memory.top() + 3}), QColor(128, 128, 128));
    EXPECT_EQ(Pixel(used, {memory.left(), memory.top() + 3}), QColor(0, 0, 0));  // the frame
    SaveArtefact(bar, "status-bar-37.5");
    bar.SetText(4, "lots");
    const QImage notNumber = bar.grab().toImage();
    EXPECT_EQ(Pixel(notNumber, {memory.left() + 3, memory.top() + 3}), QColor(128, 128, 128));
    bar.SetText(4, "");
    const QImage empty = bar.grab().toImage();
    EXPECT_EQ(Pixel(empty, {memory.left() + 3, memory.top() + 3}), bar.palette().color(QPalette::Window));
    window.DataTimer->start();

    // Fonts follow the width: 8 points at 800 pixels, one more for every 100, at most 18.
    EXPECT_EQ(window.FormFontSize(), 10);
    EXPECT_EQ(window.font().pointSize(), 10);
    window.resize(2500, 1200);
    EXPECT_EQ(window.FormFontSize(), 18);
    EXPECT_EQ(window.font().pointSize(), 18);
    window.resize(1000, 700);
    EXPECT_EQ(window.font().pointSize(), 10);
    // The read-outs' text is as high as they are.
    EXPECT_EQ(window.CurrentDepthEdit->font().pixelSize(), window.CurrentDepthEdit->height());

    // The screenshots of each page, for a person to look at.
    for (int page = 0; page < window.MainPageControl->count(); ++page) {
        window.MainPageControl->setCurrentIndex(page);
        window.SurveyActionsPageControl->setCurrentIndex(page % 2);
        Serve(dispatcher, [] { return true; });
        SaveArtefact(window, "main-window-" + std::to_string(page) + "-" +
                                 window.MainPageControl->tabText(page).replace('/', '-').toStdString());
    }

    // Ctrl+Shift shortcuts act on key release, whichever control has the focus.
    const auto terminal = [] { return TopLevel<TTerminalWindow>(); };
    ASSERT_NE(terminal(), nullptr);
    EXPECT_FALSE(terminal()->isVisible());
    QTest::keyPress(window.RawDataStringGrid, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    Serve(dispatcher, [] { return true; });
    EXPECT_FALSE(terminal()->isVisible());  // not on the press
    QTest::keyRelease(window.RawDataStringGrid, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Serve(dispatcher, [&] { return terminal()->isVisible(); }));
    terminal()->hide();
    // The "Settings" menu reaches the settings presenter's dialogs.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shown = dialog->windowTitle();
            dialog->close();
        }
    });
    window.SurveySettingsAction->trigger();
    EXPECT_EQ(shown, QStringLiteral("Survey Settings"));

    // "Manage Data" shows the survey logs manager, not modal.
    const auto surveyLogsView = [] { return TopLevel<TSurveyLogsView>(); };
    ASSERT_NE(surveyLogsView(), nullptr);
    EXPECT_FALSE(surveyLogsView()->isVisible());
    window.ManageDataAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return surveyLogsView()->isVisible(); }));
    EXPECT_FALSE(surveyLogsView()->isModal());
    SaveArtefact(*surveyLogsView(), "survey-logs-manager");
    surveyLogsView()->hide();

    // The modem utility hands the tool back twice: two reconnects run.
    auto progress = std::make_shared<TRecordingLabel>();
    window.Presenter()->GetProgressView().AddLabel("Test", progress);
    const auto established = [&progress] {
        const auto lines = progress->History();
        return std::count(lines.begin(), lines.end(), "Connection established.");
    };
    std::string reason;
    ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, reason)) << reason;
    ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, reason)) << reason;
    ASSERT_TRUE(Serve(dispatcher, [&] { return established() >= 2; })) << software.Text();
    EXPECT_EQ(established(), 2);
    EXPECT_EQ(software.Count("Reconnect Device"), 2u);

    // OK in the close question: everything ends, and the last line says so.
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.Presenter(), nullptr);
    ASSERT_GE(dialogs.AskedCount(), 2u);
    EXPECT_EQ(dialogs.Asked().back().Caption, "Are you sure?");
    EXPECT_EQ(dialogs.Asked().back().Text, TMainWindow::CloseQuestion);
    EXPECT_EQ(dialogs.Asked().back().Flags, qvp::mb::OkCancel | qvp::mb::IconQuestion);
    software.log.Stop();
    const std::string log = software.Text();
    const std::size_t last = log.rfind(":Info:");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(log.substr(last, log.find('\n', last) - last).find("===== PROGRAM FINISHED ====="), 6u)
        << log.substr(last);
}

TEST_F(MainWindowOnSimulator, CancelInTheCloseQuestionKeepsEverythingRunning)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    dialogs.Press(qvp::answer::Cancel);
    EXPECT_FALSE(window.close());
    EXPECT_NE(window.Presenter(), nullptr);
    EXPECT_TRUE(window.DataTimer->isActive());
    EXPECT_TRUE(window.Presenter()->IsStarted());
    EXPECT_FALSE(window.Presenter()->IsFinished());
}

TEST_F(MainWindowOnSimulator, SilentClientsOnTheHandBackSocketNeverStallTheWindow)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    auto progress = std::make_shared<TRecordingLabel>();
    window.Presenter()->GetProgressView().AddLabel("Test", progress);
    const auto established = [&progress] {
        const auto lines = progress->History();
        return std::count(lines.begin(), lines.end(), "Connection established.");
    };

    // A timer on the window's thread, and the longest time between its ticks.
    using Clock = std::chrono::steady_clock;
    QTimer tick;
    tick.setInterval(10);
    Clock::time_point last{};
    Clock::duration longest{};
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    std::size_t floodConnections = 0;
    std::string reason;
    {
        TSilentFlood flood(qvp::SurveyProgramSocketPath(), 20, std::chrono::seconds(5));
        ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, reason)) << reason;
        last = Clock::now();
        tick.start();
        Serve(dispatcher, [&] { return flood.Done(); });
        tick.stop();
        floodConnections = flood.Connections();
    }
    // The exact line reconnected, among the silent ones.
    ASSERT_TRUE(Serve(dispatcher, [&] { return established() >= 1; })) << software.Text();
    EXPECT_EQ(software.Count("Reconnect Device"), 1u);
    // They were let go at their deadline and came again all the while.
    EXPECT_GT(floodConnections, 40u);
    // The listener's every call returns at once (its own tests show it never
    // waits), so the ticks only show how the machine schedules this thread.
    // The bound is far above that even on a loaded machine, and far below the
    // 20 x 100 ms that one turn of a listener waiting for each client took.
    const auto longestMs = std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
    std::cout << "longest gap between 10 ms ticks: " << longestMs << " ms over " << ticks << " ticks\n";
    RecordProperty("longest_gap_ms", static_cast<int>(longestMs));
    EXPECT_LT(longestMs, 1000);

    // A peer's bytes reach the log escaped, cut at the longest line.
    const std::string hostile("\x1B[2K\rFAKE:Info:Tool Reconnected\0\xFF\n", 34);
    const int fd = ConnectTo(qvp::SurveyProgramSocketPath());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, hostile.data(), hostile.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hostile.size()));
    ::close(fd);
    const std::string logged = "Hand-Back Message Dropped: \"\\x1B[2K\\x0DFAKE:Info:Tool Reconnected\\x00\"...";
    ASSERT_TRUE(Serve(dispatcher, [&] { return software.Count(logged) == 1; })) << software.Text();
    const std::string text = software.Text();
    for (const char raw : {'\x1B', '\0', '\xFF'}) EXPECT_EQ(text.find(raw), std::string::npos) << int(raw);
    EXPECT_EQ(text.find("\rFAKE"), std::string::npos);
}

TEST_F(MainWindowOnSimulator, IdleTheDataTimerTicksAtEachSecondAndDuringAMeasurementEveryTenth)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    // Nothing on screen moves faster than the clock: it wakes for the next second.
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.DataTimer->interval() > TMainWindow::DataTimerMs; }));
    EXPECT_LE(window.DataTimer->interval(), 1005);
    EXPECT_TRUE(window.DataTimer->isActive());
    // A measurement's bar and colour move at every tick.
    TQVTool& tool = window.Presenter()->GetTool();
    tool.StartSurvey(false);
    tool.StartMemoryMeasurement(3600);
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.DataTimer->interval() == TMainWindow::DataTimerMs; }));
    tool.StopMeasurement();
    tool.EndSurvey();
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.DataTimer->interval() > TMainWindow::DataTimerMs; }));
}

TEST(MainWindowTabs, TheLargestWidthLeavingTwoPixelsATab)
{
    struct TCase {
        int width, tabs, expected;
    };
    const TCase cases[] = {{500, 5, 97}, {1000, 5, 197}, {503, 5, 98}, {12, 5, 1}, {400, 2, 197}};
    for (const TCase& c : cases) {
        const int t = TMainWindow::MainTabWidth(c.width, c.tabs);
        EXPECT_EQ(t, c.expected) << c.width << " / " << c.tabs;
        if (c.expected > 1) {
            EXPECT_LE(t, c.width / c.tabs);
            EXPECT_LT(t * c.tabs, c.width - 2 * c.tabs);
            EXPECT_GE((t + 1) * c.tabs, c.width - 2 * c.tabs);
        }
    }
}

TEST_F(MainWindowOnSimulator, DroppedFilesLoadByTheExactExtension)
{
    // The survey file dropped twice: first with its extension in capitals,
    // which loads nothing, then as it is.
    const fs::path capitals = home.Path() / "Other.QVD";
    fs::copy_file(surveyFile, capitals);
    dialogs.Press(qvp::answer::No);
    TMainWindow::TOptions options = Options();
    options.Files.clear();
    TDropTarget window(options);
    window.show();
    Serve(dispatcher, [] { return true; });
    EXPECT_EQ(window.Presenter()->GetSurveyData().GetRawStations()->GetCount(), 0);

    QMimeData capitalsOnly;
    capitalsOnly.setUrls({QUrl::fromLocalFile(QString::fromStdString(capitals.string()))});
    QDropEvent first(QPointF(10, 10), Qt::CopyAction, &capitalsOnly, Qt::LeftButton, Qt::NoModifier);
    window.dropEvent(&first);
    EXPECT_EQ(window.Presenter()->GetSurveyData().GetRawStations()->GetCount(), 0);

    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(QString::fromStdString(capitals.string())),
                  QUrl::fromLocalFile(QString::fromStdString(surveyFile.string()))});
    QDropEvent second(QPointF(10, 10), Qt::CopyAction, &both, Qt::LeftButton, Qt::NoModifier);
    window.dropEvent(&second);
    EXPECT_EQ(window.Presenter()->GetSurveyData().GetRawStations()->GetCount(), 3);
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.RawDataStringGrid->RowCount() - 1 == 3; }))
        << window.RawDataStringGrid->RowCount();
}

