#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // A holder removes the file as it lets go: a lock taken on a file that
    // is no longer the one at the path is worth nothing, so look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            reason = "cannot open " + path + ": " + std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error != EWOULDBLOCK) reason = "cannot lock " + path + ": " + std::strerror(error);
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            path_ = path;
            return true;
        }
        ::close(fd);
    }
    reason = "cannot lock " + path + ": the file keeps being replaced";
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
