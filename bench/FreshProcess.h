#pragma once
// A measurement in a process of its own, for figures a long-running
// benchmark process would spoil (the peak resident memory above all): the
// benchmark program starts itself again with ChildOption and a child's
// arguments; the child reports its own peak (VmHWM of /proc/self/status,
// which starts afresh with the program: the rusage of a child would count
// the parent's memory it shared before the exec). A program using this
// defines its own main with BENCH_MAIN_WITH_CHILD.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace benchfresh {

inline constexpr const char* ChildOption = "--bench-child";

struct TChildRun {
    bool ok = false;     // exited with status 0
    std::string output;  // what it wrote to its standard output
};

// This process's largest resident set so far, in MiB.
inline double PeakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Runs this program again as `ChildOption args...`, its standard output
// taken through a pipe, its standard error the benchmark's own.
inline TChildRun RunChild(const std::vector<std::string>& args)
{
    TChildRun run;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return run;
    std::vector<std::string> argv = {"/proc/self/exe", ChildOption};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (error != 0) {
        ::close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace benchfresh

// main: `ChildOption args...` runs `child(args)` and exits with its status;
// anything else runs the benchmarks.
#define BENCH_MAIN_WITH_CHILD(child)                                                            \
    int main(int argc, char** argv)                                                             \
    {                                                                                           \
        if (argc >= 2 && std::string_view(argv[1]) == benchfresh::ChildOption)                  \
            return child(std::vector<std::string>(argv + 2, argv + argc));                      \
        benchmark::Initialize(&argc, argv);                                                     \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                       \
        benchmark::RunSpecifiedBenchmarks();                                                    \
        benchmark::Shutdown();                                                                  \
        return 0;                                                                               \
    }
