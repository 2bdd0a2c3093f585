#pragma once
// A flag that other threads raise to wake one that waits on descriptors: an
// eventfd, readable from Signal() until Clear(). A waiter watches it in the
// same poll() as a port or a socket, so it sleeps until either has
// something. Clear before looking at the state the flag stands for, then
// wait: a Signal() between the look and the wait still wakes it.
#include <cstddef>
#include <cstdint>
#include <functional>

struct pollfd;
struct timespec;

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
    // The same for at most `ms` milliseconds of real time (negative: no
    // limit); true when raised.
    bool WaitMs(int ms) const;
    int Descriptor() const { return fd_; }
    // Waits as poll() does on `fds` and on this flag for at most `realNs` of
    // real time (negative: no limit). Returns how many of `fds` have events
    // (their revents set; 0 when only the flag was raised or the time ran
    // out), -1 on an error (errno). A signal that interrupts it does not
    // lengthen it: the limit is one deadline for the whole wait.
    int PollWith(pollfd* fds, std::size_t count, double realNs) const;

    // What a wait asks of the system, for a test to stand in for: the time
    // now on a steady clock, in nanoseconds, and one ppoll() without a mask.
    struct TPollSystem {
        std::function<std::int64_t()> NowNs;
        std::function<int(pollfd* fds, std::size_t count, const timespec* limit)> Poll;
    };
    int PollWith(pollfd* fds, std::size_t count, double realNs, const TPollSystem& system) const;

private:
    int fd_ = -1;
};

}  // namespace qvp
