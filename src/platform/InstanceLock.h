#pragma once
// The survey program's guard against a second copy of itself: an exclusive
// flock() on the lock file "ZD4KClientSoftwareMX" in $XDG_RUNTIME_DIR (else in
// the user's own private folder of the hand-back socket). The lock is held
// until the object goes, so the system drops it when the holder dies, however
// it dies; a holder that lets go removes the file.
#include <string>

namespace qvp {

class TInstanceLock {
public:
    static constexpr const char* LockName = "ZD4KClientSoftwareMX";

    TInstanceLock() = default;
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    static std::string LockPath();
    // True when this process now holds the lock (or already did). False when
    // another process holds it, or, with `reason`, when the file could not
    // be opened.
    bool TryAcquire(std::string& reason);
    bool IsHeld() const { return fd_ >= 0; }
    void Release();

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace qvp
