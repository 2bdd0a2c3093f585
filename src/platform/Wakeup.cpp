#include "platform/Wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <vector>

namespace qvp {

namespace {

std::int64_t SteadyNowNs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

int SystemPoll(pollfd* watched, std::size_t count, const timespec* limit)
{
    return ::ppoll(watched, static_cast<nfds_t>(count), limit, nullptr);
}

}  // namespace

TWakeup::TWakeup() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

TWakeup::~TWakeup() { ::close(fd_); }

void TWakeup::Signal()
{
    const std::uint64_t one = 1;
    // Only fails when the counter would overflow: it is raised then anyway.
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

bool TWakeup::Clear()
{
    std::uint64_t count = 0;
    return ::read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

bool TWakeup::IsSignalled() const
{
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

void TWakeup::Wait() const
{
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

bool TWakeup::WaitMs(int ms) const
{
    (void)PollWith(nullptr, 0, ms < 0 ? -1.0 : static_cast<double>(ms) * 1e6);
    return IsSignalled();
}

int TWakeup::PollWith(pollfd* fds, std::size_t count, double realNs) const
{
    static const TPollSystem system{SteadyNowNs, SystemPoll};
    return PollWith(fds, count, realNs, system);
}

int TWakeup::PollWith(pollfd* fds, std::size_t count, double realNs, const TPollSystem& system) const
{
    // One deadline for the whole wait: after a signal only the time left is
    // waited, so a stream of signals cannot keep it waiting. A century stands
    // for longer limits.
    constexpr double LongestNs = 100.0 * 365 * 24 * 3600 * 1e9;
    const bool limited = realNs >= 0.0;
    const std::int64_t deadline =
        limited ? system.NowNs() + static_cast<std::int64_t>(std::ceil(std::min(realNs, LongestNs))) : 0;
    // The caller's descriptors and this flag's, on the stack for the usual few.
    std::array<pollfd, 8> few{};
    std::vector<pollfd> many;
    pollfd* watched = few.data();
    if (count + 1 > few.size()) {
        many.resize(count + 1);
        watched = many.data();
    }
    std::copy(fds, fds + count, watched);
    watched[count] = pollfd{fd_, POLLIN, 0};
    int r = 0;
    for (;;) {
        timespec wait{};
        std::int64_t leftNs = 0;
        if (limited) {
            leftNs = std::max<std::int64_t>(0, deadline - system.NowNs());
            wait.tv_sec = static_cast<time_t>(leftNs / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(leftNs % 1'000'000'000);
        }
        for (std::size_t i = 0; i <= count; ++i) watched[i].revents = 0;
        r = system.Poll(watched, count + 1, limited ? &wait : nullptr);
        if (r >= 0 || errno != EINTR) break;
        // Interrupted with no time left: the time ran out.
        if (limited && leftNs == 0) {
            for (std::size_t i = 0; i <= count; ++i) watched[i].revents = 0;
            r = 0;
            break;
        }
    }
    if (r < 0) return r;
    int ready = 0;
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].revents = watched[i].revents;
        if (fds[i].revents != 0) ++ready;
    }
    return ready;
}

}  // namespace qvp
