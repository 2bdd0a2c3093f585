// A file replaced from pieces, with one write to it failing: the old file
// must stay as it was, whichever write fails and whether or not the writes
// after it succeed (a disk that is full for a moment).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ReplaceFile.h"
#include "tests/support/TempDir.h"

namespace {

// Writes to files (descriptors above the standard three) are counted while
// armed; the one numbered `failAt` fails with ENOSPC.
std::atomic<bool> armed{false};
std::atomic<int> writes{0};
std::atomic<int> failAt{-1};

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    if (armed && fd > 2 && writes++ == failAt) {
        errno = ENOSPC;
        return -1;
    }
    return syscall(SYS_write, fd, buffer, count);
}

namespace {

// While set, every flock() fails as on a folder whose files take no lock.
std::atomic<bool> locksFail{false};

}  // namespace

extern "C" int flock(int fd, int operation)
{
    if (locksFail) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

namespace {

std::size_t FilesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Small pieces that fill more than one 64 KiB block, then one piece larger
// than a block: the gathered block is written before it, the large piece on
// its own, then what gathers after it.
const std::vector<std::string>& Pieces()
{
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> p;
        for (int i = 0; i < 300; ++i) p.push_back(std::string(300, static_cast<char>('a' + i % 26)));
        p.push_back(std::string(100000, 'L'));
        for (int i = 0; i < 10; ++i) p.push_back("tail " + std::to_string(i) + "\n");
        return p;
    }();
    return pieces;
}

qvp::EReplaceFile Replace(const std::filesystem::path& path, int failing)
{
    writes = 0;
    failAt = failing;
    armed = true;
    const qvp::EReplaceFile result = qvp::ReplaceFile(path, [](const qvp::TByteSink& sink) {
        for (const std::string& piece : Pieces()) sink(piece);
    });
    armed = false;
    return result;
}

}  // namespace

TEST(ReplaceFile, AllPiecesArriveInOrderWhenNoWriteFails)
{
    TTempDir dir;
    const auto path = dir.Path() / "survey.qvd";
    ASSERT_EQ(Replace(path, -1), qvp::EReplaceFile::Done);
    std::string expected;
    for (const std::string& piece : Pieces()) expected += piece;
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_GE(writes.load(), 3) << "the pieces must reach the file in more than one write for the cases below";
}

TEST(ReplaceFile, AnyFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TTempDir dir;
    const auto path = dir.Path() / "survey.qvd";
    ASSERT_EQ(Replace(path, -1), qvp::EReplaceFile::Done);
    const int total = writes;
    WriteFileBytes(path, "the survey as saved before");
    for (int failing = 0; failing < total; ++failing) {
        EXPECT_EQ(Replace(path, failing), qvp::EReplaceFile::WriteFailed) << "write " << failing << " failed";
        EXPECT_EQ(ReadFileBytes(path), "the survey as saved before") << "write " << failing << " failed";
        EXPECT_EQ(FilesIn(dir.Path()), 1U) << "write " << failing << " failed";
    }
}

// A name near the 255-byte limit is saved: its temporary's name is cut
// short to fit (never inside a UTF-8 character), and a temporary such a
// save left behind is known as its own and cleared.
TEST(ReplaceFile, ANameNearTheLimitIsSavedThroughAShortenedTemporary)
{
    std::string accented;
    for (int i = 0; i < 127; ++i) accented += "\xC3\xA9";
    struct Case {
        std::string name;
        std::size_t stemBytes;  // of the name at the start of its temporary's
    } const cases[] = {
        {std::string(235, 'w'), 235},
        {std::string(236, 'w'), 235},
        {std::string(251, 'w') + ".qvd", 235},
        {accented + "a", 234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        TTempDir dir;
        const auto path = dir.Path() / c.name;
        ASSERT_EQ(Replace(path, -1), qvp::EReplaceFile::Done);
        std::string expected;
        for (const std::string& piece : Pieces()) expected += piece;
        EXPECT_EQ(ReadFileBytes(path), expected);
        EXPECT_EQ(FilesIn(dir.Path()), 1U);
        ASSERT_EQ(Replace(path, -1), qvp::EReplaceFile::Done);
        EXPECT_EQ(FilesIn(dir.Path()), 1U);

        const std::filesystem::path stale = qvp::TemporaryNameFor(path, "Ab12Cd");
        EXPECT_EQ(stale.filename().string().rfind(c.name.substr(0, c.stemBytes) + ".saving-Ab12Cd", 0), 0u);
        EXPECT_EQ(stale.filename().string().size(), c.stemBytes + std::string(".saving-").size() + 12);
        WriteFileBytes(stale, "cut short");
        const auto other =
            dir.Path() / (c.name.substr(0, c.stemBytes - 1) + stale.filename().string().substr(c.stemBytes));
        WriteFileBytes(other, "not its own");
        EXPECT_EQ(qvp::RemoveStaleTemporaries(path), 1);
        EXPECT_FALSE(std::filesystem::exists(stale));
        EXPECT_TRUE(std::filesystem::exists(other));
    }
    // A name past the limit cannot be made: nothing is written.
    TTempDir dir;
    EXPECT_EQ(Replace(dir.Path() / std::string(256, 'w'), -1), qvp::EReplaceFile::CannotCreate);
    EXPECT_EQ(FilesIn(dir.Path()), 0U);
}

// A temporary that a killed write of the target left behind is cleared by
// the next write of that target; one that a running write holds, another
// target's and names of another pattern stay.
TEST(ReplaceFile, TheNextWriteClearsWhatAKilledWriteOfTheSameTargetLeft)
{
    TTempDir dir;
    const auto path = dir.Path() / "report.docx";
    WriteFileBytes(path, "the report before");
    const std::filesystem::path stale = qvp::TemporaryNameFor(path, "Ab12Cd");
    WriteFileBytes(stale, std::string(1 << 20, 'x'));
    const std::filesystem::path running = qvp::TemporaryNameFor(path, "Zz98Yy");
    WriteFileBytes(running, "a write still running");
    const int holder = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const std::string letters = stale.filename().string().substr(std::string("report.docx.saving-").size());
    ASSERT_EQ(letters.size(), 12u);
    // Another target's, names of another pattern, and names a person gave
    // alike: the shape of a temporary without the letters a write computes.
    std::string wrongCheck = "report.docx.saving-" + letters;
    wrongCheck.back() = wrongCheck.back() == 'a' ? 'b' : 'a';
    const std::vector<std::string> others = {"other.docx.saving-" + letters,
                                             "report.docx.saving-" + letters.substr(0, 11),
                                             "report.docx.saving-" + letters + ".txt",
                                             "report.docx.saved-" + letters,
                                             wrongCheck,
                                             "report.docx.saving-Ab12Cd",
                                             "report.docx.saving-backup",
                                             "report.docx.saving-Backup2025"};
    for (const std::string& other : others) WriteFileBytes(dir.Path() / other, "not its own");

    EXPECT_EQ(Replace(path, -1), qvp::EReplaceFile::Done);

    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_EQ(ReadFileBytes(running), "a write still running");
    for (const std::string& other : others) EXPECT_EQ(ReadFileBytes(dir.Path() / other), "not its own") << other;
    EXPECT_EQ(FilesIn(dir.Path()), 2U + others.size());
    ::close(holder);
}

// Files a person named like a temporary (a backup "<name>.saving-backup",
// six letters after the mark) are not the write's to clear: they stay, as
// they were, through every write of the target.
TEST(ReplaceFile, AWriteLeavesFilesAPersonNamedLikeItsTemporaries)
{
    TTempDir dir;
    const auto path = dir.Path() / "report.csv";
    WriteFileBytes(path, "the report before");
    const std::vector<std::string> named = {"report.csv.saving-backup", "report.csv.saving-Ab12Cd",
                                            "report.csv.saving-OLD001"};
    for (const std::string& name : named) WriteFileBytes(dir.Path() / name, "the operator's own " + name);

    for (int write = 0; write < 2; ++write) ASSERT_EQ(Replace(path, -1), qvp::EReplaceFile::Done);
    EXPECT_EQ(qvp::RemoveStaleTemporaries(path), 0);

    for (const std::string& name : named) EXPECT_EQ(ReadFileBytes(dir.Path() / name), "the operator's own " + name);
    EXPECT_EQ(FilesIn(dir.Path()), 1U + named.size());
}

// A write that fails leaves its reason in errno, and the operator's text
// names it in the system's words.
TEST(ReplaceFile, AFailedWriteSaysWhy)
{
    TTempDir dir;
    WriteFileBytes(dir.Path() / "a file", "not a folder");
    const struct {
        const char* what;
        std::filesystem::path path;
        int failing;  // the write that fails for want of room; -1 none
        qvp::EReplaceFile result;
        const char* reason;
    } cases[] = {
        {"a full disk", dir.Path() / "full.csv", 1, qvp::EReplaceFile::WriteFailed, "No space left on device"},
        {"a name too long", dir.Path() / std::string(256, 'n'), -1, qvp::EReplaceFile::CannotCreate,
         "File name too long"},
        {"no such folder", dir.Path() / "no folder" / "x.csv", -1, qvp::EReplaceFile::CannotCreate,
         "No such file or directory"},
        {"a file for a folder", dir.Path() / "a file" / "x.csv", -1, qvp::EReplaceFile::CannotCreate,
         "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        errno = 0;
        const qvp::EReplaceFile result = Replace(c.path, c.failing);
        const int reason = errno;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(qvp::UnableToWriteText(c.path.string(), result, reason),
                  "Unable to write to " + c.path.string() + ": " + c.reason + ".");
        std::error_code missing;
        EXPECT_FALSE(std::filesystem::exists(c.path, missing));
    }
    EXPECT_EQ(FilesIn(dir.Path()), 1U);
}

// A folder whose files take no lock: the temporary is never written, and
// none is left behind; the operator's text says why in the system's words.
TEST(ReplaceFile, ATemporaryThatCannotBeLockedIsNotLeftBehind)
{
    TTempDir dir;
    const auto path = dir.Path() / "out.csv";
    WriteFileBytes(path, "as it was");
    locksFail = true;
    const qvp::EReplaceFile result = qvp::ReplaceFile(path, "bytes");
    const int reason = errno;
    locksFail = false;
    EXPECT_EQ(result, qvp::EReplaceFile::CannotCreate);
    EXPECT_EQ(qvp::UnableToWriteText(path.string(), result, reason),
              "Unable to write to " + path.string() + ": No locks available.");
    EXPECT_EQ(ReadFileBytes(path), "as it was");
    EXPECT_EQ(FilesIn(dir.Path()), 1U);
}

// A folder that takes no new file: "Permission denied". Root may write
// anywhere, so there a child process gives root up and tries the write.
TEST(ReplaceFile, AFolderThatTakesNoFileSaysPermissionDenied)
{
    TTempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const auto folder = dir.Path() / "read only";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const auto path = folder / "out.csv";
    const auto attempt = [&path] {
        const qvp::EReplaceFile result = qvp::ReplaceFile(path, "bytes");
        const int reason = errno;
        return qvp::UnableToWriteText(path.string(), result, reason);
    };
    std::string told;
    if (::geteuid() != 0) {
        told = attempt();
    } else {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            const std::string text = attempt();
            ::_exit(::write(pipe[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
        }
        ::close(pipe[1]);
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            told.append(buffer, static_cast<std::size_t>(n));
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "2: root could not be given up";
    }
    EXPECT_EQ(told, "Unable to write to " + path.string() + ": Permission denied.");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}
