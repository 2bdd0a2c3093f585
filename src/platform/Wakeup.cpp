#include "platform/Wakeup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qvp {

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
    pollfd p{fd_, POLLIN, 0};
    int n = 0;
    while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

int TWakeup::PollWith(pollfd* fds, std::size_t count, double realNs) const
{
    timespec wait{};
    const timespec* limit = nullptr;
    if (realNs >= 0.0) {
        wait.tv_sec = static_cast<time_t>(realNs / 1e9);
        wait.tv_nsec = static_cast<long>(realNs - static_cast<double>(wait.tv_sec) * 1e9);
        limit = &wait;
    }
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
    while ((r = ::ppoll(watched, static_cast<nfds_t>(count + 1), limit, nullptr)) < 0 && errno == EINTR) {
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
