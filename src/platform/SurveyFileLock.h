#pragma once
// Which running program writes a survey file: an exclusive flock() on a lock
// file named after the survey file's full path, in the survey program's
// private folder (SurveyProgramSocketFolder), holding the holder's process
// id. Two instances of the program on one survey file would otherwise
// overwrite each other's saves. A process holds at most one such lock, its
// current survey file's: claiming another file lets the first go. The
// system drops the lock when the holder dies; a holder that lets go removes
// the file.
#include <mutex>
#include <string>

namespace qvp {

class TSurveyFileLock {
public:
    enum class EClaim {
        Held,           // this process holds the file's lock (now or already)
        HeldElsewhere,  // another process does: `holder` names it
        Failed,         // no lock could be taken (`reason`); nothing is known
    };

    // The process's one.
    static TSurveyFileLock& Process();

    TSurveyFileLock() = default;
    ~TSurveyFileLock();
    TSurveyFileLock(const TSurveyFileLock&) = delete;
    TSurveyFileLock& operator=(const TSurveyFileLock&) = delete;

    // `holder` as the operator reads it: "QVSoftware (process 1234)", or
    // "another program" when the holder did not say who it is yet.
    EClaim Claim(const std::string& surveyFile, std::string& holder, std::string& reason);
    void Release();
    // Whether this one holds the lock of `surveyFile`.
    bool Holds(const std::string& surveyFile);
    // The lock file of a survey file (its full path, links in the folders
    // resolved, decides).
    static std::string LockPathFor(const std::string& surveyFile);

private:
    void ReleaseLocked();

    std::mutex mutex_;
    int fd_ = -1;
    std::string lockPath_;
};

}  // namespace qvp
