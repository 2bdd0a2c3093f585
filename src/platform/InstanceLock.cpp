#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LockFile.h"
#include "platform/SurveyProgramSocket.h"

namespace qvp {

TInstanceLock::~TInstanceLock() { Release(); }

std::string TInstanceLock::LockPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return (std::filesystem::path(runtime) / LockName).string();
    return (std::filesystem::path(SurveyProgramSocketFolder()) / LockName).string();
}

bool TInstanceLock::TryAcquire(std::string& reason)
{
    if (fd_ >= 0) return true;
    const std::string path = LockPath();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The fallback folder is made private, as the socket's is; a runtime
    // folder is the system's own.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = "no folder " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    int fd = -1;
    switch (LockFileAt(path, fd, reason)) {
    case ELockFile::Locked:
        fd_ = fd;
        path_ = path;
        return true;
    case ELockFile::Busy: ::close(fd); return false;
    case ELockFile::Failed: return false;
    }
    return false;
}

void TInstanceLock::Release()
{
    if (fd_ < 0) return;
    // Removed while still locked, so no one can take a lock on it meanwhile.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace qvp
