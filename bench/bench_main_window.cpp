// The survey program's main window, offscreen, with a 10,000-station survey
// open on the simulated tool, while a producer thread adds stations the way
// the tool thread does after each measurement (add the station, ask for the
// survey file's save, post the refresh event). A probe thread posts an
// event every 5 ms; "longest_stall_ms" is the longest any of them waited to
// be handled; "ui_thread_percent" is that thread's CPU time over the same
// span and "idle_ui_thread_percent" over half a second of the idle window
// before it (the waits between events sleep); the resident memory comes from
// /proc/self/status at the end. Targets: a longest stall of 50 ms or less,
// under 100 MB resident.
//
// BM_OpenSurveyFile opens a survey file of 10,000 or 100,000 stations
// (bench/SyntheticSurveyFile.h) as the program does when one is named on its
// command line, each in a process of its own: the time from the window's
// construction until it is usable (shown, both grids filled with the
// survey, no window of the load left open and nothing left for the main
// presenter to do), that process's peak resident memory against the
// file's size, and the CPU seconds of its user-interface thread and of the
// whole process until then. Targets: 3 s or less for 100,000 stations, at most ten times
// the time for 10,000, and a peak of at most three times the file.
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "bench/BenchApplication.h"
#include "bench/FreshProcess.h"
#include "bench/SyntheticSurveyFile.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/Logging/LogManager.h"
#include "core/LongProgress/AutoConnect/AutoConnectForm.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "gui/Forms/LongProgressFormHost.h"
#include "gui/MainWindowForm/MainWindow.h"
#include "gui/MainWindowForm/MainWindowPages.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/PanelStatusBar.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "platform/UserDialogs.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTool.h"

namespace fs = std::filesystem;

namespace {

// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Serves the window's events until `done` or `limit`, sleeping while none
// come; `done` is looked at after each event and every 5 ms. (A loop of
// processEvents returns at once when nothing is pending: it kept the
// user-interface thread busy, taking the CPU the window's work needs and
// filling its profile.) True when `done`.
template <class F>
bool ServeUntil(F done, std::chrono::steady_clock::time_point limit)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || std::chrono::steady_clock::now() >= limit) loop.quit();
    });
    if (done()) return true;
    look.start();
    loop.exec();
    return done();
}

// Posts an event to the user-interface thread every 5 ms from a thread of
// its own, stamped when posted, and keeps the longest time one waited until
// that thread handled it: how long the program kept an event waiting, taken
// from outside its handlers.
class TEventWaitProbe {
public:
    TEventWaitProbe()
    {
        poster_ = std::thread([this] { Post(); });
    }
    ~TEventWaitProbe() { Stop(); }
    TEventWaitProbe(const TEventWaitProbe&) = delete;
    TEventWaitProbe& operator=(const TEventWaitProbe&) = delete;

    // Ends the posting; the longest wait in ms among the events handled so
    // far (on the user-interface thread).
    double Stop()
    {
        stop_ = true;
        if (poster_.joinable()) poster_.join();
        return *longestMs_;
    }

private:
    void Post()
    {
        while (!stop_) {
            const auto posted = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(
                qApp, [longest = longestMs_, posted] { Handled(*longest, posted); }, Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static void Handled(double& longestMs, std::chrono::steady_clock::time_point posted)
    {
        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - posted;
        longestMs = std::max(longestMs, waited.count());
    }

    // Shared with the events still queued when the probe ends.
    std::shared_ptr<double> longestMs_ = std::make_shared<double>(0.0);
    std::atomic<bool> stop_{false};
    std::thread poster_;
};

// The operator who answers every question with its refusal.
class TRefusingDialogs : public qvp::IUserDialogs {
public:
    std::int32_t MessageBox(const std::string&, const std::string&, std::int32_t flags) override
    {
        return qvp::RefusalAnswer(flags);
    }
    std::string OpenFile(const qvp::TFileDialogRequest&) override { return {}; }
    std::string SaveFile(const qvp::TFileDialogRequest&) override { return {}; }
};

TGyroDataModel Packet(int number)
{
    qvsim::TSimGyro gyro;
    gyro.station = static_cast<std::uint16_t>(number);
    const auto bytes = qvsim::GyroPacket(gyro);
    return TGyroDataModel(bytes.data(), bytes.size());
}

double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

void BM_MainWindowWhileStationsArrive(benchmark::State& state)
{
    EnsureBenchApplication();
    const int count = static_cast<int>(state.range(0));
    const int added = static_cast<int>(state.range(1));
    const fs::path home = fs::temp_directory_path() / ("bench_main_window." + std::to_string(::getpid()));
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    qvp::TQtUiDispatcher dispatcher;
    TRefusingDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);
    TLongProgressFormHost longProgress;  // the auto-connect window, as the program has it
    ILongProgressHost::Install(&longProgress);
    qvsim::TSimTool tool;
    qvsim::TSimPtyServer server(tool);
    server.Start();

    double longestStallMs = 0;
    for (auto _ : state) {
        TMainWindow::TOptions options;
        options.SerialPort = server.SlavePath();
        TMainWindow window(options);
        window.setWindowState(Qt::WindowNoState);
        window.resize(1600, 1000);
        window.show();
        TMainPresenter& main = *window.Presenter();
        TSurveyData& survey = main.GetSurveyData();
        main.GetSettingsManager().GetOptionSettings().SetSurveyName("Bench Well");
        for (int n = 1; n <= count; ++n) survey.AddRawStation(Packet(n), 60, n * 1.0);
        main.PostEvent(IMainPresenter::EventRefreshViews);
        // The survey shown and the tool connected (its forced refresh of every
        // view done) before the probe starts: what is measured is the survey
        // going on.
        const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        ServeUntil(
            [&] {
                return window.RawDataPage->RawDataStringGrid->RowCount() - 1 >= count &&
                       window.StatusBar()->Text(0).rfind("N", 0) != 0 && !main.HasEvent();
            },
            shown);
        // What the last refresh posted, then half a second of the idle
        // window: the user-interface thread's CPU over it shows the waits
        // sleep (a busy wait would take the whole core).
        const auto idleFrom = std::chrono::steady_clock::now();
        ServeUntil([] { return false; }, idleFrom + std::chrono::milliseconds(500));
        const double idleCpuMs = ThreadCpuMs();
        const auto idleTo = std::chrono::steady_clock::now();
        ServeUntil([] { return false; }, idleTo + std::chrono::milliseconds(500));
        state.counters["idle_ui_thread_percent"] =
            100.0 * (ThreadCpuMs() - idleCpuMs) /
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - idleTo).count();

        // The probe runs while the stations come; beside it, the longest gap
        // between two ticks of a 5 ms timer of this thread, less the 5 ms
        // (timers wait behind every posted event, the probe's only behind
        // those posted before it).
        TEventWaitProbe probe;
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = clock.elapsed();
        qint64 longestGap = 0;
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - lastTick - 5);
            lastTick = now;
        });
        ticks.start();
        const double uiCpuBefore = ThreadCpuMs();
        const auto producing = std::chrono::steady_clock::now();
        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (int n = count + 1; n <= count + added; ++n) {
                survey.AddRawStation(Packet(n), 60, n * 1.0);
                survey.RequestSurveySave();
                main.PostEvent(IMainPresenter::EventRefreshViews);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            done = true;
        });
        ServeUntil([&] { return done && window.RawDataPage->RawDataStringGrid->RowCount() - 1 >= count + added; },
                   std::chrono::steady_clock::now() + std::chrono::seconds(600));
        producer.join();
        longestStallMs = probe.Stop();
        ticks.stop();
        state.counters["longest_timer_gap_ms"] = static_cast<double>(longestGap);
        // The user-interface thread's own CPU time while the stations came, in
        // % of the span: what the window's work took, with no busy waiting.
        const double spanMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - producing).count();
        state.counters["ui_thread_percent"] = 100.0 * (ThreadCpuMs() - uiCpuBefore) / spanMs;
        state.counters["rows"] = window.RawDataPage->RawDataStringGrid->RowCount() - 1;
        state.SetLabel(window.StatusBar()->Text(0));
        state.counters["longest_stall_ms"] = longestStallMs;
        state.counters["resident_mb"] = ResidentMegabytes();
        window.CloseConfirmed();
    }
    ILongProgressHost::Install(nullptr);
    server.Stop();
    TLogManager::Instance().StopLogs();  // its files are in the folder
    fs::remove_all(home);
}

// Shows the windows of long operations as the program does, but for the
// auto-connect's: that one is the tool's, not the file's, and with no tool it
// would wait for the operator.
class TOpenFileProgressHost : public ILongProgressHost {
public:
    void ShowModal(TLongProgress& operation) override
    {
        if (dynamic_cast<TAutoConnectForm*>(&operation)) return;
        ++Shown;
        Host.ShowModal(operation);
    }
    TLongProgressFormHost Host;
    int Shown = 0;
};

// The child of BM_OpenSurveyFile: opens the file args[0] of args[1] stations
// with the folder args[2] as home; prints the seconds to a usable window,
// the windows of long operations shown, and its peak resident memory in MiB.
// Run by hand as `--write FILE COUNT` it writes the benchmark's survey file
// of COUNT stations to FILE, for the opening to be measured on its own.
int OpenFileChild(const std::vector<std::string>& args)
{
    if (args.size() == 3 && args[0] == "--write") {
        const fs::path file = fs::absolute(args[1]);
        const fs::path source = file.parent_path() / (file.filename().string() + ".source");
        benchsurvey::WriteSurveyFile(source, file.string(), std::atoi(args[2].c_str()));
        std::error_code error;
        fs::remove_all(source, error);
        return fs::exists(file) ? 0 : 1;
    }
    if (args.size() != 3) return 2;
    const fs::path home = args[2];
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const int count = std::atoi(args[1].c_str());
    EnsureBenchApplication();
    qvp::TQtUiDispatcher dispatcher;
    TRefusingDialogs dialogs;
    qvp::TUiServicesScope services(&dispatcher, &dialogs);
    TOpenFileProgressHost longProgress;
    ILongProgressHost::Install(&longProgress);

    const auto start = std::chrono::steady_clock::now();
    const double uiCpuBefore = ThreadCpuMs();
    bool usable = false;
    {
        TMainWindow::TOptions options;
        options.Files = {args[0]};
        TMainWindow window(options);
        window.setWindowState(Qt::WindowNoState);
        window.resize(1600, 1000);
        window.show();
        TMainPresenter& main = *window.Presenter();
        const auto limit = start + std::chrono::seconds(600);
        usable = ServeUntil(
            [&] {
                return window.RawDataPage->RawDataStringGrid->RowCount() - 1 == count &&
                       window.SurveyLogPage->SurveyLogStringGrid->RowCount() - 1 >= count && !main.HasEvent() &&
                       !QApplication::activeModalWidget();
            },
            limit);
        if (usable) QApplication::processEvents();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        rusage self{};
        ::getrusage(RUSAGE_SELF, &self);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        std::printf("%.3f %d %.1f %.3f %.3f\n", took.count(), longProgress.Shown, benchfresh::PeakResidentMiB(),
                    (ThreadCpuMs() - uiCpuBefore) / 1e3, seconds(self.ru_utime) + seconds(self.ru_stime));
        std::fflush(stdout);
        window.CloseConfirmed();
    }
    ILongProgressHost::Install(nullptr);
    TLogManager::Instance().StopLogs();  // its files are in the folder
    return usable ? 0 : 1;
}

// The file of each size, made once and removed at exit.
const std::string& SurveyFile(int count)
{
    static std::map<int, std::string> files;
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / ("bench_open_file." + std::to_string(::getpid()));
        fs::create_directories(made);
        std::atexit([] {
            std::error_code error;
            fs::remove_all(fs::temp_directory_path() / ("bench_open_file." + std::to_string(::getpid())), error);
        });
        return made;
    }();
    auto found = files.find(count);
    if (found == files.end()) {
        const std::string path = (folder / ("Survey" + std::to_string(count) + ".qvd")).string();
        benchsurvey::WriteSurveyFile(folder / ("source" + std::to_string(count)), path, count);
        found = files.emplace(count, path).first;
    }
    return found->second;
}

void BM_OpenSurveyFile(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string& path = SurveyFile(count);
    const double fileMB = static_cast<double>(fs::file_size(path)) / 1e6;
    static std::map<int, double> seconds;
    int round = 0;
    for (auto _ : state) {
        const fs::path home = fs::path(path).parent_path() / ("home" + std::to_string(count) + "." + std::to_string(round++));
        const benchfresh::TChildRun run = benchfresh::RunChild({path, std::to_string(count), home.string()});
        double took = 0, peakMiB = 0, uiCpu = 0, processCpu = 0;
        int shown = 0;
        if (!run.ok ||
            std::sscanf(run.output.c_str(), "%lf %d %lf %lf %lf", &took, &shown, &peakMiB, &uiCpu, &processCpu) != 5) {
            state.SkipWithError("the window did not show the file");
            break;
        }
        state.SetIterationTime(took);
        seconds[count] = took;
        state.counters["progress_windows"] = shown;
        state.counters["peak_MiB"] = peakMiB;
        state.counters["peak_per_file"] = peakMiB * 1048576.0 / (fileMB * 1e6);
        // CPU seconds, which a loaded machine stretches far less than the wall time.
        state.counters["ui_thread_cpu_s"] = uiCpu;
        state.counters["process_cpu_s"] = processCpu;
    }
    state.counters["file_MB"] = fileMB;
    if (count != 10000 && seconds.count(10000) && seconds.count(count))
        state.counters["vs_10k"] = seconds[count] / seconds[10000];
}

}  // namespace

BENCHMARK(BM_MainWindowWhileStationsArrive)->Args({10000, 40})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSurveyFile)->Arg(10000)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCH_MAIN_WITH_CHILD(OpenFileChild)
