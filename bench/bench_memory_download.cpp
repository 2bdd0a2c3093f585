// The memory download over a serial link paced at 9600 baud (a
// pseudo-terminal to the simulated tool, direct connection, the real clock):
// N stored stations queried entry by entry, and dumped whole. The paced line
// is full duplex: each direction's line time is its own bytes at 960 bytes a
// second ("host_line_s" for host to tool, "tool_line_s" for tool to host),
// and "overhead_percent" is how much longer the download took than the
// busier direction's line time ("host_overhead_percent" and
// "tool_overhead_percent" against each direction's own).
//
//   build/default/bench/bench_memory_download
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/DataModels/SurveyData.h"
#include "core/LongProgress/DownloadData/DownloadDataForm.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Tool/QVTool.h"
#include "platform/UiServices.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimCalibration.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/RecordingDepthPresenter.h"
#include "tests/support/RecordingLongProgressSink.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace {

// Both benchmarks share one routine. It sets up a temporary settings folder and a simulated tool
// holding the stored stations, starts the paced pseudo-terminal, connects, and loads the
// calibration that each survey is then built on. Every iteration runs a new survey and download
// form through the fake UI loop and measures how far the byte histories of the two directions
// grew. The sums over the iterations become the counters at the end.
constexpr std::uint32_t Baud = 9600;
// A byte takes ten bit times on the line: a start bit, eight data bits and a stop bit.
constexpr double LineBytesPerSecond = Baud / 10.0;
// Station i is stamped FirstTime + i * Spacing. With 500 stations the last is 1700000000 + 499 *
// 600 = 1700299400, still within a signed 32-bit integer.
constexpr std::int32_t FirstTime = 1700000000;
// Far more than the search window, so each entry finds its own station.
constexpr std::int32_t Spacing = 600;

// The two modes differ only in whether the survey gets time and depth entries before the form
// starts; the form call itself is the same.
void Download(benchmark::State& state, bool query)
{
    const auto stations = static_cast<std::int32_t>(state.range(0));
    TFakeUiThread ui;
    TScriptedDialogs user;
    qvp::TUiServicesScope services{&ui, &user};
    // Declared before the settings and the tool, which keep their paths under it, so the folder is
    // destroyed after them.
    TTempDir folder;
    TCapturedLog comm, software, packets;
    TSettingsManager settings{folder.Path().string()};
    TQVTool tool{(folder.Path() / "data").string()};
    settings.GetOptionSettings().SetSurveyDataDirectory((folder.Path() / "surveys").string());
    settings.GetOptionSettings().SetSurveyName("Bench Pad 1");

    qvsim::TSimTool sim;
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();
    sim.SetCalibrationRecord(cal.RecordBytes());
    qvsim::TSimDigest digest;
    digest.serial = cal.serial;
    sim.SetDigest(digest);
    qvsim::TSimStoredSurvey stored{"Bench Pad 1", {}};
    for (std::int32_t i = 0; i < stations; ++i) {
        qvsim::TSimGyro gyro;
        // Station numbers start at 1 and are narrowed to 16 bits, so a count above 65535 would
        // wrap.
        gyro.station = static_cast<std::uint16_t>(i + 1);
        // Must stay the same formula as the one for the survey entries below, or a query would ask
        // for times that no stored station has.
        gyro.timestamp = static_cast<std::uint32_t>(FirstTime + i * Spacing);
        stored.stations.push_back(gyro);
    }
    sim.AddSurvey(stored);
    qvsim::TSimPtyServer pty(sim);
    pty.SetBaud(Baud);
    pty.Start();

    TActiveConnection active(comm.Log(), software.Log());
    active.UseSerialPort(pty.SlavePath());
    if (!active.bConnect()) {
        state.SkipWithError("the pty did not open");
        return;
    }
    active.ConnectionState().SetDirect();
    ICommunicator& link = active.GetCommunicator();
    link.EnablePrefixedCommands();
    link.EnableOnesComplement();
    link.SetReadAscii();
    // The calibration is loaded once, before the timed downloads.
    TDigestHeaderPacket header(software.Log(), packets.Log());
    // The order matters: the digest is handed to the tool only after the request succeeded, and
    // the calibration is loaded only once the digest is set. A failed request skips both.
    if (!header.Request(link, 3) || (tool.SetDigest(header), !tool.LoadCalibration(link))) {
        state.SkipWithError("no calibration from the simulated tool");
        return;
    }

    double hostSeconds = 0, toolSeconds = 0, elapsedSeconds = 0;
    for (auto _ : state) {
        // A new survey for each iteration, so stations from an earlier download cannot shorten the
        // next one.
        TSurveyData survey{settings, tool.Calibration(), software.Log()};
        if (query)
            for (std::int32_t i = 0; i < stations; ++i) survey.AddTimeDepthEntry(FirstTime + i * Spacing, 30, 100.0 + i);
        TRecordingDepthPresenter depth{100.0, 10.0};
        TRecordingLongProgressSink window{ui};
        TDownloadDataForm form(depth, survey, settings, tool, link, software.Log(), packets.Log());
        // Both histories keep growing over the whole run and already hold the calibration traffic,
        // so only the difference from these sizes belongs to this download.
        const std::size_t hostBefore = pty.HostBytes().size();
        const std::size_t toolBefore = sim.Output().History().size();
        const auto start = std::chrono::steady_clock::now();
        (void)ui.Run([&] {
            // The sink is attached before activation so that the form's close request is recorded.
            form.SetSink(&window);
            form.FormActivate();
        });
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        // A close request is the sign of success. Without one the loop ends before the totals are
        // touched, so a failed download adds nothing to them.
        if (window.CloseRequests() == 0) {
            state.SkipWithError("the download failed");
            break;
        }
        hostSeconds += static_cast<double>(pty.HostBytes().size() - hostBefore) / LineBytesPerSecond;
        toolSeconds += static_cast<double>(sim.Output().History().size() - toolBefore) / LineBytesPerSecond;
        elapsedSeconds += elapsed;
    }
    // For example, 10.5 s elapsed against 10 s of line time gives 5 percent. A direction that
    // carried no bytes reports 0 instead of dividing by zero.
    const auto overhead = [elapsedSeconds](double lineSeconds) {
        return lineSeconds > 0 ? 100.0 * (elapsedSeconds - lineSeconds) / lineSeconds : 0.0;
    };
    // The seconds are sums, so the library divides them by the iteration count. The percentages
    // below are ratios of sums and need no averaging.
    state.counters["host_line_s"] = benchmark::Counter(hostSeconds, benchmark::Counter::kAvgIterations);
    state.counters["tool_line_s"] = benchmark::Counter(toolSeconds, benchmark::Counter::kAvgIterations);
    state.counters["elapsed_s"] = benchmark::Counter(elapsedSeconds, benchmark::Counter::kAvgIterations);
    state.counters["host_overhead_percent"] = overhead(hostSeconds);
    state.counters["tool_overhead_percent"] = overhead(toolSeconds);
    state.counters["overhead_percent"] = overhead(std::max(hostSeconds, toolSeconds));
    active.bDisconnect();
    pty.Stop();
}

void BM_QueryDownload(benchmark::State& state) { Download(state, true); }
void BM_FullDump(benchmark::State& state) { Download(state, false); }

}  // namespace

// Manual time takes the value given to SetIterationTime, so building the survey and the form is
// left out of the result.
BENCHMARK(BM_QueryDownload)->Arg(50)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_FullDump)->Arg(50)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
