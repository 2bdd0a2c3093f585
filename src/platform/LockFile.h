#pragma once
// An exclusive flock() on a lock file, taken without waiting: the file is
// made when missing (mode 0600, a link at its place refused). A holder
// removes its lock file as it lets go, so a lock taken on a file that is no
// longer the one at the path is worth nothing and is taken again.
#include <string>

namespace qvp {

enum class ELockFile {
    Locked,  // `fd` holds the lock
    Busy,    // another open file holds it; `fd` is open on the file (to read it), the caller closes it
    Failed,  // `reason` says why
};

ELockFile LockFileAt(const std::string& path, int& fd, std::string& reason);

// Whether the file open at `fd` is the one at `path` now (no link followed).
bool IsFileAtPath(int fd, const std::string& path);

}  // namespace qvp
