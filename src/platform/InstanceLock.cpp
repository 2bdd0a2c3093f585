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
    fd_ = fd;
    return true;
}

void TInstanceLock::Release()
{
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace qvp
