// The real utility program, started the way the survey program starts it,
// offscreen on a simulator's pseudo-terminal: it opens the port it was given,
// and on SIGTERM closes the normal way and hands the tool back.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "CapturedLog.h"
#include "Connections/ActiveConnection.h"
#include "Connections/ModemCommunicator.h"
#include "EnvironmentOverride.h"
#include "SimModems.h"
#include "SimPtyServer.h"
#include "SimTool.h"
#include "TempDir.h"
#include "WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// The process running `exe`, or 0.
pid_t ProcessOf(const fs::path& exe)
{
    // With an error code, a /proc that cannot be opened yields an empty loop and the result 0
    // instead of an exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes: "1234" goes on, "self" is skipped. This also keeps
        // std::stoi below from throwing on a name that is no number.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        // The link holds the resolved path, so `exe` must be canonical to match. A process that
        // has ended or may not be inspected gives an empty path, which equals no program.
        if (fs::read_symlink(entry.path() / "exe", linkError) == exe) return static_cast<pid_t>(std::stoi(name));
    }
    return 0;
}

// Joins the files in directory order, which is unspecified, so search the result for single
// phrases, not for a sequence across files. A folder that does not exist yet gives an empty
// string, which lets callers poll before the program has created it.
std::string LogsText(const fs::path& folder)
{
    std::string text;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) text += ReadFileBytes(entry.path());
    return text;
}

}  // namespace

TEST(TelvinarProgram, StartedByTheSurveyProgramOpensItsPortAndHandsBackOnSigterm)
{
    TTempDir home;
    // Set before the launch, because a child process takes its environment from its parent at the
    // start.
    TEnvironmentOverride dataHome{"XDG_DATA_HOME", (home.Path() / "data").string()};
    TEnvironmentOverride runtimeDir{"XDG_RUNTIME_DIR", (home.Path() / "run").string()};
    TEnvironmentOverride platform{"QT_QPA_PLATFORM", "offscreen"};
    qvsim::TSimTool tool;
    qvsim::TSimModems modems{tool};
    qvsim::TSimPtyServer server{modems};
    server.Start();

    const fs::path dataFolder = home.Path() / "data" / "Velmora" / "Lintrel";
    fs::create_directories(dataFolder);
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the program starts.
    std::ofstream(dataFolder / "Telvinar.ini") << "[Ports]\nExtraDevices=" << server.SlavePath() << "\n";

    // The survey program's listener in its private folder.
    const fs::path socketFolder = home.Path() / "run" / "Quovane";
    fs::create_directories(socketFolder);
    ::chmod(socketFolder.parent_path().c_str(), 0700);
    ::chmod(socketFolder.c_str(), 0700);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", (socketFolder / "TMainWindow.sock").c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Listening before the launch lets a connection wait in the backlog until the accept further
    // down.
    ASSERT_EQ(::listen(listener, 1), 0);
    // Safety net only: a program that never hands back fails the accept.
    timeval wait{60, 0};
    ::setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));

    TCapturedLog software;
    TCapturedLog comm;
    TActiveConnection active{comm, software};
    active.UseSerialPort(server.SlavePath());
    ASSERT_TRUE(active.bConnect());
    const fs::path program = fs::path(TELVINAR_PROGRAM_DIR) / "Telvinar";
    ASSERT_TRUE(TModemCommunicator::bStartModemUtility(TELVINAR_PROGRAM_DIR, active));

    const fs::path logs = dataFolder / "Logs";
    EXPECT_TRUE(WaitUntil([&] { return LogsText(logs).find("Connected to modem.") != std::string::npos; }))
        << LogsText(logs);
    EXPECT_NE(LogsText(logs).find("Connect Port: " + server.SlavePath()), std::string::npos);

    const pid_t pid = ProcessOf(fs::canonical(program));
    // Must stop the test here: kill with pid 0 would send SIGTERM to the test's own process group.
    ASSERT_NE(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);

    const int client = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(client, 0);
    std::string received;
    char buffer[32];
    // A stream may deliver the message in pieces, so read until the other end closes; the
    // comparison then also catches extra bytes.
    ssize_t n;
    while ((n = ::read(client, buffer, sizeof(buffer))) > 0) received.append(buffer, static_cast<std::size_t>(n));
    ::close(client);
    ::close(listener);
    EXPECT_EQ(received, "1025 0 0\n");
    // The last log line is checked once, without polling, so the process must be gone first.
    EXPECT_TRUE(WaitUntil([&] { return ProcessOf(fs::canonical(program)) == 0; }));
    EXPECT_NE(LogsText(logs).find("Program Ended"), std::string::npos);
}
