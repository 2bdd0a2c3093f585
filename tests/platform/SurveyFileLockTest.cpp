// The survey-file lock beside the file, when its lock file is taken away
// while it is held: by a cleanup, a file manager, or the folder removed and
// made again. Another program's lock is one taken through another open file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ReplaceFile.h"
#include "platform/SurveyFileLock.h"
#include "tests/support/LockFileProbe.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using EClaim = qvp::TSurveyFileLock::EClaim;
using EShare = qvp::TSurveyFileLock::EShare;

// The running survey holds its file, and a save of it is in progress; the
// lock file goes. Nobody else there: the next claims take the lock again
// at the path. Another program that took it meanwhile: the survey's next
// claim and its next save are refused with that program named, and its lock
// file stays when the survey lets go.
TEST(SurveyFileLock, ALockFileTakenAwayWhileHeldIsTakenAgainOrTheClaimIsRefused)
{
    struct TCase {
        const char* name;
        bool folderRemade;
        bool otherTakesIt;
    };
    for (const TCase& c : {TCase{"lock file removed", false, false}, TCase{"folder remade", true, false},
                           TCase{"lock file removed, another takes it", false, true},
                           TCase{"folder remade, another takes it", true, true}}) {
        SCOPED_TRACE(c.name);
        TTempDir folder;
        const fs::path surveys = folder.Path() / "Surveys";
        fs::create_directories(surveys);
        const std::string survey = (surveys / "Well 7.qvd").string();
        const std::string lockPath = qvp::TSurveyFileLock::LockPathFor(survey);
        const std::string mine = std::to_string(::getpid()) + "\n" + qvp::TSurveyFileLock::LockMark;

        qvp::TSurveyFileLock running;
        qvp::TSurveyFileLock::TClaim save;
        std::string holder, reason;
        ASSERT_EQ(running.Claim(survey, holder, reason), EClaim::Held) << reason;
        ASSERT_EQ(qvp::TSurveyFileLock::ClaimFile(survey, EShare::WithThisProcess, save, holder, reason), EClaim::Held)
            << reason;
        if (c.folderRemade) {
            fs::remove_all(surveys);
            fs::create_directories(surveys);
        } else {
            fs::remove(lockPath);
        }

        if (!c.otherTakesIt) {
            ASSERT_EQ(running.Claim(survey, holder, reason), EClaim::Held) << reason;
            EXPECT_TRUE(LockFileHeld(lockPath));
            EXPECT_EQ(ReadFileBytes(lockPath), mine);
            // The save's next claim shares the lock taken again.
            qvp::TSurveyFileLock::TClaim next;
            EXPECT_EQ(qvp::TSurveyFileLock::ClaimFile(survey, EShare::WithThisProcess, next, holder, reason),
                      EClaim::Held)
                << reason;
            next.Release();
            save.Release();
            EXPECT_TRUE(LockFileHeld(lockPath));
            running.Release();
            EXPECT_FALSE(fs::exists(lockPath));
            continue;
        }

        TLockFileHolder other(lockPath, ::getpid());
        ASSERT_TRUE(other.Locked());
        const std::string named = "(process " + std::to_string(::getpid()) + ")";
        holder.clear();
        EXPECT_EQ(running.Claim(survey, holder, reason), EClaim::HeldElsewhere) << reason;
        EXPECT_NE(holder.find(named), std::string::npos) << holder;
        holder.clear();
        qvp::TSurveyFileLock::TClaim next;
        EXPECT_EQ(qvp::TSurveyFileLock::ClaimFile(survey, EShare::WithThisProcess, next, holder, reason),
                  EClaim::HeldElsewhere)
            << reason;
        EXPECT_NE(holder.find(named), std::string::npos) << holder;
        EXPECT_TRUE(next.LockPath().empty());
        // Letting go of what the lock file's loss left does not take the other's.
        save.Release();
        running.Release();
        EXPECT_TRUE(fs::exists(lockPath));
        EXPECT_TRUE(LockFileHeld(lockPath));

        // Once the other is done, the survey claims its file again.
        other.LetGo();
        ASSERT_EQ(running.Claim(survey, holder, reason), EClaim::Held) << reason;
        EXPECT_TRUE(LockFileHeld(lockPath));
        EXPECT_EQ(ReadFileBytes(lockPath), mine);
        running.Release();
        EXPECT_FALSE(fs::exists(lockPath));
    }
}

// A survey file named with up to the longest name a folder takes is claimed
// and written like any other: its lock file's name fits in the folder (cut
// short with a hash of the whole name where "<name>.lock" would not), names
// that fit keep "<name>.lock", and two long names that differ only at their
// end have locks of their own.
TEST(SurveyFileLock, ASurveyFileWithTheLongestNameIsClaimedAndWritten)
{
    TTempDir folder;
    for (const std::size_t bytes : {245u, 250u, 251u, 253u, 255u}) {
        SCOPED_TRACE(bytes);
        // "é" is two bytes: a cut may not fall inside it.
        std::string name;
        while (name.size() + 4 + 3 <= bytes) name += name.size() % 7 == 0 ? "\xc3\xa9" : "w";
        name += std::string(bytes - 4 - name.size(), 'x') + ".qvd";
        ASSERT_EQ(name.size(), bytes);
        const std::string survey = (folder.Path() / name).string();
        std::string other = survey;
        other[other.size() - 5] = 'y';

        const std::string lockPath = qvp::TSurveyFileLock::LockPathFor(survey);
        EXPECT_LE(fs::path(lockPath).filename().string().size(), 255u);
        EXPECT_EQ(fs::path(lockPath).parent_path(), folder.Path());
        if (bytes + 5 <= 255) {
            EXPECT_EQ(lockPath, survey + ".lock");
        }
        EXPECT_NE(qvp::TSurveyFileLock::LockPathFor(other), lockPath);
        EXPECT_EQ(qvp::TSurveyFileLock::LockPathFor(survey), lockPath);

        qvp::TSurveyFileLock::TClaim claim;
        std::string holder, reason;
        ASSERT_EQ(qvp::TSurveyFileLock::ClaimFile(survey, EShare::WithThisProcess, claim, holder, reason), EClaim::Held)
            << reason;
        EXPECT_TRUE(LockFileHeld(lockPath));
        ASSERT_EQ(qvp::ReplaceClaimedFile(survey, [](const qvp::TByteSink& sink) { sink("{}"); }),
                  qvp::EReplaceFile::Done);
        EXPECT_EQ(ReadFileBytes(survey), "{}");
        claim.Release();
        EXPECT_FALSE(fs::exists(lockPath));
        // Another writer meets it as the lock of that file.
        qvp::TSurveyFileLock running;
        ASSERT_EQ(running.Claim(survey, holder, reason), EClaim::Held) << reason;
        EXPECT_EQ(qvp::ReplaceFile(survey, "[]"), qvp::EReplaceFile::SurveyFile);
        EXPECT_EQ(qvp::ReplaceFile(other, "[]"), qvp::EReplaceFile::Done);
        running.Release();
        fs::remove(survey);
        fs::remove(other);
    }
}

// A file of another program that has a survey lock's name ("data.csv.lock")
// is never written, taken or removed: an export to "data.csv" goes on beside
// it (or, while that program holds it locked, is refused naming what holds
// it), and a survey claim of "data.csv" is refused. A lock file this program
// left when it ended is taken for the write and removed after it. A write
// refused for this program's own survey says so, also once the survey stopped.
TEST(SurveyFileLock, WritersTakeOnlyTheirOwnLockFilesAndSayWhatHoldsAFile)
{
    const std::string dead = "999999999\n" + std::string(qvp::TSurveyFileLock::LockMark);
    struct TCase {
        const char* name;
        std::string lockText;  // what stands beside the target
        bool lockedElsewhere;
        qvp::EReplaceFile written;
        bool lockStays;    // untouched, as it was
        const char* told;  // how the refusal of the write begins
    };
    const std::vector<TCase> cases = {
        {"another program's lock file", "pid 12 of another program\n", false, qvp::EReplaceFile::Done, true, ""},
        {"another program's lock file, held", "pid 12 of another program\n", true, qvp::EReplaceFile::SurveyFile, true,
         "it is in use by another program, which holds "},
        {"this program's lock, its holder ended", dead, false, qvp::EReplaceFile::Done, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir folder;
        const std::string target = (folder.Path() / "data.csv").string();
        const std::string lockPath = qvp::TSurveyFileLock::LockPathFor(target);
        WriteFileBytes(lockPath, c.lockText);
        int otherFd = -1;
        if (c.lockedElsewhere) {
            otherFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(otherFd, LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EQ(qvp::ReplaceFile(target, "a,b\n"), c.written);
        if (c.written == qvp::EReplaceFile::Done) {
            EXPECT_EQ(ReadFileBytes(target), "a,b\n");
        } else {
            EXPECT_FALSE(fs::exists(target));
            const std::string text = qvp::UnableToWriteText(target, c.written);
            EXPECT_EQ(text.rfind("Unable to write to " + target + ": " + c.told, 0), 0u) << text;
        }
        EXPECT_EQ(fs::exists(lockPath), c.lockStays);
        if (c.lockStays) {
            EXPECT_EQ(ReadFileBytes(lockPath), c.lockText);
        }
        if (c.lockText != dead) {
            // Nor does a survey's claim of the file take it.
            qvp::TSurveyFileLock::TClaim claim;
            std::string holder, reason;
            EXPECT_NE(qvp::TSurveyFileLock::ClaimFile(target, EShare::WithThisProcess, claim, holder, reason),
                      EClaim::Held);
            EXPECT_EQ(ReadFileBytes(lockPath), c.lockText);
        }
        if (otherFd >= 0) ::close(otherFd);
    }

    // This program's survey holds the file, running or stopped alike.
    TTempDir folder;
    const std::string survey = (folder.Path() / "Well 7.qvd").string();
    qvp::TSurveyFileLock running;
    std::string holder, reason;
    ASSERT_EQ(running.Claim(survey, holder, reason), EClaim::Held) << reason;
    EXPECT_EQ(qvp::ReplaceFile(survey, "a,b\n"), qvp::EReplaceFile::SurveyFile);
    EXPECT_EQ(qvp::UnableToWriteText(survey, qvp::EReplaceFile::SurveyFile),
              "Unable to write to " + survey + ": it is the survey file this program saves its survey into.");
    running.Release();
    EXPECT_EQ(qvp::ReplaceFile(survey, "a,b\n"), qvp::EReplaceFile::Done);
}

}  // namespace
