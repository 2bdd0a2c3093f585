// The software log's writer: the CPU its thread spends on each line, from the
// queue to the file (the folder's lock, the choice of the file, the write).
// Bursts of lines below the queue's limit, each written out before the next
// burst; the caller's own CPU (queueing the lines, waiting) is taken out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/Logging/LogFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int Burst = 500;

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void LogLine(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("bench_log_file." + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    double writerCpu = 0;
    std::int64_t lines = 0;
    {
        TLogFile log;
        // A day's software log, as the log manager names it.
        log.Open((folder / "QVSoftware#26-12-17#Software.txt").string());
        for (auto _ : state) {
            const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double caller = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            for (int i = 0; i < Burst; ++i)
                log.Info("Survey File Saved: /home/operator/surveys/Well 7.qvd", "DataModels/SurveyData.cpp", 301);
            while (log.QueuedCount() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            // The process's only other thread is the writer.
            writerCpu +=
                (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) - (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - caller);
            lines += Burst;
        }
        log.Stop();
    }
    fs::remove_all(folder);
    state.SetItemsProcessed(lines);
    state.counters["writer_us_per_line"] = lines > 0 ? writerCpu * 1e6 / static_cast<double>(lines) : 0;
}

}  // namespace

BENCHMARK(LogLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
