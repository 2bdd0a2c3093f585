// A save cut short by a crash: a child process saves and is killed once the
// new text is on disk but before it replaces the old file; the test then
// opens what is left, and the temporary file the save left is cleared. The child is a program of its own (SaveCrashChild.cpp),
// started afresh: a fork of this process, which has log writer threads,
// could wait for ever on a lock one of them held at the fork.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/DataModels/SurveyFile.h"
#include "platform/ReplaceFile.h"
#include "tests/core/DataModels/DocumentFixture.h"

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

// The names in `folder`, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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

    // The new text was complete on disk beside it when the process died.
    int temporary = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files.Path())) {
        if (entry.path() == path)
            continue;
        if (entry.path() == path + ".lock") {
            // The dead save's lock, let go by the system.
            EXPECT_EQ(ReadFileBytes(entry.path()), std::to_string(child) + "\n" + qvp::TSurveyFileLock::LockMark);
            continue;
        }
        ++temporary;
        TJson left;
        std::string error;
        ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(entry.path()), left, error), TSurveyFile::EParse::Done) << error;
        EXPECT_EQ(left["Raw Stations"].size(), 5u);
    }
    EXPECT_EQ(temporary, 1);

    TOpenDocument reopened;
    ASSERT_TRUE(reopened.doc.LoadFromFile(path)) << reopened.doc.LoadError();
    EXPECT_EQ(reopened.Raw().GetCount(), 3);
    // Loading the file clears what the dead save left beside it, its lock file too.
    EXPECT_EQ(FilesIn(files.Path()), std::vector<std::string>{"Well 7.qvd"});
}

// Only what a save of this very file left unfinished is cleared, by the next
// save as by the next load: not a save still running (it holds its file
// locked), not another file's, not a file the operator named alike, not a
// link or a folder.
TEST_F(Document, TheNextSaveOrLoadClearsOnlyUnfinishedSavesOfTheFile)
{
    const std::vector<std::string> named{"Other.qvd.saving-Ab12Cd",   "Well 7.qvd.backup",
                                         "Well 7.qvd.saving-Ab12C",   "Well 7.qvd.saving-Ab12Cd",
                                         "Well 7.qvd.saving-Ab12Cd7", "Well 7.qvd.saving-Ab_2Cd",
                                         "Well 7.qvd.saving-backup"};
    for (const std::string& operation : {std::string("save"), std::string("load")}) {
        SCOPED_TRACE(operation);
        TTempDir folder;
        const std::string path = folder / "Well 7.qvd";
        TOpenDocument d;
        AddStations(d, 1, 2);
        ASSERT_TRUE(d.doc.SaveToFile(path));
        for (const char* letters : {"Ab12Cd", "0Zz9yX"})
            WriteFileBytes(qvp::TemporaryNameFor(path, letters), "{\"Raw Stations\": [");
        for (const std::string& name : named) WriteFileBytes(folder.Path() / name, "kept");
        const std::filesystem::path asFolder = qvp::TemporaryNameFor(path, "Folder");
        const std::filesystem::path asLink = qvp::TemporaryNameFor(path, "Link01");
        std::filesystem::create_directory(asFolder);
        std::filesystem::create_symlink(folder.Path() / "Well 7.qvd.backup", asLink);
        // A save of another program instance, under way.
        const std::filesystem::path busy = qvp::TemporaryNameFor(path, "Busy01");
        WriteFileBytes(busy, "{");
        const int running = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(running, 0);
        ASSERT_EQ(::flock(running, LOCK_EX), 0);

        if (operation == "save") {
            ASSERT_TRUE(d.doc.SaveToFile(path));
        } else {
            TOpenDocument reader;
            ASSERT_TRUE(reader.doc.LoadFromFile(path)) << reader.doc.LoadError();
            EXPECT_EQ(reader.Raw().GetCount(), 2);
        }
        ::close(running);
        std::vector<std::string> kept = named;
        kept.push_back("Well 7.qvd");
        for (const auto& p : {asFolder, asLink, busy}) kept.push_back(p.filename().string());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(FilesIn(folder.Path()), kept);
        for (const std::string& name : named) EXPECT_EQ(ReadFileBytes(folder.Path() / name), "kept") << name;
    }
}

}  // namespace
