/*
 * Tests and takes flock() locks through descriptors opened for the purpose, and removes the lock
 * file on letting go.
 */
#include "tests/support/LockFileProbe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

// Only EWOULDBLOCK counts as held; another error gives false.
bool FlockHeldElsewhere(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK; }

bool LockFileHeld(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = FlockHeldElsewhere(fd);
    ::close(fd);
    return held;
}

TLockFileHolder::TLockFileHolder(const std::string& path, pid_t pid) : path_(path)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const std::string text = std::to_string(pid) + "\n";
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0 &&
              ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void TLockFileHolder::LetGo()
{
    if (fd_ < 0) return;
    // Unlinked before the close drops the lock, so the name removed cannot be a file that a later
    // holder has locked.
    if (locked_) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}
