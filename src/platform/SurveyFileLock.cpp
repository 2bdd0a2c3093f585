#include "platform/SurveyFileLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LockFile.h"

namespace qvp {

namespace {

// A lock already held by another process tells its process id.
std::string SurveyLockHolderName(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
    long pid = 0;
    if (n <= 0 || std::sscanf(text, "%ld", &pid) != 1 || pid <= 0) return "another program";
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, name);
    const std::string process = "process " + std::to_string(pid);
    return name.empty() ? process : name + " (" + process + ")";
}

// The lock files this process holds, each with the number of its claims.
// Claims are taken and let go under the one mutex, so a claim never meets
// this process's own lock as another's. Never destroyed: claims held in
// objects of static duration end after it otherwise.
struct THeldLocks {
    struct THeld {
        int fd = -1;
        int claims = 0;
        int surveys = 0;  // of the claims, the survey's
    };
    std::mutex mutex;
    std::map<std::string, THeld> held;
};

THeldLocks& HeldLocks()
{
    static THeldLocks* const locks = new THeldLocks;
    return *locks;
}

// Takes the lock at `path` into `fd` and writes this process's id into it.
TSurveyFileLock::EClaim LockAndSign(const std::string& path, int& fd, std::string& holder, std::string& reason)
{
    switch (LockFileAt(path, fd, reason)) {
        case ELockFile::Busy:
            holder = SurveyLockHolderName(fd);
            ::close(fd);
            return TSurveyFileLock::EClaim::HeldElsewhere;
        case ELockFile::Failed: return TSurveyFileLock::EClaim::Failed;
        case ELockFile::Locked: break;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(path.c_str());
        ::close(fd);
        return TSurveyFileLock::EClaim::Failed;
    }
    return TSurveyFileLock::EClaim::Held;
}

}  // namespace

TSurveyFileLock::TClaim::TClaim(TClaim&& other) noexcept
        : lockPath_(std::exchange(other.lockPath_, {})), survey_(std::exchange(other.survey_, false))
{
}

TSurveyFileLock::TClaim& TSurveyFileLock::TClaim::operator=(TClaim&& other) noexcept
{
    if (this != &other) {
        Release();
        lockPath_ = std::exchange(other.lockPath_, {});
        survey_ = std::exchange(other.survey_, false);
    }
    return *this;
}

void TSurveyFileLock::TClaim::Release()
{
    if (lockPath_.empty()) return;
    THeldLocks& locks = HeldLocks();
    std::lock_guard<std::mutex> guard(locks.mutex);
    const auto held = locks.held.find(lockPath_);
    if (held != locks.held.end()) {
        if (survey_) --held->second.surveys;
        if (--held->second.claims == 0) {
            // Removed while still locked, so no one can take a lock on it
            // meanwhile; a file at the path that is not the one held (its own
            // was removed) may be another program's lock, and stays.
            if (IsFileAtPath(held->second.fd, lockPath_)) ::unlink(lockPath_.c_str());
            ::close(held->second.fd);
            locks.held.erase(held);
        }
    }
    lockPath_.clear();
    survey_ = false;
}

TSurveyFileLock::EClaim TSurveyFileLock::ClaimFile(const std::string& surveyFile, EShare share, TClaim& claim,
                                                   std::string& holder, std::string& reason)
{
    return Take(surveyFile, share, false, claim, holder, reason);
}

TSurveyFileLock::EClaim TSurveyFileLock::Take(const std::string& surveyFile, EShare share, bool survey, TClaim& claim,
                                              std::string& holder, std::string& reason)
{
    const std::string path = LockPathFor(surveyFile);
    TClaim taken;
    {
        THeldLocks& locks = HeldLocks();
        std::lock_guard<std::mutex> guard(locks.mutex);
        if (const auto found = locks.held.find(path); found != locks.held.end()) {
            THeldLocks::THeld& held = found->second;
            if (share == EShare::Alone) {
                holder = SurveyLockHolderName(held.fd);
                return held.surveys > 0 ? EClaim::HeldHere : EClaim::SavingHere;
            }
            // The lock file held was removed or replaced: its lock keeps no
            // one out, so the one at the path is taken in its place.
            if (!IsFileAtPath(held.fd, path)) {
                int fd = -1;
                if (const EClaim retaken = LockAndSign(path, fd, holder, reason); retaken != EClaim::Held)
                    return retaken;
                ::close(held.fd);
                held.fd = fd;
            }
            ++held.claims;
            if (survey) ++held.surveys;
        } else {
            int fd = -1;
            if (const EClaim claimed = LockAndSign(path, fd, holder, reason); claimed != EClaim::Held) return claimed;
            locks.held[path] = {fd, 1, survey ? 1 : 0};
        }
        taken.lockPath_ = path;
        taken.survey_ = survey;
    }
    // Outside the mutex: what `claim` held is let go under it.
    claim = std::move(taken);
    return EClaim::Held;
}

TSurveyFileLock& TSurveyFileLock::Process()
{
    static TSurveyFileLock lock;
    return lock;
}

bool TSurveyFileLock::Holds(const std::string& surveyFile)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return !claim_.LockPath().empty() && claim_.LockPath() == LockPathFor(surveyFile);
}

std::string TSurveyFileLock::LockPathFor(const std::string& surveyFile)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(surveyFile, ec), ec);
    if (full.empty()) full = surveyFile;
    return full.string() + ".lock";
}

TSurveyFileLock::EClaim TSurveyFileLock::Claim(const std::string& surveyFile, std::string& holder,
                                                std::string& reason)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Also the file held: one more claim of it checks its lock, and the one held is let go.
    TClaim next;
    const EClaim claimed = Take(surveyFile, EShare::WithThisProcess, true, next, holder, reason);
    if (claimed == EClaim::Held) claim_ = std::move(next);
    return claimed;
}

void TSurveyFileLock::Release()
{
    std::lock_guard<std::mutex> guard(mutex_);
    claim_.Release();
}

void TSurveyFileLock::RemoveUnheld(const std::string& surveyFile)
{
    const std::string path = LockPathFor(surveyFile);
    THeldLocks& locks = HeldLocks();
    std::lock_guard<std::mutex> guard(locks.mutex);
    if (locks.held.contains(path)) return;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat held {}, named {};
    // Only the regular file still at the path, taken as a claim takes it.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace qvp
