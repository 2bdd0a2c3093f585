#include "platform/SurveyFileLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LockFile.h"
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
    int fd = -1;
    switch (LockFileAt(path, fd, reason)) {
    case ELockFile::Busy:
        holder = SurveyLockHolderName(fd);
        ::close(fd);
        return EClaim::HeldElsewhere;
    case ELockFile::Failed: return EClaim::Failed;
    case ELockFile::Locked: break;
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

bool TSurveyFileLock::Holds(const std::string& surveyFile)
{
    const std::string path = LockPathFor(surveyFile);
    std::lock_guard<std::mutex> guard(mutex_);
    return fd_ >= 0 && path == lockPath_;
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
