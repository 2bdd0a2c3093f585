#pragma once
// A lock file's flock() as another program meets it: whether it is held,
// and a holder. flock() locks belong to an open file description, so one
// opened here is another program's to this process's own.
#include <sys/types.h>

#include <string>

// For the file open at `fd`: true when another open file holds its lock. A
// free lock is taken by the try and goes when `fd` is closed.
bool FlockHeldElsewhere(int fd);
// For the file at `path`; false when there is none.
bool LockFileHeld(const std::string& path);

// Another program's lock of the file at `path`: taken when free, made when
// missing, with `pid` written as a holder writes its own; removed as a
// holder removes it when let go.
class TLockFileHolder {
public:
    TLockFileHolder(const std::string& path, pid_t pid);
    ~TLockFileHolder() { LetGo(); }
    TLockFileHolder(const TLockFileHolder&) = delete;
    TLockFileHolder& operator=(const TLockFileHolder&) = delete;
    bool Locked() const { return locked_; }
    void LetGo();

private:
    std::string path_;
    int fd_ = -1;
    bool locked_ = false;
};
