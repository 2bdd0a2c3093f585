// A 64 KB burst from the tool over a pseudo-terminal, read by the program's
// serial link (one timed read of all of it, as the protocol reads a long
// answer). A pseudo-terminal has no baud rate, so the sender paces the bytes
// at line rate itself (10 bits a byte: 8N1) and the wait is measured from
// the first byte sent to the last byte read. Counters:
//   line_ratio     reception time / line time, the worst of the runs (goal: at most 1.05)
//   over_line_ms   what that reception took beyond the line time
//   reader_cpu_ms  CPU time of the reading thread, the most of the runs
//   load1          the machine's one-minute load average at the end
//
//   build/default/bench/bench_serial_burst
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/Connections/ConnectionState.h"
#include "core/Connections/SerialConn.h"
#include "core/Logging/LogFile.h"

namespace {

constexpr std::size_t BurstBytes = 64 * 1024;

double Load1()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Writes `bytes` to `fd` no faster than `baud` allows: every 250 us, what
// the line has carried since the start.
void SendPaced(int fd, const std::vector<std::uint8_t>& bytes, long baud, std::chrono::steady_clock::time_point start)
{
    const double bytesPerSecond = static_cast<double>(baud) / 10.0;
    std::size_t sent = 0;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (sent < bytes.size()) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto due = std::min(bytes.size(), static_cast<std::size_t>(elapsed * bytesPerSecond) + 1);
        while (sent < due) {
            const ssize_t n = ::write(fd, bytes.data() + sent, due - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            else break;  // full: the reader is behind; it shows in the time
        }
        next.tv_nsec += 250'000;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

void BM_PtyBurst(benchmark::State& state)
{
    const long baud = state.range(0);
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TLogFile software, communication;  // not opened: lines are only queued
    TConnectionState connection(software, communication);
    TSerialConn link(communication, connection);
    link.SetPortName(name);
    if (!link.bConnect()) {
        state.SkipWithError("the serial link did not open");
        return;
    }
    std::vector<std::uint8_t> burst(BurstBytes);
    for (std::size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<std::uint8_t>(i * 7 + 1);
    std::vector<std::uint8_t> received(BurstBytes + 1);
    const double lineSeconds = static_cast<double>(BurstBytes) * 10.0 / static_cast<double>(baud);

    double ratio = 0, cpuMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::thread sender([&] { SendPaced(master, burst, baud, start); });
        const double cpuBefore = ThreadCpuMs();
        const std::size_t got = link.iRxNumChars(received.data(), BurstBytes, 60'000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sender.join();
        if (got != BurstBytes || !std::equal(burst.begin(), burst.end(), received.begin())) {
            state.SkipWithError("the burst did not arrive whole");
            break;
        }
        ratio = std::max(ratio, seconds / lineSeconds);
        cpuMs = std::max(cpuMs, ThreadCpuMs() - cpuBefore);
        state.SetIterationTime(seconds);
    }
    state.counters["line_ratio"] = ratio;
    state.counters["over_line_ms"] = (ratio - 1.0) * lineSeconds * 1e3;
    state.counters["reader_cpu_ms"] = cpuMs;
    state.counters["load1"] = Load1();
    link.bDisconnect();
    ::close(master);
    ::close(slave);
}

}  // namespace

BENCHMARK(BM_PtyBurst)->Arg(115200)->Arg(921600)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
