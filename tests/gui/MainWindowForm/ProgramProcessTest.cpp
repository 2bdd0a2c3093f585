// The built survey program as an operator starts it, offscreen, on the
// simulated tool's pseudo-terminal: it talks to the tool by itself, and
// SIGTERM ends it the normal way with exit code 0.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

std::string LogsText(const fs::path& folder, const std::string& suffix)
{
    std::string text;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().string().ends_with(suffix)) text += ReadFileBytes(entry.path());
    return text;
}

}  // namespace

TEST(SurveyProgram, ConnectsToTheToolAndEndsOnSigterm)
{
    TTempDir home;
    ::chmod(home.Path().c_str(), 0700);
    qvsim::TSimTool tool;
    qvsim::TSimPtyServer server{tool};
    server.Start();

    const std::string program = (fs::path(QV_PROGRAM_DIR) / "QVSoftware").string();
    std::vector<std::string> arguments{program, "--serial-port", server.SlavePath()};
    std::vector<std::string> environment{"XDG_RUNTIME_DIR=" + home.Path().string(),
                                         "XDG_DATA_HOME=" + (home.Path() / "data").string(),
                                         "HOME=" + home.Path().string(), "QT_QPA_PLATFORM=offscreen"};
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }

    const fs::path logs = home.Path() / "data" / "Velmora" / "Quovane2D" / "Logs";
    const bool talked = WaitUntil([&] {
        return LogsText(logs, "#Software.txt").find("Switched to 'DIRECT' connection type.") != std::string::npos;
    });
    EXPECT_TRUE(talked) << LogsText(logs, "#Software.txt");
    // Each log file has its own writer thread: the communication line can
    // reach its file after the software line reached its own.
    const bool connected = WaitUntil([&] {
        return LogsText(logs, "#Communication.txt").find("Connected Serial: " + server.SlavePath()) !=
               std::string::npos;
    });
    EXPECT_TRUE(connected) << LogsText(logs, "#Communication.txt");

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string software = LogsText(logs, "#Software.txt");
    const std::size_t last = software.rfind(":Info:");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(software.substr(last + 6, software.find('\n', last) - last - 6).rfind("===== PROGRAM FINISHED =====", 0),
              0u)
        << software.substr(last);
}
