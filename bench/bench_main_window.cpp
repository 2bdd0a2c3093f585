// The survey program's main window, offscreen, with a 10,000-station survey
// open on the simulated tool, while a producer thread adds stations the way
// the tool thread does after each measurement (add the station, save the
// survey file, post the refresh event). An event-loop probe (a 5 ms timer)
// records the longest time the user-interface thread did not get to it;
// the resident memory comes from /proc/self/status at the end. Targets:
// a longest stall of 50 ms or less, under 100 MB resident.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "bench/BenchApplication.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/Logging/LogManager.h"
#include "core/LongProgress/LongProgressHost.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "gui/Forms/LongProgressFormHost.h"
#include "gui/MainWindowForm/MainWindow.h"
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
        while ((window.RawDataPage->RawDataStringGrid->RowCount() - 1 < count ||
                window.StatusBar()->Text(0).rfind("N", 0) == 0 || main.HasEvent()) &&
               std::chrono::steady_clock::now() < shown)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);

        // The probe: the longest wait between two 5 ms ticks, less the 5 ms.
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.elapsed();
        qint64 worst = 0;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last - 5);
            last = now;
        });
        probe.start();

        std::atomic<bool> done{false};
        std::thread producer([&] {
            for (int n = count + 1; n <= count + added; ++n) {
                survey.AddRawStation(Packet(n), 60, n * 1.0);
                survey.SaveToSurveyFile();
                main.PostEvent(IMainPresenter::EventRefreshViews);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            done = true;
        });
        while (!done || window.RawDataPage->RawDataStringGrid->RowCount() - 1 < count + added)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        producer.join();
        probe.stop();
        longestStallMs = static_cast<double>(worst);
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

}  // namespace

BENCHMARK(BM_MainWindowWhileStationsArrive)->Args({10000, 40})->Iterations(1)->Unit(benchmark::kMillisecond);
