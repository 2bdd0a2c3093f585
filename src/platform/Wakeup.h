#pragma once
// A flag that other threads raise to wake one that waits on descriptors: an
// eventfd, readable from Signal() until Clear(). A waiter watches it in the
// same poll() as a port or a socket, so it sleeps until either has
// something. Clear before looking at the state the flag stands for, then
// wait: a Signal() between the look and the wait still wakes it.
#include <cstddef>

struct pollfd;

namespace qvp {

class TWakeup {
public:
    // Throws std::system_error when the system gives no eventfd.
    TWakeup();
    ~TWakeup();
    TWakeup(const TWakeup&) = delete;
    TWakeup& operator=(const TWakeup&) = delete;

    // Any thread (also a signal handler): raises the flag.
    void Signal();
    // Lowers the flag; true when it was raised.
    bool Clear();
    bool IsSignalled() const;
    // Blocks until the flag is raised (it stays raised).
    void Wait() const;
    // The same for at most `ms` milliseconds of real time; true when raised.
    bool WaitMs(int ms) const;
    int Descriptor() const { return fd_; }
    // Waits as poll() does on `fds` and on this flag for at most `realNs` of
    // real time (negative: no limit). Returns how many of `fds` have events
    // (their revents set; 0 when only the flag was raised or the time ran
    // out), -1 on an error (errno).
    int PollWith(pollfd* fds, std::size_t count, double realNs) const;

private:
    int fd_ = -1;
};

}  // namespace qvp
