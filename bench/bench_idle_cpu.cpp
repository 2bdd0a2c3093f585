// Each program left idle, as an operator leaves it open: its CPU time and its
// threads' wake-ups over a span of real time (60 s; QV_IDLE_SECONDS sets
// another), read from /proc, after 20 s to settle (QV_IDLE_SETTLE_SECONDS).
// The programs run as processes of their own under a temporary data folder,
// on an X server of their own (Xvfb, as on a desktop: the X connection's
// thread and its wake-ups count) or offscreen where Xvfb is missing:
// connected to the simulated tool (qvsim on a pseudo-terminal, behind its
// wireline modems) and with no device at all (the survey program's
// auto-connect then fails, the modem utility offers its connection dialog).
// Counters:
//   core_percent   time on a CPU of all threads (schedstat), in % of one core
//   ticks_percent  the same from utime + stime of /proc/PID/stat (10 ms ticks),
//                  the figure a look from outside the process gives
//   wakeups_per_s  context switches of all threads, per second
//   load1          the machine's one-minute load average at the end
// Each thread's share goes to the standard error.
//
//   taskset -c 6,7 build/default/bench/bench_idle_cpu
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

enum class EProgram { Survey, Utility };
enum class ELink { SimulatedTool, NoDevice };

// One thread's time on a CPU (ns) and context switches.
struct TThreadSample {
    std::string Name;
    long long RunNs = 0;
    long long Switches = 0;
};

struct TSample {
    std::map<int, TThreadSample> Threads;
    // utime + stime of the whole process, in clock ticks.
    long long Ticks = 0;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first field of a schedstat file: nanoseconds spent on a CPU (finer
// than the 10 ms ticks of stat, which would round an idle thread to nothing).
long long RunNs(const std::string& schedstat) { return std::atoll(schedstat.c_str()); }

long long StatusValue(const std::string& status, const std::string& key)
{
    const auto at = status.find(key + ":");
    return at == std::string::npos ? 0 : std::atoll(status.c_str() + at + key.size() + 1);
}

TSample Sample(pid_t pid)
{
    TSample sample;
    const fs::path process = "/proc/" + std::to_string(pid);
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(process / "task", ec)) {
        TThreadSample thread;
        std::string name = ReadText(task.path() / "comm");
        while (!name.empty() && name.back() == '\n') name.pop_back();
        thread.Name = name;
        thread.RunNs = RunNs(ReadText(task.path() / "schedstat"));
        const std::string status = ReadText(task.path() / "status");
        thread.Switches = StatusValue(status, "voluntary_ctxt_switches") +
                          StatusValue(status, "nonvoluntary_ctxt_switches");
        sample.Threads[std::atoi(task.path().filename().c_str())] = thread;
    }
    // Fields 14 and 15 of stat, counted after the command's closing parenthesis.
    const std::string stat = ReadText(process / "stat");
    const auto close = stat.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::atoll(field.c_str());
            if (i == 15) stime = std::atoll(field.c_str());
        }
        sample.Ticks = utime + stime;
    }
    return sample;
}

double Load1()
{
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// Starts `argv` with the environment plus `extra`, its output to `output`.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra, const fs::path& output)
{
    std::vector<std::string> environment = extra;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extra) replaced = replaced || x.rfind(key, 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> args, envp;
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Asks the process to end, as the desktop would, and kills it after 20 s.
void End(pid_t pid)
{
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Waits up to `seconds` for `text` in any file of `folder`.
bool WaitForLog(const fs::path& folder, const std::string& text, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (ReadText(entry.path()).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int SecondsFrom(const char* variable, int otherwise)
{
    const char* text = std::getenv(variable);
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : otherwise;
}

// An X server of its own for the programs, on the first free display; its
// pid and display name, or -1 when there is no Xvfb.
std::pair<pid_t, std::string> StartXServer(const fs::path& work)
{
    const char* xvfb = "/usr/bin/Xvfb";
    if (::access(xvfb, X_OK) != 0) return {-1, ""};
    int fds[2];
    if (::pipe(fds) != 0) return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (work / "xvfb.out").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> argv = {xvfb, "-displayfd", fd, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, xvfb, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string display;
    char c = 0;
    while (error == 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(fds[0]);
    if (error != 0 || display.empty()) return {-1, ""};
    return {pid, ":" + display};
}

void BM_Idle(benchmark::State& state, EProgram program, ELink link)
{
    char pattern[] = "/tmp/qv-idle-XXXXXX";
    const fs::path work = ::mkdtemp(pattern);
    const fs::path data = work / "data";
    const fs::path runtime = work / "run";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    const auto [xserver, display] = StartXServer(work);
    std::vector<std::string> environment = {"XDG_DATA_HOME=" + data.string(), "XDG_RUNTIME_DIR=" + runtime.string()};
    if (xserver > 0) {
        environment.push_back("QT_QPA_PLATFORM=xcb");
        environment.push_back("DISPLAY=" + display);
    } else {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    }

    pid_t sim = -1;
    std::string port;
    if (link == ELink::SimulatedTool) {
        sim = Spawn({QVSIM_PROGRAM}, {}, work / "sim.out");
        for (int i = 0; i < 100 && port.empty(); ++i) {
            std::istringstream(ReadText(work / "sim.out")) >> port;
            if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::vector<std::string> argv;
    fs::path logs;
    std::string ready;
    if (program == EProgram::Survey) {
        argv = {std::string(QV_PROGRAM_DIR) + "/QVSoftware"};
        if (!port.empty()) argv.insert(argv.end(), {"--serial-port", port});
        logs = data / "Velmora" / "Quovane2D" / "Logs";
        ready = port.empty() ? "" : "Connection established.";
    } else {
        argv = {std::string(QV_PROGRAM_DIR) + "/Telvinar"};
        const fs::path folder = data / "Velmora" / "Lintrel";
        fs::create_directories(folder);
        if (!port.empty()) {
            std::ofstream(folder / "Telvinar.ini") << "[Ports]\nExtraDevices=" << port << "\n";
            argv.push_back(port);
        }
        logs = folder / "Logs";
        ready = port.empty() ? "" : "Connected to modem.";
    }
    const pid_t pid = Spawn(argv, environment, work / "program.out");
    const bool settled = !ready.empty() ? WaitForLog(logs, ready, 60) : (WaitForLog(logs, "\n", 60), true);
    // What start-up does after the line it logs, and the no-device attempts.
    std::this_thread::sleep_for(std::chrono::seconds(SecondsFrom("QV_IDLE_SETTLE_SECONDS", 20)));
    if (pid <= 0 || (link == ELink::SimulatedTool && port.empty()) || !settled) {
        state.SkipWithError("the program did not start or settle");
        End(pid);
        End(sim);
        End(xserver);
        fs::remove_all(work);
        return;
    }

    const int seconds = SecondsFrom("QV_IDLE_SECONDS", 60);
    TSample before, after;
    for (auto _ : state) {
        before = Sample(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        after = Sample(pid);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    long long runNs = 0, switches = 0;
    std::cerr << (program == EProgram::Survey ? "QVSoftware" : "Telvinar")
              << (link == ELink::SimulatedTool ? " with the simulated tool" : " with no device") << ":\n";
    for (const auto& [tid, thread] : after.Threads) {
        const auto was = before.Threads.find(tid);
        const TThreadSample start = was == before.Threads.end() ? TThreadSample{} : was->second;
        const long long woke = thread.Switches - start.Switches;
        const long long ran = thread.RunNs - start.RunNs;
        switches += woke;
        runNs += ran;
        if (woke > 0 || ran > 0)
            std::cerr << "  " << thread.Name << " (" << tid << "): " << ran / 1000 << " us on a CPU, " << woke
                      << " wake-ups\n";
    }
    state.counters["core_percent"] = 100.0 * static_cast<double>(runNs) / 1e9 / seconds;
    state.counters["ticks_percent"] =
        100.0 * static_cast<double>(after.Ticks - before.Ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / seconds;
    state.counters["wakeups_per_s"] = static_cast<double>(switches) / seconds;
    state.counters["load1"] = Load1();
    End(pid);
    End(sim);
    End(xserver);
    fs::remove_all(work);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Idle, QVSoftware_SimulatedTool, EProgram::Survey, ELink::SimulatedTool)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Idle, QVSoftware_NoDevice, EProgram::Survey, ELink::NoDevice)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Idle, Telvinar_SimulatedTool, EProgram::Utility, ELink::SimulatedTool)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Idle, Telvinar_NoDevice, EProgram::Utility, ELink::NoDevice)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
