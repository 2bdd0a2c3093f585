#include "platform/Wakeup.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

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

}  // namespace qvp
