// The tool thread while the link is open and nothing is queued: its own CPU
// time over a span of real time, over the USB link (fake device) and over a
// pseudo-terminal to the simulated tool. The counter "core_percent" is the
// share of one core the thread used; the loop should stay far below 1 %.
//
// BM_PacketToNextTurn: a survey of 1,000, 10,000 or 100,000 stations open
// (bench/SyntheticSurveyFile.h) and a wireline measurement running, the time
// from a gyro packet sent by the simulated tool (fake USB device) to the tool
// thread's next turn, where it reads the link again: the packet's reading,
// the station's addition and whatever the thread does for the survey file.
// It should not grow with the survey; "station_to_turn_*_ms" is the part
// after the station's addition, without the device's 20 ms polling.
// "saved_stations" is what the file on disk holds once the saves asked for
// have ended; "lost_stations" what the survey holds and the file does not.
//
//   build/default/bench/bench_tool_thread
#include <dirent.h>
#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/SyntheticSurveyFile.h"
#include "core/CommActions/ICommAction.h"
#include "core/Commands/SurveyCommands.h"
#include "core/Connections/ActiveConnection.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/SurveyData.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "core/ToolThread/QVToolThread.h"
#include "core/ViewFramework/ProgressView.h"
#include "platform/Beep.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimPackets.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/FakeD2XXDriver.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingDepthPresenter.h"
#include "tests/support/RecordingMainPresenter.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedMainDialogs.h"
#include "tests/support/TempDir.h"

namespace {

// Opens the link on the tool thread, where the link may be switched.
class TConnectAction : public ICommAction {
public:
    TConnectAction(TConnectionManager& manager, std::string port, std::promise<bool>& opened)
        : ICommAction(nullptr, nullptr, nullptr), manager_(manager), port_(std::move(port)), opened_(opened) {}
    bool Execute() override
    {
        if (!port_.empty()) manager_.UseSerialConnection(port_);
        const bool open = manager_.Reconnect();
        opened_.set_value(open);
        return open;
    }
    bool CanExecute(TQVTool*, TProgressView*) override { return true; }
    ICommAction* Clone() const override { return new TConnectAction(*this); }

private:
    TConnectionManager& manager_;
    std::string port_;
    std::promise<bool>& opened_;
};

// The kernel thread id of the thread named `name` in this process, or -1.
pid_t ThreadNamed(const std::string& name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    pid_t found = -1;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        std::getline(comm, text);
        if (text == name) found = static_cast<pid_t>(std::stol(entry->d_name));
    }
    closedir(tasks);
    return found;
}

// CPU time of one thread of this process, in nanoseconds (the kernel's
// per-thread scheduler clock).
std::int64_t ThreadCpuNs(pid_t tid)
{
    const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0) return -1;
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void IdleToolThread(benchmark::State& state, bool overPty)
{
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvsim::TSimTool sim;
    std::unique_ptr<qvsim::TSimPtyServer> pty;
    std::unique_ptr<qvsim::TSimD2XXDevice> usb;
    if (overPty) {
        pty = std::make_unique<qvsim::TSimPtyServer>(sim);
        pty->Start();
    } else {
        usb = std::make_unique<qvsim::TSimD2XXDevice>(driver, sim, qvp::TFakeD2XXDevice{0, "TL0001", "KRV 4KZDGyro"});
    }
    TTempDir folder;
    TProgressView progress;
    TSettingsManager settings{folder.Path().string()};
    TQVTool tool{folder.Path().string()};
    TSurveyData survey{settings, tool.Calibration()};
    TRecordingDepthPresenter depth;
    TScriptedMainDialogs mainDialogs;
    TRecordingMainPresenter main;
    main.SurveyData = &survey;
    main.SettingsManager = &settings;
    main.Tool = &tool;
    main.ProgressView = &progress;
    main.DepthPresenter = &depth;
    main.Dialogs = &mainDialogs;

    TQVToolThread thread(main, nullptr);
    std::promise<bool> opened;
    thread.Push(std::make_unique<TConnectAction>(thread.ConnectionManager(), pty ? pty->SlavePath() : "", opened));
    if (!opened.get_future().get()) {
        state.SkipWithError("the link did not open");
        return;
    }
    // The thread names itself when its body starts.
    pid_t tid = -1;
    for (int i = 0; i < 100 && tid < 0; ++i) {
        tid = ThreadNamed(TQVToolThread::ThreadName);
        if (tid < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (tid < 0) {
        state.SkipWithError("the tool thread was not found");
        return;
    }
    double cpuNs = 0, realNs = 0;
    for (auto _ : state) {
        const auto startReal = std::chrono::steady_clock::now();
        const std::int64_t startCpu = ThreadCpuNs(tid);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double used = static_cast<double>(ThreadCpuNs(tid) - startCpu);
        const double span = static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - startReal).count());
        cpuNs += used;
        realNs += span;
        state.SetIterationTime(span / 1e9);
    }
    state.counters["core_percent"] = realNs > 0 ? 100.0 * cpuNs / realNs : 0.0;
    if (pty) pty->Stop();
}

// Runs `work` on the tool thread as a queued action.
class TWorkAction : public ICommAction {
public:
    explicit TWorkAction(std::function<bool()> work) : ICommAction(nullptr, nullptr, nullptr), work_(std::move(work)) {}
    bool Execute() override { return work_(); }
    bool CanExecute(TQVTool*, TProgressView*) override { return true; }
    ICommAction* Clone() const override { return new TWorkAction(*this); }

private:
    std::function<bool()> work_;
};

// Waits until `work` has run on the tool thread; false when it did not within a minute.
bool RunOnToolThread(TQVToolThread& thread, std::function<bool()> work)
{
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> finished = done->get_future();
    thread.Push(std::make_unique<TWorkAction>([work, done] {
        const bool ok = work();
        done->set_value(ok);
        return ok;
    }));
    return finished.wait_for(std::chrono::seconds(60)) == std::future_status::ready && finished.get();
}

void BM_PacketToNextTurn(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    qvp::TUiServicesScope services{&ui, &dialogs};
    qvp::TFakeD2XXDriver driver;
    qvp::TD2XXDriverOverride useDriver{driver};
    qvp::SetBeepHook([](int, int) {});
    qvsim::TSimTool sim;
    qvsim::TSimD2XXDevice usb(driver, sim, qvp::TFakeD2XXDevice{0, "TL0001", "KRV 4KZDGyro"});
    TTempDir folder;
    benchsurvey::TDocument document(folder.Path() / "document");
    benchsurvey::FillDocument(document, count);
    document.settings.GetOptionSettings().SetSurveyDataDirectory((folder.Path() / "surveys").string());
    TProgressView progress;
    TQVTool tool{folder.Path().string()};
    TRecordingDepthPresenter depth;
    TScriptedMainDialogs mainDialogs;
    TRecordingMainPresenter main;
    main.SurveyData = &document.doc;
    main.SettingsManager = &document.settings;
    main.Tool = &tool;
    main.ProgressView = &progress;
    main.DepthPresenter = &depth;
    main.Dialogs = &mainDialogs;

    auto thread = std::make_unique<TQVToolThread>(main, nullptr);
    sim.SetTerminalMode(false);
    sim.SetMeasurement(3, 1000000000);
    const bool started = RunOnToolThread(*thread, [&] {
        TConnectionManager& manager = thread->ConnectionManager();
        if (!manager.Reconnect()) return false;
        manager.GetActiveConnection().ConnectionState().SetDirect();
        ICommunicator& link = manager.GetCommunicator();
        link.EnablePrefixedCommands();
        link.EnableOnesComplement();
        tool.StartSurvey(true);
        link.SetReadBinary();
        if (!StartWirelineMeasurement(link, true)) return false;
        tool.StartWirelineMeasurement(24 * 3600);
        return true;
    });
    if (!started) {
        state.SkipWithError("the measurement did not start");
        return;
    }
    TRawStations& stations = *document.doc.GetRawStations();
    std::uint16_t station = 1;
    // From the station's addition, seen from here, to the next turn: the
    // part without the device's polling.
    std::vector<double> afterStation;
    for (auto _ : state) {
        const std::int32_t before = stations.GetCount();
        qvsim::TSimGyro g;
        g.type = 'n';
        g.station = station++;
        g.flipCount = 2;
        g.resultFlipCount = 2;
        const auto sent = std::chrono::steady_clock::now();
        sim.Output().Send(qvsim::GyroPacket(g));
        // The station is in; the thread is now on the rest of the packet's work.
        const auto limit = sent + std::chrono::seconds(60);
        // Looked at every tenth of a millisecond: a spinning look would take a
        // core of the two from the threads measured.
        while (stations.GetCount() == before && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto seen = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point turned;
        if (stations.GetCount() == before || !RunOnToolThread(*thread, [&turned] {
                turned = std::chrono::steady_clock::now();
                return true;
            })) {
            state.SkipWithError("the packet was not taken");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(turned - sent).count());
        afterStation.push_back(std::chrono::duration<double, std::milli>(turned - seen).count());
    }
    // The survey stays as it is when the thread ends.
    dialogs.Press(qvp::answer::No);
    thread.reset();
    document.doc.WaitForSaves();
    benchsurvey::TDocument reread(folder.Path() / "reread");
    const std::string file = (folder.Path() / "surveys" / (std::string(benchsurvey::SurveyName) + ".qvd")).string();
    const int saved = reread.doc.LoadFromFile(file) ? reread.doc.GetRawStations()->GetCount() : -1;
    state.counters["saved_stations"] = saved;
    state.counters["stations"] = stations.GetCount();
    // Every station the survey holds must be in the file once the saves end.
    state.counters["lost_stations"] = stations.GetCount() - saved;
    if (saved != stations.GetCount()) state.SetLabel("stations lost");
    if (!afterStation.empty()) {
        std::sort(afterStation.begin(), afterStation.end());
        state.counters["station_to_turn_median_ms"] = afterStation[afterStation.size() / 2];
        state.counters["station_to_turn_max_ms"] = afterStation.back();
    }
    qvp::SetBeepHook(nullptr);
}

BENCHMARK(BM_PacketToNextTurn)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(10)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_IdleToolThreadUsb(benchmark::State& state) { IdleToolThread(state, false); }
void BM_IdleToolThreadPty(benchmark::State& state) { IdleToolThread(state, true); }

BENCHMARK(BM_IdleToolThreadUsb)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleToolThreadPty)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
