// A file replaced from pieces, with one write to it failing: the old file
// must stay as it was, whichever write fails and whether or not the writes
// after it succeed (a disk that is full for a moment).
#include <sys/syscall.h>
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
        {std::string(241, 'w'), 241},
        {std::string(242, 'w'), 241},
        {std::string(251, 'w') + ".qvd", 241},
        {accented + "a", 240},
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

        const auto stale = dir.Path() / (c.name.substr(0, c.stemBytes) + ".saving-Ab12Cd");
        WriteFileBytes(stale, "cut short");
        const auto other = dir.Path() / (c.name.substr(0, c.stemBytes - 1) + ".saving-Ab12Cd");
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
