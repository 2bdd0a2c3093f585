#include "platform/SurveyFileLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SurveyProgramSocket.h"

namespace qvp {

namespace {

// A lock that is already held by another process tells its process id.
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

bool SameFile(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

TSurveyFileLock& TSurveyFileLock::Process()
{
    static TSurveyFileLock lock;
    return lock;
}

TSurveyFileLock::~TSurveyFileLock() { Release(); }

std::string TSurveyFileLock::LockPathFor(const std::string& surveyFile)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(surveyFile, ec), ec);
    if (full.empty()) full = surveyFile;
    // FNV-1a of the full path: a short name that fits any folder.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : full.string()) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[40];
    std::snprintf(name, sizeof(name), "survey-%016llx.lock", static_cast<unsigned long long>(hash));
    return (std::filesystem::path(SurveyProgramSocketFolder()) / name).string();
}

TSurveyFileLock::EClaim TSurveyFileLock::Claim(const std::string& surveyFile, std::string& holder,
                                                std::string& reason)
{
    const std::string path = LockPathFor(surveyFile);
    std::lock_guard<std::mutex> guard(mutex_);
    if (fd_ >= 0 && path == lockPath_) return EClaim::Held;
    const std::string folder = SurveyProgramSocketFolder();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = "no folder " + folder + ": " + std::strerror(errno);
        return EClaim::Failed;
    }
    if (!IsPrivateFolder(folder, reason)) return EClaim::Failed;
    // A holder removes the file as it lets go: a lock taken on a file that
    // is no longer the one at the path is worth nothing, so look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            reason = "cannot open " + path + ": " + std::strerror(errno);
            return EClaim::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) holder = SurveyLockHolderName(fd);
            else reason = "cannot lock " + path + ": " + std::strerror(error);
            ::close(fd);
            return error == EWOULDBLOCK ? EClaim::HeldElsewhere : EClaim::Failed;
        }
        if (!SameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            reason = "cannot write " + path + ": " + std::strerror(errno);
            ::unlink(path.c_str());
            ::close(fd);
            return EClaim::Failed;
        }
        ReleaseLocked();
        fd_ = fd;
        lockPath_ = path;
        return EClaim::Held;
    }
    reason = "cannot lock " + path + ": the file keeps being replaced";
    return EClaim::Failed;
}

void TSurveyFileLock::Release()
{
    std::lock_guard<std::mutex> guard(mutex_);
    ReleaseLocked();
}

void TSurveyFileLock::ReleaseLocked()
{
    if (fd_ < 0) return;
    // Removed while still locked, so no one can take a lock on it meanwhile.
    ::unlink(lockPath_.c_str());
    ::close(fd_);
    fd_ = -1;
    lockPath_.clear();
}

}  // namespace qvp
