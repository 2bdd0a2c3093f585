/*
 * Takes an flock() without waiting, then checks that the locked file is still the one the path
 * names. On Locked and Busy the open descriptor passes to the caller; on Failed `fd` stays -1.
 */
#include "platform/LockFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvp {

bool IsFileAtPath(int fd, const std::string& path)
{
    // Device and inode together identify a file, so one recreated under the same name does not
    // match the one held open.
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

ELockFile LockFileAt(const std::string& path, int& fd, std::string& reason)
{
    fd = -1;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int opened = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (opened < 0) {
            reason = "cannot open " + path + ": " + std::strerror(errno);
            return ELockFile::Failed;
        }
        if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
            // Kept first, since close() may change errno before the reason is written.
            const int error = errno;
            if (error == EWOULDBLOCK) {
                fd = opened;
                return ELockFile::Busy;
            }
            ::close(opened);
            reason = "cannot lock " + path + ": " + std::strerror(error);
            return ELockFile::Failed;
        }
        if (IsFileAtPath(opened, path)) {
            fd = opened;
            return ELockFile::Locked;
        }
        ::close(opened);
    }
    reason = "cannot lock " + path + ": the file keeps being replaced";
    return ELockFile::Failed;
}

}  // namespace qvp
