// The survey-file lock beside the file, when its lock file is taken away
// while it is held: by a cleanup, a file manager, or the folder removed and
// made again. Another program's lock is one taken through another open file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
        const std::string mine = std::to_string(::getpid()) + "\n";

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

}  // namespace
