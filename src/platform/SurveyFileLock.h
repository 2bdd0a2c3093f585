#pragma once
// Which running program writes a survey file: an exclusive flock() on a lock
// file beside it, "<survey file>.lock", holding the holder's process id and
// a line that marks it as a lock this program made (LockMark). A name too
// long for ".lock" after it has a shorter lock name (LockPathFor).
// Beside the file, so every program that can write the file sees the lock,
// whatever its runtime folder (another login of the same user, su, ssh); a
// file of its own, as saves replace the survey file by a rename and a lock
// on the file itself would go with the old file. Two instances of the
// program on one survey file would otherwise overwrite each other's saves.
//
// Every write of a survey file holds a claim for the write; the running
// survey's file is claimed for as long as the survey runs (`Process()`). One
// lock file per survey file per process, shared by this process's claims of
// it: it is let go, and removed, once the last claim ends. The system drops
// the lock when the holder dies; the empty-but-for-the-id file left then is
// taken again by the next claim, and removed by RemoveUnheld. The lock file
// sits in the operator's folder, where it can be removed (or the folder
// removed and made again) while held: each claim of a file this process
// holds checks that its lock is on the file at the path still, and takes the
// lock there again when it is not, which fails while another program holds it.
//
// A lock file is written, taken over or removed only when this program made
// it (its mark, or an empty or id-only file a holder or an earlier version
// left); any other file of that name is left as it is.
#include <mutex>
#include <string>

namespace qvp {

class TSurveyFileLock {
public:
    enum class EClaim {
        Held,           // the claim holds the file's lock
        HeldElsewhere,  // another process does: `holder` names it
        HeldHere,       // this process's survey does, and the claim asked for the file alone
        SavingHere,     // only a save of this process in progress does, and the claim asked for the file alone
        Failed,         // no lock could be taken (`reason`), such as in a folder that takes no file
    };

    // How a claim shares the lock with this process's other claims of the file.
    enum class EShare {
        WithThisProcess,  // the survey's own writes: one more claim of a lock this process holds
        Alone,            // any other document: refused while anyone, this process included, holds it
    };

    // One claim of a survey file's lock; the lock is held while any claim of
    // the file in this process holds it.
    class TClaim {
    public:
        TClaim() = default;
        ~TClaim() { Release(); }
        TClaim(TClaim&& other) noexcept;
        TClaim& operator=(TClaim&& other) noexcept;
        TClaim(const TClaim&) = delete;
        TClaim& operator=(const TClaim&) = delete;
        // The lock file held, "" when none.
        const std::string& LockPath() const { return lockPath_; }
        void Release();

    private:
        friend class TSurveyFileLock;
        std::string lockPath_;
        bool survey_ = false;  // the survey's claim (TSurveyFileLock::Claim), not a save's
    };

    // Takes the lock of `surveyFile` into `claim` in one step (what `claim`
    // held before is let go). `holder` as the operator reads it: "QVSoftware
    // (process 1234)", or "another program" when the holder did not say who
    // it is yet.
    static EClaim ClaimFile(const std::string& surveyFile, EShare share, TClaim& claim, std::string& holder,
                            std::string& reason);

    // The lock a write of `target` by any other writer (an export, a report,
    // a log) takes: a free lock of this program's beside it, which a holder
    // that ended left, is taken into `claim` for the write (so no survey
    // starts on it meanwhile) and removed after it; none is taken where no
    // lock file stands or the one there is not this program's (it is left
    // untouched). Refused: HeldHere or SavingHere while this process's
    // survey or save holds the file; HeldElsewhere while another process
    // holds the lock file flock()ed, whoever made it; Failed when the lock
    // file cannot be read. `reason` then says why, as the operator reads it
    // after "Unable to write to <target>: ".
    static EClaim ClaimForWrite(const std::string& target, TClaim& claim, std::string& reason);
    // Why ClaimForWrite would refuse a write of `target` now ("" when it
    // would not), taking nothing.
    static std::string WriteRefusal(const std::string& target);

    // The line after the holder's id that marks a lock file as this program's.
    static constexpr const char* LockMark = "survey file lock of the Quovane survey program\n";

    // The process's one: the survey file it surveys into.
    static TSurveyFileLock& Process();

    TSurveyFileLock() = default;
    TSurveyFileLock(const TSurveyFileLock&) = delete;
    TSurveyFileLock& operator=(const TSurveyFileLock&) = delete;
    // Whether `surveyFile` is the file held (its lock file the one this holds).
    bool Holds(const std::string& surveyFile);

    // Holds `surveyFile` (shared with this process's saves of it) in place of
    // the one held before, which is let go; the one held stays when the claim
    // fails. Claiming the file held again checks its lock as any claim does.
    EClaim Claim(const std::string& surveyFile, std::string& holder, std::string& reason);
    void Release();
    // The lock file of a survey file: beside it, after its full path (links
    // in the folders and a link at the file resolved): "<name>.lock", or,
    // where that would pass the longest name a folder takes, the name cut
    // short with a hash of the whole name after it.
    static std::string LockPathFor(const std::string& surveyFile);
    // Removes the lock file a holder that died left beside `surveyFile`; one
    // held, by any process, stays.
    static void RemoveUnheld(const std::string& surveyFile);

private:
    static EClaim OtherWrite(const std::string& target, bool take, TClaim& claim, std::string& reason);
    static EClaim Take(const std::string& surveyFile, EShare share, bool survey, TClaim& claim, std::string& holder,
                       std::string& reason);

    std::mutex mutex_;
    TClaim claim_;
};

}  // namespace qvp
