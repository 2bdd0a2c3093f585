// The built survey program as an operator starts it, offscreen, on the
// simulated tool's pseudo-terminal: it talks to the tool by itself, and
// SIGTERM ends it the normal way with exit code 0, also while a window that
// leaves only by its own buttons, the start's refusal box or the start's load
// window shows. Each test ends the process it started, by its id, whatever
// the outcome.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/LockFileProbe.h"
#include "tests/support/SimLink.h"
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

// Kills the process at the end of the test unless it ended and was reaped.
class TReapOrKill {
public:
    explicit TReapOrKill(pid_t pid) : pid_(pid) {}
    ~TReapOrKill()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    TReapOrKill(const TReapOrKill&) = delete;
    TReapOrKill& operator=(const TReapOrKill&) = delete;
    // The exit status once the process ended (false while it runs).
    bool Ended(int& status)
    {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

private:
    pid_t pid_;
};

// SIGTERM to each process, then each must end with exit status 0.
void TerminateAndExpectCleanExits(std::initializer_list<std::pair<pid_t, TReapOrKill*>> processes)
{
    for (const auto& process : processes) ASSERT_EQ(::kill(process.first, SIGTERM), 0);
    for (const auto& process : processes) {
        int status = -1;
        TReapOrKill* const reaper = process.second;
        ASSERT_TRUE(WaitUntil([&] { return reaper->Ended(status); })) << process.first;
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// The operator program (operator/SurveyProgramOperator.cpp) started with
// `arguments` and `environment`, its standard output into `said`.
pid_t StartOperatorProgram(std::vector<std::string> arguments, std::vector<std::string> environment,
                           const fs::path& said)
{
    arguments.insert(arguments.begin(), SIGTERM_OPERATOR_PROGRAM);
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The user's folders of a program started by a test, in `home`.
std::vector<std::string> ProgramEnvironment(const fs::path& home)
{
    return {"XDG_RUNTIME_DIR=" + (home / "run").string(), "XDG_DATA_HOME=" + (home / "data").string(),
            "HOME=" + home.string(), "QT_QPA_PLATFORM=offscreen"};
}

// Every file below `folder` that is not a folder (the lock, the socket).
std::vector<std::string> FilesLeft(const fs::path& folder)
{
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (!entry.is_directory()) left.push_back(fs::relative(entry.path(), folder).string());
    return left;
}

// What a program started with its output into `said` wrote from the press
// of `button` on; empty until it was pressed.
std::string SaidSincePressed(const fs::path& said, const std::string& button)
{
    const std::string text = ReadFileBytes(said);
    const std::size_t pressed = text.find("pressed: " + button + "\n");
    return pressed == std::string::npos ? std::string() : text.substr(pressed);
}

// Whether another file stands at `file` than the one `before` describes (a
// replacing save puts a new file in its place).
bool Replaced(const fs::path& file, const struct stat& before)
{
    struct stat now {};
    return ::stat(file.c_str(), &now) == 0 && now.st_ino != before.st_ino;
}

// Whether the lock file beside the survey file `file` names `pid` and is
// locked, as a program holds its survey file from the survey's start on. A
// holder writes its id (on the first line) once it holds the lock, so the
// lock is tried only then: tried sooner, it could take the lock from under
// the program's claim.
bool SurveyFileHeldBy(const fs::path& file, pid_t pid)
{
    const int fd = ::open((file.string() + ".lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string expected = std::to_string(pid) + "\n";
    std::string text(expected.size(), '\0');
    const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
    const bool held = got >= 0 && text.substr(0, static_cast<std::size_t>(got)) == expected && FlockHeldElsewhere(fd);
    ::close(fd);
    return held;
}

// A home whose settings keep surveys in "<home>/surveys", where "Well 7.qvd"
// (a survey named "Well 7" with a station) is; the runtime folder is made.
struct TSurveyHome {
    TSurveyHome()
    {
        ::chmod(home.Path().c_str(), 0700);
        fs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        const fs::path settings = home.Path() / "data" / "Velmora" / "Quovane2D";
        fs::create_directories(settings);
        const fs::path surveys = home.Path() / "surveys";
        fs::create_directories(surveys);
        WriteFileBytes(settings / "ZD4KSettings.ini",
                       "[OptionSettings]\nSurveyDataDirectory=" + surveys.string() + "/\n");
        WriteFileBytes(file, survey);
    }
    TTempDir home;
    const fs::path run = home.Path() / "run";
    const fs::path logs = home.Path() / "data" / "Velmora" / "Quovane2D" / "Logs";
    const std::string survey =
        ReadFileBytes(fs::path(QV_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_survey_file/document.qvd");
    const fs::path file = home.Path() / "surveys" / "Well 7.qvd";
};

}  // namespace

TEST(SurveyProgram, ConnectsToTheToolAndEndsOnSigterm)
{
    TTempDir home;
    ::chmod(home.Path().c_str(), 0700);
    qvsim::TSimTool tool;
    TSimLink server{tool};

    const std::string program = (fs::path(QV_PROGRAM_DIR) / "QVSoftware").string();
    std::vector<std::string> arguments{program, "--serial-port", server.PortName()};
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
        return LogsText(logs, "#Communication.txt").find("Connected Serial: " + server.PortName()) !=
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

TEST(SurveyProgram, SigtermWithAWindowOpenEndsItCleanly)
{
    struct TCase {
        const char* window;  // what the operator program sends SIGTERM at
        bool loadFile;       // a survey file named on the command line
        bool missingFile;    // a file named that is not there (the refusal box)
    };
    const TCase cases[] = {
        {"message box", false, true},
        {"load window", true, false},
        {"survey log options", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.window);
        TTempDir home;
        ::chmod(home.Path().c_str(), 0700);
        const fs::path run = home.Path() / "run";
        fs::create_directories(run);
        ::chmod(run.c_str(), 0700);
        qvsim::TSimTool tool;
        TSimLink server{tool};
        std::vector<std::string> arguments{"--serial-port", server.PortName()};
        if (c.loadFile) {
            WriteFileBytes(home.Path() / "well.qvd", "{}");
            arguments.push_back((home.Path() / "well.qvd").string());
        }
        if (c.missingFile) arguments.push_back((home.Path() / "missing.qvd").string());
        std::vector<std::string> environment = ProgramEnvironment(home.Path());
        environment.push_back(std::string("QV_SIGTERM_WHEN=") + c.window);
        const fs::path said = home.Path() / "said.txt";
        const pid_t pid = StartOperatorProgram(arguments, environment, said);
        ASSERT_GT(pid, 0);
        TReapOrKill process(pid);

        const fs::path logs = home.Path() / "data" / "Velmora" / "Quovane2D" / "Logs";
        int status = -1;
        ASSERT_TRUE(WaitUntil([&] { return process.Ended(status); }))
            << ReadFileBytes(said) << LogsText(logs, "#Software.txt");
        EXPECT_NE(ReadFileBytes(said).find(std::string("shown: ") + c.window), std::string::npos) << ReadFileBytes(said);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // Neither the lock nor the hand-back socket stays behind.
        EXPECT_EQ(FilesLeft(run), std::vector<std::string>{});
        EXPECT_NE(LogsText(logs, "#Software.txt").find("===== PROGRAM FINISHED ====="), std::string::npos)
            << LogsText(logs, "#Software.txt");
    }
}

// SIGTERM while a survey runs: as it ends, the program asks whether to reset
// the surveying tool; nobody answers once a signal came, so the question is
// dismissed and the program ends the normal way.
TEST(SurveyProgram, SigtermDuringASurveyEndsItCleanly)
{
    TSurveyHome where;
    // The survey's settings come from a copy elsewhere: its own file is made
    // by the survey, and nobody is asked whether to overwrite it.
    const fs::path copy = where.home.Path() / "copy" / "Well 7.qvd";
    fs::create_directories(copy.parent_path());
    fs::rename(where.file, copy);
    // A tool with a calibration of its own: a survey can start on it.
    qvsim::TSimTool tool;
    const qvsim::TSynthCalibration calibration = qvsim::ExampleToolCalibration();
    tool.SetCalibrationRecord(calibration.RecordBytes());
    qvsim::TSimDigest digest;
    digest.serial = calibration.serial;
    tool.SetDigest(digest);
    TSimLink server{tool};
    std::vector<std::string> environment = ProgramEnvironment(where.home.Path());
    environment.push_back("QV_START_SURVEY=1");
    const fs::path said = where.home.Path() / "said.txt";
    const pid_t pid = StartOperatorProgram({"--serial-port", server.PortName(), copy.string()}, environment, said);
    ASSERT_GT(pid, 0);
    TReapOrKill process(pid);
    // The tool has taken the survey's start, and the program holds the survey file.
    ASSERT_TRUE(WaitUntil([&] {
        return LogsText(where.logs, "#Software.txt").find("===== Survey Started =====") != std::string::npos;
    })) << ReadFileBytes(said) << LogsText(where.logs, "#Software.txt");
    EXPECT_TRUE(SurveyFileHeldBy(where.file, pid));

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(WaitUntil([&] { return process.Ended(status); }))
        << ReadFileBytes(said) << LogsText(where.logs, "#Software.txt");
    EXPECT_NE(ReadFileBytes(said).find("shown: message box: Click 'Yes' to reset the tool"), std::string::npos)
        << ReadFileBytes(said);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Neither the locks nor the hand-back socket stays behind.
    EXPECT_EQ(FilesLeft(where.run), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(where.file.string() + ".lock"));
    EXPECT_NE(LogsText(where.logs, "#Software.txt").find("===== PROGRAM FINISHED ====="), std::string::npos)
        << LogsText(where.logs, "#Software.txt");
}

TEST(SurveyProgram, ASecondInstanceOnTheSameSurveyFileIsRefusedWithTheHolderNamed)
{
    TSurveyHome where;
    const fs::path& home = where.home.Path();
    const fs::path& run = where.run;
    const fs::path& file = where.file;
    const std::string& survey = where.survey;

    // Each instance on a tool of its own; both open the survey file and press
    // "Start Wireline Survey".
    qvsim::TSimTool firstTool, secondTool;
    TSimLink firstServer{firstTool}, secondServer{secondTool};
    std::vector<std::string> environment = ProgramEnvironment(home);
    environment.push_back("QV_START_SURVEY=1");
    const fs::path firstSaid = home / "first.txt", secondSaid = home / "second.txt";
    const pid_t first = StartOperatorProgram({"--serial-port", firstServer.PortName(), file.string()}, environment,
                                             firstSaid);
    ASSERT_GT(first, 0);
    TReapOrKill firstProcess(first);
    // The first holds the survey file from its survey start on.
    ASSERT_TRUE(WaitUntil([&] { return SurveyFileHeldBy(file, first); })) << ReadFileBytes(firstSaid);

    const pid_t second = StartOperatorProgram({"--serial-port", secondServer.PortName(), file.string()},
                                              environment, secondSaid);
    ASSERT_GT(second, 0);
    TReapOrKill secondProcess(second);
    // Its survey start is refused, with the holder named, and nothing asks
    // to overwrite the file.
    const std::string refusal = "shown: message box: This survey file is being written by another running program";
    const auto boxes = [&] {
        // What showed after the press (the start asked other questions before).
        std::string shown;
        std::istringstream lines(SaidSincePressed(secondSaid, "Start Wireline Survey"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("shown: message box: ", 0) == 0) shown += line + "\n";
        return shown;
    };
    ASSERT_TRUE(WaitUntil([&] { return !boxes().empty(); })) << ReadFileBytes(secondSaid);
    const std::string shown = boxes();
    EXPECT_EQ(shown.rfind(refusal, 0), 0u) << shown;
    EXPECT_NE(shown.find("(process " + std::to_string(first) + "):"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("overwrite"), std::string::npos) << shown;

    TerminateAndExpectCleanExits({{second, &secondProcess}, {first, &firstProcess}});
    if (HasFatalFailure()) return;
    // Neither wrote the file (the first still waits for its answer to the
    // overwrite question), and no lock stays behind.
    EXPECT_EQ(ReadFileBytes(file), survey);
    EXPECT_EQ(FilesLeft(run), std::vector<std::string>{});
    EXPECT_EQ(FilesLeft(file.parent_path()), std::vector<std::string>{"Well 7.qvd"});
}

// One instance surveys into the survey file; a second opens the same file
// and chooses Data > Save Survey Data onto it: the save is refused with the
// holder named, the file stays the first's, and the second's log says so.
// Also when the second runs with a runtime folder of its own (another login
// of the same user): the lock is beside the survey file.
TEST(SurveyProgram, SavingOverTheFileAnotherInstanceSurveysIntoIsRefused)
{
    for (const bool ownRuntimeFolder : {false, true}) {
        SCOPED_TRACE(ownRuntimeFolder ? "another runtime folder" : "the same runtime folder");
        TSurveyHome where;
        const fs::path& home = where.home.Path();
        qvsim::TSimTool firstTool, secondTool;
        TSimLink firstServer{firstTool}, secondServer{secondTool};
        std::vector<std::string> firstEnvironment = ProgramEnvironment(home);
        firstEnvironment.push_back("QV_START_SURVEY=1");
        const fs::path firstSaid = home / "first.txt", secondSaid = home / "second.txt";
        const pid_t first = StartOperatorProgram({"--serial-port", firstServer.PortName(), where.file.string()},
                                                 firstEnvironment, firstSaid);
        ASSERT_GT(first, 0);
        TReapOrKill firstProcess(first);
        ASSERT_TRUE(WaitUntil([&] { return SurveyFileHeldBy(where.file, first); })) << ReadFileBytes(firstSaid);
        struct stat before {};
        ASSERT_EQ(::stat(where.file.c_str(), &before), 0);

        std::vector<std::string> secondEnvironment = ProgramEnvironment(home);
        const fs::path secondRun = home / "run2";
        if (ownRuntimeFolder) {
            fs::create_directories(secondRun);
            ::chmod(secondRun.c_str(), 0700);
            secondEnvironment[0] = "XDG_RUNTIME_DIR=" + secondRun.string();
        }
        secondEnvironment.push_back("QV_SAVE_SURVEY_DATA=" + where.file.string());
        const pid_t second = StartOperatorProgram({"--serial-port", secondServer.PortName(), where.file.string()},
                                                  secondEnvironment, secondSaid);
        ASSERT_GT(second, 0);
        TReapOrKill secondProcess(second);
        const auto afterSave = [&] { return SaidSincePressed(secondSaid, "Save Survey Data"); };
        // Either the refusal shows, or the file was written over. The second's own
        // start-up may ask its connection question in between: that box is not it.
        ASSERT_TRUE(WaitUntil([&] {
            return afterSave().find("shown: message box: This survey file") != std::string::npos ||
                   Replaced(where.file, before);
        })) << ReadFileBytes(secondSaid);
        const std::string shown = afterSave();
        EXPECT_NE(shown.find("shown: file dialog"), std::string::npos) << shown;
        EXPECT_NE(shown.find("shown: message box: This survey file is being written by another running program"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("(process " + std::to_string(first) + "):"), std::string::npos) << shown;
        struct stat after {};
        ASSERT_EQ(::stat(where.file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(ReadFileBytes(where.file), where.survey);
        EXPECT_TRUE(WaitUntil([&] {
            return LogsText(where.logs, "#Software.txt")
                       .find("Survey Data Not Saved: This survey file is being written") != std::string::npos;
        })) << LogsText(where.logs, "#Software.txt");

        TerminateAndExpectCleanExits({{second, &secondProcess}, {first, &firstProcess}});
        if (HasFatalFailure()) return;
        EXPECT_EQ(FilesLeft(where.run), std::vector<std::string>{});
        EXPECT_EQ(FilesLeft(secondRun), std::vector<std::string>{});
        EXPECT_EQ(FilesLeft(where.file.parent_path()), std::vector<std::string>{"Well 7.qvd"});
    }
}

// One instance holds the survey file for its survey, and its lock file is
// taken away (a tidy-up of the lock files crashes leave). A second instance,
// with another survey loaded, chooses Data > Save Survey Data onto that file:
// with no lock to stop it, the save asks before it replaces a file it never
// loaded or saved, and nothing is written while the question waits.
TEST(SurveyProgram, SavingOverASurveyFileWhoseLockWasRemovedAsksFirst)
{
    TSurveyHome where;
    const fs::path& home = where.home.Path();
    const fs::path other = home / "surveys" / "Well 8.qvd";
    WriteFileBytes(other, where.survey);
    qvsim::TSimTool firstTool, secondTool;
    TSimLink firstServer{firstTool}, secondServer{secondTool};
    std::vector<std::string> firstEnvironment = ProgramEnvironment(home);
    firstEnvironment.push_back("QV_START_SURVEY=1");
    const fs::path firstSaid = home / "first.txt", secondSaid = home / "second.txt";
    const pid_t first = StartOperatorProgram({"--serial-port", firstServer.PortName(), where.file.string()},
                                             firstEnvironment, firstSaid);
    ASSERT_GT(first, 0);
    TReapOrKill firstProcess(first);
    ASSERT_TRUE(WaitUntil([&] { return SurveyFileHeldBy(where.file, first); })) << ReadFileBytes(firstSaid);
    struct stat before {};
    ASSERT_EQ(::stat(where.file.c_str(), &before), 0);
    ASSERT_TRUE(fs::remove(where.file.string() + ".lock"));

    std::vector<std::string> secondEnvironment = ProgramEnvironment(home);
    secondEnvironment.push_back("QV_SAVE_SURVEY_DATA=" + where.file.string());
    const pid_t second =
        StartOperatorProgram({"--serial-port", secondServer.PortName(), other.string()}, secondEnvironment, secondSaid);
    ASSERT_GT(second, 0);
    TReapOrKill secondProcess(second);
    const auto afterSave = [&] { return SaidSincePressed(secondSaid, "Save Survey Data"); };
    const std::string question =
        "shown: message box: " + where.file.string() + " already exists, and this program did not load or save it.";
    // Either the question shows, or the file was written over.
    ASSERT_TRUE(WaitUntil([&] {
        return afterSave().find(question) != std::string::npos || Replaced(where.file, before);
    })) << ReadFileBytes(secondSaid);
    const std::string shown = afterSave();
    EXPECT_NE(shown.find(question), std::string::npos) << shown;
    struct stat after {};
    ASSERT_EQ(::stat(where.file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFileBytes(where.file), where.survey);

    TerminateAndExpectCleanExits({{second, &secondProcess}, {first, &firstProcess}});
    if (HasFatalFailure()) return;
    // The question unanswered is a No: the first's file stays as it was, and
    // neither leaves a lock or a temporary file behind.
    EXPECT_EQ(ReadFileBytes(where.file), where.survey);
    EXPECT_EQ(FilesLeft(where.run), std::vector<std::string>{});
    std::vector<std::string> beside = FilesLeft(where.file.parent_path());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"Well 7.qvd", "Well 8.qvd"}));
}
