// A save cut short by a crash: a child process saves and is killed once the
// new text is on disk but before it replaces the old file; the test then
// opens what is left. The child is a program of its own (SaveCrashChild.cpp),
// started afresh: a fork of this process, which has log writer threads,
// could wait for ever on a lock one of them held at the fork.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "DocumentFixture.h"
#include "DataModels/SurveyFile.h"

extern char** environ;

using namespace doctest;

namespace {

// Starts the child on `path`; its own temporary folders go under `work`.
pid_t StartSaveCrashChild(const std::string& path, const std::string& work)
{
    std::vector<std::string> args{QV_SAVE_CRASH_CHILD, path, work};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    return ::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? child : -1;
}

// Waits for the child and tells whether SIGKILL ended it.
bool KilledBySigKill(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(Document, KilledBetweenWriteAndRenameLeavesThePreviousFile)
{
    TOpenDocument d;
    AddStations(d, 1, 3);
    const std::string path = files / "Well 7.qvd";
    ASSERT_TRUE(d.doc.SaveToFile(path));

    TTempDir childTemp;
    const pid_t child = StartSaveCrashChild(path, childTemp.Path().string());
    ASSERT_GT(child, 0);
    ASSERT_TRUE(KilledBySigKill(child));

    TOpenDocument reopened;
    ASSERT_TRUE(reopened.doc.LoadFromFile(path)) << reopened.doc.LoadError();
    EXPECT_EQ(reopened.Raw().GetCount(), 3);

    // The new text was complete on disk beside it when the process died.
    int temporary = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files.Path())) {
        if (entry.path() == path)
            continue;
        ++temporary;
        TJson left;
        std::string error;
        ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(entry.path()), left, error), TSurveyFile::EParse::Done) << error;
        EXPECT_EQ(left["Raw Stations"].size(), 5u);
    }
    EXPECT_EQ(temporary, 1);
}

}  // namespace
