// The real utility program, offscreen on a simulator's pseudo-terminal: started
// the way the survey program starts it, it opens the port it was given and on
// SIGTERM closes the normal way and hands the tool back; closed by SIGTERM
// while its firmware-update window is open, it dismisses the window and ends
// just the same. Each test watches the process it started, by its id, and
// ends it whatever the outcome.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ModemCommunicator.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/SimLink.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Safety net only: a program that never hands back fails the accept.
constexpr int SafetySeconds = 60;

// Whether `pid` is a live child of this process running `exe` (a child that
// ended and was reaped, or whose id was taken again, is not).
bool IsOurChild(pid_t pid, const fs::path& exe)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // "pid (comm) state ppid ...": the name may hold spaces, the last ')' ends it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return false;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) return false;
    std::error_code ec;
    return state != 'Z' && parent == ::getpid() &&
           fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == exe;
}

// The child of this process that runs `exe`, or 0.
pid_t ChildRunning(const fs::path& exe)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        if (IsOurChild(pid, exe)) return pid;
    }
    return 0;
}

// Kills the process at the end of the test unless it is gone by then.
class TEndProcess {
public:
    TEndProcess(pid_t pid, fs::path exe) : pid_(pid), exe_(std::move(exe)) {}
    ~TEndProcess()
    {
        if (pid_ <= 0 || !IsOurChild(pid_, exe_)) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);  // at once when a reaper thread took it first
    }
    TEndProcess(const TEndProcess&) = delete;
    TEndProcess& operator=(const TEndProcess&) = delete;

private:
    pid_t pid_;
    fs::path exe_;
};

std::string LogsText(const fs::path& folder)
{
    std::string text;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) text += ReadFileBytes(entry.path());
    return text;
}

// The survey program's end of the hand-back socket, in a private runtime
// folder, with the simulated modems on a pseudo-terminal listed for the
// utility in its data folder.
class TelvinarProgram : public ::testing::Test {
protected:
    TelvinarProgram()
    {
        fs::create_directories(dataFolder);
        std::ofstream(dataFolder / "Telvinar.ini") << "[Ports]\nExtraDevices=" << served.PortName() << "\n";
        const fs::path socketFolder = home.Path() / "run" / "Quovane";
        fs::create_directories(socketFolder);
        ::chmod(socketFolder.parent_path().c_str(), 0700);
        ::chmod(socketFolder.c_str(), 0700);
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s",
                      (socketFolder / "TMainWindow.sock").c_str());
        listening = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                    ::listen(listener, 1) == 0;
        timeval wait{SafetySeconds, 0};
        ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }
    ~TelvinarProgram() override { ::close(listener); }

    // What the utility sent when it handed back ("" when nothing came).
    std::string HandBack()
    {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) return "";
        std::string received;
        char buffer[32];
        ssize_t n;
        while ((n = ::read(client, buffer, sizeof(buffer))) > 0) received.append(buffer, static_cast<std::size_t>(n));
        ::close(client);
        return received;
    }

    TTempDir home;
    TEnvironmentOverride dataHome{"XDG_DATA_HOME", (home.Path() / "data").string()};
    TEnvironmentOverride runtimeDir{"XDG_RUNTIME_DIR", (home.Path() / "run").string()};
    TEnvironmentOverride platform{"QT_QPA_PLATFORM", "offscreen"};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems{tool};
    TSimLink served{modems};
    const fs::path dataFolder = home.Path() / "data" / "Velmora" / "Lintrel";
    const fs::path logs = dataFolder / "Logs";
    int listener = -1;
    bool listening = false;
};

}  // namespace

TEST_F(TelvinarProgram, StartedByTheSurveyProgramOpensItsPortAndHandsBackOnSigterm)
{
    ASSERT_TRUE(listening);
    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    ASSERT_TRUE(served.Connect(active));
    const fs::path program = fs::canonical(fs::path(TELVINAR_PROGRAM_DIR) / "Telvinar");
    ASSERT_TRUE(TModemCommunicator::bStartModemUtility(TELVINAR_PROGRAM_DIR, active));
    // Started detached, but still a child of this process.
    pid_t pid = 0;
    ASSERT_TRUE(WaitUntil([&] { return (pid = ChildRunning(program)) != 0; }));
    const TEndProcess end(pid, program);

    EXPECT_TRUE(WaitUntil([&] { return LogsText(logs).find("Connected to modem.") != std::string::npos; }))
        << LogsText(logs);
    EXPECT_NE(LogsText(logs).find("Connect Port: " + served.PortName()), std::string::npos);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(HandBack(), "1025 0 0\n");
    EXPECT_TRUE(WaitUntil([&] { return !IsOurChild(pid, program); }));
    EXPECT_NE(LogsText(logs).find("Program Ended"), std::string::npos);
}

TEST_F(TelvinarProgram, SigtermWithTheFirmwareWindowOpenDismissesItAndHandsBack)
{
    ASSERT_TRUE(listening);
    const fs::path program = FIRMWARE_WINDOW_PROGRAM;
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string path = program.string();
    std::string port = served.PortName();
    char* argv[] = {path.data(), port.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    ASSERT_EQ(spawned, 0);
    const TEndProcess end(pid, fs::canonical(program));

    // Its operator opened the firmware window, which now waits in its own loop.
    std::string said;
    pollfd readable{output[0], POLLIN, 0};
    while (said.find("firmware window open\n") == std::string::npos &&
           ::poll(&readable, 1, SafetySeconds * 1000) > 0) {
        char buffer[64];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(output[0]);
    ASSERT_NE(said.find("firmware window open\n"), std::string::npos) << said << LogsText(logs);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(HandBack(), "1025 0 0\n") << LogsText(logs);
    int status = -1;
    pid_t ended = 0;
    ASSERT_TRUE(WaitUntil([&] { return (ended = ::waitpid(pid, &status, WNOHANG)) != 0; })) << LogsText(logs);
    ASSERT_EQ(ended, pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = LogsText(logs);
    EXPECT_NE(text.find("Program Ended"), std::string::npos) << text;
    EXPECT_NE(text.find("Survey program told to take the tool back"), std::string::npos) << text;
}
