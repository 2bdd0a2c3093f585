// A save cut short by a crash: a child process saves and is killed once the
// new text is on disk but before it replaces the old file; the test then
// opens what is left.
#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "DocumentFixture.h"
#include "DataModels/SurveyFile.h"

using namespace doctest;

namespace {

void AddStations(TOpenDocument& d, int from, int count)
{
    for (int n = from; n < from + count; ++n)
        d.doc.AddRawStation(Packet(static_cast<std::uint16_t>(n)), n, 10.0 * n);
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

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AddStations(d, 4, 2);
        d.doc.SetBeforeReplaceHook([] { ::raise(SIGKILL); });
        d.doc.SaveToFile(path);
        ::_exit(0);
    }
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
