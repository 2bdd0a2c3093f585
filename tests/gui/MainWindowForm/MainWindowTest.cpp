// The survey program's main window offscreen, on the simulated tool over a
// pseudo-terminal given as --serial-port, with a survey file named on the
// command line: the raw grid shows the file, the status bar's connection
// panel turns from red to green once the window connected by itself, the
// memory panel's bar and the fonts follow the window's geometry, the modem
// utility's hand-back queues reconnects (also while other processes hold
// silent connections to its socket, which never stall the window, and what
// they send reaches the log escaped), and OK in the close question ends
// everything in order. Key releases act once, wherever the keyboard is.
// Every test runs with its user folders in a temporary home and starts in an
// empty folder of its own, which must stay empty: the program writes only
// where it is told to.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QAnimationDriver>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

#include "core/DataModels/DocumentDigest.h"
#include "core/DataModels/MemoryStation.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/Logging/LogFile.h"
#include "core/Logging/LogFileLine.h"
#include "core/Logging/LogRateLimit.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TimerSettings.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"
#include "core/common/IniFile.h"
#include "gui/Forms/Compass.h"
#include "gui/Forms/LongProgressFormHost.h"
#include "gui/Forms/SurveyLogsView.h"
#include "gui/Forms/TerminalWindow.h"
#include "gui/MainWindowForm/MainWindow.h"
#include "gui/MainWindowForm/MainWindowPages.h"
#include "gui/MainWindowForm/ProgramEntry.h"
#include "gui/Presenters/MemoryGridPresenter.h"
#include "gui/Presenters/QVPresenter.h"
#include "gui/Presenters/QVThreadPresenter.h"
#include "gui/Presenters/RawDataGridPresenter.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/Presenters/SurveyLogGridPresenter.h"
#include "gui/QtPlatform/CloseRetry.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/ElidedLineLabel.h"
#include "gui/QtPlatform/PanelStatusBar.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "gui/QtPlatform/QtUserDialogs.h"
#include "gui/QtPlatform/SignalNotifier.h"
#include "platform/Clock.h"
#include "platform/D2XXDriver.h"
#include "platform/HandBackListener.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SeenFiles.h"
#include "platform/SignalPipe.h"
#include "platform/SurveyProgramSocket.h"
#include "platform/UiServices.h"
#include "tests/gui/MainWindowForm/MainWindowWorld.h"
#include "tests/gui/MainWindowForm/ProgramHome.h"
#include "tests/gui/Presenters/SurveyDataFixture.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/serve/SimServe.h"
#include "tests/sim/synth/SimSynthGyro.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeDeviceWatcher.h"
#include "tests/support/RecordingSinks.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using mwtest::FilesUnder;
using mwtest::Serve;
using mwtest::TLogInFile;
using mwtest::TopLevel;

QColor Pixel(const QImage& image, QPoint at) { return image.pixelColor(at); }

// The window with its drop handler in reach: an offscreen test cannot drag.
struct TDropTarget : TMainWindow {
    using TMainWindow::TMainWindow;
    using TMainWindow::dropEvent;
};

void SaveArtefact(QWidget& widget, const std::string& name)
{
    fs::create_directories(QV_ARTEFACT_DIR);
    widget.grab().save(QString::fromStdString((fs::path(QV_ARTEFACT_DIR) / (name + ".png")).string()));
}

// Resized as a window manager does, and laid out again (the menu bar and
// the panels lay out from posted events).
void ResizeAndLayOut(QWidget& window, QSize size)
{
    window.resize(size);
    QApplication::sendPostedEvents();
    QApplication::processEvents();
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

// A hostile neighbour on the hand-back socket at `path`: `workers` processes,
// each forking one process a line, which connects anew, writes its line and
// ends; every second line is the hand-back. True once all of them ended well.
bool ForkingFlood(const std::string& path, int workers, int linesEach)
{
    // Everything the forked processes use is made before they are: they call
    // only what is safe after a fork in a threaded program.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    std::vector<std::string> lines;
    for (int w = 0; w < workers; ++w)
        for (int i = 0; i < linesEach; ++i)
            lines.push_back(i % 2 == 0 ? std::string(qvp::HandBackMessage)
                                       : "flood " + std::to_string(w) + " " + std::to_string(i) + "\n");
    const auto sendOne = [&address](const std::string& line) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) ::_exit(1);
        const bool sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
        ::close(fd);
        ::_exit(sent ? 0 : 1);
    };
    const auto endedWell = [](pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    std::vector<pid_t> started;
    for (int w = 0; w < workers; ++w) {
        const pid_t worker = ::fork();
        if (worker == 0) {
            for (int i = 0; i < linesEach; ++i) {
                const pid_t one = ::fork();
                if (one == 0) sendOne(lines[static_cast<std::size_t>(w * linesEach + i)]);
                if (one < 0 || !endedWell(one)) ::_exit(1);
            }
            ::_exit(0);
        }
        if (worker > 0) started.push_back(worker);
    }
    bool well = started.size() == static_cast<std::size_t>(workers);
    for (const pid_t worker : started) well = endedWell(worker) && well;
    return well;
}

// The lines held back that the software log's notices tell, added up.
std::size_t HeldBackLinesTold(const std::string& log)
{
    static const std::regex notice(R"(Hand-Back Messages Dropped: (\d+) more lines from)");
    std::size_t told = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), notice); it != std::sregex_iterator(); ++it)
        told += std::stoul((*it)[1].str());
    return told;
}

std::string SavedBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t LogLineCount(const std::string& log)
{
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = log.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    return lines;
}

// Another process of the same user holding `count` connections to the
// hand-back socket until it is destroyed, sending nothing, each made again as
// soon as the program lets it go.
class TSilentFlood {
public:
    TSilentFlood(std::string path, std::size_t count)
        : path_(std::move(path)), fds_(count, -1), thread_([this] { Run(); })
    {
    }
    ~TSilentFlood()
    {
        stop_ = true;
        thread_.join();
    }
    std::size_t Connections() const { return connections_.load(); }

private:
    void Run()
    {
        while (!stop_) {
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
    }

    std::string path_;
    std::vector<int> fds_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> connections_{0};
    std::thread thread_;
};

class MainWindowOnSimulator : public ::testing::Test, protected mwtest::TMainWindowWorld {
protected:
    MainWindowOnSimulator()
    {
        survey.AddRawStations();
        EXPECT_TRUE(survey.doc.SaveToFile(surveyFile.string()));
    }

    void TearDown() override
    {
        // The window and its threads are gone: nothing may have landed in the start folder.
        EXPECT_EQ(FilesUnder(home.StartFolder()), std::vector<std::string>{});
    }

    // Serves the window until its status bar shows the link it opened by itself.
    bool ServeUntilConnected(TMainWindow& window)
    {
        TPanelStatusBar& bar = *window.StatusBar();
        return Serve(dispatcher, [&] { return bar.Text(0).rfind("N", 0) != 0 && !bar.Text(0).empty(); });
    }

    // Sized before it is shown, as a window manager maximises it.
    static void ShowAt(TMainWindow& window, QSize size)
    {
        window.setWindowState(Qt::WindowNoState);
        window.resize(size);
        window.show();
    }

    TMainWindow::TOptions Options()
    {
        TMainWindow::TOptions options = TMainWindowWorld::Options(served.PortName());
        options.Files = {surveyFile.string()};
        return options;
    }

    // Shown, connected by itself, with the file's stations in the raw grid.
    void ShowUntilReady(TMainWindow& window)
    {
        window.show();
        ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
        TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
        ASSERT_TRUE(Serve(dispatcher, [&] { return raw.RowCount() - 1 == 3; }));
    }

    // The loaded file's first station deleted: the raw stations are the one
    // part unsaved. `before`: the file's bytes once the load settled.
    void DeleteAStationUnsaved(TMainWindow& window, std::string& before)
    {
        TSurveyData& data = window.Presenter()->GetSurveyData();
        ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty(); })) << software.Text();
        before = ReadFileBytes(surveyFile);
        window.RawDataPage->RawDataStringGrid->SetSelectedRow(1);
        window.RawDataPage->RawDataDeleteStationAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return data.UnsavedParts() == std::vector<std::string>{TDocumentDigest::RawStationsPart};
        })) << software.Text();
    }

    static constexpr const char* GivenUpLine = "Close Given Up: a dialog or a call still held it after 10000 ms";

    // A signal's close held by a presenter's call in a loop of its own until
    // it has waited its limit on the clock; true once it gave up with its line.
    bool GiveUpASignalsClose(TMainWindow& window)
    {
        window.SetOwnLoopLevel(QThread::currentThread()->loopLevel());
        const std::size_t before = software.Count(GivenUpLine);
        bool givenUp = false;
        qvp::TManualClock clock{qvp::Clock().TickMs()};
        qvp::TClockOverride useClock{clock};
        QEventLoop presentersCall;
        QTimer::singleShot(0, &presentersCall, [&] {
            window.CloseWithoutQuestion();
            clock.Advance(TCloseRetry::GiveUpMs);
            // The retry comes while the call is still in its loop.
            givenUp = Serve(dispatcher, [&] { return software.Count(GivenUpLine) == before + 1; });
            presentersCall.quit();
        });
        presentersCall.exec();
        return givenUp;
    }

    qvsim::TSimTool tool;
    TSimLink served{tool};
    sdtest::TOpenSurvey survey;
    fs::path surveyFile = home.Path() / "Well 7.qvd";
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
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.RawDataPage->RawDataStringGrid->RowCount() - 1 == 3; }))
        << window.RawDataPage->RawDataStringGrid->RowCount();

    // It connected by itself: the connection's description on green.
    ASSERT_TRUE(Serve(dispatcher, [&] { return bar.Text(0).rfind("N", 0) != 0 && !bar.Text(0).empty(); }))
        << software.Text();
    EXPECT_NE(communication.Text().find("Connected Serial: " + served.PortName()), std::string::npos);
    const QImage after = bar.grab().toImage();
    EXPECT_EQ(Pixel(after, {connection.left() + 2, connection.bottom() - 1}), QColor(0, 128, 0));
    EXPECT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    // The tool's cache went to the data folder.
    EXPECT_TRUE(Serve(dispatcher, [&] { return fs::exists(home.Path() / "data" / "Cache" / "QV123456.cache"); }))
        << software.Text();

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
    const QLineEdit& depth = *window.DepthTimersPanel->CurrentDepthEdit;
    EXPECT_EQ(depth.font().pixelSize(), depth.height());

    // The screenshots of each page, for a person to look at.
    for (int page = 0; page < window.MainPageControl->count(); ++page) {
        window.MainPageControl->setCurrentIndex(page);
        window.SurveyActionsPage->SurveyActionsPageControl->setCurrentIndex(page % 2);
        Serve(dispatcher, [] { return true; });
        SaveArtefact(window, "main-window-" + std::to_string(page) + "-" +
                                 window.MainPageControl->tabText(page).replace('/', '-').toStdString());
    }

    // Ctrl+Shift shortcuts act on key release, whichever control has the focus.
    const auto terminal = [] { return TopLevel<TTerminalWindow>(); };
    ASSERT_NE(terminal(), nullptr);
    EXPECT_FALSE(terminal()->isVisible());
    QTest::keyPress(window.RawDataPage->RawDataStringGrid, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    Serve(dispatcher, [] { return true; });
    EXPECT_FALSE(terminal()->isVisible());  // not on the press
    QTest::keyRelease(window.RawDataPage->RawDataStringGrid, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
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
    window.MainMenu->SurveySettingsAction->trigger();
    EXPECT_EQ(shown, QStringLiteral("Survey Settings"));

    // "Manage Data" shows the survey logs manager, not modal.
    const auto surveyLogsView = [] { return TopLevel<TSurveyLogsView>(); };
    ASSERT_NE(surveyLogsView(), nullptr);
    EXPECT_FALSE(surveyLogsView()->isVisible());
    window.MainMenu->ManageDataAction->trigger();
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
    // The second comes once the first reconnect is over (one asked for while
    // one is queued or running joins it).
    std::string reason;
    ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, reason)) << reason;
    TQVThreadPresenter& toolThread = window.Presenter()->ThreadPresenter();
    ASSERT_TRUE(Serve(dispatcher, [&] { return established() >= 1 && !toolThread.HasItems(); })) << software.Text();
    ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, reason)) << reason;
    ASSERT_TRUE(Serve(dispatcher, [&] { return established() >= 2; })) << software.Text();
    EXPECT_EQ(established(), 2);
    // The log's writer may lag behind on a busy machine.
    EXPECT_TRUE(Serve(dispatcher, [&] { return software.Count("Reconnect Device") >= 2; }));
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

// Time/Depth > Add Station puts its entry at the current depth the operator
// typed; Add To Survey and Delete Station say in the status line what they did.
TEST_F(MainWindowOnSimulator, StationActionsTakeTheCurrentDepthAndSayWhatTheyDid)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    // Connected: the link question has had its answer before the close question comes.
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
    ASSERT_TRUE(Serve(dispatcher, [&] { return raw.RowCount() - 1 == 3; }));
    QLabel& statusLine = *window.StatusCaption->ProgressCaption;

    QLineEdit& depth = *window.DepthTimersPanel->CurrentDepthEdit;
    depth.setFocus();
    depth.selectAll();
    QTest::keyClicks(&depth, "45");
    QTest::keyClick(&depth, Qt::Key_Return);
    ASSERT_EQ(depth.text(), "45");
    window.TimeDepthPage->TimeDepthAddStationAction->trigger();
    TDataGrid& timeDepth = *window.TimeDepthPage->TimeDepthStringGrid;
    ASSERT_TRUE(Serve(dispatcher, [&] { return timeDepth.RowCount() == 2 && !timeDepth.Cell(0, 1).empty(); }));
    EXPECT_EQ(timeDepth.Cell(TMemoryGridPresenter::ColDepth, 1), "45.00");

    // Newest first: row 1 is raw station 3, row 2 station 2.
    ASSERT_EQ(raw.Cell(TRawDataGridPresenter::ColStation, 1), "3");
    raw.SetSelectedRow(1);
    window.RawDataPage->RawDataAddToSurveyAction->trigger();
    const std::string log = window.Presenter()->GetSurveyData().GetSurveyLogs()->GetActiveSurveyLogName();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(Serve(dispatcher, [&] {
        return statusLine.text().toStdString() == "Raw station 3 added to survey log \"" + log + "\".";
    })) << statusLine.text().toStdString();

    ASSERT_EQ(raw.Cell(TRawDataGridPresenter::ColStation, 2), "2");
    raw.SetSelectedRow(2);
    window.RawDataPage->RawDataDeleteStationAction->trigger();
    EXPECT_TRUE(Serve(dispatcher, [&] { return statusLine.text() == "Raw station 2 deleted."; }))
        << statusLine.text().toStdString();
    EXPECT_TRUE(Serve(dispatcher, [&] { return raw.RowCount() - 1 == 2; }));
    SaveArtefact(window, "station-actions-status-line");

    dialogs.Press(qvp::answer::No);  // the changes are not on disk: close without saving
    EXPECT_TRUE(window.close());
}

namespace {

// The survey log's name, and whether the line after Add All fits the
// status caption whole at both screen sizes with it.
struct TAddAllLogCase {
    const char* name;
    const char* log;
    bool fits;
};

// The survey file of the fixture, then: raw station 4 at 400 m, an
// unfinished reading, in the survey log and finished by station 5; station 1
// (100 m) in the log and measured again by station 6. "Add All To Survey"
// then adds station 3 (300 m; station 2 has no result), replaces the
// unfinished reading and keeps station 1. The log is named as the case says.
class AddAllStatusLine : public MainWindowOnSimulator, public ::testing::WithParamInterface<TAddAllLogCase> {
protected:
    AddAllStatusLine()
    {
        TSurveyData& doc = survey.doc;
        qvsim::TSimGyro unfinished;
        unfinished.type = 'n';
        unfinished.station = 4;
        const auto packet = [](const qvsim::TSimGyro& gyro) {
            const auto bytes = qvsim::GyroPacket(gyro);
            return TGyroDataModel(bytes.data(), bytes.size());
        };
        EXPECT_TRUE(doc.AddStationToSurveyLog(doc.AddRawStation(packet(unfinished), 240, 400.0)));
        EXPECT_TRUE(doc.AddStationToSurveyLog(1));
        EXPECT_EQ(doc.AddRawStation(sdtest::Packet(5), 300, 400.0), 5);
        EXPECT_EQ(doc.AddRawStation(sdtest::Packet(6), 360, 100.0), 6);
        const std::string log = GetParam().log;
        if (log != "Well 7") {
            EXPECT_TRUE(doc.GetSurveyLogs()->RenameSurveyLog("Well 7", log));
        }
        EXPECT_TRUE(doc.SaveToFile(surveyFile.string()));
    }
};

// The columns of `area` of `image` that hold ink: a pixel that differs
// from `background` by more than a quarter of the grey scale.
std::vector<bool> InkColumns(const QImage& image, const QRect& area, int background)
{
    std::vector<bool> columns(static_cast<std::size_t>(std::max(area.width(), 0)), false);
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (std::abs(qGray(image.pixel(x, y)) - background) > 64)
                columns[static_cast<std::size_t>(x - area.left())] = true;
    return columns;
}

// The ink columns of `text` drawn dark on white in `font`, from its origin.
std::vector<bool> TextInkColumns(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QImage drawn(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, metrics.ascent()), text);
    painter.end();
    return InkColumns(drawn, drawn.rect(), 255);
}

// How many of the columns differ; columns past either end count as differing.
int DifferingColumns(const std::vector<bool>& shown, const std::vector<bool>& expected)
{
    int differing = static_cast<int>(expected.size() > shown.size() ? expected.size() - shown.size() : 0);
    for (std::size_t x = 0; x < std::min(shown.size(), expected.size()); ++x) differing += shown[x] != expected[x];
    return differing;
}

// The runs of ink columns, as the columns of their first and last.
std::vector<std::pair<int, int>> InkRuns(const std::vector<bool>& columns)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
        if (!columns[static_cast<std::size_t>(x)]) continue;
        if (runs.empty() || runs.back().second != x - 1) runs.emplace_back(x, x);
        else runs.back().second = x;
    }
    return runs;
}

// As many runs of ink, each starting and ending within a column of the other's.
bool InkRunsAlike(const std::vector<bool>& shown, const std::vector<bool>& expected)
{
    const auto a = InkRuns(shown), b = InkRuns(expected);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].first - b[i].first) > 1 || std::abs(a[i].second - b[i].second) > 1) return false;
    return true;
}

}  // namespace

// The status line after "Add All To Survey" at 800 x 600 and at 1024 x 768:
// its counts and the start and end of the log's name read, as drawn (ink
// columns alike to the texts drawn alone in the label's font), and the ink
// stays inside the label; a line that fits reads whole: the label is as
// wide as its text in its font, the ink as wide as the text. The tooltip
// says it in full sentences.
TEST_P(AddAllStatusLine, ReadsItsCountsAndTheLogAtBothScreenSizes)
{
    const TAddAllLogCase& c = GetParam();
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ShowAt(window, QSize(800, 600));
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
    ASSERT_TRUE(Serve(dispatcher, [&] { return raw.RowCount() - 1 == 6; }));
    QLabel& statusLine = *window.StatusCaption->ProgressCaption;
    // The connection's last line first, or it could come after Add All's.
    ASSERT_TRUE(Serve(dispatcher, [&] { return statusLine.text() == "Finished auto-connect."; }))
        << statusLine.text().toStdString();
    window.RawDataPage->RawDataAddAllToSurveyAction->trigger();
    const QString log = QString::fromUtf8(c.log);
    const QString counts = QStringLiteral("1 added, 1 unfinished replaced, 1 kept: survey log \"");
    const QString expected = counts + log + QStringLiteral("\".");
    ASSERT_TRUE(Serve(dispatcher, [&] { return statusLine.text() == expected; })) << statusLine.text().toStdString();
    EXPECT_EQ(statusLine.toolTip(), QStringLiteral("1 raw station added to survey log \"") + log +
                                        QStringLiteral("\", 1 unfinished replaced by a finished reading, 1 kept as "
                                                       "the log holds it."));

    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        ResizeAndLayOut(window, size);
        ASSERT_EQ(window.size(), size);
        const QImage shot = window.grab().toImage();
        SaveArtefact(window, std::string("add-all-status-line-") + c.name + "-" + std::to_string(size.width()));
        ASSERT_EQ(statusLine.text(), expected);
        const QFontMetrics metrics(statusLine.font());
        const QRect room = statusLine.contentsRect();
        if (c.fits) {
            EXPECT_GE(room.width(), metrics.horizontalAdvance(expected) + 2 * statusLine.margin());
        }
        // The dark ink of the line in the label's place in the window.
        const QRect label(statusLine.mapTo(&window, QPoint(0, 0)), statusLine.size());
        ASSERT_TRUE(shot.rect().contains(label));
        QRect ink;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << "no line drawn";
        const int whole = metrics.tightBoundingRect(expected).width();
        if (c.fits) {
            EXPECT_GE(ink.width(), whole - 2) << "text " << whole << " px, drawn " << ink.width();
        }
        EXPECT_LT(ink.right(), label.right() - 1) << "the line runs into the label's edge";
        // The counts and the name's first four letters from where the
        // label's text starts; the name's last four and the closing quote
        // and stop ending where the ink ends.
        const int background = qGray(shot.pixel(label.left(), label.top()));
        const QString start = counts + log.left(4);
        const QRect startArea(label.left() + room.left() + statusLine.margin(), label.top(),
                              metrics.horizontalAdvance(start) - 1, label.height());
        EXPECT_LE(DifferingColumns(InkColumns(shot, startArea, background), TextInkColumns(start, statusLine.font())),
                  2)
            << "the counts and the name's start";
        const QString end = log.right(4) + QStringLiteral("\".");
        const std::vector<bool> endInk = TextInkColumns(end, statusLine.font());
        const auto lastInk = std::find(endInk.rbegin(), endInk.rend(), true);
        ASSERT_NE(lastInk, endInk.rend());
        const int endInkWidth = static_cast<int>(endInk.rend() - lastInk);
        const std::vector<bool> lineInk = InkColumns(shot, label, background);
        const int lineEnd =
            label.left() + static_cast<int>(lineInk.rend() - std::find(lineInk.rbegin(), lineInk.rend(), true));
        // The line's last glyphs sit at fractions of a pixel: alike when
        // they give the same strokes, each edge within a pixel.
        const QRect endArea(lineEnd - endInkWidth, label.top(), endInkWidth, label.height());
        EXPECT_TRUE(InkRunsAlike(InkColumns(shot, endArea, background),
                                 std::vector<bool>(endInk.begin(), endInk.begin() + endInkWidth)))
            << "the name's end";
    }

    dialogs.Press(qvp::answer::No);  // the log's changes are not on disk: close without saving
    EXPECT_TRUE(window.close());
}

// A log name of the most letters a name has (32).
INSTANTIATE_TEST_SUITE_P(LogNames, AddAllStatusLine,
                         ::testing::Values(TAddAllLogCase{"short", "Well 7", true},
                                           TAddAllLogCase{"long", "Kestrel North Sidetrack 3 Run 12", false}),
                         [](const ::testing::TestParamInfo<TAddAllLogCase>& info) { return info.param.name; });

// The file dialogs (save, PDF, LAS, CSV, logs) open in the survey data
// folder the settings name, or the data folder while that does not exist;
// never in the folder the program was started from.
TEST_F(MainWindowOnSimulator, FileDialogsOpenInTheSurveyDataFolder)
{
    dialogs.Press(qvp::answer::No);
    auto window = std::make_unique<TMainWindow>(Options());
    window->show();
    ASSERT_TRUE(ServeUntilConnected(*window)) << software.Text();
    TOptionSettings& options = window->Presenter()->GetSettingsManager().GetOptionSettings();
    const fs::path surveys = home.Path() / "surveys";
    fs::create_directories(surveys);
    options.SetSurveyDataDirectory(surveys.string());
    EXPECT_EQ(qvp::FileDialogFolder(), surveys.string());
    options.SetSurveyDataDirectory((home.Path() / "not made yet").string());
    EXPECT_EQ(qvp::FileDialogFolder(), home.DataFolder().string());
    EXPECT_NE(qvp::FileDialogFolder(), home.StartFolder().string());
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window->close());
    window.reset();
    EXPECT_EQ(qvp::FileDialogFolder(), "") << "gone with the window's folders";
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

// The terminal window belongs to the window's owner and stays open after
// the main window closed with OK, until the program ends: its buttons and a
// typed key then reach nothing of the tool thread that ended with the close.
TEST_F(MainWindowOnSimulator, TheTerminalWindowLeftOpenReachesNothingOnceTheWindowClosed)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    TTerminalWindow* terminal = TopLevel<TTerminalWindow>();
    ASSERT_NE(terminal, nullptr);
    window.Presenter()->ShowTerminal();
    ASSERT_TRUE(terminal->isVisible());

    dialogs.Press(qvp::answer::Ok);
    ASSERT_TRUE(window.close());
    ASSERT_EQ(window.Presenter(), nullptr);
    ASSERT_TRUE(terminal->isVisible());
    const QString shown = terminal->Terminal->toPlainText();
    for (QPushButton* button : {terminal->EnableOnesComplementBtn, terminal->DisableOnesComplementBtn,
                                terminal->ReadBinaryBtn, terminal->ReadAsciiBtn}) {
        SCOPED_TRACE(button->text().toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::keyClick(terminal->Terminal, Qt::Key_A);
    // Nothing was sent: no key is echoed.
    EXPECT_EQ(terminal->Terminal->toPlainText(), shown);
}

TEST_F(MainWindowOnSimulator, ASignalsCloseWaitsUntilAPresentersCallInALoopOfItsOwnHasReturned)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    // Connected first: the auto-connect's question, asked in a loop of its
    // own, would hold the close too, and on a slow machine past its limit.
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    // This test serves the window at the level the program's exec would.
    window.SetOwnLoopLevel(QThread::currentThread()->loopLevel());
    // A presenter's call in a loop of its own with no dialog showing: the
    // moment after a dialog was dismissed, before its loop has returned.
    bool presenterKept = false;
    QEventLoop presentersCall;
    QTimer::singleShot(0, &presentersCall, [&] {
        window.CloseWithoutQuestion();
        presenterKept = window.Presenter() != nullptr;
        presentersCall.quit();
    });
    presentersCall.exec();
    EXPECT_TRUE(presenterKept) << "closed under the call's feet";
    // Once the call has returned, the close goes through without a question.
    EXPECT_TRUE(Serve(dispatcher, [&] { return window.Presenter() == nullptr; })) << software.Text();
    EXPECT_FALSE(window.isVisible());
}

// A signal's close with changes no survey file has while no survey of this
// program runs into a file: no file is written, the loaded one included,
// nobody is asked, and the log names what was not kept and why.
TEST_F(MainWindowOnSimulator, ASignalsCloseWithoutASurveyFileWritesNoFileAndLogsWhatWasNotKept)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ASSERT_NO_FATAL_FAILURE(ShowUntilReady(window));
    std::string before;
    ASSERT_NO_FATAL_FAILURE(DeleteAStationUnsaved(window, before));

    const std::size_t asked = dialogs.AskedCount();
    window.CloseWithoutQuestion();
    ASSERT_EQ(window.Presenter(), nullptr);
    EXPECT_EQ(dialogs.AskedCount(), asked);
    EXPECT_EQ(ReadFileBytes(surveyFile), before);
    EXPECT_EQ(software.Count("Closed Without Saving: the raw stations; no survey of this program runs into a file "
                             "of its own"),
              1u)
        << software.Text();
}

// The loaded file held as the settings window holds the file the settings
// name when it opens (their folder the loaded file's): a file no survey of
// this run wrote is not written unasked either.
TEST_F(MainWindowOnSimulator, ASignalsCloseWritesNoLoadedFileTheSettingsWindowHeld)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ASSERT_NO_FATAL_FAILURE(ShowUntilReady(window));
    std::string before;
    ASSERT_NO_FATAL_FAILURE(DeleteAStationUnsaved(window, before));
    TOptionSettings& options = window.Presenter()->GetSettingsManager().GetOptionSettings();
    ASSERT_TRUE(options.SetSurveyName(surveyFile.stem().string()));
    options.SetSurveyDataDirectory(surveyFile.parent_path().string());
    ASSERT_EQ(fs::path(options.SurveyFilePath()), surveyFile);
    (void)options.IsValid(false);

    window.CloseWithoutQuestion();
    ASSERT_EQ(window.Presenter(), nullptr);
    const std::string left = ReadFileBytes(surveyFile);
    EXPECT_TRUE(left == before) << left.substr(0, 200);
    EXPECT_EQ(software.Count("Closed Without Saving: the raw stations; "), 1u) << software.Text();
}

// Shown with its file loaded, then another program puts an older copy in
// the file's place: nothing changed since the load, yet its stations are
// held only here. `replaced`: the copy's bytes; `why`: the reason a close gives.
class MainWindowAfterAnotherProgram : public MainWindowOnSimulator {
protected:
    void ShowThenReplaceTheLoadedFile(TMainWindow& window)
    {
        ASSERT_NO_FATAL_FAILURE(ShowUntilReady(window));
        window.Presenter()->GetSurveyData().WaitForSaves();
        ASSERT_TRUE(window.Presenter()->GetSurveyData().UnsavedParts().empty());
        // The file as the program last saw it, before another program replaces it.
        ASSERT_EQ(qvp::TSeenFiles::Compare(surveyFile.string()), qvp::TSeenFiles::ESeen::AsSeen);
        sdtest::TOpenSurvey older;
        older.doc.AddRawStation(sdtest::Packet(7), 60, 700.0);
        const fs::path copy = surveyFile.string() + ".other";
        ASSERT_TRUE(older.doc.SaveToFile(copy.string()));
        replaced = ReadFileBytes(copy);
        fs::rename(copy, surveyFile);
        ASSERT_EQ(qvp::TSeenFiles::Compare(surveyFile.string()), qvp::TSeenFiles::ESeen::Changed);
        why = surveyFile.string() + " was changed by another program since this program last loaded or saved it";
        asked = dialogs.AskedCount();
    }

    // Closed, the other program's file left as it is, the stations said lost.
    void ExpectClosedLeavingTheFile(const TMainWindow& window)
    {
        EXPECT_EQ(window.Presenter(), nullptr);
        EXPECT_EQ(ReadFileBytes(surveyFile), replaced);
        // The log's writer thread may not have written the close's line yet.
        const std::string line = "Closed Without Saving: the raw stations; " + why;
        EXPECT_TRUE(Serve(dispatcher, [&] { return software.Count(line) > 0; })) << software.Text();
        EXPECT_EQ(software.Count(line), 1u) << software.Text();
    }

    std::string replaced, why;
    std::size_t asked = 0;
};

// The operator's close asks as for unsaved changes, naming why; No closes.
TEST_F(MainWindowAfterAnotherProgram, TheOperatorsCloseSaysTheStationsMayBeInNoFile)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ASSERT_NO_FATAL_FAILURE(ShowThenReplaceTheLoadedFile(window));
    dialogs.Press(qvp::answer::No);  // close without saving them
    EXPECT_TRUE(window.close());
    ASSERT_EQ(dialogs.AskedCount(), asked + 1);
    const TScriptedDialogs::TAsked question = dialogs.Asked().back();
    EXPECT_EQ(question.Text, "The survey data may be in no survey file: " + why +
                                 ". Held only here: the raw stations.\n\n" + TMainWindow::UnsavedCloseQuestion);
    EXPECT_EQ(question.Flags, qvp::mb::YesNoCancel | qvp::mb::IconWarning);
    ExpectClosedLeavingTheFile(window);
}

// A signal's close asks nobody and writes nothing: the log says what was not kept.
TEST_F(MainWindowAfterAnotherProgram, ASignalsCloseLogsWhatWasNotKept)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ASSERT_NO_FATAL_FAILURE(ShowThenReplaceTheLoadedFile(window));
    window.CloseWithoutQuestion();
    EXPECT_EQ(dialogs.AskedCount(), asked);
    ExpectClosedLeavingTheFile(window);
}

// A call that does not return while the signal's close waits for it: once
// the close has waited its limit on the clock it gives up with a line in the
// log, tries no more, and the window stays whole; a later close goes through.
TEST_F(MainWindowOnSimulator, ASignalsCloseHeldPastItsLimitGivesUpWithALogLine)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    // Connected first: the auto-connect's question is answered on the running clock.
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    EXPECT_TRUE(GiveUpASignalsClose(window)) << software.Text();
    EXPECT_NE(window.Presenter(), nullptr);
    EXPECT_TRUE(window.isVisible());
    // No retry left behind: the window stays open while served.
    QTimer settle;
    settle.start(5 * TCloseRetry::RetryMs);
    int ticks = 0;
    QObject::connect(&settle, &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(Serve(dispatcher, [&] { return ticks >= 2; }));
    EXPECT_NE(window.Presenter(), nullptr);
    EXPECT_EQ(software.Count(GivenUpLine), 1u);
    window.CloseWithoutQuestion();
    EXPECT_EQ(window.Presenter(), nullptr);
}

// After a signal's close gave up, the window is the operator's again, also
// after a second give-up: their close asks its question (with changes no
// survey file has, the one about them) and Cancel keeps everything; a dialog
// they open stays until they answer it.
TEST_F(MainWindowOnSimulator, AfterASignalsCloseGaveUpTheOperatorsCloseAsksAndDialogsStayOpen)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ASSERT_NO_FATAL_FAILURE(ShowUntilReady(window));
    TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
    TSurveyData& data = window.Presenter()->GetSurveyData();
    ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty(); })) << software.Text();

    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "with a station deleted" : "with nothing unsaved");
        if (changed) {
            raw.SetSelectedRow(1);
            window.RawDataPage->RawDataDeleteStationAction->trigger();
            ASSERT_TRUE(Serve(dispatcher, [&] { return !data.UnsavedParts().empty(); }));
        }
        ASSERT_TRUE(GiveUpASignalsClose(window)) << software.Text();
        const std::size_t asked = dialogs.AskedCount();
        dialogs.Press(qvp::answer::Cancel);
        ASSERT_FALSE(window.close()) << "closed without a question";
        EXPECT_NE(window.Presenter(), nullptr);
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(dialogs.AskedCount(), asked + 1);
        const std::string question = dialogs.Asked().back().Text;
        if (changed) {
            EXPECT_TRUE(question.starts_with("The survey data has changes that are not saved in a survey file: "))
                << question;
        } else {
            EXPECT_EQ(question, TMainWindow::CloseQuestion);
        }
    }

    // The operator's own dialog: seen open on several turns of its loop,
    // then closed by them, not before.
    bool answered = false;
    bool closedByOthers = false;
    int turnsSeen = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered) return;
        if (dialog->windowTitle() != QStringLiteral("Survey Settings")) return;
        if (++turnsSeen < 3) return;
        answered = true;
        dialog->reject();
    });
    user.start(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (turnsSeen > 0 && !answered && !QApplication::activeModalWidget()) closedByOthers = true;
    });
    window.MainMenu->SurveySettingsAction->trigger();
    user.stop();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(closedByOthers);

    dialogs.Press(qvp::answer::No);  // close without saving the deletion
    EXPECT_TRUE(window.close());
}

namespace {

// The operator at a save dialog: types `name` and saves the first time, reads
// each message box and answers OK (No to a question whether to create the
// file), and cancels the dialog when it comes again.
class TSaveDialogUser {
public:
    TSaveDialogUser(fs::path name, std::string screenshot) : name_(std::move(name)), screenshot_(std::move(screenshot))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
        timer_.start(5);
    }
    const std::vector<std::string>& Told() const { return told_; }
    int DialogsShown() const { return dialogs_; }

private:
    void Act()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told_.push_back(box->text().toStdString());
            if (!screenshot_.empty()) SaveArtefact(*box, screenshot_);
            screenshot_.clear();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            else if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
            else box->reject();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (++dialogs_ > 1) {
                dialog->reject();
                return;
            }
            // Typed whole into the name box, as an operator can.
            auto* typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!typed) {
                dialog->reject();
                return;
            }
            typed->setText(QString::fromStdString(name_.string()));
            QMetaObject::invokeMethod(dialog, "accept");  // the dialog's own, as its Save button calls it
        }
    }

    fs::path name_;
    std::string screenshot_;
    QTimer timer_;
    std::vector<std::string> told_;
    int dialogs_ = 0;
};

}  // namespace

// A name no file can be made at, chosen in the program's real save dialog:
// the operator hears why (a very long name cut to its ends), chooses again,
// and the window goes on with nothing lost.
TEST_F(MainWindowOnSimulator, ASaveNameNoFileCanBeMadeAtIsToldAndTheWindowGoesOn)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ASSERT_NO_FATAL_FAILURE(ShowUntilReady(window));
    const fs::path notes = home.Path() / "notes.txt";
    std::ofstream(notes) << "a file, not a folder";
    fs::path deep = home.Path();
    while (deep.string().size() <= PATH_MAX) deep /= std::string(200, 'd');
    const std::string surveyBytes = SavedBytes(surveyFile);

    struct TCase {
        const char* menu;
        QAction* action;
        fs::path name;
        const char* reason;
    };
    const TCase cases[] = {
        {"Data > Save Survey Data", window.MainMenu->SaveSurveyDataAction, notes / "Well 7.qvd", "Not a directory"},
        {"Raw Data > Export To Csv", window.RawDataPage->RawDataExportCsvAction, notes / "raw.csv", "Not a directory"},
        {"Data > Save Survey Data", window.MainMenu->SaveSurveyDataAction, deep / "Well 7.qvd", "File name too long"},
    };
    qvp::TQtUserDialogs real;
    {
        qvp::TUiServicesScope realDialogs(&dispatcher, &real);
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.menu) + ": " + c.reason);
            const std::string name = c.name.string();
            const bool cut = name.size() > 200;
            TSaveDialogUser user(c.name, cut ? "save-name-too-long" : "");
            ASSERT_TRUE(c.action->isEnabled());
            c.action->trigger();
            ASSERT_EQ(user.Told().size(), 1u);
            const std::string& told = user.Told().front();
            const std::string ending = std::string(" cannot be reached: ") + c.reason + ".";
            if (!cut) {
                EXPECT_EQ(told, name + ending);
            } else {
                // Its start and its end, not the whole.
                EXPECT_LT(told.size(), 200u) << told;
                EXPECT_TRUE(told.starts_with(name.substr(0, 40))) << told;
                EXPECT_TRUE(told.ends_with("dd/Well 7.qvd" + ending)) << told;
            }
            EXPECT_EQ(user.DialogsShown(), 2) << "the dialog came again";
            EXPECT_NE(window.Presenter(), nullptr);
        }
    }
    EXPECT_EQ(SavedBytes(notes), "a file, not a folder");
    EXPECT_EQ(SavedBytes(surveyFile), surveyBytes);
    // The window goes on: a save under a name that can be made works.
    dialogs.Choose((home.Path() / "Well 8.qvd").string());
    window.MainMenu->SaveSurveyDataAction->trigger();
    EXPECT_TRUE(Serve(dispatcher, [&] { return fs::exists(home.Path() / "Well 8.qvd"); }));
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window.close());
}

// Tool > Get Tool Logs into a folder of a long path: the status line that
// says where the log went is read whole at 800 x 600 and at 1024 x 768 (the
// text no wider than the label, its ink as wide as the text and inside the
// label), the archive named in it; the tooltip gives the paths.
TEST_F(MainWindowOnSimulator, GetToolLogsSaysWhereTheLogWentInALineReadWhole)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ShowAt(window, QSize(800, 600));
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    QLabel& statusLine = *window.StatusCaption->ProgressCaption;
    ASSERT_TRUE(Serve(dispatcher, [&] { return statusLine.text() == "Finished auto-connect."; }))
        << statusLine.text().toStdString();
    const fs::path folder = home.Path() / "Field data 2026" / "Well 7 north pad" / "logs";
    fs::create_directories(folder);
    dialogs.Choose((folder / "tool.txt").string());
    dialogs.Press(qvp::answer::Yes);
    window.MainMenu->ToolLogsAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return statusLine.text().startsWith("Got tool log"); }))
        << statusLine.text().toStdString();
    fs::path archive;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".zip") archive = entry.path();
    ASSERT_FALSE(archive.empty());
    const QString line = statusLine.text();
    EXPECT_TRUE(line.contains(QString::fromStdString(archive.filename().string()))) << line.toStdString();
    EXPECT_TRUE(statusLine.toolTip().contains(QString::fromStdString(archive.string())))
        << statusLine.toolTip().toStdString();

    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        ResizeAndLayOut(window, size);
        ASSERT_EQ(window.size(), size);
        const QImage shot = window.grab().toImage();
        SaveArtefact(window, "tool-log-status-line-" + std::to_string(size.width()));
        const QFontMetrics metrics(statusLine.font());
        EXPECT_GE(statusLine.contentsRect().width(), metrics.horizontalAdvance(line) + 2 * statusLine.margin());
        const QRect label(statusLine.mapTo(&window, QPoint(0, 0)), statusLine.size());
        ASSERT_TRUE(shot.rect().contains(label));
        QRect ink;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << "no line drawn";
        const int whole = metrics.tightBoundingRect(line).width();
        EXPECT_GE(ink.width(), whole - 2) << "text " << whole << " px, drawn " << ink.width();
        EXPECT_LT(ink.right(), label.right() - 1) << "the line runs into the label's edge";
    }
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window.close());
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

    // Every client holds a connection and says nothing before the program's
    // own peer speaks; the hand-back gets through while they keep coming.
    // The listener's own tests show on the manual clock that it never waits.
    std::string reason;
    {
        constexpr std::size_t Clients = 20;
        TSilentFlood flood(qvp::SurveyProgramSocketPath(), Clients);
        ASSERT_TRUE(Serve(dispatcher, [&] { return flood.Connections() >= Clients; }));
        ASSERT_TRUE(qvp::SendToSurveyProgram(qvp::HandBackMessage, reason)) << reason;
        // The exact line reconnected, among the silent ones.
        ASSERT_TRUE(Serve(dispatcher, [&] { return established() >= 1; })) << software.Text();
        // Silent clients were let go at their deadline and came again.
        EXPECT_TRUE(Serve(dispatcher, [&] { return flood.Connections() > 2 * Clients; }));
    }
    EXPECT_EQ(software.Count("Reconnect Device"), 1u);

    // A peer's bytes reach the log escaped, cut at the longest line. The
    // flood's lines are all taken and its periods over first: a line of a
    // peer that sent too many in its period is held back.
    ASSERT_TRUE(Serve(dispatcher, [&] {
        pollfd work{handBack.Descriptor(), POLLIN, 0};
        return handBack.PendingClients() == 0 && ::poll(&work, 1, 0) == 0 && window.HandBackLogLimit().Sources() == 0;
    }));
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

TEST_F(MainWindowOnSimulator, AFloodingPeerGetsAFewLinesAPeriodAndThenOneLineSayingHowManyMore)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    // From now on the periods pass only when the test says so (the window
    // goes back to the running clock before it closes).
    qvp::TManualClock clock{qvp::Clock().TickMs()};
    qvp::TClockOverride useClock{clock};
    const std::size_t heldBack = 7;
    for (std::size_t i = 0; i < TLogRateLimit::LinesPerPeriod + heldBack; ++i) {
        const int fd = ConnectTo(qvp::SurveyProgramSocketPath());
        ASSERT_GE(fd, 0);
        const std::string line = "flood " + std::to_string(i) + "\n";
        ASSERT_EQ(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
        ::close(fd);
    }
    const std::string dropped = "Hand-Back Message Dropped: \"flood ";
    // The log's writer thread puts the lines into the file a little later.
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return window.HandBackLogLimit().HeldBack() == heldBack && software.Count(dropped) >= TLogRateLimit::LinesPerPeriod;
    })) << software.Text();
    EXPECT_EQ(software.Count(dropped), TLogRateLimit::LinesPerPeriod) << software.Text();
    const std::string summary = "Hand-Back Messages Dropped: " + std::to_string(heldBack) +
                                " more lines from the peer not logged (process " + std::to_string(::getpid()) + ")";
    EXPECT_EQ(software.Count("more lines from the peer not logged"), 0u);

    // Once its period is over, one line says how many were held back.
    clock.Advance(TLogRateLimit::PeriodMs);
    ASSERT_TRUE(Serve(dispatcher, [&] { return software.Count(summary) == 1; })) << software.Text();
    EXPECT_EQ(window.HandBackLogLimit().Sources(), 0u);
    // And the peer may be heard again.
    const int fd = ConnectTo(qvp::SurveyProgramSocketPath());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, "again\n", 6, MSG_NOSIGNAL), 6);
    ::close(fd);
    ASSERT_TRUE(Serve(dispatcher, [&] { return software.Count("Hand-Back Message Dropped: \"again") == 1; }))
        << software.Text();
    EXPECT_EQ(software.Count(dropped), TLogRateLimit::LinesPerPeriod);
    EXPECT_EQ(software.Count("more lines from the peer not logged"), 1u);
}

TEST_F(MainWindowOnSimulator, AForkingFloodKeepsToOneBudgetNoticesIncludedAndItsHandBacksJoinOneReconnect)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    TQVThreadPresenter& toolThread = window.Presenter()->ThreadPresenter();
    // Each reconnect attempt ends in one of its two lines (its log lines go
    // to the program's own software log, not the file the test reads).
    auto progress = std::make_shared<TRecordingLabel>();
    window.Presenter()->GetProgressView().AddLabel("Test", progress);
    const auto attempts = [&progress] {
        const auto lines = progress->History();
        return std::count(lines.begin(), lines.end(), "Connection established.") +
               std::count(lines.begin(), lines.end(), "Connection failed to complete.");
    };
    // Start-up's work is over before the count begins.
    ASSERT_TRUE(Serve(dispatcher, [&] { return !toolThread.HasItems(); }));
    ASSERT_EQ(attempts(), 0);
    // The periods pass only when the test says so.
    qvp::TManualClock clock{qvp::Clock().TickMs()};
    qvp::TClockOverride useClock{clock};
    const std::size_t linesBefore = LogLineCount(software.Text());

    // Every line from a process of its own, half of them the hand-back.
    constexpr int Workers = 2;
    constexpr int LinesEach = 30;
    constexpr std::size_t Lines = Workers * LinesEach;
    ASSERT_TRUE(ForkingFlood(qvp::SurveyProgramSocketPath(), Workers, LinesEach));
    const std::string dropped = "Hand-Back Message Dropped: \"flood ";
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return software.Count(dropped) + software.Count("Reconnect Device") + window.HandBackLogLimit().HeldBack() ==
                   Lines &&
               attempts() >= 1 && !toolThread.HasItems();
    })) << software.Text();
    // One reconnect; the other hand-backs of the period joined it.
    EXPECT_EQ(software.Count("Reconnect Device"), 1u);
    EXPECT_EQ(attempts(), 1);
    EXPECT_EQ(software.Count(dropped), TLogRateLimit::TotalPerPeriod - TLogRateLimit::ActLines - 1);
    const std::size_t linesFirst = LogLineCount(software.Text());
    EXPECT_LE(linesFirst - linesBefore, TLogRateLimit::TotalPerPeriod) << software.Text();

    // The next period tells every line held back, within the same budget,
    // and the hand-backs that joined get the one reconnect after them.
    const std::size_t heldBack = window.HandBackLogLimit().HeldBack();
    EXPECT_EQ(heldBack, Lines - software.Count(dropped) - 1);
    clock.Advance(TLogRateLimit::PeriodMs);
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return HeldBackLinesTold(software.Text()) == heldBack && attempts() >= 2 && !toolThread.HasItems();
    })) << software.Text();
    EXPECT_EQ(window.HandBackLogLimit().HeldBack(), 0u);
    EXPECT_EQ(software.Count("Reconnect Device"), 2u);
    EXPECT_EQ(attempts(), 2);
    EXPECT_EQ(software.Count("Hand-Back Messages Dropped: "), TLogRateLimit::TotalPerPeriod - TLogRateLimit::ActLines);
    EXPECT_LE(LogLineCount(software.Text()) - linesFirst, TLogRateLimit::TotalPerPeriod) << software.Text();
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

// The timer events the user-interface thread delivers to the program's own
// timers, by the receiver's class and object name: its QTimers and whatever
// lives in its window. Qt's own housekeeping (its font cache's timer, which
// runs on when start-up was slow) is not the program's and is only noted.
class TTimerEvents : public QObject {
public:
    explicit TTimerEvents(const QObject& window) : window_(window) {}
    std::map<std::string, int> received;
    std::map<std::string, int> notThePrograms;
    // Qt's animation driver, once it ticked, and under which name.
    QPointer<QAnimationDriver> animations;
    std::string animationsName;
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::Timer) return false;
        const std::string name =
            std::string(target->metaObject()->className()) + " " + target->objectName().toStdString();
        if (auto* driver = qobject_cast<QAnimationDriver*>(target)) {
            animations = driver;
            animationsName = name;
            ++received[name];
        } else {
            ++(IsThePrograms(*target) ? received : notThePrograms)[name];
        }
        return false;
    }

private:
    bool IsThePrograms(const QObject& target) const
    {
        if (qobject_cast<const QTimer*>(&target)) return true;
        for (const QObject* o = &target; o; o = o->parent())
            if (o == &window_) return true;
        return false;
    }
    const QObject& window_;
};

TEST_F(MainWindowOnSimulator, IdleOnlyTheDataTimerWakesTheWindowAndASurveyWakesTheToolTimer)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    // Start-up is over once the data timer keeps to the clock's pace.
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.DataTimer->interval() > TMainWindow::DataTimerMs; }));
    auto* clockLabel = window.findChild<QLabel*>("CurrentTimeLabel");
    ASSERT_NE(clockLabel, nullptr);
    const auto timeOfDay = [](std::int64_t unixSeconds) {
        return QDateTime::fromSecsSinceEpoch(unixSeconds).time().toString("hh:mm:ss");
    };

    // From here the seconds turn only when the test says so, at a whole
    // second of a known time.
    qvp::TManualClock clock{qvp::Clock().TickMs()};
    qvp::TClockOverride useClock{clock};
    const std::int64_t start = qvp::UnixNow() + 3600;
    clock.SetUnixSeconds(start);
    TTimerEvents timers(window);
    qApp->installEventFilter(&timers);
    // While the clock stands the shown second stands, ticks or not.
    ASSERT_TRUE(Serve(dispatcher, [&] { return timers.received["QTimer DataTimer"] >= 2; }));
    qApp->removeEventFilter(&timers);
    EXPECT_EQ(clockLabel->text(), timeOfDay(start));

    // Two turns of the clock: one tick each turns the shown second; whatever
    // else ticks meanwhile wakes the program for nothing.
    timers.received.clear();
    timers.animations = nullptr;
    qApp->installEventFilter(&timers);
    for (int turn = 1; turn <= 2; ++turn) {
        clock.Advance(1000);
        ASSERT_TRUE(Serve(dispatcher, [&] { return clockLabel->text() == timeOfDay(start + turn); }))
            << clockLabel->text().toStdString();
    }
    // A housekeeping timer of Qt's own landing meanwhile, as its font
    // cache's does after a slow start-up, is not the program waking.
    QObject housekeeping;
    housekeeping.setObjectName("Housekeeping");
    QTimerEvent tick(housekeeping.startTimer(std::chrono::hours(1)));
    QCoreApplication::sendEvent(&housekeeping, &tick);
    qApp->removeEventFilter(&timers);
    EXPECT_EQ(timers.notThePrograms["QObject Housekeeping"], 1);
    std::map<std::string, int> others = timers.received;
    const int dataTimer = others["QTimer DataTimer"];
    others.erase("QTimer DataTimer");
    // An animation still ending then (the start-up window's last frames, late
    // on a busy machine) ends by itself; one that never does wakes the
    // program for nothing.
    if (timers.animations) {
        others.erase(timers.animationsName);
        EXPECT_TRUE(Serve(dispatcher, [&] { return !timers.animations || !timers.animations->isRunning(); }))
            << "an animation runs on while the program is idle";
    }
    EXPECT_EQ(dataTimer, 2);
    for (const auto& [receiver, count] : others) ADD_FAILURE() << receiver << ": " << count << " timer events";
    QTimer& toolTimer = *window.Presenter()->ThreadPresenter().Timer();
    EXPECT_FALSE(toolTimer.isActive());

    // The tool's survey has timed work: its timer runs again.
    TQVTool& tool = window.Presenter()->GetTool();
    tool.StartSurvey(true);
    ASSERT_TRUE(Serve(dispatcher, [&] { return toolTimer.isActive(); }));
    tool.EndSurvey();
    ASSERT_TRUE(Serve(dispatcher, [&] { return !toolTimer.isActive(); }));
}

// What the window's widgets are asked to do while it runs: layouts, and the
// painted areas in the window's coordinates, also by widget.
class TWindowWork : public QObject {
public:
    explicit TWindowWork(QWidget& window) : window_(window) {}
    int layouts = 0;
    QRegion painted;
    std::map<std::string, QRegion> paintedBy;
    std::vector<std::string> laidOut;
    bool Idle() const { return layouts == 0 && painted.isEmpty(); }
    void Clear()
    {
        layouts = 0;
        painted = QRegion();
        paintedBy.clear();
        laidOut.clear();
    }
    bool eventFilter(QObject* target, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() != &window_) return false;
        if (event->type() == QEvent::LayoutRequest) {
            ++layouts;
            laidOut.push_back(NameOf(*widget));
        }
        if (event->type() == QEvent::Paint) {
            const QRegion area =
                static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(&window_, QPoint(0, 0)));
            painted += area;
            paintedBy[NameOf(*widget)] += area;
        }
        return false;
    }
    // The widgets that painted beyond `allowed`, with the area each painted.
    std::string PaintedBeyond(const QRegion& allowed) const
    {
        std::string text;
        for (const auto& [name, area] : paintedBy) {
            const QRect beyond = area.subtracted(allowed).boundingRect();
            if (beyond.isEmpty()) continue;
            text += "\n  " + name + ": " + std::to_string(beyond.width()) + " x " + std::to_string(beyond.height()) +
                    " at " + std::to_string(beyond.x()) + ", " + std::to_string(beyond.y());
            // What shows there: a container paints for a child that changed or went.
            if (const QWidget* there = window_.childAt(beyond.center())) text += ", showing " + NameOf(*there);
        }
        return text;
    }

private:
    // The widget's class and name, then its parents' up to the window.
    static std::string NameOf(const QWidget& widget)
    {
        std::string name;
        for (const QObject* o = &widget; o; o = o->parent()) {
            if (!name.empty()) name += " < ";
            name += std::string(o->metaObject()->className()) + " \"" + o->objectName().toStdString() + "\"";
            if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
        }
        return name;
    }
    QWidget& window_;
};

TEST_F(MainWindowOnSimulator, AnIdleSecondRepaintsTheClocksTextAloneAndLaysNothingOut)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(TMainWindowWorld::Options(served.PortName()));
    TWindowWork work(window);
    qApp->installEventFilter(&work);
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    window.DataTimer->stop();
    auto* clock = window.findChild<QLabel*>("CurrentTimeLabel");
    ASSERT_NE(clock, nullptr);
    // The second on the program's clock, which the clock label shows.
    const auto second = [] {
        return QDateTime::fromMSecsSinceEpoch(qvp::Clock().UnixMilliseconds()).time().toString("hh:mm:ss");
    };
    // Start-up's work is over: the window was laid out and painted, the tool
    // thread and the progress lines have nothing left, and between two such
    // looks a refresh of what the data timer and the survey buttons show
    // (the tool's state, which start-up's last steps may have changed while
    // a refresh the controller posted is still on its way) and a pass over
    // the window's events lay out and paint nothing.
    TMainPresenter& presenter = *window.Presenter();
    const auto threadsIdle = [&] {
        return !presenter.ThreadPresenter().HasItems() && presenter.GetProgressView().QueuedCount() == 0;
    };
    ASSERT_TRUE(Serve(dispatcher, [&] { return !work.painted.isEmpty(); })) << "the window never painted";
    ASSERT_TRUE(Serve(dispatcher, [&] {
        if (!threadsIdle()) return false;
        work.Clear();
        window.DataTimerTimer();
        presenter.SurveyActionsPresenter().Refresh();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        return work.Idle() && threadsIdle();
    })) << software.Text();
    qApp->removeEventFilter(&work);
    // A second later than the one shown, so that the clock's text changes.
    window.DataTimerTimer();
    QApplication::processEvents();
    const QString shown = clock->text();
    ASSERT_TRUE(Serve(dispatcher, [&] { return second() != shown; }));
    QApplication::processEvents();

    work.Clear();
    qApp->installEventFilter(&work);
    window.DataTimerTimer();
    QApplication::processEvents();
    QApplication::processEvents();
    qApp->removeEventFilter(&work);

    EXPECT_NE(clock->text(), shown);
    EXPECT_EQ(work.layouts, 0) << "laid out: " << ::testing::PrintToString(work.laidOut);
    const QRect clockArea(clock->mapTo(&window, QPoint(0, 0)), clock->size());
    EXPECT_FALSE(work.painted.isEmpty());
    EXPECT_EQ(work.painted.subtracted(clockArea), QRegion())
        << "painted beyond the clock:" << work.PaintedBeyond(clockArea);
    // The whole text shows in the clock's cell.
    EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(clock->text()));
    EXPECT_GE(clock->height(), clock->fontMetrics().height());
    SaveArtefact(*clock->parentWidget()->parentWidget(), "idle-clock-time-group");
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
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.RawDataPage->RawDataStringGrid->RowCount() - 1 == 3; }))
        << window.RawDataPage->RawDataStringGrid->RowCount();
}


namespace {

// The simulator's arguments as scripts/demo starts it: the words after
// "$sim" up to the redirection of its output.
std::vector<std::string> DemoSimulatorArguments()
{
    std::ifstream script(fs::path(QV_SOURCE_DIR) / "scripts" / "demo");
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != "\"$sim\"") continue;
        std::vector<std::string> arguments;
        while (words >> word && word[0] != '>' && word != "&") arguments.push_back(word);
        return arguments;
    }
    return {};
}

// A long-operation window that ended in failure stays open for the
// operator: its lines are kept for the test's message and Done closes it.
class TFailedWindowCloser {
public:
    TFailedWindowCloser()
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            auto* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != "LongProgress") return;
            auto* list = dialog->findChild<QListWidget*>("ProgressListBox");
            if (!list || list->count() == 0 || list->item(list->count() - 1)->text() != "FFinished.") return;
            std::string text = dialog->windowTitle().toStdString() + ":";
            for (int i = 0; i < list->count(); ++i) text += "\n  " + list->item(i)->text().toStdString();
            Failed.push_back(text);
            if (auto* done = dialog->findChild<QPushButton*>("DoneBtn")) done->click();
        });
        Timer.start(5);
    }
    std::vector<std::string> Failed;

private:
    QTimer Timer;
};

class DemoArrangement : public MainWindowOnSimulator {
protected:
    // qvsim as scripts/demo starts it, and the program given its terminal
    // with --serial-port; the window shown once auto-connect has finished
    // (answered "No": not through the wireline modems) with the settings an
    // operator enters before a first start: a survey name, the latitude and
    // a folder.
    // `files`: those on the program's command line.
    void OpenWindow(const std::vector<std::string>& files = {})
    {
        const auto options = qvsim::TSimServe::Parse(DemoSimulatorArguments());
        ASSERT_TRUE(options) << "scripts/demo starts qvsim with arguments it knows";
        ASSERT_EQ(DemoSimulatorArguments(),
                  (std::vector<std::string>{"--direct", "--synthetic-gyro", "--memory-every", "21"}));
        // The settings file the demo starts with.
        fs::create_directories(home.DataFolder());
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "scripts" / "demo-settings.ini",
                      home.DataFolder() / SettingsIniFileName);
        demo = std::make_unique<qvsim::TSimServe>(*options);
        demoLink = std::make_unique<TSimLink>(demo->Endpoint());
        const TProgramEntry entry({TProgramEntry::SerialPortOption, demoLink->PortName()});

        TMainWindow::TOptions windowOptions = Options();
        windowOptions.Files = files;
        windowOptions.SerialPort = entry.SerialPort();
        dialogs.Press(qvp::answer::No);
        window = std::make_unique<TMainWindow>(windowOptions);
        window->show();

        TSettingsManager& settings = window->Presenter()->GetSettingsManager();
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName(SurveyName));
        ASSERT_TRUE(settings.GetSurveySettings().SetLatitude(Pose().latitudeDeg * M_PI / 180));
        fs::create_directories(home.Path() / "surveys");
        settings.GetOptionSettings().SetSurveyDataDirectory((home.Path() / "surveys").string());

        // The auto-connect window's outcome, as its lines reach the software log.
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return (software.Count(":Info:Connection established.") > 0 &&
                    window->SurveyActionsPage->WirelineSurveyAction->isEnabled()) ||
                   !failures.Failed.empty();
        })) << software.Text();
        ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
        EXPECT_TRUE(window->Presenter()->GetTool().HasCalibrationForSerial()) << "auto-connect loaded it";
    }
    // "Start Wireline Survey", until the tool surveys and a measurement can start.
    void StartWirelineSurvey()
    {
        TQVTool& tool = window->Presenter()->GetTool();
        window->SurveyActionsPage->WirelineSurveyAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return (tool.IsWirelineSurvey() && window->SurveyActionsPage->WirelineMeasurementAction->isEnabled()) ||
                   !failures.Failed.empty();
        })) << software.Text();
        ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    }
    // The window opened; at the shortest measurement time: "Start Memory Survey", two
    // measurements, "Stop Memory Survey" answered Yes once the tool has
    // stored a reading past the last entry's search window; served until
    // Download Data is offered.
    void MemorySurveyOfTwoEntriesStopped()
    {
        OpenWindow();
        if (HasFatalFailure()) return;
        TQVTool& tool = window->Presenter()->GetTool();
        TSurveyData& document = window->Presenter()->GetSurveyData();
        TSurveySettings& survey = window->Presenter()->GetSettingsManager().GetSurveySettings();
        ASSERT_TRUE(survey.SetMeasurementType(1));  // "5 Seconds"
        EXPECT_EQ(survey.GetSearchBack(), 10) << "the demo's settings file was read";
        auto& page = *window->SurveyActionsPage;

        StartMemorySurvey();
        if (HasFatalFailure()) return;
        for (int entries = 1; entries <= 2; ++entries) {
            ASSERT_TRUE(
                Serve(dispatcher, [&] { return page.MemoryMeasurementAction->text() == "Start Memory Measurement"; }));
            page.MemoryMeasurementAction->trigger();
            // The measurement's time runs out by itself and leaves its entry.
            ASSERT_TRUE(Serve(dispatcher, [&] {
                return document.GetTimeDepthLog()->GetCount() == entries && !tool.IsMemoryMeasurementRunning();
            })) << software.Text();
        }
        std::vector<std::int32_t> entries;
        ASSERT_TRUE(document.GetTimeDepthLog()->GetTimestamps(entries));
        ASSERT_EQ(entries.size(), 2u);
        // The tool has rested past the last entry's search window.
        const auto storedAfter = [&](std::int64_t time) {
            for (const auto& stored : demo->Tool().Surveys())
                for (const auto& station : stored.stations)
                    if (station.timestamp > time) return true;
            return false;
        };
        const std::int32_t last = *std::max_element(entries.begin(), entries.end());
        ASSERT_TRUE(Serve(dispatcher, [&] { return storedAfter(last + survey.GetSearchForward()); }));

        // The action turns to stopping the survey once the measurement's end has
        // been taken in: pressed before, it does nothing.
        StopMemorySurveyAnsweringYes();
        if (HasFatalFailure()) return;
    }
    // "Stop Memory Survey" once offered, answered Yes, served until Download Data is offered.
    void StopMemorySurveyAnsweringYes()
    {
        TQVTool& tool = window->Presenter()->GetTool();
        auto& page = *window->SurveyActionsPage;
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return page.MemorySurveyAction->isEnabled() && page.MemorySurveyAction->text() == "Stop Memory Survey";
        })) << software.Text();
        dialogs.Press(qvp::answer::Yes);  // stop the survey
        page.MemorySurveyAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] { return tool.IsIdle() && page.MemoryDownloadDataAction->isEnabled(); }))
            << software.Text();
    }
    // "Start Memory Survey", until the tool surveys and a measurement can start.
    void StartMemorySurvey()
    {
        TQVTool& tool = window->Presenter()->GetTool();
        auto& page = *window->SurveyActionsPage;
        page.MemorySurveyAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return (tool.IsMemorySurvey() && page.MemoryMeasurementAction->isEnabled()) || !failures.Failed.empty();
        })) << software.Text();
        ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    }
    // "Start Measurement" once it is offered, served until the tool has
    // stopped measuring and the raw grid has a row for every station.
    void MeasureAStation()
    {
        TQVTool& tool = window->Presenter()->GetTool();
        TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
        TDataGrid& grid = *window->RawDataPage->RawDataStringGrid;
        QAction& measure = *window->SurveyActionsPage->WirelineMeasurementAction;
        const std::int32_t before = raw.GetCount();
        ASSERT_TRUE(Serve(dispatcher, [&] { return measure.isEnabled() && measure.text() == "Start Measurement"; }));
        measure.trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return (raw.GetCount() > before && !tool.IsWirelineMeasurementRunning() &&
                    grid.RowCount() - 1 == raw.GetCount()) ||
                   !failures.Failed.empty();
        })) << software.Text();
        ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    }
    // "Stop Wireline Survey" once offered, answered Yes, served until the
    // survey has stopped and its file holds every station.
    void StopWirelineSurvey()
    {
        TQVTool& tool = window->Presenter()->GetTool();
        TSurveyData& data = window->Presenter()->GetSurveyData();
        QAction& survey = *window->SurveyActionsPage->WirelineSurveyAction;
        ASSERT_TRUE(Serve(dispatcher, [&] { return survey.isEnabled() && survey.text() == "Stop Wireline Survey"; }));
        dialogs.Press(qvp::answer::Yes);  // "Are you sure you want to stop the currently running survey?"
        survey.trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] { return !tool.IsInSurvey() || !failures.Failed.empty(); }))
            << software.Text();
        ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
        ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty() && survey.isEnabled(); }))
            << software.Text();
    }
    // The window opened, a survey started, one station measured and in its file.
    void SurveyAStation()
    {
        OpenWindow();
        if (HasFatalFailure()) return;
        StartWirelineSurvey();
        if (HasFatalFailure()) return;
        MeasureAStation();
        if (HasFatalFailure()) return;
        TSurveyData& data = window->Presenter()->GetSurveyData();
        ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty(); })) << software.Text();
    }
    // The window opened, a survey started, one station measured, the survey stopped.
    void SurveyAStationAndStop()
    {
        SurveyAStation();
        if (HasFatalFailure()) return;
        StopWirelineSurvey();
    }
    // Data > Clear All Survey Data, answered Yes.
    void ClearAllSurveyData()
    {
        TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
        dialogs.Press(qvp::answer::Yes);
        window->MainMenu->ClearAllSurveyDataAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] { return raw.GetCount() == 0; })) << software.Text();
    }
    // Add To Survey of the newest raw station (the grid's first row), served
    // until the survey logs are the one part unsaved.
    void AddTheNewestStationToTheSurveyLog()
    {
        TSurveyData& data = window->Presenter()->GetSurveyData();
        window->RawDataPage->RawDataStringGrid->SetSelectedRow(1);
        window->RawDataPage->RawDataAddToSurveyAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return data.UnsavedParts() == std::vector<std::string>{TDocumentDigest::SurveyLogsPart};
        })) << software.Text();
    }
    // Closes as the program's signal handler does, asking nothing, served
    // until the presenter is gone.
    void CloseAsOnASignal()
    {
        window->CloseWithoutQuestion();
        ASSERT_TRUE(Serve(dispatcher, [&] { return window->Presenter() == nullptr; })) << software.Text();
    }
    // Closes as the operator does; a surveying tool is not reset.
    void CloseWindow(bool surveying)
    {
        // A station reaches its file on the saving thread, some time after the
        // grid shows it; a close before then is asked about unsaved raw
        // stations, another question than the one answered here.
        TSurveyData& data = window->Presenter()->GetSurveyData();
        ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty(); })) << software.Text();
        dialogs.Press(qvp::answer::Ok);
        if (surveying) dialogs.Press(qvp::answer::No);
        EXPECT_TRUE(window->close());
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        window.reset();
        demoLink->Stop();
        EXPECT_TRUE(demo->Tool().FramingErrors().empty());
    }
    // Types `text` into a depth box as the operator does.
    static void TypeInto(QLineEdit& edit, const char* text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, QString::fromLatin1(text));
        QTest::keyClick(&edit, Qt::Key_Return);
    }
    void TypeDepth(const char* depth) { TypeInto(*window->DepthTimersPanel->CurrentDepthEdit, depth); }
    // The pose the simulator measures.
    static qvsim::TSynthPose Pose() { return qvsim::TSimServe::SyntheticPose(); }

    static constexpr const char* SurveyName = "Demo Well";
    std::unique_ptr<qvsim::TSimServe> demo;
    std::unique_ptr<TSimLink> demoLink;
    std::unique_ptr<TMainWindow> window;
    TFailedWindowCloser failures;
};

}  // namespace

// scripts/demo as the README tells a newcomer to follow it: "Start Wireline
// Survey" and "Start Measurement" bring the station into the raw-data grid
// at the simulator's pose.
TEST_F(DemoArrangement, StartsASurveyAndTakesAStationIntoTheRawDataGrid)
{
    OpenWindow();
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();
    StartWirelineSurvey();
    if (HasFatalFailure()) return;

    window->SurveyActionsPage->WirelineMeasurementAction->trigger();
    TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return (raw.GetCount() > 0 && !tool.IsWirelineMeasurementRunning() &&
                window->RawDataPage->RawDataStringGrid->RowCount() - 1 == raw.GetCount()) ||
               !failures.Failed.empty();
    })) << software.Text();
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();

    // The measurement's last station, processed with the tool's calibration.
    const qvsim::TSynthStation truth = qvsim::MakeSyntheticStation(qvsim::ExampleToolCalibration(), Pose());
    TRawStation last;
    ASSERT_TRUE(raw.GetStation(raw.GetNextStationNumber() - 1, last));
    EXPECT_TRUE(last.HasResult());
    EXPECT_NEAR(last.GetInclination(), truth.inclination, 1e-3);
    EXPECT_NEAR(std::remainder(last.GetAzimuth() - truth.azimuth, 2 * M_PI), 0.0, 1e-3);
    SaveArtefact(*window, "demo-station-in-raw-grid");
    CloseWindow(true);
}

// A signal (a shutdown, a logout) closes the window during a survey after
// Add To Survey, which only a save writes: nobody is asked, and the survey's
// own file, the one this program holds, has the station in its survey log
// when read again.
TEST_F(DemoArrangement, ASignalsCloseWritesTheSurveyLogIntoTheSurveysOwnFile)
{
    OpenWindow();
    if (HasFatalFailure()) return;
    StartWirelineSurvey();
    if (HasFatalFailure()) return;
    MeasureAStation();
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    const std::string file = window->Presenter()->GetSettingsManager().GetOptionSettings().SurveyFilePath();
    // The station is in its file, the survey log empty.
    ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty(); })) << software.Text();
    ASSERT_TRUE(TJson::parse(ReadFileBytes(file)).at("Survey Logs").empty()) << ReadFileBytes(file);

    AddTheNewestStationToTheSurveyLog();
    if (HasFatalFailure()) return;
    const std::string log = data.GetSurveyLogs()->GetActiveSurveyLogName();
    ASSERT_FALSE(log.empty());

    const std::size_t rawStations = static_cast<std::size_t>(data.GetRawStations()->GetCount());
    dialogs.Press(qvp::answer::No);  // whether to reset the surveying tool, asked as the tool thread ends
    const std::size_t asked = dialogs.AskedCount();
    CloseAsOnASignal();
    if (HasFatalFailure()) return;
    for (std::size_t n = asked; n < dialogs.AskedCount(); ++n)
        EXPECT_EQ(dialogs.Asked()[n].Text.find("not saved"), std::string::npos) << dialogs.Asked()[n].Text;
    window.reset();
    demoLink->Stop();

    const TJson saved = TJson::parse(ReadFileBytes(file));
    ASSERT_TRUE(saved.at("Survey Logs").contains(log)) << saved.at("Survey Logs").dump();
    EXPECT_EQ(saved.at("Survey Logs").at(log).at("Selected Stations").size(), 1u);
    EXPECT_EQ(saved.at("Raw Stations").size(), rawStations);
    EXPECT_EQ(software.Count("Unsaved Changes Saved At Close: the survey logs into " + file), 1u) << software.Text();
}

// The survey stopped, Add To Survey, then the next survey's name entered and
// the settings window opened again, which checks and holds the file that
// name leads to, an older survey's: a signal's close writes the stopped
// survey's data into no file, least of all that one, asks nothing, and the
// log names what was not kept.
TEST_F(DemoArrangement, ASignalsCloseAfterTheNextSurveysNameIsEnteredWritesNoFile)
{
    SurveyAStationAndStop();
    if (HasFatalFailure()) return;

    AddTheNewestStationToTheSurveyLog();
    if (HasFatalFailure()) return;

    const fs::path older = home.Path() / "surveys" / "Next Well.qvd";
    const std::string olderBytes = "an older survey's file\n";
    WriteFileBytes(older, olderBytes);
    TOptionSettings& options = window->Presenter()->GetSettingsManager().GetOptionSettings();
    ASSERT_TRUE(options.SetSurveyName("Next Well"));
    ASSERT_EQ(fs::path(options.SurveyFilePath()), older);
    // What the settings window does as it opens.
    (void)options.IsValid(false);

    const std::size_t asked = dialogs.AskedCount();
    CloseAsOnASignal();
    if (HasFatalFailure()) return;
    EXPECT_EQ(dialogs.AskedCount(), asked);
    window.reset();
    demoLink->Stop();

    const std::string left = ReadFileBytes(older);
    EXPECT_TRUE(left == olderBytes) << left.substr(0, 200);
    EXPECT_EQ(software.Count("Closed Without Saving: the survey logs; "), 1u) << software.Text();
}

// The ways the survey data comes to hold an older copy of the survey's own
// file, the copy's survey name being the survey's.
enum class EOlderCopy { Reprocessed, ClearedAndLoaded };

class DemoOlderCopy : public DemoArrangement, public ::testing::WithParamInterface<EOlderCopy> {};

// "Demo Well" measured twice into its file, a copy of the file taken after
// the first, the survey stopped; then the survey data made the copy's again
// (Data > Reprocess of the copy, or Clear All and Data > Load of the copy)
// and a station added to the survey log. A signal's close asks nothing and
// writes nothing into Demo Well's own file, which holds stations the survey
// data does not; the log says what was not kept and why.
TEST_P(DemoOlderCopy, ASignalsCloseLeavesTheSurveysFileTheSurveyDataNoLongerHoldsAllOf)
{
    SurveyAStation();
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    TRawStations& raw = *data.GetRawStations();
    const std::string file = window->Presenter()->GetSettingsManager().GetOptionSettings().SurveyFilePath();
    const std::string copy = (home.Path() / "copy of Demo Well.qvd").string();
    fs::copy_file(file, copy);
    const std::size_t copied = TJson::parse(ReadFileBytes(copy)).at("Raw Stations").size();
    MeasureAStation();
    if (HasFatalFailure()) return;
    StopWirelineSurvey();
    if (HasFatalFailure()) return;
    const std::string own = ReadFileBytes(file);
    const std::size_t measured = TJson::parse(own).at("Raw Stations").size();
    ASSERT_GT(measured, copied);

    if (GetParam() == EOlderCopy::Reprocessed) {
        dialogs.Choose(copy);
        window->MainMenu->ReprocessSurveyDataAction->trigger();
    } else {
        ClearAllSurveyData();
        if (HasFatalFailure()) return;
        dialogs.Choose(copy);
        window->MainMenu->LoadSurveyDataAction->trigger();
    }
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return static_cast<std::size_t>(raw.GetCount()) == copied && dialogs.UnusedAnswers() == 0 &&
               window->RawDataPage->RawDataStringGrid->RowCount() - 1 == raw.GetCount();
    })) << software.Text();
    window->RawDataPage->RawDataStringGrid->SetSelectedRow(1);
    window->RawDataPage->RawDataAddToSurveyAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return !data.UnsavedParts().empty(); })) << software.Text();

    const std::size_t asked = dialogs.AskedCount();
    CloseAsOnASignal();
    if (HasFatalFailure()) return;
    EXPECT_EQ(dialogs.AskedCount(), asked);
    window.reset();
    demoLink->Stop();

    const std::string left = ReadFileBytes(file);
    EXPECT_TRUE(left == own) << left.substr(0, 200);
    EXPECT_EQ(TJson::parse(left).at("Raw Stations").size(), measured);
    EXPECT_EQ(software.Count("Unsaved Changes Saved At Close"), 0u) << software.Text();
    EXPECT_EQ(software.Count("Closed Without Saving: "), 1u) << software.Text();
    EXPECT_EQ(software.Count("; the survey data does not hold all of " + file), 1u) << software.Text();
}

// "Demo Well" measured and stopped, then Clear All: starting "Demo Well"
// again asks before its first station would replace the file, which holds
// what the survey data no longer does; No, the default, starts nothing and
// leaves the file as it was.
TEST_F(DemoArrangement, ASurveyStartedAgainAfterClearAllAsksBeforeReplacingItsFile)
{
    SurveyAStationAndStop();
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();
    const std::string file = window->Presenter()->GetSettingsManager().GetOptionSettings().SurveyFilePath();
    const std::string own = ReadFileBytes(file);
    ClearAllSurveyData();
    if (HasFatalFailure()) return;
    QAction& survey = *window->SurveyActionsPage->WirelineSurveyAction;

    const std::size_t asked = dialogs.AskedCount();
    dialogs.Press(qvp::answer::No);
    survey.trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; }));
    ASSERT_EQ(dialogs.AskedCount(), asked + 1);
    const TScriptedDialogs::TAsked question = dialogs.Asked().back();
    EXPECT_EQ(question.Text, file + " already exists, and the survey data does not hold all of it.\n\nDo you want to "
                                    "replace it?");
    EXPECT_EQ(question.Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2);
    EXPECT_FALSE(tool.IsInSurvey());
    EXPECT_EQ(ReadFileBytes(file), own);
    CloseWindow(false);
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoOlderCopy, ::testing::Values(EOlderCopy::Reprocessed, EOlderCopy::ClearedAndLoaded),
                         [](const ::testing::TestParamInfo<EOlderCopy>& info) {
                             return info.param == EOlderCopy::Reprocessed ? std::string("Reprocessed")
                                                                          : std::string("ClearedAndLoaded");
                         });

// Two measurements in the 800 x 600 window: the first measurement's rows,
// and the selection on its last one, move down as the second's arrive, but
// the grid stays on the newest row: the operator has not scrolled away.
TEST_F(DemoArrangement, TheNewestRawRowStaysInViewThroughASecondMeasurement)
{
    OpenWindow();
    if (HasFatalFailure()) return;
    window->resize(800, 600);
    StartWirelineSurvey();
    if (HasFatalFailure()) return;

    TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
    TDataGrid& grid = *window->RawDataPage->RawDataStringGrid;
    for (int measurement = 0; measurement < 2; ++measurement) {
        SCOPED_TRACE(measurement);
        MeasureAStation();
        if (HasFatalFailure()) return;
    }
    Serve(dispatcher, [] { return true; });
    SaveArtefact(*window, "second-measurement-raw-grid");
    // More rows than the grid shows: the first measurement's are out of view.
    ASSERT_GT(grid.RowCount() - 1, grid.viewport()->height() / grid.rowHeight(0));
    EXPECT_EQ(grid.Cell(TRawDataGridPresenter::ColStation, 1), std::to_string(raw.GetNextStationNumber() - 1));
    EXPECT_EQ(grid.rowAt(1), 0) << "the newest row at the top of the view";
    CloseWindow(true);
}

// The window as large as a 1024 x 768 screen, a station measured: the raw
// grid's "Station Type" and "% Completed", which the operator reads while
// the tool measures, are in view without scrolling sideways, in their order,
// their titles drawn whole in their header sections.
TEST_F(DemoArrangement, StationTypeAndCompletedAreInViewOnA1024Screen)
{
    OpenWindow();
    if (HasFatalFailure()) return;
    window->resize(1024, 768);
    StartWirelineSurvey();
    if (HasFatalFailure()) return;
    MeasureAStation();
    if (HasFatalFailure()) return;
    TDataGrid& grid = *window->RawDataPage->RawDataStringGrid;
    Serve(dispatcher, [] { return true; });
    ASSERT_EQ(window->size(), QSize(1024, 768));
    SaveArtefact(*window, "raw-grid-on-1024");
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    QHeaderView& header = *grid.horizontalHeader();
    const QImage titles = header.grab().toImage();
    const int shown = grid.viewport()->width();
    const QFontMetrics metrics(header.font());
    for (const int column : {int(TRawDataGridPresenter::ColStationType), int(TRawDataGridPresenter::ColCompleted)}) {
        const QString title = header.model()->headerData(column, Qt::Horizontal).toString();
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(header.visualIndex(column), column) << "in the grid's own order";
        const int left = header.sectionViewportPosition(column);
        const int width = header.sectionSize(column);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + width, shown) << "viewport " << shown;
        if (left < 0 || left + width > titles.width()) continue;
        // Each word of the title fits its section, and the cell's text its cell.
        for (const QString& word : title.split(' '))
            EXPECT_LE(metrics.horizontalAdvance(word), width) << word.toStdString();
        const QFontMetrics cellMetrics(grid.font());
        EXPECT_LE(cellMetrics.horizontalAdvance(QString::fromStdString(grid.Cell(column, 1))), grid.columnWidth(column))
            << grid.Cell(column, 1);
        // The title's dark text as drawn: clear of the section's edges (text
        // cut by them would reach them), in one or two lines.
        QRect ink;
        std::vector<bool> inkRows(static_cast<std::size_t>(titles.height()), false);
        for (int y = 0; y < titles.height(); ++y)
            for (int x = left; x < left + width; ++x)
                if (qGray(titles.pixel(x, y)) < 100) {
                    ink |= QRect(x, y, 1, 1);
                    inkRows[static_cast<std::size_t>(y)] = true;
                }
        ASSERT_FALSE(ink.isEmpty()) << "no title drawn";
        EXPECT_GT(ink.left(), left + 1);
        EXPECT_LT(ink.right(), left + width - 2);
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.bottom(), titles.height() - 2);
        int lines = 0;
        for (std::size_t y = 0; y < inkRows.size(); ++y)
            if (inkRows[y] && (y == 0 || !inkRows[y - 1])) ++lines;
        EXPECT_GE(lines, 1);
        EXPECT_LE(lines, 2);
    }
    // A smaller screen, for a person to look at: the grid scrolls sideways there.
    window->resize(800, 600);
    Serve(dispatcher, [] { return true; });
    SaveArtefact(*window, "raw-grid-on-800");
    CloseWindow(true);
}

namespace {

// The grid's cell at `column` and `row` shows `expected` whole in the window
// as drawn now: the column as wide as the text's advance in the grid's font
// with the style's text margin either side, and the text's ink as wide as
// the whole text (an elided one is narrower) and clear of the cell's edges.
void ExpectCellReadsWhole(QWidget& window, TDataGrid& grid, int column, int row, const QString& expected)
{
    const QFontMetrics metrics(grid.font());
    const int textMargin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    EXPECT_GE(grid.columnWidth(column), metrics.horizontalAdvance(expected) + 2 * textMargin);
    const QImage shot = window.grab().toImage();
    const QRect shown = grid.visualRect(grid.model()->index(row - 1, column));
    const QRect cell(grid.viewport()->mapTo(&window, shown.topLeft()), shown.size());
    ASSERT_TRUE(shot.rect().contains(cell)) << "the cell is in view";
    // Ink: what differs from the cell's background (its top left corner,
    // inside the border), antialiased edges included.
    const int background = qGray(shot.pixel(cell.left() + 1, cell.top() + 1));
    QRect ink;
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (std::abs(qGray(shot.pixel(x, y)) - background) > 40) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "no text drawn";
    const QRect tight = metrics.tightBoundingRect(expected);
    EXPECT_GE(ink.width(), tight.width() - 1) << "text " << tight.width() << " px, drawn " << ink.width();
    EXPECT_GT(ink.left(), cell.left());
    EXPECT_LT(ink.right(), cell.right());
}

// A shallow station, then one at the deepest depth a survey reaches
// (10,000 m), in one unit; the texts as the depth box takes them and as
// the grid writes them with two decimals.
struct TDeepDepthCase {
    const char* name;
    bool metric;
    const char* shallow;
    const char* deep;
    double deepShown;
};

class DemoDeepStation : public DemoArrangement, public ::testing::WithParamInterface<TDeepDepthCase> {};

}  // namespace

// The raw grid's columns are fitted to the survey's first, shallow station;
// a station measured at 10,000 m later shows its depth whole, with no
// ellipsis, in metres and in feet, at 800 x 600 and at 1024 x 768. The
// widths are checked against the text's own width in the grid's font, and
// the depth's ink in the drawn window against the cell's edges.
TEST_P(DemoDeepStation, TheDeepestDepthReadsWholeAfterShallowOnes)
{
    const TDeepDepthCase& c = GetParam();
    OpenWindow();
    if (HasFatalFailure()) return;
    window->Presenter()->GetSettingsManager().GetDisplaySettings().SetMetric(c.metric);
    StartWirelineSurvey();
    if (HasFatalFailure()) return;
    TypeDepth(c.shallow);
    MeasureAStation();
    if (HasFatalFailure()) return;
    TypeDepth(c.deep);
    MeasureAStation();
    if (HasFatalFailure()) return;

    TDataGrid& grid = *window->RawDataPage->RawDataStringGrid;
    const QString expected = QString::number(c.deepShown, 'f', 2);
    const int column = TRawDataGridPresenter::ColDepth;
    ASSERT_EQ(grid.Cell(column, 1), expected.toStdString()) << "the newest station on top";
    EXPECT_EQ(grid.Cell(column, 0), std::string("Depth ") + (c.metric ? "(m)" : "(ft)"));
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        ResizeAndLayOut(*window, size);
        ASSERT_EQ(window->size(), size);
        SaveArtefact(*window, std::string("raw-grid-deep-") + c.name + "-" + std::to_string(size.width()));
        ExpectCellReadsWhole(*window, grid, column, 1, expected);
    }
    CloseWindow(true);
}

INSTANTIATE_TEST_SUITE_P(Units, DemoDeepStation,
                         ::testing::Values(TDeepDepthCase{"metres", true, "30", "10000", 10000.0},
                                           TDeepDepthCase{"feet", false, "30", "32808.40", 32808.40}),
                         [](const ::testing::TestParamInfo<TDeepDepthCase>& info) { return info.param.name; });

namespace {

// The simulator's gyro packets at the demo's pose, the first one held back
// until the test lets it go: what the operator does before it happens
// while the measurement runs and before any of its packets came.
class TGatedGyro : public qvsim::ISimGyroSource {
public:
    // `clock` runs freely while the simulator's thread waits here.
    explicit TGatedGyro(TScaledClock& clock)
        : clock_(clock), source_(qvsim::ExampleToolCalibration(), qvsim::TSimServe::SyntheticPose())
    {
    }
    qvsim::TSimGyro Flip(const qvsim::TSimMeasurement& measurement, int flip, bool final) override
    {
        {
            std::unique_lock lock(mutex_);
            if (!open_) {
                waiting_ = true;
                clock_.SetFree(true);
                // A hang guard only: the test opens the gate.
                changed_.wait_for(lock, std::chrono::seconds(90), [this] { return open_; });
                clock_.SetFree(false);
                waiting_ = false;
            }
        }
        return source_.Flip(measurement, flip, final);
    }
    bool Waiting() const
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    TScaledClock& clock_;
    qvsim::TSimSynthGyro source_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool waiting_ = false;
};

class DemoDepthDuringMeasurement : public DemoArrangement {
protected:
    void TearDown() override
    {
        if (gate) gate->Open();
        DemoArrangement::TearDown();
    }
    void OpenInMetresWithIncrement(const char* increment)
    {
        OpenWindow();
        if (HasFatalFailure()) return;
        window->Presenter()->GetProgressView().AddLabel("DepthTestLines", lines);
        window->Presenter()->GetSettingsManager().GetDisplaySettings().SetMetric(true);
        window->Presenter()->GetSettingsManager().GetDisplaySettings().SetPrecision(2);
        TypeInto(*window->DepthTimersPanel->DepthIncrementEdit, increment);
    }
    // The status caption holds `line` whole at the smallest screen the program is made for.
    void ExpectCaptionHoldsWholeAt800(const std::string& line)
    {
        ResizeAndLayOut(*window, QSize(800, 600));
        const QLabel& caption = *window->StatusCaption->ProgressCaption;
        EXPECT_LE(caption.fontMetrics().horizontalAdvance(QString::fromStdString(line)), caption.contentsRect().width())
            << line;
    }
    bool Said(const std::string& line) const
    {
        const std::vector<std::string> history = lines->History();
        return std::find(history.begin(), history.end(), line) != history.end();
    }
    std::vector<double> DepthsOfRawStationsFrom(std::int32_t first)
    {
        TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
        std::vector<double> depths;
        for (std::int32_t number = first; number < raw.GetNextStationNumber(); ++number) {
            TRawStation station;
            if (raw.GetStation(number, station)) depths.push_back(station.GetDepth());
        }
        return depths;
    }

    std::shared_ptr<TGatedGyro> gate;
    // Every line the progress view was given: one may follow another at once.
    std::shared_ptr<TRecordingLabel> lines = std::make_shared<TRecordingLabel>();
};

}  // namespace

// Wireline: "Start Measurement" at 180 m, then 500 typed into Current Depth
// while the tool measures and before its packets come. Every row of that
// station stays at 180 m, the operator reads that 500 m is the next
// station's, the depth increment does not step past the typed depth, and
// the next station is taken at 500 m.
TEST_F(DemoDepthDuringMeasurement, AWirelineStationKeepsTheDepthItBeganAtAndTheTypedOneIsTheNext)
{
    OpenInMetresWithIncrement("30");
    if (HasFatalFailure()) return;
    gate = std::make_shared<TGatedGyro>(fast);
    demo->Tool().SetGyroSource(gate);
    StartWirelineSurvey();
    if (HasFatalFailure()) return;
    TypeDepth("180");
    TQVTool& tool = window->Presenter()->GetTool();
    TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
    const std::int32_t first = raw.GetNextStationNumber();
    QAction& measure = *window->SurveyActionsPage->WirelineMeasurementAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return measure.isEnabled() && measure.text() == "Start Measurement"; }));
    measure.trigger();
    // The measurement runs, its start has said its last line, and the
    // tool holds its first packet.
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return (gate->Waiting() && tool.IsWirelineMeasurementRunning() && Said("Measurement has started.")) ||
               !failures.Failed.empty();
    })) << ::testing::PrintToString(lines->History()) << software.Text();
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    TypeDepth("500");
    const std::string forTheNext = "Next station at 500.00 m; this one stays at 180.00 m.";
    EXPECT_TRUE(Said(forTheNext)) << ::testing::PrintToString(lines->History());
    ExpectCaptionHoldsWholeAt800(forTheNext);
    SaveArtefact(*window, "depth-typed-during-measurement-800");
    ASSERT_EQ(raw.GetNextStationNumber(), first) << "no packet came before the depth was typed";
    gate->Open();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return (raw.GetNextStationNumber() > first && !tool.IsWirelineMeasurementRunning() &&
                window->RawDataPage->RawDataStringGrid->RowCount() - 1 == raw.GetCount()) ||
               !failures.Failed.empty();
    })) << software.Text();
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();

    const std::vector<double> measured = DepthsOfRawStationsFrom(first);
    ASSERT_GE(measured.size(), 2u) << "a station of more than one packet";
    EXPECT_EQ(measured, std::vector<double>(measured.size(), 180.0));
    const std::string kept = "Station taken at 180.00 m; next at 500.00 m as given.";
    EXPECT_TRUE(Said(kept)) << ::testing::PrintToString(lines->History());
    ExpectCaptionHoldsWholeAt800(kept);
    EXPECT_EQ(window->DepthTimersPanel->CurrentDepthEdit->text(), QStringLiteral("500"));

    // The operator's next station: taken at 500 m, then the depth steps on.
    const std::int32_t second = raw.GetNextStationNumber();
    MeasureAStation();
    if (HasFatalFailure()) return;
    const std::vector<double> next = DepthsOfRawStationsFrom(second);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next, std::vector<double>(next.size(), 500.0));
    EXPECT_EQ(window->DepthTimersPanel->CurrentDepthEdit->text(), QStringLiteral("530"));
    CloseWindow(true);
}

// Memory: "Start Memory Measurement" at 1000 m, then 1200 typed during the
// countdown. The time/depth entry stays at 1000 m, in the document and in
// its grid, the operator reads that 1200 m is the next station's, and the
// next measurement's entry is at 1200 m, after which the depth steps on.
TEST_F(DemoDepthDuringMeasurement, AMemoryEntryKeepsTheDepthItsCountdownBeganAtAndTheTypedOneIsTheNext)
{
    OpenInMetresWithIncrement("30");
    if (HasFatalFailure()) return;
    TQVTool& tool = window->Presenter()->GetTool();
    TSurveyData& document = window->Presenter()->GetSurveyData();
    ASSERT_TRUE(window->Presenter()->GetSettingsManager().GetSurveySettings().SetMeasurementType(1));  // "5 Seconds"
    auto& page = *window->SurveyActionsPage;
    StartMemorySurvey();
    if (HasFatalFailure()) return;
    TypeDepth("1000");
    ASSERT_TRUE(Serve(dispatcher, [&] { return page.MemoryMeasurementAction->text() == "Start Memory Measurement"; }));
    page.MemoryMeasurementAction->trigger();
    // The start and the typing run on this thread: the countdown, which
    // ends on this thread too, cannot end between them.
    ASSERT_TRUE(tool.IsMemoryMeasurementRunning());
    TypeDepth("1200");
    EXPECT_TRUE(Said("Next station at 1200.00 m; this one stays at 1000.00 m."))
        << ::testing::PrintToString(lines->History());
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return document.GetTimeDepthLog()->GetCount() == 1 && !tool.IsMemoryMeasurementRunning();
    })) << software.Text();
    const auto entryDepths = [&] {
        std::vector<std::int32_t> times;
        std::vector<double> depths;
        if (!document.GetTimeDepthLog()->GetTimestamps(times)) return depths;
        for (const std::int32_t time : times) {
            TMemoryStation entry;
            if (document.GetTimeDepthLog()->GetEntry(time, entry)) depths.push_back(entry.GetDepth());
        }
        return depths;
    };
    EXPECT_EQ(entryDepths(), std::vector<double>{1000.0});
    TDataGrid& grid = *window->TimeDepthPage->TimeDepthStringGrid;
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return grid.RowCount() == 2 && !grid.Cell(TMemoryGridPresenter::ColDepth, 1).empty();
    }));
    EXPECT_EQ(grid.Cell(TMemoryGridPresenter::ColDepth, 1), "1000.00");
    EXPECT_TRUE(Said("Station taken at 1000.00 m; next at 1200.00 m as given."))
        << ::testing::PrintToString(lines->History());
    EXPECT_EQ(window->DepthTimersPanel->CurrentDepthEdit->text(), QStringLiteral("1200"));

    // The operator's next measurement: its entry at 1200 m, then the depth steps on.
    ASSERT_TRUE(Serve(dispatcher, [&] { return page.MemoryMeasurementAction->text() == "Start Memory Measurement"; }));
    page.MemoryMeasurementAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return document.GetTimeDepthLog()->GetCount() == 2 && !tool.IsMemoryMeasurementRunning();
    })) << software.Text();
    EXPECT_EQ(entryDepths(), (std::vector<double>{1000.0, 1200.0}));
    EXPECT_EQ(window->DepthTimersPanel->CurrentDepthEdit->text(), QStringLiteral("1230"));
    // The entries are saved with the download; a signal's close keeps them.
    dialogs.Press(qvp::answer::No);  // whether to reset the surveying tool, asked as the tool thread ends
    CloseAsOnASignal();
    if (HasFatalFailure()) return;
    window.reset();
    demoLink->Stop();
}

namespace {

// An edit box of the main window with the keyboard in it, a text typed and
// not yet confirmed with Return, as the window closes: by a signal (SIGTERM,
// SIGINT), or by the operator, who answers its questions.
struct TCloseWithFocusCase {
    const char* name;
    const char* box;  // the edit box's object name
    const char* typed;
    bool bySignal;
};

class DemoCloseWithFocus : public DemoArrangement, public ::testing::WithParamInterface<TCloseWithFocusCase> {
protected:
    // Every box of the main window the operator can type into.
    std::vector<std::string> EditBoxes() const
    {
        std::vector<std::string> boxes;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const bool spinBoxPart = qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr;
            if (widget->window() == window.get() &&
                ((qobject_cast<QLineEdit*>(widget) && !spinBoxPart) || qobject_cast<QAbstractSpinBox*>(widget)))
                boxes.push_back(widget->objectName().toStdString());
        }
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    }
};

// The up/down box takes no text: only its arrows count.
const TCloseWithFocusCase CloseWithFocusCases[] = {
    {"CurrentDepthBySignal", "CurrentDepthEdit", "45", true},
    {"CurrentDepthByOperator", "CurrentDepthEdit", "45", false},
    {"DepthIncrementBySignal", "DepthIncrementEdit", "5", true},
    {"DepthIncrementByOperator", "DepthIncrementEdit", "5", false},
    {"DepthUpDownBySignal", "DepthEditUpDown", "", true},
    {"DepthUpDownByOperator", "DepthEditUpDown", "", false},
};

}  // namespace

// A wireline survey runs and an edit box has the keyboard (the caret stays
// in Current Depth after Start Survey or Return) when the window closes: the
// box loses the keyboard only as the window hides, after the presenters are
// gone, and nothing of theirs may run then. The program ends the normal way,
// and its log's last line says so.
TEST_P(DemoCloseWithFocus, EndsCleanlyWithTheKeyboardInAnEditBox)
{
    const TCloseWithFocusCase& c = GetParam();
    OpenWindow();
    if (HasFatalFailure()) return;
    StartWirelineSurvey();
    if (HasFatalFailure()) return;
    // The table names every edit box the window has.
    std::vector<std::string> named;
    for (const TCloseWithFocusCase& each : CloseWithFocusCases) named.push_back(each.box);
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    EXPECT_EQ(EditBoxes(), named);

    auto* box = window->findChild<QWidget*>(QString::fromLatin1(c.box));
    ASSERT_NE(box, nullptr);
    window->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Serve(dispatcher, [&] { return box->hasFocus(); })) << "the window is not active";
    QTest::keyClicks(box, QString::fromLatin1(c.typed));
    ASSERT_TRUE(box->hasFocus());

    if (c.bySignal) {
        // As the program's signal handler: the close asks nothing, and the
        // question the survey's end asks (whether to reset the tool) gets
        // the answer of a dismissed box.
        dialogs.Press(qvp::answer::No);
        CloseAsOnASignal();
        if (HasFatalFailure()) return;
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        window.reset();
        demoLink->Stop();
    } else {
        CloseWindow(true);
        if (HasFatalFailure()) return;
    }
    software.log.Stop();
    const std::string log = software.Text();
    const std::size_t last = log.rfind(":Info:");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(log.substr(last, log.find('\n', last) - last).find("===== PROGRAM FINISHED ====="), 6u)
        << log.substr(last);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DemoCloseWithFocus, ::testing::ValuesIn(CloseWithFocusCases),
                         [](const ::testing::TestParamInfo<TCloseWithFocusCase>& info) { return info.param.name; });

namespace {

// A grid of the main window whose depth column is fitted to a 30 m row of
// the survey file in one unit with `decimals` decimals (after "Redraw
// Grid"); how the operator adds a row at 9876.54 m to it (typing `typed`
// where a depth is typed), and the texts of both depths as the grid writes
// them.
struct TLaterDeepRowCase {
    const char* name;
    TDataGrid* (*grid)(TMainWindow&);
    QAction* (*redraw)(TMainWindow&);
    int column;
    void (*addDeepRow)(TMainWindow&, const char* typed);
    bool metric;
    int decimals;
    const char* typed;
    const char* shallow;
    const char* deep;
};

// The survey file of the fixture with raw station 4 at 30 m, in the survey
// log and as a time/depth entry, and raw station 5 at 9876.54 m, in neither.
class LaterDeepRow : public MainWindowOnSimulator, public ::testing::WithParamInterface<TLaterDeepRowCase> {
protected:
    LaterDeepRow()
    {
        TSurveyData& doc = survey.doc;
        EXPECT_EQ(doc.AddRawStation(sdtest::Packet(4), 240, 30.0), 4);
        EXPECT_EQ(doc.AddRawStation(sdtest::Packet(5), 300, 9876.54), 5);
        EXPECT_TRUE(doc.AddStationToSurveyLog(4));
        EXPECT_TRUE(doc.AddTimeDepthEntry(1700000000, 0, 30.0));
        EXPECT_TRUE(doc.SaveToFile(surveyFile.string()));
    }
};

// The first row whose cell in `column` reads `text`; 0 when none does.
int RowReading(TDataGrid& grid, int column, const std::string& text)
{
    for (int row = 1; row < grid.RowCount(); ++row)
        if (grid.Cell(column, row) == text) return row;
    return 0;
}

// Raw station 5 picked in the raw grid and added to the survey log.
void AddDeepStationToTheLog(TMainWindow& window, const char*)
{
    TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
    raw.SetSelectedRow(RowReading(raw, TRawDataGridPresenter::ColStation, "5"));
    window.RawDataPage->RawDataAddToSurveyAction->trigger();
}

TDataGrid* SurveyLogGridOf(TMainWindow& window) { return window.SurveyLogPage->SurveyLogStringGrid; }
TDataGrid* TimeDepthGridOf(TMainWindow& window) { return window.TimeDepthPage->TimeDepthStringGrid; }
QAction* SurveyLogRedrawOf(TMainWindow& window) { return window.SurveyLogPage->SurveyLogRedrawGridAction; }
QAction* TimeDepthRedrawOf(TMainWindow& window) { return window.TimeDepthPage->TimeDepthRedrawGridAction; }

// A time/depth entry at the depth the operator types.
void AddDeepTimeDepthEntry(TMainWindow& window, const char* typed)
{
    QLineEdit& depth = *window.DepthTimersPanel->CurrentDepthEdit;
    depth.setFocus();
    depth.selectAll();
    QTest::keyClicks(&depth, QString::fromLatin1(typed));
    QTest::keyClick(&depth, Qt::Key_Return);
    window.TimeDepthPage->TimeDepthAddStationAction->trigger();
}

}  // namespace

// The survey log's and the time/depth log's grids show the file's 30 m row
// with the columns fitted to it; the operator then adds a row at 9876.54 m:
// its depth reads whole, in metres and in feet, with three decimals and
// with five (wider than the column's title), at 800 x 600 and at 1024 x 768.
TEST_P(LaterDeepRow, ReadsWholeAtBothScreenSizes)
{
    const TLaterDeepRowCase& c = GetParam();
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    ShowAt(window, QSize(800, 600));
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
    ASSERT_TRUE(Serve(dispatcher, [&] { return raw.RowCount() - 1 == 5; }));
    TDataGrid& grid = *c.grid(window);
    window.MainPageControl->setCurrentWidget(grid.parentWidget());
    ASSERT_TRUE(Serve(dispatcher, [&] { return RowReading(grid, c.column, "30.00") > 0; }));
    TDisplaySettingsEx& display = window.Presenter()->GetSettingsManager().GetDisplaySettings();
    display.SetMetric(c.metric);
    display.SetPrecision(c.decimals);
    c.redraw(window)->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return RowReading(grid, c.column, c.shallow) > 0; }))
        << grid.Cell(c.column, 1) << " | " << grid.Cell(c.column, 2);
    c.addDeepRow(window, c.typed);
    const std::string expected = c.deep;
    ASSERT_TRUE(Serve(dispatcher, [&] { return RowReading(grid, c.column, expected) > 0; }))
        << grid.Cell(c.column, 1) << " | " << grid.Cell(c.column, 2) << " | " << grid.Cell(c.column, 3);
    const int row = RowReading(grid, c.column, expected);
    for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        ResizeAndLayOut(window, size);
        ASSERT_EQ(window.size(), size);
        SaveArtefact(window, std::string("deep-row-") + c.name + "-" + std::to_string(size.width()));
        ExpectCellReadsWhole(window, grid, c.column, row, QString::fromStdString(expected));
    }
    dialogs.Press(qvp::answer::No);  // the changes are not on disk: close without saving
    EXPECT_TRUE(window.close());
}

INSTANTIATE_TEST_SUITE_P(
    Grids, LaterDeepRow,
    ::testing::Values(
        TLaterDeepRowCase{"survey-log-metres-3", SurveyLogGridOf, SurveyLogRedrawOf, TSurveyLogGridPresenter::ColDepth,
                          AddDeepStationToTheLog, true, 3, "", "30.000", "9876.540"},
        TLaterDeepRowCase{"survey-log-metres-5", SurveyLogGridOf, SurveyLogRedrawOf, TSurveyLogGridPresenter::ColDepth,
                          AddDeepStationToTheLog, true, 5, "", "30.00000", "9876.54000"},
        TLaterDeepRowCase{"time-depth-metres-3", TimeDepthGridOf, TimeDepthRedrawOf, TMemoryGridPresenter::ColDepth,
                          AddDeepTimeDepthEntry, true, 3, "9876.54", "30.000", "9876.540"},
        TLaterDeepRowCase{"time-depth-metres-5", TimeDepthGridOf, TimeDepthRedrawOf, TMemoryGridPresenter::ColDepth,
                          AddDeepTimeDepthEntry, true, 5, "9876.54", "30.00000", "9876.54000"},
        TLaterDeepRowCase{"time-depth-feet-5", TimeDepthGridOf, TimeDepthRedrawOf, TMemoryGridPresenter::ColDepth,
                          AddDeepTimeDepthEntry, false, 5, "32403.35", "98.42520", "32403.35000"}),
    [](const ::testing::TestParamInfo<TLaterDeepRowCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A memory download whose entries match no stored station: once the
// download's window has closed the time/depth grid shows every entry "NOT
// FOUND" by itself, without "Redraw Grid".
TEST_F(DemoArrangement, ADownloadThatMatchesNothingShowsItInTheTimeDepthGrid)
{
    OpenWindow();
    if (HasFatalFailure()) return;
    constexpr std::int32_t Entry = 1700000000;
    qvsim::TSimGyro stored;
    stored.station = 1;
    stored.timestamp = Entry - 5000;  // outside every entry's search window
    demo->Tool().AddSurvey({SurveyName, {stored}});
    TSurveyData& document = window->Presenter()->GetSurveyData();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(document.AddTimeDepthEntry(Entry + 600 * i, 30, 100.0 + 10 * i));
    TDataGrid& grid = *window->TimeDepthPage->TimeDepthStringGrid;
    const auto states = [&grid] {
        std::vector<std::string> texts;
        for (int row = 1; row < grid.RowCount(); ++row) texts.push_back(grid.Cell(TMemoryGridPresenter::ColState, row));
        return texts;
    };
    window->Presenter()->RefreshViews();  // as after any action
    ASSERT_TRUE(Serve(dispatcher, [&] { return states().size() == 3u; }));
    ASSERT_EQ(states(), std::vector<std::string>(3, "NOT SEARCHED"));

    const auto searched = [&document] {
        std::vector<std::int32_t> timestamps;
        document.GetTimeDepthLog()->GetTimestamps(timestamps);
        return std::all_of(timestamps.begin(), timestamps.end(), [&document](std::int32_t t) {
            TMemoryStation entry;
            return document.GetMemoryStation(t, entry) && entry.GetSearchState() == TMemoryStation::NotFound;
        });
    };
    ASSERT_TRUE(Serve(dispatcher, [&] { return window->SurveyActionsPage->MemoryDownloadDataAction->isEnabled(); }));
    // The download succeeded but found nothing: its window stays with the
    // count until the operator has read it and pressed Done. It is modal
    // inside the event loop this test serves: looked at from a timer.
    QStringList downloadLines;
    QTimer operatorAtTheWindow;
    QObject::connect(&operatorAtTheWindow, &QTimer::timeout, [&] {
        auto* download = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* list = download ? download->findChild<QListWidget*>("ProgressListBox") : nullptr;
        // Finished, with its closing lines written.
        if (!list || list->count() == 0 || list->item(list->count() - 1)->text() != "SFinished.") return;
        operatorAtTheWindow.stop();
        for (int i = 0; i < list->count(); ++i) downloadLines << list->item(i)->text();
        SaveArtefact(*download, "demo-download-matched-nothing-window");
        QTest::mouseClick(download->findChild<QPushButton*>("DoneBtn"), Qt::LeftButton);
    });
    operatorAtTheWindow.start(5);
    window->SurveyActionsPage->MemoryDownloadDataAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return searched() || !failures.Failed.empty(); }));
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    ASSERT_TRUE(Serve(dispatcher, [&] { return !downloadLines.isEmpty(); }));
    EXPECT_TRUE(downloadLines.contains(QStringLiteral("W0 of 3 entries found.")))
        << downloadLines.join(" | ").toStdString();
    // The grid follows by itself, and the count stays in the status line.
    ASSERT_TRUE(Serve(dispatcher, [&] { return states() == std::vector<std::string>(3, "NOT FOUND"); }))
        << ::testing::PrintToString(states());
    EXPECT_TRUE(Serve(dispatcher, [&] {
        return window->StatusCaption->ProgressCaption->text() == "Finished dumping data. 0 of 3 entries found.";
    })) << window->StatusCaption->ProgressCaption->text().toStdString();
    EXPECT_TRUE(failures.Failed.empty());
    window->MainPageControl->setCurrentWidget(grid.parentWidget());
    SaveArtefact(*window, "demo-download-matched-nothing");
    CloseWindow(false);
}

// Another survey's file ("Well 7", three stations) loaded, then the survey
// named "Demo Well" with the demo's latitude and folder; an older file of that name in
// the survey folder. Download Data asks first whether to overwrite that file,
// No the default, then, as a survey start does, whether to clear Well 7's
// stations: Cancel downloads nothing and writes nothing; Yes clears them and
// the file then holds the tool's stations only, under "Demo Well".
TEST_F(DemoArrangement, ADownloadWithAnotherSurveysStationsAsksBeforeItWritesThem)
{
    OpenWindow();
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    TRawStations& raw = *data.GetRawStations();
    ASSERT_TRUE(window->Presenter()->LoadFile(surveyFile.string()));
    ASSERT_TRUE(Serve(dispatcher, [&] { return raw.GetCount() == 3; }));
    // The next survey's settings, as the operator saves them.
    TSettingsManager& settings = window->Presenter()->GetSettingsManager();
    ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName(SurveyName));
    ASSERT_TRUE(settings.GetSurveySettings().SetLatitude(Pose().latitudeDeg * M_PI / 180));
    settings.GetOptionSettings().SetSurveyDataDirectory((home.Path() / "surveys").string());
    const std::string file = window->Presenter()->GetSettingsManager().GetOptionSettings().SurveyFilePath();
    ASSERT_EQ(fs::path(file).filename(), "Demo Well.qvd");
    const std::string older = "an older survey's file\n";
    WriteFileBytes(file, older);
    std::vector<qvsim::TSimGyro> stored(2);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        stored[i].station = static_cast<std::uint16_t>(i + 1);
        stored[i].timestamp = static_cast<std::uint32_t>(1700000000 + 600 * i);
    }
    demo->Tool().AddSurvey({SurveyName, stored});
    QAction& download = *window->SurveyActionsPage->MemoryDownloadDataAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));

    const std::size_t asked = dialogs.AskedCount();
    dialogs.Press(qvp::answer::Yes);     // overwrite the older file
    dialogs.Press(qvp::answer::Cancel);  // the other survey's stations
    download.trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; })) << [&] {
        std::string texts;
        for (const auto& a : dialogs.Asked()) texts += a.Caption + ": " + a.Text + "\n";
        return texts;
    }();
    const std::vector<TScriptedDialogs::TAsked> questions = dialogs.Asked();
    ASSERT_EQ(questions.size(), asked + 2);
    EXPECT_NE(questions[asked].Text.find("Would you like to overwrite this data?"), std::string::npos)
        << questions[asked].Text;
    EXPECT_EQ(questions[asked].Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2);
    EXPECT_EQ(questions[asked + 1].Caption, TMainPresenter::NewSurveyCaption);
    // The settings stay whatever the answer: not named among what 'No' removes.
    EXPECT_NE(questions[asked + 1].Text.find("the stations of \"Well 7\" (raw stations; read from " +
                                             surveyFile.string() + ")"),
              std::string::npos)
        << questions[asked + 1].Text;
    EXPECT_NE(questions[asked + 1].Text.find("'No' removes them before the download"), std::string::npos)
        << questions[asked + 1].Text;
    EXPECT_EQ(questions[asked + 1].Flags & qvp::mb::DefaultButton2, qvp::mb::DefaultButton2) << "No the default";
    EXPECT_EQ(questions[asked + 1].Flags & qvp::mb::ButtonMask, qvp::mb::YesNoCancel);
    EXPECT_EQ(raw.GetCount(), 3);
    EXPECT_EQ(ReadFileBytes(file), older);

    // The file agreed to above is not asked about again.
    QTimer operatorAtTheWindow;
    QObject::connect(&operatorAtTheWindow, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* list = shown ? shown->findChild<QListWidget*>("ProgressListBox") : nullptr;
        if (!list || list->count() == 0 || list->item(list->count() - 1)->text() != "SFinished.") return;
        operatorAtTheWindow.stop();
        QTest::mouseClick(shown->findChild<QPushButton*>("DoneBtn"), Qt::LeftButton);
    });
    operatorAtTheWindow.start(5);
    dialogs.Press(qvp::answer::No);   // remove Well 7's stations
    dialogs.Press(qvp::answer::Yes);  // compute with the settings read from Well 7's file
    download.trigger();
    const auto storedCount = [&] {
        if (ReadFileBytes(file) == older) return std::size_t{0};
        return TJson::parse(ReadFileBytes(file)).at("Raw Stations").size();
    };
    ASSERT_TRUE(Serve(dispatcher, [&] { return storedCount() == stored.size() || !failures.Failed.empty(); }))
        << software.Text();
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    ASSERT_EQ(dialogs.AskedCount(), asked + 4);
    EXPECT_NE(dialogs.Asked()[asked + 3].Text.find("\"Well 7\" (settings; read from " + surveyFile.string() + ")"),
              std::string::npos)
        << dialogs.Asked()[asked + 3].Text;
    const TJson saved = TJson::parse(ReadFileBytes(file));
    EXPECT_EQ(saved.at("Settings").at("Name"), SurveyName);
    EXPECT_EQ(raw.GetCount(), 2);
    CloseWindow(false);
}

// scripts/demo's memory survey as the README tells a newcomer to take it:
// the shortest measurement time, "Start Memory Survey", two measurements,
// "Stop Memory Survey", "Download Data". The simulated tool stored its
// readings by itself meanwhile, and the download finds one for each entry.
TEST_F(DemoArrangement, AMemorySurveyFindsAReadingForEachEntryOnDownload)
{
    MemorySurveyOfTwoEntriesStopped();
    if (HasFatalFailure()) return;
    TSurveyData& document = window->Presenter()->GetSurveyData();
    auto& page = *window->SurveyActionsPage;
    // A download that falls short keeps its window open with the count: its
    // lines go into the failure message and Done closes it.
    QStringList shortfall;
    QTimer operatorAtTheWindow;
    QObject::connect(&operatorAtTheWindow, &QTimer::timeout, [&] {
        auto* download = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* list = download ? download->findChild<QListWidget*>("ProgressListBox") : nullptr;
        if (!list || list->count() == 0 || list->item(list->count() - 1)->text() != "SFinished.") return;
        // A download that found every entry closes its window by itself.
        if (list->findItems(QStringLiteral("W"), Qt::MatchStartsWith).isEmpty()) return;
        for (int i = 0; i < list->count(); ++i) shortfall << list->item(i)->text();
        QTest::mouseClick(download->findChild<QPushButton*>("DoneBtn"), Qt::LeftButton);
    });
    operatorAtTheWindow.start(5);
    page.MemoryDownloadDataAction->trigger();
    TDataGrid& grid = *window->TimeDepthPage->TimeDepthStringGrid;
    const auto states = [&grid] {
        std::vector<std::string> texts;
        for (int row = 1; row < grid.RowCount(); ++row) texts.push_back(grid.Cell(TMemoryGridPresenter::ColState, row));
        return texts;
    };
    const auto ended = [&] { return !failures.Failed.empty() || !shortfall.empty(); };
    ASSERT_TRUE(Serve(dispatcher, [&] { return states() == std::vector<std::string>(2, "FOUND ONE") || ended(); }))
        << ::testing::PrintToString(states()) << software.Text();
    EXPECT_TRUE(shortfall.empty()) << shortfall.join(" | ").toStdString();
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    EXPECT_EQ(document.GetRawStations()->GetCount(), 2);
    window->MainPageControl->setCurrentWidget(grid.parentWidget());
    SaveArtefact(*window, "demo-memory-download");
    CloseWindow(false);
}

// The same memory survey downloaded a second time through the main window,
// the demo's memory survey as above: no reading goes in twice, the window
// stays open saying how many were held, both entries are still found and
// the status line keeps the count.
class DemoSecondDownload : public DemoArrangement {
protected:
    // Runs the survey and both downloads; the second download's list as it stood when it finished.
    void DownloadTwice()
    {
        MemorySurveyOfTwoEntriesStopped();
        if (HasFatalFailure()) return;
        TSurveyData& document = window->Presenter()->GetSurveyData();
        auto& page = *window->SurveyActionsPage;

        // Each run's list as it stood when it finished; a window left open is closed by Done after a screenshot.
        std::vector<QStringList> runs;
        QTimer operatorAtTheWindow;
        QObject::connect(&operatorAtTheWindow, &QTimer::timeout, [&] {
            auto* download = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* list = download ? download->findChild<QListWidget*>("ProgressListBox") : nullptr;
            if (!list || list->count() == 0 || list->item(list->count() - 1)->text() != "SFinished.") return;
            QStringList texts;
            for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
            runs.push_back(texts);
            SaveArtefact(*download, "demo-second-download-window-" + std::to_string(runs.size()));
            QTest::mouseClick(download->findChild<QPushButton*>("DoneBtn"), Qt::LeftButton);
        });
        operatorAtTheWindow.start(5);
        page.MemoryDownloadDataAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return document.GetRawStations()->GetCount() == 2 || !failures.Failed.empty();
        })) << software.Text();
        ASSERT_TRUE(Serve(dispatcher, [&] { return page.MemoryDownloadDataAction->isEnabled(); }));
        const std::size_t first = runs.size();
        page.MemoryDownloadDataAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return (runs.size() > first && !QApplication::activeModalWidget()) || !failures.Failed.empty();
        })) << software.Text();
        ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
        second = runs.back();
        // The first download left "Finished dumping data." alone there: the second's line is another.
        ASSERT_TRUE(Serve(dispatcher, [&] {
            const QString status = window->StatusCaption->ProgressCaption->text();
            return status != "Finished dumping data." &&
                   (status.startsWith("Finished dumping data.") || status.startsWith("Could not download data."));
        })) << window->StatusCaption->ProgressCaption->text().toStdString();
        SaveArtefact(*window, "demo-second-download");
    }

    QStringList second;
};

TEST_F(DemoSecondDownload, AddsNothingAndSaysHowManyWereHeld)
{
    DownloadTwice();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(second.contains("W2 stations were already in the survey: not added again."))
        << second.join(" | ").toStdString();
    EXPECT_EQ(window->Presenter()->GetSurveyData().GetRawStations()->GetCount(), 2);
    TDataGrid& grid = *window->TimeDepthPage->TimeDepthStringGrid;
    for (int row = 1; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.Cell(TMemoryGridPresenter::ColState, row), "FOUND ONE") << row;
    EXPECT_EQ(window->StatusCaption->ProgressCaption->text().toStdString(),
              "Finished dumping data. 2 stations already held.");
    CloseWindow(false);
}

// At 800x600 the status line says the held count whole.
TEST_F(DemoSecondDownload, TheStatusLineSaysTheHeldCountWholeAt800x600)
{
    DownloadTwice();
    if (HasFatalFailure()) return;
    ASSERT_EQ(window->size(), QSize(800, 600));
    const auto& caption = dynamic_cast<const qvp::TElidedLineLabel&>(*window->StatusCaption->ProgressCaption);
    const int room = caption.contentsRect().width() - 2 * caption.margin();
    EXPECT_EQ(caption.ShownText(room).toStdString(), caption.text().toStdString()) << room << " px";
    CloseWindow(false);
}

// A file on the command line that cannot be loaded is named with the
// reason, and the window opens and connects all the same.
TEST_F(MainWindowOnSimulator, ACommandLineFileThatCannotBeLoadedIsNamed)
{
    fs::create_directory(home.Path() / "Folder.qvd");
    WriteFileBytes(home.Path() / "Notes.txt", ReadFileBytes(surveyFile));
    const struct {
        const char* name;
        std::string says;
    } cases[] = {
        {"Gone.qvd", ": there is no such file."},
        {"Notes.txt", ": survey files end in \".qvd\", \".zdpr\" or \".zdrw\"."},
        {"Folder.qvd", ": it is a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (home.Path() / c.name).string();
        const std::size_t asked = dialogs.AskedCount();
        dialogs.Press(qvp::answer::Ok);  // the message
        dialogs.Press(qvp::answer::No);  // the tool is not behind the wireline modems
        TMainWindow::TOptions options = Options();
        options.Files = {path};
        TMainWindow window(options);
        window.show();
        ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; })) << software.Text();
        ASSERT_GE(dialogs.AskedCount(), asked + 1);
        const auto told = dialogs.Asked()[asked];
        EXPECT_EQ(told.Caption, TSurveyData::MessageCaption);
        EXPECT_NE(told.Text.find(path + c.says), std::string::npos) << told.Text;
        EXPECT_EQ(window.Presenter()->GetSurveyData().GetRawStations()->GetCount(), 0);
        dialogs.Press(qvp::answer::Ok);
        EXPECT_TRUE(window.close());
    }
}

// A settings file the program cannot read: the user hears it once at the
// start (the file, why, the defaults in use) and the file stays as it was,
// also through a save of the settings and the window's close.
TEST_F(MainWindowOnSimulator, ASettingsFileThatCannotBeReadIsToldAtTheStartAndKept)
{
    const fs::path ini = home.DataFolder() / "ZD4KSettings.ini";
    const struct {
        const char* name;
        std::function<void()> make;
        std::string why;
    } cases[] = {
        {"larger than the bound",
         [&] { WriteFileBytes(ini, "[Timers]\nGyroTimer=90\n" + std::string(16 * 1024 * 1024, ';')); },
         "it is larger than 16 MB"},
        {"a folder", [&] { fs::create_directories(ini / "inside"); }, "it is a folder"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); }, "it is not a file"},
    };
    fs::create_directories(home.DataFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ini);
        c.make();
        // What is at the path: a file's bytes, else its kind.
        const auto kept = [&] {
            std::error_code ec;
            const fs::file_type type = fs::symlink_status(ini, ec).type();
            return type == fs::file_type::regular ? ReadFileBytes(ini) : std::to_string(static_cast<int>(type));
        };
        const std::string before = kept();
        const std::size_t asked = dialogs.AskedCount();
        dialogs.Press(qvp::answer::Ok);  // the settings file's message
        dialogs.Press(qvp::answer::No);  // the tool is not behind the wireline modems
        TMainWindow::TOptions options = Options();
        options.Files.clear();
        TMainWindow window(options);
        window.show();
        ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; })) << software.Text();
        ASSERT_GE(dialogs.AskedCount(), asked + 2);
        const auto told = dialogs.Asked()[asked];
        EXPECT_EQ(told.Caption, "Settings");
        EXPECT_NE(told.Text.find("The settings file " + ini.string() + " could not be read: " + c.why + "."),
                  std::string::npos)
            << told.Text;
        EXPECT_NE(told.Text.find("default settings"), std::string::npos) << told.Text;
        TSettingsManager& settings = window.Presenter()->GetSettingsManager();
        EXPECT_EQ(settings.GetTimerSettings().GetGyroTimer(), 75);  // the default, not the file's 90
        // What the message promises: a save of the settings leaves the file alone.
        EXPECT_THROW(settings.SaveIni(), EIniFileError);
        dialogs.Press(qvp::answer::Ok);
        EXPECT_TRUE(window.close());
        EXPECT_EQ(kept(), before);
    }
}

// A file picked in "Data" › "Load Survey Data" that cannot be loaded: the
// user reads why in a message and in the status line, and the survey data
// already shown stays.
TEST_F(MainWindowOnSimulator, DataLoadOfAFileThatCannotBeLoadedSaysWhy)
{
    WriteFileBytes(home.Path() / "good.txt", ReadFileBytes(surveyFile));
    WriteFileBytes(home.Path() / "GOOD.QVD", ReadFileBytes(surveyFile));
    WriteFileBytes(home.Path() / "Broken.qvd", "{\"Raw Stations\": [");
    WriteFileBytes(home.Path() / "Broken.zdrw", "not json");
    const struct {
        const char* name;
        std::string says;     // in the message
        std::string status;  // in the status line
    } cases[] = {
        {"good.txt", ": survey files end in \".qvd\", \".zdpr\" or \".zdrw\".", "good.txt is not a survey file."},
        {"GOOD.QVD", ": survey files end in \".qvd\", \".zdpr\" or \".zdrw\", in lower case.",
         "GOOD.QVD: the ending must be in lower case."},
        {"Gone.qvd", ": there is no such file.", "Gone.qvd: there is no such file."},
        {"Broken.qvd", "The file is not a survey file: its text is not valid JSON (",
         "Broken.qvd: The file is not a survey file."},
        {"Broken.zdrw", "Could not parse import file. Check file content is json.",
         "Broken.zdrw: Could not parse import file."},
    };
    dialogs.Press(qvp::answer::No);  // the tool is not behind the wireline modems
    TMainWindow window(Options());
    window.show();
    TDataGrid& raw = *window.RawDataPage->RawDataStringGrid;
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0 && raw.RowCount() - 1 == 3; }))
        << software.Text();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    QLabel& status = *window.StatusCaption->ProgressCaption;
    // Every line the status line is given: the tool thread's periodic lines
    // may follow the load's before the test looks at the label.
    auto said = std::make_shared<TRecordingLabel>();
    window.Presenter()->GetProgressView().AddLabel("test", said);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (home.Path() / c.name).string();
        dialogs.Choose(path);
        dialogs.Press(qvp::answer::Ok);  // the message
        const std::size_t asked = dialogs.AskedCount();
        const std::size_t before = said->History().size();
        std::string failed;
        window.MainMenu->LoadSurveyDataAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            const std::vector<std::string> lines = said->History();
            for (std::size_t i = before; i < lines.size(); ++i)
                if (lines[i].rfind("Data failed to load", 0) == 0) failed = lines[i];
            return !failed.empty();
        })) << software.Text();
        ASSERT_EQ(dialogs.AskedCount(), asked + 2);
        const auto told = dialogs.Asked()[asked + 1];
        EXPECT_EQ(told.Kind, TScriptedDialogs::EKind::MessageBox);
        EXPECT_EQ(told.Caption, TSurveyData::MessageCaption);
        EXPECT_NE(told.Text.find(c.says), std::string::npos) << told.Text;
        // The status line says it in one line that fits.
        EXPECT_EQ(failed, "Data failed to load: " + c.status);
        EXPECT_LE(status.fontMetrics().horizontalAdvance(QString::fromStdString(failed)), status.contentsRect().width());
        EXPECT_EQ(window.Presenter()->GetSurveyData().GetRawStations()->GetCount(), 3);
    }
    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window.close());
}

namespace {

// A Ctrl+Shift shortcut: its key, the line it logs and the actions it triggers.
struct TShortcut {
    Qt::Key Key;
    const char* LogText;
    std::vector<QAction*> Actions;
};

// A control that takes the keyboard, with the pages that show it.
struct TKeyboardPlace {
    QWidget* Control;  // null: the window itself, nothing focused
    int Page;
    int ActionsPage;
};

// Every control of the window that can take the keyboard, on every page of
// its two page controls.
std::vector<TKeyboardPlace> KeyboardPlaces(TMainWindow& window)
{
    std::vector<TKeyboardPlace> places{{nullptr, 0, 0}};
    for (int page = 0; page < window.MainPageControl->count(); ++page) {
        window.MainPageControl->setCurrentIndex(page);
        for (int actions = 0; actions < window.SurveyActionsPage->SurveyActionsPageControl->count(); ++actions) {
            window.SurveyActionsPage->SurveyActionsPageControl->setCurrentIndex(actions);
            for (QWidget* control : window.findChildren<QWidget*>()) {
                const bool known = std::any_of(places.begin(), places.end(),
                                               [control](const TKeyboardPlace& p) { return p.Control == control; });
                // A control that hands its focus on (a page control to its tab bar) is tried as that.
                if (!known && control->window() == &window && control->focusPolicy() != Qt::NoFocus &&
                    !control->focusProxy() && control->isVisible() && control->isEnabled())
                    places.push_back({control, page, actions});
            }
        }
    }
    return places;
}

}  // namespace

TEST_F(MainWindowOnSimulator, EachKeyReleaseActsOnceWhereverTheKeyboardIs)
{
    software.log.SetLevel(LogVerbose);
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.setWindowState(Qt::WindowNoState);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(Serve(dispatcher, [&] { return window.RawDataPage->RawDataStringGrid->RowCount() - 1 == 3; }));
    ASSERT_TRUE(Serve(dispatcher, [&] {
        const std::string connection = window.StatusBar()->Text(0);
        return !connection.empty() && connection.rfind("N", 0) != 0;
    })) << software.Text();
    window.DataTimer->stop();

    const std::vector<TShortcut> shortcuts{
        {Qt::Key_A, "Show Secondary Compass Shortcut", {window.MainMenu->CompassWindowAction}},
        {Qt::Key_C, "Configure Connection Shortcut", {window.MainMenu->ConfigureConnectionAction}},
        {Qt::Key_D, "Show Terminal Window Shortcut", {}},
        {Qt::Key_E, "Gyro Data Dump Shortcut", {window.SurveyActionsPage->MemoryDownloadDataAction}},
        {Qt::Key_L, "Tool Log File Shortcut", {window.MainMenu->ToolLogsAction}},
        {Qt::Key_M, "Load Motor Controller Shortcut", {}},
        {Qt::Key_R,
         "Redraw Tables Shortcut",
         {window.TimeDepthPage->TimeDepthRedrawGridAction, window.RawDataPage->RawDataRedrawGridAction,
          window.SurveyLogPage->SurveyLogRedrawGridAction}},
        {Qt::Key_S, "Testing Parameters Shortcut", {window.MainMenu->TestingSettingAction}},
        {Qt::Key_W, "Wireline State Update Shortcut", {window.MainMenu->ModemStatusUpdateAction}},
        {Qt::Key_Z, "Wireline Reset Shortcut", {window.MainMenu->ModemResetAction}},
    };
    // The actions only count here: their dialogs and tool commands are tested elsewhere.
    std::map<QAction*, int> fired;
    for (const TShortcut& shortcut : shortcuts)
        for (QAction* action : shortcut.Actions) QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    for (QAction* action : window.findChildren<QAction*>())
        QObject::connect(action, &QAction::triggered, [&fired, action] { ++fired[action]; });
    TTerminalWindow* terminal = TopLevel<TTerminalWindow>();
    ASSERT_NE(terminal, nullptr);

    const std::vector<TKeyboardPlace> places = KeyboardPlaces(window);
    ASSERT_GT(places.size(), 20u);
    std::map<std::string, std::size_t> logged;
    std::size_t tried = 0;
    for (const TKeyboardPlace& place : places) {
        window.MainPageControl->setCurrentIndex(place.Page);
        window.SurveyActionsPage->SurveyActionsPageControl->setCurrentIndex(place.ActionsPage);
        if (place.Control && !place.Control->isEnabled()) continue;  // the presenters switched it off meanwhile
        window.activateWindow();
        if (place.Control) place.Control->setFocus(Qt::OtherFocusReason);
        else if (QWidget* focused = window.focusWidget()) focused->clearFocus();
        ASSERT_EQ(window.focusWidget(), place.Control) << (place.Control ? place.Control->objectName().toStdString() : "");
        const std::string where = place.Control ? place.Control->metaObject()->className() + std::string(" ") +
                                                      place.Control->objectName().toStdString()
                                                : std::string("the window");
        ++tried;
        for (const TShortcut& shortcut : shortcuts) {
            const bool downloadEnabled = window.SurveyActionsPage->DownloadDataBtn->isEnabled();
            // The motor-controller upload asks for its program once; cancelled.
            if (shortcut.Key == Qt::Key_M) dialogs.Choose("");
            const std::map<QAction*, int> before = fired;
            // A real key stroke, through the window system to whatever has the keyboard.
            QTest::keyClick(window.windowHandle(), shortcut.Key, Qt::ControlModifier | Qt::ShiftModifier);
            for (const TShortcut& other : shortcuts) {
                const std::size_t expected = logged[other.LogText] += (&other == &shortcut ? 1 : 0);
                ASSERT_TRUE(Serve(dispatcher, [&] { return software.Count(other.LogText) >= expected; }))
                    << where << ": " << other.LogText;
                EXPECT_EQ(software.Count(other.LogText), expected) << where << ", Ctrl+Shift+" << char(shortcut.Key);
            }
            for (QAction* action : window.findChildren<QAction*>()) {
                const bool target = std::count(shortcut.Actions.begin(), shortcut.Actions.end(), action) > 0 &&
                                    (action != window.SurveyActionsPage->MemoryDownloadDataAction || downloadEnabled);
                const auto was = before.find(action);
                EXPECT_EQ(fired[action] - (was == before.end() ? 0 : was->second), target ? 1 : 0)
                    << where << ", Ctrl+Shift+" << char(shortcut.Key) << ": " << action->objectName().toStdString();
            }
            if (shortcut.Key == Qt::Key_M) {
                ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; })) << where;
            }
            if (shortcut.Key == Qt::Key_D) {
                ASSERT_TRUE(Serve(dispatcher, [&] { return terminal->isVisible(); })) << where;
                terminal->hide();
            }
        }
    }
    EXPECT_GT(tried, 20u);

    // Delete released on the raw-data grid takes the selected station, and only it.
    window.MainPageControl->setCurrentIndex(0);
    window.activateWindow();
    TDataGrid& grid = *window.RawDataPage->RawDataStringGrid;
    grid.setFocus(Qt::OtherFocusReason);
    int row = 1;
    while (row < grid.RowCount() && grid.Cell(TRawDataGridPresenter::ColStation, row) != "2") ++row;
    ASSERT_LT(row, grid.RowCount());
    grid.SetSelectedRow(row);
    QTest::keyClick(window.windowHandle(), Qt::Key_Delete);
    TRawStations::TStationMap left;
    window.Presenter()->GetSurveyData().GetRawStations()->CopyStations(left);
    std::vector<int> numbers;
    for (const auto& entry : left) numbers.push_back(entry.first);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 3}));
    EXPECT_EQ(fired[window.RawDataPage->RawDataDeleteStationAction], 1);

    // The deletion is in no survey file: closed without saving it.
    dialogs.Press(qvp::answer::No);
    EXPECT_TRUE(window.close());
    software.log.Stop();
    for (const TShortcut& shortcut : shortcuts)
        EXPECT_EQ(software.Count(shortcut.LogText), tried) << shortcut.LogText;
}


// Clicks act once too: a click on the status caption (its label or the panel
// around it) shows or hides STOP ACTION, and a double click on the compass
// drawing opens the compass window.
TEST_F(MainWindowOnSimulator, ACaptionClickTogglesStopActionAndACompassDoubleClickOpensItsWindowOnce)
{
    dialogs.Press(qvp::answer::No);
    TMainWindow window(Options());
    window.setWindowState(Qt::WindowNoState);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(ServeUntilConnected(window)) << software.Text();
    auto* panel = window.findChild<QWidget*>(QStringLiteral("StatusCaptionPanel"));
    auto* caption = window.findChild<QWidget*>(QStringLiteral("ProgressCaption"));
    auto* stop = window.findChild<QWidget*>(QStringLiteral("StopActionPanel"));
    auto* stopButton = window.findChild<QPushButton*>(QStringLiteral("StopActionBtn"));
    ASSERT_TRUE(panel && caption && stop && stopButton);
    ASSERT_EQ(caption->parentWidget(), panel);
    EXPECT_FALSE(stop->isVisible());
    // The panel's own pixels: its left margin, beside the caption.
    const QPoint onPanel(0, panel->height() / 2);
    ASSERT_EQ(panel->childAt(onPanel), nullptr);
    const std::vector<std::pair<QWidget*, QPoint>> clicks{
        {caption, caption->rect().center()}, {caption, caption->rect().center()}, {panel, onPanel}, {panel, onPanel}};
    bool shown = false;
    for (const auto& [target, at] : clicks) {
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        shown = !shown;
        EXPECT_EQ(stop->isVisible(), shown) << target->objectName().toStdString();
    }
    QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
    ASSERT_TRUE(stop->isVisible());
    QTest::mouseClick(stopButton, Qt::LeftButton);
    EXPECT_FALSE(stop->isVisible());

    auto* compass = window.findChild<QWidget*>(QStringLiteral("CompassPaintBox"));
    auto* open = window.findChild<QAction*>(QStringLiteral("CompassWindowAction"));
    ASSERT_TRUE(compass && open);
    ASSERT_TRUE(compass->isVisible());
    int opened = 0;
    QObject::connect(open, &QAction::triggered, [&opened] { ++opened; });
    EXPECT_FALSE(window.CompassWindow()->isVisible());
    QTest::mouseDClick(compass, Qt::LeftButton, {}, compass->rect().center());
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(window.CompassWindow()->isVisible());
    ASSERT_TRUE(Serve(dispatcher, [&] { return software.Count("Show Secondary Compass") >= 1; }));

    dialogs.Press(qvp::answer::Ok);
    EXPECT_TRUE(window.close());
    software.log.Stop();
    EXPECT_EQ(software.Count("Show Secondary Compass"), 1u);
    EXPECT_EQ(software.Count("Stop Action Click"), 2u);  // the button, then the close
}

// Rows of a picture of `button` that hold ink of its caption (text darker
// than its face), inside its frame; the tallest run is one caption line.
int TallestCaptionLine(QPushButton& button)
{
    const QImage image = button.grab().toImage();
    int tallest = 0, run = 0;
    for (int y = 4; y < image.height() - 4; ++y) {
        bool ink = false;
        for (int x = 5; x < image.width() - 5 && !ink; ++x) ink = qGray(image.pixel(x, y)) < 200;
        run = ink ? run + 1 : 0;
        tallest = std::max(tallest, run);
    }
    return tallest;
}

// Every tab of `control` as wide as the control's own width gives it (set
// after the layout sized the control), its caption whole on it.
void ExpectReadableTabs(QTabWidget& control, int expectedWidth)
{
    QTabBar& bar = *control.tabBar();
    const QFontMetrics metrics(bar.font());
    EXPECT_GE(bar.height(), metrics.height()) << "captions cut at the top";
    for (int i = 0; i < control.count(); ++i) {
        SCOPED_TRACE(control.tabText(i).toStdString());
        const QRect tab = bar.tabRect(i);
        EXPECT_EQ(tab.width(), expectedWidth + 2) << "its width and a border each side";
        EXPECT_LE(tab.right(), bar.width());
        EXPECT_LE(metrics.horizontalAdvance(control.tabText(i)), tab.width() - 4);
    }
}

TEST_F(MainWindowOnSimulator, CaptionsAndTabsReadAtEverySize)
{
    for (const QSize size : {QSize(1920, 1050), QSize(1024, 740), QSize(800, 580)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        dialogs.Press(qvp::answer::No);
        TMainWindow window(Options());
        ShowAt(window, size);
        window.MainPageControl->setCurrentIndex(3);
        Serve(dispatcher, [] { return true; });
        SaveArtefact(window, "main-window-" + std::to_string(size.width()));

        ExpectReadableTabs(*window.MainPageControl,
                           TMainWindow::MainTabWidth(window.MainPageControl->width(), window.MainPageControl->count()));
        const TSurveyActionsPage& actions = *window.SurveyActionsPage;
        ExpectReadableTabs(*actions.SurveyActionsPageControl, actions.SurveyActionsPageControl->width() / 2 - 2);
        // The survey commands' captions grow with their buttons, as the read-outs do.
        for (QPushButton* button : {actions.WirelineSurveyBtn, actions.WirelineMeasurementBtn,
                                    actions.GetLastGyroDataBtn, actions.GetAccelDataBtn}) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_GE(TallestCaptionLine(*button), button->height() * 15 / 100) << button->height();
            const QRect caption = QFontMetrics(button->font())
                                      .boundingRect(button->rect().adjusted(6, 4, -6, -4),
                                                    Qt::AlignCenter | Qt::TextWordWrap, button->text());
            EXPECT_TRUE(button->rect().adjusted(4, 2, -4, -2).contains(caption)) << "the whole caption shows";
        }
        dialogs.Press(qvp::answer::Ok);
        window.close();
    }
}

// Where the ink of `text` falls when `label` draws it in its font and
// alignment, in the coordinates of `frame` (one of its ancestors): the line's
// advance placed in the label's contents as the alignment says, the glyphs'
// ink on its baseline.
QRect TextInk(const QLabel& label, const QString& text, const QWidget& frame)
{
    const QFontMetrics metrics(label.font());
    const int margin = label.margin();
    const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const QRect line = QStyle::alignedRect(Qt::LeftToRight, label.alignment(),
                                           QSize(metrics.horizontalAdvance(text), metrics.height()), room);
    const QRect ink = metrics.tightBoundingRect(text).translated(line.left(), line.top() + metrics.ascent());
    return QRect(label.mapTo(&frame, ink.topLeft()), ink.size());
}

// Each text of the depth and timers panel, and the raw data's heading, whole
// in its label and clear of the panel's sides (the window's edge, the survey
// buttons' frame) and of the sides of a background of its own, at the
// smallest width the window allows and at a usual one.
TEST_F(MainWindowOnSimulator, ThePanelsTextsKeepClearOfTheirEdgesAtTheSmallestWidth)
{
    constexpr int Clearance = 3;
    // The clocks and unit panels by their widest designed texts; the other
    // labels by their captions.
    const std::map<QString, QStringList> designed = {{"CurrentTimeLabel", {"00:00:00"}},
                                                     {"SurveyTimeLabel", {"00:00:00"}},
                                                     {"MeasurementTimePanel", {"00:00:00"}},
                                                     {"CurrentDepthUnitPanel", {"m", "ft"}},
                                                     {"DepthIncrementUnitPanel", {"m", "ft"}}};
    for (const QSize size : {QSize(TMainWindow::MinimumWidth, TMainWindow::MinimumHeight), QSize(1024, 740)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        dialogs.Press(qvp::answer::No);
        TMainWindow window(Options());
        ShowAt(window, size);
        Serve(dispatcher, [] { return true; });
        ASSERT_EQ(window.width(), size.width());
        SaveArtefact(window, "panel-texts-" + std::to_string(size.width()));

        const QWidget& panel = *window.DepthTimersPanel->TimeDepthGridPanel;
        std::vector<std::tuple<const QLabel*, QStringList, const QWidget*>> cases;
        for (const QLabel* label : panel.findChildren<QLabel*>()) {
            const auto named = designed.find(label->objectName());
            cases.emplace_back(label, named != designed.end() ? named->second : QStringList{label->text()}, &panel);
        }
        EXPECT_EQ(cases.size(), 11u) << "the logo; the depths' two captions and unit panels; the times' three "
                                        "captions, two clocks and measurement panel";
        const QWidget& rawData = *window.RawDataPage->RawDataPanel;
        for (const QLabel* label : rawData.findChildren<QLabel*>())
            if (label->text() == "Raw Data Log") cases.emplace_back(label, QStringList{label->text()}, &rawData);
        ASSERT_EQ(cases.size(), 12u);

        for (const auto& [label, texts, frame] : cases) {
            for (const QString& text : texts) {
                SCOPED_TRACE((label->objectName() + " " + text).toStdString());
                const QRect ink = TextInk(*label, text, *frame);
                const QRect box(label->mapTo(frame, QPoint(0, 0)), label->size());
                EXPECT_TRUE(box.contains(ink))
                    << "cut: ink " << ink.left() << ".." << ink.right() << " x " << ink.top() << ".." << ink.bottom()
                    << " in " << box.left() << ".." << box.right() << " x " << box.top() << ".." << box.bottom();
                EXPECT_GE(ink.left(), Clearance) << "at the left edge";
                EXPECT_LE(ink.right(), frame->width() - 1 - Clearance) << "at the right edge of " << frame->width();
                // On a background of its own it keeps clear of that background's sides too.
                if (label->autoFillBackground() &&
                    label->palette().color(QPalette::Window) != frame->palette().color(QPalette::Window)) {
                    EXPECT_GE(ink.left(), box.left() + Clearance) << "at its background's left side";
                    EXPECT_LE(ink.right(), box.right() - Clearance) << "at its background's right side";
                }
            }
        }
        dialogs.Press(qvp::answer::Ok);
        window.close();
    }
}

// "Demo Well" measured twice, then Clear All while the survey runs: the next
// station leaves the survey's file as it was, and the operator is told once,
// with the way on (Data > Save Survey Data); that save, once its replace
// question is answered Yes, writes the new station, and the survey's own
// saves go on after every station from then on.
TEST_F(DemoArrangement, AStationAfterClearAllDuringASurveyIsToldAndSavedOnceTheOperatorAgrees)
{
    SurveyAStation();
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    TRawStations& raw = *data.GetRawStations();
    const std::string file = window->Presenter()->GetSettingsManager().GetOptionSettings().SurveyFilePath();
    const std::string own = ReadFileBytes(file);
    ClearAllSurveyData();
    if (HasFatalFailure()) return;

    const std::size_t asked = dialogs.AskedCount();
    dialogs.Press(qvp::answer::Ok);  // the save failure, told once
    MeasureAStation();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0; })) << software.Text();
    ASSERT_EQ(dialogs.AskedCount(), asked + 1);
    const TScriptedDialogs::TAsked told = dialogs.Asked().back();
    EXPECT_EQ(told.Caption, TSurveyData::MessageCaption);
    EXPECT_NE(told.Text.find(file + " holds stations the survey data does not."), std::string::npos) << told.Text;
    EXPECT_NE(told.Text.find("Data > Save Survey Data"), std::string::npos) << told.Text;
    EXPECT_EQ(ReadFileBytes(file), own);
    EXPECT_FALSE(data.UnsavedParts().empty());

    dialogs.Choose(file);
    dialogs.Press(qvp::answer::Yes);  // "... does not hold all of it. Do you want to replace it?"
    window->MainMenu->SaveSurveyDataAction->trigger();
    ASSERT_TRUE(Serve(dispatcher, [&] { return dialogs.UnusedAnswers() == 0 && data.UnsavedParts().empty(); }))
        << software.Text();
    EXPECT_NE(dialogs.Asked().back().Text.find(file + " already exists, and the survey data does not hold all of it."),
              std::string::npos)
        << dialogs.Asked().back().Text;
    EXPECT_EQ(TJson::parse(ReadFileBytes(file)).at("Raw Stations").size(), static_cast<std::size_t>(raw.GetCount()));

    const std::size_t before = dialogs.AskedCount();
    MeasureAStation();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty(); })) << software.Text();
    EXPECT_EQ(dialogs.AskedCount(), before);
    EXPECT_EQ(TJson::parse(ReadFileBytes(file)).at("Raw Stations").size(), static_cast<std::size_t>(raw.GetCount()));
    StopWirelineSurvey();
    if (HasFatalFailure()) return;
    CloseWindow(false);
}

namespace {

// The operator at the program's own message boxes: each question is shown
// as the program shows it, kept with its buttons, its default button and a
// screenshot, and answered as `Answer` says. A file dialog takes the next
// name given to TypeInNextFileDialog, or else the name it offers, as Return
// takes it (the file dialogs themselves are tested apart). A long-operation
// window that finished well and waits for Done is closed with its lines kept.
class TOperatorAtRealDialogs : public qvp::IUserDialogs {
public:
    struct TQuestion {
        std::string caption;
        std::string text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
        std::size_t fileDialogsBefore = 0;
        // Its text as tall as the text needs, and the box on the screen.
        bool readsWhole = false;
        std::string shot;

        bool Names(const std::string& what) const { return text.find(what) != std::string::npos; }
        bool DefaultsToNo() const { return defaultButton == QMessageBox::No; }
    };
    using TAnswer = std::function<QMessageBox::StandardButton(const TQuestion&)>;

    TOperatorAtRealDialogs(qvp::TQtUiDispatcher& dispatcher, std::string shots, TAnswer answer)
            : Answer(std::move(answer)), scope_(&dispatcher, this), shots_(std::move(shots))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Act(); });
        timer_.start(5);
    }

    void TypeInNextFileDialog(const fs::path& name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        names_.push_back(name);
    }
    // What the operator types into a save dialog that offers no name.
    void TypeWhenNoNameIsOffered(const fs::path& name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        unoffered_ = name;
    }
    std::vector<TQuestion> Questions() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return questions_;
    }
    std::size_t FileDialogs() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return offered_.size();
    }
    // The name each file dialog offered at first.
    std::vector<std::string> Offered() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return offered_;
    }
    std::string Told() const
    {
        std::string all;
        for (const TQuestion& q : Questions()) all += "[" + q.caption + "] " + q.text + "\n";
        return all;
    }

    std::int32_t MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override
    {
        return real_.MessageBox(text, caption, flags);
    }
    std::string OpenFile(const qvp::TFileDialogRequest& request) override { return Choose(request); }
    std::string SaveFile(const qvp::TFileDialogRequest& request) override { return Choose(request); }

    TAnswer Answer;

private:
    void Act()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->isVisible()) Reply(*box);
        } else if (modal && modal->objectName() == "LongProgress") {
            auto* list = modal->findChild<QListWidget*>("ProgressListBox");
            if (!list || list->count() == 0 || list->item(list->count() - 1)->text() != "SFinished.") return;
            if (auto* done = modal->findChild<QPushButton*>("DoneBtn")) done->click();
        }
    }

    void Reply(QMessageBox& box)
    {
        TQuestion q;
        q.caption = box.windowTitle().toStdString();
        q.text = box.text().toStdString();
        q.buttons = box.standardButtons();
        q.defaultButton = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
        q.fileDialogsBefore = FileDialogs();
        q.shot = shots_ + "-question-" + std::to_string(Questions().size() + 1);
        SaveArtefact(box, q.shot);
        const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QRect screen = box.screen()->geometry();
        q.readsWhole =
            label && label->height() >= label->heightForWidth(label->width()) && screen.contains(box.frameGeometry());
        q.answer = Answer(q);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            questions_.push_back(q);
        }
        if (QAbstractButton* button = box.button(q.answer)) button->click();
        else box.reject();
    }

    std::string Choose(const qvp::TFileDialogRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        offered_.push_back(request.InitialName);
        if (!names_.empty()) {
            const fs::path name = names_.front();
            names_.pop_front();
            return name.string();
        }
        // Return: the offered name in the folder the dialog opens in, with
        // the default extension when it has none.
        fs::path name(request.InitialName);
        if (name.empty()) return unoffered_.string();
        if (name.is_relative()) name = fs::path(qvp::FileDialogFolder()) / name;
        if (!request.DefaultExtension.empty() && name.extension().empty())
            name += (request.DefaultExtension.front() == '.' ? "" : ".") + request.DefaultExtension;
        return name.string();
    }

    qvp::TQtUserDialogs real_;
    qvp::TUiServicesScope scope_;
    std::string shots_;
    QTimer timer_;
    mutable std::mutex mutex_;
    std::deque<fs::path> names_;
    std::vector<TQuestion> questions_;
    std::vector<std::string> offered_;
    fs::path unoffered_;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A number of a survey file, written as a number or as text.
double FileNumber(const TJson& value)
{
    if (value.is_number()) return value.get<double>();
    std::istringstream text(value.get<std::string>());
    text.imbue(std::locale::classic());
    double number = NAN;
    text >> number;
    return number;
}

// A survey file read back with a reader of the test's own.
struct TFileReadBack {
    std::string name;
    double latitudeDeg = NAN;
    std::vector<double> rawDepths;
    std::map<std::int64_t, double> entries;  // time/depth entries: timestamp, depth
};

TFileReadBack ReadBackBytes(const std::string& bytes)
{
    const TJson document = TJson::parse(bytes);
    TFileReadBack read;
    const TJson& settings = document.at("Settings");
    read.name = settings.at("Name").get<std::string>();
    if (settings.contains("Latitude")) read.latitudeDeg = FileNumber(settings.at("Latitude")) * 180 / M_PI;
    if (document.contains("Raw Stations"))
        for (const TJson& station : document.at("Raw Stations"))
            read.rawDepths.push_back(FileNumber(station.at("Depth")));
    if (document.contains("Memory Stations"))
        for (const TJson& entry : document.at("Memory Stations"))
            read.entries[static_cast<std::int64_t>(FileNumber(entry.at("Timestamp")))] = FileNumber(entry.at("Depth"));
    return read;
}

TFileReadBack ReadBack(const fs::path& file) { return ReadBackBytes(ReadFileBytes(file)); }

// The survey files of a folder with their bytes (a survey's lock files, which
// its settings' check takes, are not survey data).
std::map<std::string, std::string> SurveyFilesIn(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".qvd")
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
    return files;
}

// The main window on the demo's simulator with survey files of other
// surveys about, read into the survey data by Data > Load beside the
// survey's own; what each write put into which file is read back.
class DemoOtherSurveysFile : public DemoArrangement {
protected:
    fs::path Surveys() const { return home.Path() / "surveys"; }

    // A survey file another run of the program left: survey `name`, raw
    // stations from `firstNumber` on at `depths`. Written apart and copied
    // in, so this program has neither read nor written it.
    static void WriteOtherSurveysFile(const fs::path& file, const std::string& name, std::uint16_t firstNumber,
                                      const std::vector<double>& depths)
    {
        sdtest::TOpenSurvey other;
        ASSERT_TRUE(other.settings.GetOptionSettings().SetSurveyName(name));
        ASSERT_TRUE(other.settings.GetSurveySettings().SetLatitude(30 * M_PI / 180));
        std::uint16_t number = firstNumber;
        for (const double depth : depths)
            other.doc.AddRawStation(sdtest::Packet(number, true), 60 * number, depth), ++number;
        const fs::path written = other.folder / "written.qvd";
        ASSERT_TRUE(other.doc.SaveToFile(written.string()));
        fs::create_directories(file.parent_path());
        WriteFileBytes(file, ReadFileBytes(written));
    }

    void NameTheSurvey(const std::string& name)
    {
        ASSERT_TRUE(window->Presenter()->GetSettingsManager().GetOptionSettings().SetSurveyName(name));
    }
    // Another survey's file at `other` (survey `otherName`, one station at
    // 1000 m), then the window opened, the survey named `name`.
    void OpenBesideAnotherSurveysFile(const fs::path& other, const std::string& otherName, const std::string& name)
    {
        WriteOtherSurveysFile(other, otherName, 21, {1000.0});
        if (HasFatalFailure()) return;
        OpenWindow();
        if (HasFatalFailure()) return;
        NameTheSurvey(name);
    }
    std::string SurveyFile() const
    {
        return window->Presenter()->GetSettingsManager().GetOptionSettings().SurveyFilePath();
    }

    // Data > Load Survey Data of `file`, the name typed in the dialog.
    void LoadSurveyData(TOperatorAtRealDialogs& person, const fs::path& file)
    {
        const std::size_t dialogs = person.FileDialogs();
        person.TypeInNextFileDialog(file);
        window->MainMenu->LoadSurveyDataAction->trigger();
        ASSERT_EQ(person.FileDialogs(), dialogs + 1) << person.Told() << software.Text();
        ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();
    }

    // A memory survey under the name set now: one measurement with `depth`
    // typed as its depth, the tool's readings stored past the entry's
    // search window, the survey stopped.
    void MeasureAMemoryEntryAndStop(const char* depth)
    {
        TQVTool& tool = window->Presenter()->GetTool();
        TSurveyData& data = window->Presenter()->GetSurveyData();
        TSurveySettings& survey = window->Presenter()->GetSettingsManager().GetSurveySettings();
        ASSERT_TRUE(survey.SetMeasurementType(1));  // "5 Seconds"
        auto& page = *window->SurveyActionsPage;
        StartMemorySurvey();
        if (HasFatalFailure()) return;
        TypeDepth(depth);
        ASSERT_TRUE(
            Serve(dispatcher, [&] { return page.MemoryMeasurementAction->text() == "Start Memory Measurement"; }));
        page.MemoryMeasurementAction->trigger();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            return data.GetTimeDepthLog()->GetCount() == 1 && !tool.IsMemoryMeasurementRunning();
        })) << software.Text();
        std::vector<std::int32_t> entries;
        ASSERT_TRUE(data.GetTimeDepthLog()->GetTimestamps(entries));
        ASSERT_EQ(entries.size(), 1u);
        const std::int64_t searched = std::int64_t{entries.front()} + survey.GetSearchForward();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            for (const auto& stored : demo->Tool().Surveys())
                for (const auto& station : stored.stations)
                    if (station.timestamp > searched) return true;
            return false;
        }));
        StopMemorySurveyAnsweringYes();
        if (HasFatalFailure()) return;
        ASSERT_EQ(dialogs.UnusedAnswers(), 0u);
    }

    // `file` is still KT's: its name, every station of `own` (KT.qvd's bytes
    // as the survey left it), and none at Well 7's 1000 m.
    static void ExpectOnlyKTsStations(const fs::path& file, const std::string& own)
    {
        const TFileReadBack read = ReadBack(file);
        EXPECT_EQ(read.name, "KT");
        EXPECT_EQ(std::count(read.rawDepths.begin(), read.rawDepths.end(), 1000.0), 0) << "Well 7's station";
        std::map<double, int> missing;
        for (const double depth : ReadBackBytes(own).rawDepths) ++missing[depth];
        for (const double depth : read.rawDepths) --missing[depth];
        for (const auto& [depth, count] : missing) EXPECT_LE(count, 0) << "KT's stations at " << depth << " m lost";
    }

    // A wireline survey under the name set now: one measurement, stopped.
    void SurveyAStationAndStopUnderTheNameSet()
    {
        StartWirelineSurvey();
        if (HasFatalFailure()) return;
        MeasureAStation();
        if (HasFatalFailure()) return;
        StopWirelineSurvey();
    }

    // The time/depth entries the survey data holds: timestamp, depth.
    std::map<std::int64_t, double> HeldEntries()
    {
        TTimeDepthLog& log = *window->Presenter()->GetSurveyData().GetTimeDepthLog();
        std::map<std::int64_t, double> entries;
        std::vector<std::int32_t> times;
        if (!log.GetTimestamps(times)) return entries;
        for (const std::int32_t time : times) {
            TMemoryStation entry;
            if (log.GetEntry(time, entry)) entries[time] = entry.GetDepth();
        }
        return entries;
    }
    std::vector<double> HeldRawDepths()
    {
        TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
        std::vector<double> depths;
        for (std::int32_t number = 1; number < raw.GetNextStationNumber(); ++number) {
            TRawStation station;
            if (raw.GetStation(number, station)) depths.push_back(station.GetDepth());
        }
        return depths;
    }

    // Everything given to the tool thread before now has run: a request for
    // the tool's digest queued behind it has ended, as the status line says.
    void WaitForTheToolThread()
    {
        // Every line the progress channel applies, in order: a line of work
        // queued before the digest may finish after it and overwrite the
        // status caption, so the caption alone can miss the digest's line.
        // A recorder of its own each time (a name keeps its first view).
        auto lines = std::make_shared<TRecordingLabel>();
        window->Presenter()->GetProgressView().AddLabel("ToolThreadWait" + std::to_string(++toolWaits), lines);
        window->Presenter()->ThreadPresenter().QueueToolDigest();
        ASSERT_TRUE(Serve(dispatcher, [&] {
            const std::vector<std::string> applied = lines->History();
            return std::any_of(applied.begin(), applied.end(), [](const std::string& line) {
                return line == "Tool digest updated." || line == "Could not get tool digest.";
            });
        })) << lines->Text();
        window->Presenter()->GetSurveyData().WaitForSaves();
    }
    int toolWaits = 0;

    // SIGTERM to this process, taken as the program takes it: through its
    // signal pipe into the window's close that asks nothing; served until
    // the window's presenter is gone, then the window and the tool's link.
    void CloseOnARealSignal()
    {
        {
            qvp::TSignalPipe signalPipe;
            ASSERT_TRUE(signalPipe.IsOpen());
            QObject context;
            CallOnSignals(signalPipe, &context, [this] { window->CloseWithoutQuestion(); });
            ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
            ASSERT_TRUE(Serve(dispatcher, [&] { return window->Presenter() == nullptr; })) << software.Text();
        }
        window.reset();
        demoLink->Stop();
    }
    // The window closed without writing (the test has read what it needs).
    void CloseAfterReading()
    {
        window->CloseWithoutQuestion();
        ASSERT_TRUE(Serve(dispatcher, [&] { return window->Presenter() == nullptr; })) << software.Text();
        window.reset();
        demoLink->Stop();
    }
};

}  // namespace

namespace {

// How the survey's own file comes to be loaded again after another survey's:
// the file itself, or a copy taken before its last station.
enum class EOwnFileAgain { Itself, OlderCopy };
struct TAnotherSurveyLoadedCase {
    const char* name;
    EOwnFileAgain again;
    // Memory > Download Data before the signal, No to each question naming the other survey.
    bool downloadFirst;
};

class DemoAnotherSurveyLoaded : public DemoOtherSurveysFile,
                                public ::testing::WithParamInterface<TAnotherSurveyLoadedCase> {};

}  // namespace

// Survey "KT" measures three stations into KT.qvd and stops; Data > Load of
// another survey's file (Well 7, one station at 1000 m), then of KT.qvd
// again or of an older copy of it. A SIGTERM then closes the program: KT.qvd
// is as the survey left it, and the log does not say the changes were
// saved. Download Data in the same state asks, naming Well 7, No the default,
// before anything reaches KT.qvd; after No, KT.qvd gets the downloaded
// stations beside its own and nothing of Well 7's, and the signal adds nothing.
TEST_P(DemoAnotherSurveyLoaded, NeitherASignalNorADownloadPutsItsStationsIntoTheSurveysFile)
{
    const TAnotherSurveyLoadedCase& c = GetParam();
    const fs::path well7 = home.Path() / "elsewhere" / "Well 7.qvd";
    OpenBesideAnotherSurveysFile(well7, "Well 7", "KT");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    TRawStations& raw = *data.GetRawStations();
    StartWirelineSurvey();
    if (HasFatalFailure()) return;
    MeasureAStation();
    if (HasFatalFailure()) return;
    MeasureAStation();
    if (HasFatalFailure()) return;
    const fs::path kt = SurveyFile();
    ASSERT_EQ(kt.filename(), "KT.qvd");
    const fs::path copy = home.Path() / "copy of KT.qvd";
    ASSERT_TRUE(Serve(dispatcher, [&] { return data.UnsavedParts().empty(); })) << software.Text();
    fs::copy_file(kt, copy);
    MeasureAStation();
    if (HasFatalFailure()) return;
    StopWirelineSurvey();
    if (HasFatalFailure()) return;
    const std::string own = ReadFileBytes(kt);
    std::string downloaded;
    // Each measurement gives several raw stations, one a packet.
    const std::int32_t measured = raw.GetCount();
    ASSERT_EQ(ReadBack(kt).rawDepths.size(), static_cast<std::size_t>(measured));
    if (c.downloadFirst) {
        qvsim::TSimGyro stored;
        stored.station = 1;
        stored.timestamp = 1700000000;
        demo->Tool().AddSurvey({"KT", {stored}});
    }

    TOperatorAtRealDialogs person(dispatcher, std::string("kt-") + c.name,
                                  [](const auto& q) { return q.Names("Well 7") ? QMessageBox::No : QMessageBox::Yes; });
    LoadSurveyData(person, well7);
    if (HasFatalFailure()) return;
    ASSERT_EQ(raw.GetCount(), measured + 1) << software.Text();
    LoadSurveyData(person, c.again == EOwnFileAgain::Itself ? kt : copy);
    if (HasFatalFailure()) return;
    ASSERT_EQ(raw.GetCount(), measured + 1) << software.Text();
    ASSERT_EQ(fs::path(SurveyFile()), kt) << "the name of the file loaded last";

    if (c.downloadFirst) {
        QAction& download = *window->SurveyActionsPage->MemoryDownloadDataAction;
        ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));
        const std::size_t asked = person.Questions().size();
        download.trigger();
        WaitForTheToolThread();
        if (HasFatalFailure()) return;
        std::vector<TOperatorAtRealDialogs::TQuestion> questions = person.Questions();
        questions.erase(questions.begin(), questions.begin() + static_cast<std::ptrdiff_t>(asked));
        const auto naming = std::find_if(questions.begin(), questions.end(), [](const auto& q) {
            return (q.Names("\"Well 7\"") || q.Names("Well 7.qvd")) && q.DefaultsToNo();
        });
        if (naming == questions.end()) ADD_FAILURE() << "no question named Well 7, No the default:\n" << person.Told();
        else EXPECT_TRUE(naming->readsWhole) << naming->shot;
        // What 'No' removes is Well 7's alone: KT's settings, read from its
        // copy, stay, and are not listed among what goes (the question after
        // the clear names them as what the download would compute with).
        for (const auto& q : questions) {
            if (q.text.rfind("The settings of the survey data came from", 0) == 0) continue;
            EXPECT_FALSE(q.Names("\"KT\" (") || q.Names(copy.string())) << q.text;
        }
        ExpectOnlyKTsStations(kt, own);
        downloaded = ReadFileBytes(kt);
    }

    CloseOnARealSignal();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ReadFileBytes(kt) == (c.downloadFirst ? downloaded : own)) << "KT.qvd written at the signal";
    ExpectOnlyKTsStations(kt, own);
    if (!c.downloadFirst) {
        EXPECT_EQ(ReadBack(kt).rawDepths.size(), static_cast<std::size_t>(measured));
    }
    EXPECT_EQ(software.Count("Unsaved Changes Saved At Close"), 0u) << software.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DemoAnotherSurveyLoaded,
    ::testing::Values(TAnotherSurveyLoadedCase{"ItselfThenSignal", EOwnFileAgain::Itself, false},
                      TAnotherSurveyLoadedCase{"OlderCopyThenSignal", EOwnFileAgain::OlderCopy, false},
                      TAnotherSurveyLoadedCase{"ItselfThenDownload", EOwnFileAgain::Itself, true},
                      TAnotherSurveyLoadedCase{"OlderCopyThenDownload", EOwnFileAgain::OlderCopy, true}),
    [](const ::testing::TestParamInfo<TAnotherSurveyLoadedCase>& info) { return std::string(info.param.name); });

namespace {

// What follows a load of another file of the survey's own name.
enum class EAfterSameNameLoad { SignalClose, SaveIntoOwnFile, SaveIntoSecondFile };
struct TSameNameCase {
    const char* name;
    EAfterSameNameLoad then;
};

class DemoSameSurveyNameLoaded : public DemoOtherSurveysFile, public ::testing::WithParamInterface<TSameNameCase> {};

}  // namespace

// Survey "Well 7" at latitude 52 degrees measured into its file and
// stopped, then a time/depth entry added at 100 m; Data > Load of another
// file of the same survey name (a copy from elsewhere, at latitude 10
// degrees, with an entry at the same time at 999 m). Neither a SIGTERM nor
// Data > Save Survey Data into the survey's own file puts latitude 10 into
// that file without a question naming the other file (answered No here); a
// save into the second file does not make its 999 m entry 100 m unasked.
TEST_P(DemoSameSurveyNameLoaded, NoWriteTakesTheOtherFilesSettingsOrEntriesUnasked)
{
    const TSameNameCase& c = GetParam();
    OpenWindow();
    if (HasFatalFailure()) return;
    NameTheSurvey("Well 7");
    if (HasFatalFailure()) return;
    TSettingsManager& settings = window->Presenter()->GetSettingsManager();
    ASSERT_TRUE(settings.GetSurveySettings().SetLatitude(52 * M_PI / 180));
    SurveyAStationAndStopUnderTheNameSet();
    if (HasFatalFailure()) return;
    const fs::path own = SurveyFile();
    ASSERT_EQ(own.filename(), "Well 7.qvd");
    const std::string ownBytes = ReadFileBytes(own);
    ASSERT_NEAR(ReadBack(own).latitudeDeg, 52, 1e-9);
    TSurveyData& data = window->Presenter()->GetSurveyData();
    AddDeepTimeDepthEntry(*window, "100");
    ASSERT_TRUE(Serve(dispatcher, [&] { return HeldEntries().size() == 1u; }));
    const std::map<std::int64_t, double> entries = HeldEntries();
    ASSERT_EQ(entries.begin()->second, 100.0);
    const std::int64_t t0 = entries.begin()->first;

    // The same survey's file from elsewhere: its stations, latitude 10, the entry at 999 m.
    const fs::path second = home.Path() / "elsewhere" / "Well 7 from the rig.qvd";
    {
        TJson document = TJson::parse(ownBytes);
        std::ostringstream latitude;
        latitude.imbue(std::locale::classic());
        latitude << std::setprecision(17) << 10 * M_PI / 180;
        document.at("Settings")["Latitude"] = latitude.str();
        TJson held;
        ASSERT_TRUE(data.GetTimeDepthLog()->WriteJson(held));
        document["Memory Stations"] = held.at("Memory Stations");
        for (TJson& entry : document.at("Memory Stations"))
            entry["Depth"] = entry.at("Depth").is_string() ? TJson("999") : TJson(999.0);
        fs::create_directories(second.parent_path());
        WriteFileBytes(second, document.dump(2));
        const TFileReadBack read = ReadBack(second);
        ASSERT_NEAR(read.latitudeDeg, 10, 1e-9);
        ASSERT_EQ(read.entries, (std::map<std::int64_t, double>{{t0, 999.0}}));
        ASSERT_EQ(read.rawDepths, ReadBack(own).rawDepths);
    }
    const std::string secondBytes = ReadFileBytes(second);

    TOperatorAtRealDialogs person(dispatcher, std::string("same-name-") + c.name,
                                  [](const auto&) { return QMessageBox::No; });
    LoadSurveyData(person, second);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(person.Questions().empty()) << person.Told();

    if (c.then == EAfterSameNameLoad::SignalClose) {
        CloseOnARealSignal();
        if (HasFatalFailure()) return;
    } else {
        const bool intoOwn = c.then == EAfterSameNameLoad::SaveIntoOwnFile;
        // Return on the name offered, the survey's; or the second file's name typed.
        if (!intoOwn) person.TypeInNextFileDialog(second);
        window->MainMenu->SaveSurveyDataAction->trigger();
        ASSERT_EQ(person.Offered(), (std::vector<std::string>{"", "Well 7"}));
        data.WaitForSaves();
        const std::vector<TOperatorAtRealDialogs::TQuestion> questions = person.Questions();
        if (intoOwn) {
            // The other file, named in the question.
            const std::string other = second.filename().string();
            const auto naming =
                std::find_if(questions.begin(), questions.end(), [&](const auto& q) { return q.Names(other); });
            if (naming == questions.end()) {
                ADD_FAILURE() << "no question named " << other << ":\n" << person.Told();
            } else {
                EXPECT_TRUE(naming->DefaultsToNo()) << naming->text;
                EXPECT_TRUE(naming->readsWhole) << naming->shot;
            }
        } else if (questions.empty()) {
            ADD_FAILURE() << "no question before the save into " << second;
        } else {
            EXPECT_TRUE(questions.front().DefaultsToNo()) << questions.front().text;
            EXPECT_TRUE(questions.front().readsWhole) << questions.front().shot;
        }
    }

    // Nothing of the second file in the survey's own: its latitude, and the
    // entry, if written, as the survey took it.
    const TFileReadBack ownRead = ReadBack(own);
    EXPECT_NEAR(ownRead.latitudeDeg, 52, 1e-9) << "the second file's latitude in " << own;
    if (!ownRead.entries.empty()) {
        EXPECT_EQ(ownRead.entries, entries);
    }
    EXPECT_EQ(ownRead.rawDepths, ReadBack(second).rawDepths);
    const TFileReadBack secondRead = ReadBack(second);
    EXPECT_NEAR(secondRead.latitudeDeg, 10, 1e-9);
    EXPECT_EQ(secondRead.entries, (std::map<std::int64_t, double>{{t0, 999.0}})) << "the second file's entry";
    EXPECT_TRUE(ReadFileBytes(second) == secondBytes) << "the second file written";
    if (window) CloseAfterReading();
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoSameSurveyNameLoaded,
                         ::testing::Values(TSameNameCase{"SignalClose", EAfterSameNameLoad::SignalClose},
                                           TSameNameCase{"SaveIntoOwnFile", EAfterSameNameLoad::SaveIntoOwnFile},
                                           TSameNameCase{"SaveIntoSecondFile", EAfterSameNameLoad::SaveIntoSecondFile}),
                         [](const ::testing::TestParamInfo<TSameNameCase>& info) {
    return std::string(info.param.name);
});

// KT.qvd (four stations) and Well 7.qvd (one) loaded; "Next" named in the
// survey settings; Start Wireline Survey offers to save the changes first,
// Yes, and its save dialog is taken as it offers (or "Well 7" typed where it
// offers no name). Before Well 7.qvd could get KT's stations a question
// names both surveys, No the default; No writes no survey file at all and
// starts nothing.
TEST_F(DemoOtherSurveysFile, TheSaveOfferedBeforeANewSurveyAsksBeforeItPutsTwoSurveysIntoOneFile)
{
    WriteOtherSurveysFile(Surveys() / "KT.qvd", "KT", 1, {100.0, 200.0, 300.0, 400.0});
    if (HasFatalFailure()) return;
    WriteOtherSurveysFile(Surveys() / "Well 7.qvd", "Well 7", 21, {1000.0});
    if (HasFatalFailure()) return;
    OpenWindow();
    if (HasFatalFailure()) return;
    TRawStations& raw = *window->Presenter()->GetSurveyData().GetRawStations();
    // Before the save dialog: Yes to saving first; after it: No, or Cancel where offered.
    TOperatorAtRealDialogs person(dispatcher, "next-survey", [](const auto& q) {
        if (q.fileDialogsBefore < 3) return QMessageBox::Yes;
        return (q.buttons & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    });
    LoadSurveyData(person, Surveys() / "KT.qvd");
    if (HasFatalFailure()) return;
    LoadSurveyData(person, Surveys() / "Well 7.qvd");
    if (HasFatalFailure()) return;
    ASSERT_EQ(raw.GetCount(), 5) << software.Text();
    NameTheSurvey("Next");
    if (HasFatalFailure()) return;
    const std::map<std::string, std::string> before = SurveyFilesIn(Surveys());
    ASSERT_EQ(before.size(), 2u);

    person.TypeWhenNoNameIsOffered(Surveys() / "Well 7.qvd");
    window->SurveyActionsPage->WirelineSurveyAction->trigger();
    ASSERT_EQ(person.Offered().size(), 3u) << person.Told();
    const std::vector<TOperatorAtRealDialogs::TQuestion> questions = person.Questions();
    ASSERT_FALSE(questions.empty());
    EXPECT_EQ(questions.front().fileDialogsBefore, 2u) << "the offer to save comes first";
    const auto naming = std::find_if(questions.begin(), questions.end(), [](const auto& q) {
        return q.fileDialogsBefore == 3 && q.Names("KT") && q.Names("Well 7") && q.DefaultsToNo();
    });
    if (naming == questions.end())
        ADD_FAILURE() << "no question after the save dialog named both, No the default:\n" << person.Told();
    else EXPECT_TRUE(naming->readsWhole) << naming->shot;
    window->Presenter()->GetSurveyData().WaitForSaves();
    const std::map<std::string, std::string> after = SurveyFilesIn(Surveys());
    std::vector<std::string> names;
    for (const auto& file : after) names.push_back(file.first);
    EXPECT_EQ(after.size(), before.size()) << ::testing::PrintToString(names);
    for (const auto& [name, bytes] : before) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << "written";
    }
    const TFileReadBack well7 = ReadBack(Surveys() / "Well 7.qvd");
    EXPECT_EQ(well7.rawDepths, std::vector<double>{1000.0});
    EXPECT_FALSE(window->Presenter()->GetTool().IsInSurvey());
    CloseAfterReading();
}

namespace {

struct TDownloadAfterALoadCase {
    const char* name;
    // What the operator wants of the other survey's stations, asked before
    // the download: out of the survey data, or kept in the survey's file.
    bool clear;
};

// The question whether another survey's stations stay or go, read as the
// operator reads it, by what it says 'No' does.
enum class EKeepOrClear { NotThatQuestion, NoKeeps, NoRemoves };
EKeepOrClear KeepOrClear(const std::string& text)
{
    const std::string lower = Lower(text);
    if (lower.find("'no' keeps") != std::string::npos) return EKeepOrClear::NoKeeps;
    if (lower.find("'no' removes") != std::string::npos || lower.find("'no' clears") != std::string::npos)
        return EKeepOrClear::NoRemoves;
    return EKeepOrClear::NotThatQuestion;
}

class DemoDownloadAfterALoad : public DemoOtherSurveysFile,
                               public ::testing::WithParamInterface<TDownloadAfterALoadCase> {};

}  // namespace

// Memory survey "M" with its time/depth entry at 500 m, stopped; Data > Load
// of another survey's file (Well C, one station at 1000 m); "M" named again;
// Download Data, and the question whether Well C's stations stay or go,
// answered either way: M's entry stays, the readings the download finds for
// it are stored at 500 m, and M.qvd holds the entry and those readings.
// Cleared, Well C's station is not in M.qvd; kept, it is, and only after a
// question naming Well C, No the default, was answered Yes.
TEST_P(DemoDownloadAfterALoad, KeepsTheSurveysEntryAndStoresItsReadingsAtItsDepth)
{
    const TDownloadAfterALoadCase& c = GetParam();
    const fs::path wellC = home.Path() / "elsewhere" / "Well C.qvd";
    OpenBesideAnotherSurveysFile(wellC, "Well C", "M");
    if (HasFatalFailure()) return;
    MeasureAMemoryEntryAndStop("500");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    const std::map<std::int64_t, double> entries = HeldEntries();
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries.begin()->second, 500.0);
    ASSERT_EQ(data.GetRawStations()->GetCount(), 0);

    const auto isClearQuestion = [](const TOperatorAtRealDialogs::TQuestion& q) {
        return KeepOrClear(q.text) != EKeepOrClear::NotThatQuestion;
    };
    // Before the question whether Well C's stations stay (an offer to save
    // first): No; after it (whether to write): Yes.
    bool clearAsked = false;
    TOperatorAtRealDialogs person(dispatcher, std::string("download-") + c.name, [&](const auto& q) {
        const EKeepOrClear meaning = KeepOrClear(q.text);
        if (meaning == EKeepOrClear::NotThatQuestion) return clearAsked ? QMessageBox::Yes : QMessageBox::No;
        clearAsked = true;
        return c.clear == (meaning == EKeepOrClear::NoRemoves) ? QMessageBox::No : QMessageBox::Yes;
    });
    LoadSurveyData(person, wellC);
    if (HasFatalFailure()) return;
    ASSERT_EQ(data.GetRawStations()->GetCount(), 1);
    NameTheSurvey("M");  // in the survey settings again: the load brought Well C's name
    if (HasFatalFailure()) return;
    const fs::path file = SurveyFile();
    ASSERT_EQ(file.filename(), "M.qvd");
    QAction& download = *window->SurveyActionsPage->MemoryDownloadDataAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));
    download.trigger();
    WaitForTheToolThread();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();

    const std::vector<TOperatorAtRealDialogs::TQuestion> questions = person.Questions();
    const auto clearing = std::find_if(questions.begin(), questions.end(), isClearQuestion);
    if (clearing == questions.end()) ADD_FAILURE() << "no question whether Well C's stations stay:\n" << person.Told();
    else EXPECT_TRUE(clearing->readsWhole) << clearing->shot;
    if (!c.clear && clearing != questions.end()) {
        // The operator's Yes that lets Well C's station into M.qvd.
        const auto agreed = std::find_if(clearing, questions.end(), [&](const auto& q) {
            return q.Names("Well C") && q.DefaultsToNo() && q.answer == QMessageBox::Yes;
        });
        if (agreed == questions.end())
            ADD_FAILURE() << "the write into M.qvd not asked naming Well C, No the default:\n" << person.Told();
        else EXPECT_TRUE(agreed->readsWhole) << agreed->shot;
    }

    // M's entry kept, found, and its readings at its depth.
    EXPECT_EQ(HeldEntries(), entries);
    TMemoryStation entry;
    EXPECT_TRUE(
        data.GetMemoryStation(static_cast<std::int32_t>(entries.begin()->first), entry) &&
        (entry.GetSearchState() == TMemoryStation::FoundOne || entry.GetSearchState() == TMemoryStation::FoundMany))
        << "the download did not search for the entry";
    std::vector<double> downloaded = HeldRawDepths();
    downloaded.erase(std::remove(downloaded.begin(), downloaded.end(), 1000.0), downloaded.end());
    ASSERT_FALSE(downloaded.empty()) << software.Text();
    EXPECT_EQ(downloaded, std::vector<double>(downloaded.size(), 500.0));

    const TFileReadBack read = ReadBack(file);
    EXPECT_EQ(read.name, "M");
    EXPECT_EQ(read.entries, entries);
    std::vector<double> stored = read.rawDepths;
    const auto wellCs = std::count(stored.begin(), stored.end(), 1000.0);
    EXPECT_EQ(wellCs, c.clear ? 0 : 1) << "Well C's station in M.qvd";
    stored.erase(std::remove(stored.begin(), stored.end(), 1000.0), stored.end());
    EXPECT_EQ(stored, downloaded);
    CloseAfterReading();
}

INSTANTIATE_TEST_SUITE_P(Answers, DemoDownloadAfterALoad,
                         ::testing::Values(TDownloadAfterALoadCase{"OtherSurveyCleared", true},
                                           TDownloadAfterALoadCase{"OtherSurveyKept", false}),
                         [](const ::testing::TestParamInfo<TDownloadAfterALoadCase>& info) {
    return std::string(info.param.name);
});

namespace {

struct TSaveOfferedFirstCase {
    const char* name;
    // Memory > Download Data, else Start Wireline Survey.
    bool download;
    // Another file name typed in the save dialog, else the one it offers.
    bool typed;
};

class DemoSaveOfferedFirst : public DemoOtherSurveysFile,
                             public ::testing::WithParamInterface<TSaveOfferedFirstCase> {};

}  // namespace

// Survey "KT" measures a station into KT.qvd and stops; Data > Load of
// another survey's file (Well 7, one station at 1000 m) brings Well 7's
// name. Download Data, or Start Wireline Survey, offers to save the changes
// first: Yes, and the save dialog taken as it offers, or another name typed;
// the write's own question Yes, any question after it Cancel or No. The
// offer says which survey the file is written as, the dialog offers that
// survey's name, and the file read back is written as that survey.
TEST_P(DemoSaveOfferedFirst, WritesTheFileAsTheSurveyTheOfferNamed)
{
    const TSaveOfferedFirstCase& c = GetParam();
    const fs::path well7 = home.Path() / "elsewhere" / "Well 7.qvd";
    OpenBesideAnotherSurveysFile(well7, "Well 7", "KT");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    StartWirelineSurvey();
    if (HasFatalFailure()) return;
    MeasureAStation();
    if (HasFatalFailure()) return;
    StopWirelineSurvey();
    if (HasFatalFailure()) return;
    const std::int32_t measured = data.GetRawStations()->GetCount();

    std::size_t dialogsBefore = 0;
    bool written = false;
    TOperatorAtRealDialogs person(dispatcher, std::string("save-first-") + c.name, [&](const auto& q) {
        // The offer, then the write's own question after the dialog.
        if (q.fileDialogsBefore == dialogsBefore || (q.fileDialogsBefore == dialogsBefore + 1 && !written)) {
            written = q.fileDialogsBefore > dialogsBefore;
            return QMessageBox::Yes;
        }
        return (q.buttons & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No;
    });
    LoadSurveyData(person, well7);
    if (HasFatalFailure()) return;
    ASSERT_EQ(data.GetRawStations()->GetCount(), measured + 1) << software.Text();
    ASSERT_EQ(fs::path(SurveyFile()).filename(), "Well 7.qvd") << "the load brings the name";

    const fs::path typed = home.Path() / "elsewhere" / "saved first.qvd";
    if (c.typed) person.TypeInNextFileDialog(typed);
    dialogsBefore = person.FileDialogs();
    const std::size_t asked = person.Questions().size();
    QAction& action = c.download ? *window->SurveyActionsPage->MemoryDownloadDataAction
                                 : *window->SurveyActionsPage->WirelineSurveyAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return action.isEnabled(); }));
    action.trigger();
    WaitForTheToolThread();
    if (HasFatalFailure()) return;
    ASSERT_EQ(person.FileDialogs(), dialogsBefore + 1) << person.Told();
    std::vector<TOperatorAtRealDialogs::TQuestion> questions = person.Questions();
    questions.erase(questions.begin(), questions.begin() + static_cast<std::ptrdiff_t>(asked));
    ASSERT_FALSE(questions.empty());
    const TOperatorAtRealDialogs::TQuestion& offer = questions.front();
    ASSERT_EQ(offer.fileDialogsBefore, dialogsBefore) << offer.text;
    EXPECT_TRUE(offer.readsWhole) << offer.shot;

    const std::string offered = person.Offered().back();
    fs::path file = typed;
    if (!c.typed) {
        ASSERT_FALSE(offered.empty()) << "no name offered";
        file = fs::path(qvp::FileDialogFolder()) / (offered + ".qvd");
    }
    ASSERT_TRUE(fs::exists(file)) << file << "\n" << person.Told() << software.Text();
    const TFileReadBack read = ReadBack(file);
    EXPECT_TRUE(offer.Names("as the survey \"" + read.name + "\"")) << read.name << " written after:\n" << offer.text;
    if (!c.typed) {
        EXPECT_EQ(offered, read.name) << "the name offered";
    }
    // Both surveys' stations, as the write's question said (a download after the save may add more).
    EXPECT_GE(read.rawDepths.size(), static_cast<std::size_t>(measured + 1));
    CloseAfterReading();
}

INSTANTIATE_TEST_SUITE_P(Ways, DemoSaveOfferedFirst,
                         ::testing::Values(TSaveOfferedFirstCase{"DownloadOffered", true, false},
                                           TSaveOfferedFirstCase{"DownloadTyped", true, true},
                                           TSaveOfferedFirstCase{"NewSurveyOffered", false, false},
                                           TSaveOfferedFirstCase{"NewSurveyTyped", false, true}),
                         [](const ::testing::TestParamInfo<TSaveOfferedFirstCase>& info) {
    return std::string(info.param.name);
});

namespace {

struct TDownloadKeepsItsEntriesCase {
    const char* name;
    // Another survey's file loaded too, whose station a clear would remove.
    bool anotherSurvey;
};

// The download's question whether its survey's entries read from another file go into its file with it.
constexpr const char* SaveItsEntriesQuestion = "with the downloaded stations? 'No' downloads without saving";

class DemoDownloadWithItsEntriesFromElsewhere : public DemoOtherSurveysFile,
                                                public ::testing::WithParamInterface<TDownloadKeepsItsEntriesCase> {};

}  // namespace

// Memory survey "M" with its time/depth entry at 500 m, stopped and saved
// into M.qvd; Data > Load of another file of survey M (from the rig: one more entry, at 700 m), and
// in one case of another survey's file too (Well C, one station at 1000 m,
// "M" named again). Download Data keeps every entry of M wherever it came
// from, so no question lists them among what 'No' removes; with nothing
// else to remove nothing is asked whether to keep or clear. Each question
// answered No but those that let the download's save carry what came from
// the rig's copy: the download runs, the entries stay, and M.qvd read back
// holds none of Well C's stations, the tool's station at 500 m and both entries.
TEST_P(DemoDownloadWithItsEntriesFromElsewhere, NoQuestionListsTheEntriesItKeepsAmongWhatItRemoves)
{
    const TDownloadKeepsItsEntriesCase& c = GetParam();
    const fs::path wellC = home.Path() / "elsewhere" / "Well C.qvd";
    OpenBesideAnotherSurveysFile(wellC, "Well C", "M");
    if (HasFatalFailure()) return;
    MeasureAMemoryEntryAndStop("500");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    const fs::path file = SurveyFile();
    ASSERT_EQ(file.filename(), "M.qvd");
    ASSERT_EQ(HeldEntries().size(), 1u);
    const std::int64_t t0 = HeldEntries().begin()->first;
    // Yes only to saving what came from the rig's copy (its settings, or M's entries once
    // Well C's stations are cleared) with the download: the download runs and is saved.
    TOperatorAtRealDialogs person(dispatcher, std::string("download-own-entries-") + c.name, [](const auto& q) {
        return q.Names("Compute the downloaded stations") || q.Names(SaveItsEntriesQuestion) ? QMessageBox::Yes
                                                                                             : QMessageBox::No;
    });
    // Data > Save Survey Data as offered: M.qvd holds the entry.
    window->MainMenu->SaveSurveyDataAction->trigger();
    data.WaitForSaves();
    ASSERT_EQ(ReadBack(file).entries, HeldEntries()) << person.Told();

    // The rig's copy of M: the same survey, an entry 100 s later at 700 m.
    const fs::path rig = home.Path() / "elsewhere" / "M from the rig.qvd";
    {
        TJson document = TJson::object();
        data.WriteJson(document);
        TJson& entry = document.at("Memory Stations").at(0);
        const TJson later(static_cast<double>(t0 + 100));
        entry["Timestamp"] = entry.at("Timestamp").is_string() ? TJson(std::to_string(t0 + 100)) : later;
        entry["Depth"] = entry.at("Depth").is_string() ? TJson("700") : TJson(700.0);
        fs::create_directories(rig.parent_path());
        WriteFileBytes(rig, document.dump(2));
        ASSERT_EQ(ReadBack(rig).entries, (std::map<std::int64_t, double>{{t0 + 100, 700.0}}));
    }

    LoadSurveyData(person, rig);
    if (HasFatalFailure()) return;
    const std::map<std::int64_t, double> entries{{t0, 500.0}, {t0 + 100, 700.0}};
    ASSERT_EQ(HeldEntries(), entries);
    if (c.anotherSurvey) {
        LoadSurveyData(person, wellC);
        if (HasFatalFailure()) return;
        ASSERT_EQ(data.GetRawStations()->GetCount(), 1);
        NameTheSurvey("M");  // the load brought Well C's name
        if (HasFatalFailure()) return;
        // Going on with the existing M.qvd, as the operator agrees in the Survey Settings window.
        window->Presenter()->GetSettingsManager().GetOptionSettings().SetOverwriteAccepted(true);
    }
    ASSERT_EQ(fs::path(SurveyFile()), file);
    const std::size_t asked = person.Questions().size();
    QAction& download = *window->SurveyActionsPage->MemoryDownloadDataAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));
    download.trigger();
    WaitForTheToolThread();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(failures.Failed.empty()) << failures.Failed.front();

    std::vector<TOperatorAtRealDialogs::TQuestion> questions = person.Questions();
    questions.erase(questions.begin(), questions.begin() + static_cast<std::ptrdiff_t>(asked));
    std::size_t keepOrClear = 0;
    for (const auto& q : questions) {
        if (KeepOrClear(q.text) == EKeepOrClear::NotThatQuestion) continue;
        ++keepOrClear;
        EXPECT_FALSE(q.Names(rig.string()) || q.Names("\"M\" (")) << q.text;
        EXPECT_TRUE(q.Names("\"Well C\"")) << q.text;
        EXPECT_TRUE(q.readsWhole) << q.shot;
    }
    EXPECT_EQ(keepOrClear, c.anotherSurvey ? 1u : 0u) << person.Told();
    // M's entry read from the rig's copy (kept by the clear, if any), its save with the download is asked, naming
    // it, and the settings it would be computed with where they came from elsewhere.
    std::size_t saveAsked = 0;
    for (const auto& q : questions) {
        if (!q.Names("1 of the 2 time/depth entries of \"M\" came from")) continue;
        ++saveAsked;
        EXPECT_TRUE(q.Names(rig.string()) && q.Names(file.string())) << q.text;
        EXPECT_TRUE(q.Names(std::string("\"") + (c.anotherSurvey ? "Well C" : "M") + "\" (settings; read from " +
                            (c.anotherSurvey ? wellC : rig).string() + ")"))
            << q.text;
        EXPECT_TRUE(q.DefaultsToNo()) << q.text;
        EXPECT_TRUE(q.readsWhole) << q.shot;
    }
    EXPECT_EQ(saveAsked, 1u) << person.Told();

    EXPECT_EQ(HeldEntries(), entries);
    const TFileReadBack read = ReadBack(file);
    EXPECT_EQ(read.name, "M");
    EXPECT_EQ(std::count(read.rawDepths.begin(), read.rawDepths.end(), 1000.0), 0) << "Well C's station in M.qvd";
    for (const auto& [time, depth] : read.entries) {
        EXPECT_TRUE(entries.count(time) && entries.at(time) == depth) << "an entry at " << time << ": " << depth;
    }
    for (const double depth : read.rawDepths) EXPECT_TRUE(depth == 500.0 || depth == 700.0) << depth;
    // The download ran and was saved: the tool's station at M's entry at 500 m, with both entries.
    EXPECT_EQ(std::count(read.rawDepths.begin(), read.rawDepths.end(), 500.0), 1) << person.Told() << software.Text();
    EXPECT_EQ(read.entries, entries);
    CloseAfterReading();
}

INSTANTIATE_TEST_SUITE_P(Loads, DemoDownloadWithItsEntriesFromElsewhere,
                         ::testing::Values(TDownloadKeepsItsEntriesCase{"ItsOwnSurveysFile", false},
                                           TDownloadKeepsItsEntriesCase{"AndAnotherSurveysFile", true}),
                         [](const ::testing::TestParamInfo<TDownloadKeepsItsEntriesCase>& info) {
    return std::string(info.param.name);
});

namespace {

// A copy of the survey file `from` at `copy`, its first time/depth entry moved to `time` at 700 m.
void WriteCopyWithALaterEntry(const fs::path& from, const fs::path& copy, std::int64_t time)
{
    TJson document = TJson::parse(ReadFileBytes(from));
    TJson& entry = document.at("Memory Stations").at(0);
    entry["Timestamp"] =
        entry.at("Timestamp").is_string() ? TJson(std::to_string(time)) : TJson(static_cast<double>(time));
    entry["Depth"] = entry.at("Depth").is_string() ? TJson("700") : TJson(700.0);
    fs::create_directories(copy.parent_path());
    WriteFileBytes(copy, document.dump(2));
}

// How the operator answers every question of the trial below.
enum class ETrialAnswer { Default, Yes };
struct TOperatorsTrialCase {
    const char* name;
    ETrialAnswer answer;
    // The save offered before the download declined (its No), so the download's own questions come.
    bool declineTheSaveOffered;
};

class DemoOperatorsDownloadAndLoadLogTrial : public DemoOtherSurveysFile,
                                             public ::testing::WithParamInterface<TOperatorsTrialCase> {};

std::string Told(const std::vector<TOperatorAtRealDialogs::TQuestion>& questions, std::size_t from)
{
    std::string told;
    for (std::size_t i = from; i < questions.size(); ++i)
        told += "  [" + std::to_string(i) + "] (default " + std::to_string(questions[i].defaultButton) + ", answered " +
                std::to_string(questions[i].answer) + ", whole " + (questions[i].readsWhole ? "yes" : "NO") + ", " +
                questions[i].shot + ") " + questions[i].text + "\n";
    return told;
}

std::string ReadBackText(const TFileReadBack& read)
{
    std::string text = "name \"" + read.name + "\", latitude " + std::to_string(read.latitudeDeg) + ", raw depths";
    for (const double depth : read.rawDepths) text += " " + std::to_string(depth);
    text += ", entries";
    for (const auto& [time, depth] : read.entries) text += " " + std::to_string(time) + "@" + std::to_string(depth);
    return text;
}

}  // namespace

// Memory survey "M" with its entry at 500 m saved into M.qvd; Data > Load of
// another survey's file (Well C: one station at 1000 m, latitude 30), "M"
// named again; Download Data with every question answered by its default,
// or Yes. Then the memory grid's Load Log of a copy of M.qvd with one more
// entry (at 700 m) and Data > Save Survey Data. M.qvd is read back after
// each: on the defaults it holds nothing of Well C, and the copy's entry
// only when a question named it and was answered Yes.
TEST_P(DemoOperatorsDownloadAndLoadLogTrial, EachAnswerWritesOnlyWhatItsQuestionNamed)
{
    const TOperatorsTrialCase& c = GetParam();
    const fs::path wellC = home.Path() / "elsewhere" / "Well C.qvd";
    OpenBesideAnotherSurveysFile(wellC, "Well C", "M");
    if (HasFatalFailure()) return;
    MeasureAMemoryEntryAndStop("500");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    const fs::path file = SurveyFile();
    ASSERT_EQ(file.filename(), "M.qvd");
    const bool yes = c.answer == ETrialAnswer::Yes;
    TOperatorAtRealDialogs person(dispatcher, std::string("operators-trial-") + c.name, [yes, c](const auto& q) {
        if (c.declineTheSaveOffered && q.Names("before the download?")) return QMessageBox::No;
        if (yes) return QMessageBox::Yes;
        return q.defaultButton == QMessageBox::NoButton ? QMessageBox::No : q.defaultButton;
    });
    window->MainMenu->SaveSurveyDataAction->trigger();
    data.WaitForSaves();
    const std::map<std::int64_t, double> own = HeldEntries();
    ASSERT_EQ(own.size(), 1u);
    const std::int64_t t0 = own.begin()->first;
    const TFileReadBack first = ReadBack(file);
    ASSERT_EQ(first.entries, own) << person.Told();
    std::cout << "saved: " << ReadBackText(first) << "\n";

    LoadSurveyData(person, wellC);
    if (HasFatalFailure()) return;
    NameTheSurvey("M");
    if (HasFatalFailure()) return;
    window->Presenter()->GetSettingsManager().GetOptionSettings().SetOverwriteAccepted(true);
    ASSERT_EQ(fs::path(SurveyFile()), file);
    std::size_t asked = person.Questions().size();
    QAction& download = *window->SurveyActionsPage->MemoryDownloadDataAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));
    download.trigger();
    WaitForTheToolThread();
    if (HasFatalFailure()) return;
    const TFileReadBack downloaded = ReadBack(file);
    std::cout << "download asked:\n"
              << Told(person.Questions(), asked) << "M.qvd: " << ReadBackText(downloaded) << "\n";
    for (std::size_t i = asked; i < person.Questions().size(); ++i)
        EXPECT_TRUE(person.Questions()[i].readsWhole) << person.Questions()[i].shot;
    if (!yes) {
        EXPECT_EQ(std::count(downloaded.rawDepths.begin(), downloaded.rawDepths.end(), 1000.0), 0)
            << "Well C's station in M.qvd on the defaults";
        EXPECT_EQ(downloaded.entries, own);
    }

    // The memory grid's Load Log of a copy of M.qvd holding one more entry.
    const fs::path copy = home.Path() / "elsewhere" / "M copy.qvd";
    WriteCopyWithALaterEntry(file, copy, t0 + 100);
    asked = person.Questions().size();
    person.TypeInNextFileDialog(copy);
    window->Presenter()->SurveyDataPresenter().TimeDepthGrid()->LoadLog();
    std::cout << "load log asked:\n" << Told(person.Questions(), asked) << "held entries:";
    for (const auto& [time, depth] : HeldEntries()) std::cout << " " << time << "@" << depth;
    std::cout << "\n";
    asked = person.Questions().size();
    window->MainMenu->SaveSurveyDataAction->trigger();
    data.WaitForSaves();
    const TFileReadBack saved = ReadBack(file);
    std::cout << "data save asked:\n" << Told(person.Questions(), asked) << "M.qvd: " << ReadBackText(saved) << "\n";
    bool copysEntryNamed = false;
    for (std::size_t i = asked; i < person.Questions().size(); ++i) {
        EXPECT_TRUE(person.Questions()[i].readsWhole) << person.Questions()[i].shot;
        copysEntryNamed = copysEntryNamed || (person.Questions()[i].Names(copy.string()) &&
                                              person.Questions()[i].answer == QMessageBox::Yes);
    }
    if (HeldEntries().count(t0 + 100) != 0 && !copysEntryNamed) {
        EXPECT_EQ(saved.entries.count(t0 + 100), 0u) << "the copy's entry saved into M.qvd unasked";
    }
    CloseAfterReading();
}

INSTANTIATE_TEST_SUITE_P(Answers, DemoOperatorsDownloadAndLoadLogTrial,
                         ::testing::Values(TOperatorsTrialCase{"Defaults", ETrialAnswer::Default, false},
                                           TOperatorsTrialCase{"Yes", ETrialAnswer::Yes, false},
                                           TOperatorsTrialCase{"NotSavedFirstDefaults", ETrialAnswer::Default, true},
                                           TOperatorsTrialCase{"NotSavedFirstYes", ETrialAnswer::Yes, true}),
                         [](const ::testing::TestParamInfo<TOperatorsTrialCase>& info) {
    return std::string(info.param.name);
});

// Memory survey "M" with its entry at 500 m saved; the memory grid's Load
// Log of a copy of M.qvd with one more entry (700 m); Download Data, every
// question answered by its default (the save offered first declined): the
// download runs without saving into M.qvd; Download Data again; then the
// program is closed by a signal. M.qvd is read back after
// each: the copy's entry never goes in, nor the download's stations
// computed beside it.
TEST_F(DemoOtherSurveysFile, ADownloadAfterLoadLogOfACopyAnsweredByDefaultsWritesNothingOfTheCopy)
{
    OpenWindow();
    if (HasFatalFailure()) return;
    NameTheSurvey("M");
    MeasureAMemoryEntryAndStop("500");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    const fs::path file = SurveyFile();
    // The save offered before the download declined, so the download's own questions come.
    TOperatorAtRealDialogs person(dispatcher, "operators-trial-load-log-download", [](const auto& q) {
        if (q.Names("before the download?")) return QMessageBox::No;
        return q.defaultButton == QMessageBox::NoButton ? QMessageBox::No : q.defaultButton;
    });
    window->MainMenu->SaveSurveyDataAction->trigger();
    data.WaitForSaves();
    const std::map<std::int64_t, double> own = HeldEntries();
    ASSERT_EQ(own.size(), 1u);
    const std::int64_t t0 = own.begin()->first;
    ASSERT_EQ(ReadBack(file).entries, own);
    const fs::path copy = home.Path() / "elsewhere" / "M copy.qvd";
    WriteCopyWithALaterEntry(file, copy, t0 + 100);
    person.TypeInNextFileDialog(copy);
    window->Presenter()->SurveyDataPresenter().TimeDepthGrid()->LoadLog();
    ASSERT_EQ(HeldEntries().size(), 2u) << person.Told();
    std::size_t asked = person.Questions().size();
    QAction& download = *window->SurveyActionsPage->MemoryDownloadDataAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));
    download.trigger();
    WaitForTheToolThread();
    if (HasFatalFailure()) return;
    const TFileReadBack downloaded = ReadBack(file);
    std::cout << "download asked:\n"
              << Told(person.Questions(), asked) << "M.qvd: " << ReadBackText(downloaded) << "\n"
              << "held raw stations: " << data.GetRawStations()->GetCount() << "\n";
    EXPECT_EQ(downloaded.entries, own);
    // Download Data again, as the operator would.
    asked = person.Questions().size();
    ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));
    download.trigger();
    WaitForTheToolThread();
    if (HasFatalFailure()) return;
    const TFileReadBack again = ReadBack(file);
    std::cout << "download again asked:\n"
              << Told(person.Questions(), asked) << "M.qvd: " << ReadBackText(again) << "\n"
              << "held raw stations: " << data.GetRawStations()->GetCount() << "\n";
    EXPECT_EQ(again.entries, own);
    asked = person.Questions().size();
    CloseOnARealSignal();
    if (HasFatalFailure()) return;
    const TFileReadBack closed = ReadBack(file);
    std::cout << "signal close asked:\n"
              << Told(person.Questions(), asked) << "M.qvd: " << ReadBackText(closed) << "\n"
              << software.Text() << "\n";
    EXPECT_EQ(closed.entries, own) << "the copy's entry written into M.qvd at the signal's close";
}

// Memory survey "M" with its entry at 500 m saved; Data > Load of another
// file of survey M (one raw station at 700 m, latitude 30); Download Data,
// every question answered Yes. The question names the settings only; M.qvd
// read back shows what the Yes wrote.
TEST_F(DemoOtherSurveysFile, ADownloadAfterLoadingAnotherFileOfTheSurveyWritesWhatItsYesNamed)
{
    const fs::path rig = home.Path() / "elsewhere" / "M from the rig.qvd";
    WriteOtherSurveysFile(rig, "M", 21, {700.0});
    if (HasFatalFailure()) return;
    OpenWindow();
    if (HasFatalFailure()) return;
    NameTheSurvey("M");
    MeasureAMemoryEntryAndStop("500");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    const fs::path file = SurveyFile();
    TOperatorAtRealDialogs person(dispatcher, "operators-trial-rig-download-yes",
                                  [](const auto&) { return QMessageBox::Yes; });
    window->MainMenu->SaveSurveyDataAction->trigger();
    data.WaitForSaves();
    const std::map<std::int64_t, double> own = HeldEntries();
    ASSERT_EQ(ReadBack(file).entries, own);
    LoadSurveyData(person, rig);
    if (HasFatalFailure()) return;
    NameTheSurvey("M");
    window->Presenter()->GetSettingsManager().GetOptionSettings().SetOverwriteAccepted(true);
    std::size_t asked = person.Questions().size();
    QAction& download = *window->SurveyActionsPage->MemoryDownloadDataAction;
    ASSERT_TRUE(Serve(dispatcher, [&] { return download.isEnabled(); }));
    download.trigger();
    WaitForTheToolThread();
    if (HasFatalFailure()) return;
    const TFileReadBack downloaded = ReadBack(file);
    std::cout << "download asked:\n"
              << Told(person.Questions(), asked) << "M.qvd: " << ReadBackText(downloaded) << "\n"
              << "held raw stations: " << data.GetRawStations()->GetCount() << "\n";
    bool stationNamed = false;
    for (std::size_t i = asked; i < person.Questions().size(); ++i)
        stationNamed = stationNamed || person.Questions()[i].Names("raw station");
    if (!stationNamed) {
        EXPECT_EQ(std::count(downloaded.rawDepths.begin(), downloaded.rawDepths.end(), 700.0), 0)
            << "the rig's station written into M.qvd, no question named it";
    }
    asked = person.Questions().size();
    window->MainMenu->SaveSurveyDataAction->trigger();
    data.WaitForSaves();
    std::cout << "data save asked:\n"
              << Told(person.Questions(), asked) << "M.qvd: " << ReadBackText(ReadBack(file)) << "\n";
    CloseAfterReading();
}
namespace {

// How the survey's own file is written after the time/depth grid's Load Log
// took the entries of another survey's data file.
enum class EWriteAfterLoadLog { DataSave, SignalClose };
struct TLoadLogOfAnotherSurveyCase {
    const char* name;
    EWriteAfterLoadLog write;
};

class DemoLoadLogOfAnotherSurveysFile : public DemoOtherSurveysFile,
                                        public ::testing::WithParamInterface<TLoadLogOfAnotherSurveyCase> {};

}  // namespace

// Memory survey "M" with its entry at 500 m, stopped and saved into M.qvd;
// Time/Depth > Load Log of another survey's data file (Well C: one station,
// one time/depth entry at 777 m). The entry would carry no record of where
// it came from, so the load asks, naming Well C and its file, whether to
// take it into M's log and so into M's file. Every question is answered No:
// nothing is loaded, and the next write of M.qvd (Data > Save as offered, or
// a signal's close) holds no entry of Well C.
TEST_P(DemoLoadLogOfAnotherSurveysFile, AnotherSurveysEntriesTakenByLoadLogGoIntoTheSurveysFileOnlyAsked)
{
    const TLoadLogOfAnotherSurveyCase& c = GetParam();
    const fs::path wellC = home.Path() / "elsewhere" / "Well C.qvd";
    constexpr std::int32_t wellCsEntry = 1500000000;
    {
        sdtest::TOpenSurvey other;
        ASSERT_TRUE(other.settings.GetOptionSettings().SetSurveyName("Well C"));
        other.doc.AddRawStation(sdtest::Packet(21, true), 60 * 21, 1000.0);
        ASSERT_TRUE(other.doc.AddTimeDepthEntry(wellCsEntry, 30, 777.0));
        const fs::path written = other.folder / "written.qvd";
        ASSERT_TRUE(other.doc.SaveToFile(written.string()));
        fs::create_directories(wellC.parent_path());
        WriteFileBytes(wellC, ReadFileBytes(written));
    }
    ASSERT_EQ(ReadBack(wellC).entries, (std::map<std::int64_t, double>{{wellCsEntry, 777.0}}));
    OpenWindow();
    if (HasFatalFailure()) return;
    NameTheSurvey("M");
    MeasureAMemoryEntryAndStop("500");
    if (HasFatalFailure()) return;
    TSurveyData& data = window->Presenter()->GetSurveyData();
    const fs::path file = SurveyFile();
    ASSERT_EQ(file.filename(), "M.qvd");
    TOperatorAtRealDialogs person(dispatcher, std::string("load-log-of-another-survey-") + c.name,
                                  [](const auto&) { return QMessageBox::No; });
    window->MainMenu->SaveSurveyDataAction->trigger();
    data.WaitForSaves();
    const std::map<std::int64_t, double> own = HeldEntries();
    ASSERT_EQ(ReadBack(file).entries, own) << person.Told();

    // Time/Depth > More... > Load Log, Well C's data file chosen.
    person.TypeInNextFileDialog(wellC);
    const std::size_t beforeLoad = person.Questions().size();
    window->Presenter()->SurveyDataPresenter().TimeDepthGrid()->LoadLog();
    ASSERT_EQ(person.Questions().size(), beforeLoad + 1) << person.Told();
    const TOperatorAtRealDialogs::TQuestion load = person.Questions().back();
    EXPECT_TRUE(load.Names(wellC.string()) && load.Names("\"Well C\"") && load.Names("\"M\"")) << load.text;
    EXPECT_TRUE(load.readsWhole) << load.shot;
    EXPECT_TRUE(load.DefaultsToNo()) << load.text;
    EXPECT_EQ(HeldEntries(), own) << "Well C's entry loaded on No";
    const std::size_t asked = person.Questions().size();

    if (c.write == EWriteAfterLoadLog::DataSave) {
        window->MainMenu->SaveSurveyDataAction->trigger();
        data.WaitForSaves();
    } else {
        CloseOnARealSignal();
        if (HasFatalFailure()) return;
    }
    std::vector<TOperatorAtRealDialogs::TQuestion> questions = person.Questions();
    questions.erase(questions.begin(), questions.begin() + static_cast<std::ptrdiff_t>(asked));
    std::string told;
    for (const auto& q : questions) told += q.text + "\n";
    const TFileReadBack read = ReadBack(file);
    EXPECT_EQ(read.name, "M");
    EXPECT_EQ(read.entries.count(wellCsEntry), 0u) << "Well C's entry written into M.qvd; asked after the load:\n"
                                                   << told;
    if (c.write == EWriteAfterLoadLog::DataSave) CloseAfterReading();
}

INSTANTIATE_TEST_SUITE_P(Writes, DemoLoadLogOfAnotherSurveysFile,
                         ::testing::Values(TLoadLogOfAnotherSurveyCase{"DataSave", EWriteAfterLoadLog::DataSave},
                                           TLoadLogOfAnotherSurveyCase{"SignalClose", EWriteAfterLoadLog::SignalClose}),
                         [](const ::testing::TestParamInfo<TLoadLogOfAnotherSurveyCase>& info) {
    return std::string(info.param.name);
});

// Survey "KT" measured a station and stopped; Data > Load of another
// survey's file, then of KT.qvd again: the status line says the survey name
// changed back, whole at 800x600; that KT's stations were skipped as held is
// in its tooltip.
TEST_F(DemoOtherSurveysFile, TheLoadsLineSayingTheNameChangedIsWholeAt800x600)
{
    const fs::path well7 = home.Path() / "elsewhere" / "Well 7.qvd";
    OpenBesideAnotherSurveysFile(well7, "Well 7", "KT");
    if (HasFatalFailure()) return;
    SurveyAStationAndStopUnderTheNameSet();
    if (HasFatalFailure()) return;
    const fs::path own = SurveyFile();
    TOperatorAtRealDialogs person(dispatcher, "load-line-at-800", [](const auto&) { return QMessageBox::No; });
    LoadSurveyData(person, well7);
    if (HasFatalFailure()) return;
    // KT's own file again: its name back, its stations skipped as held.
    LoadSurveyData(person, own);
    if (HasFatalFailure()) return;
    auto& caption = dynamic_cast<qvp::TElidedLineLabel&>(*window->StatusCaption->ProgressCaption);
    ASSERT_TRUE(Serve(dispatcher, [&] {
        return caption.text().startsWith(QStringLiteral("Data loaded.")) && caption.toolTip().contains("skipped");
    })) << caption.text().toStdString();
    ASSERT_TRUE(caption.text().contains(QStringLiteral("\"KT\""))) << caption.text().toStdString();
    ResizeAndLayOut(*window, QSize(800, 600));
    SaveArtefact(*window, "load-line-at-800");
    EXPECT_EQ(caption.ShownText(caption.contentsRect().width()).toStdString(), caption.text().toStdString());
    CloseAfterReading();
}
