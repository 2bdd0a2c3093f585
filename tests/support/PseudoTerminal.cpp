/*
 * Opens a pseudo-terminal pair in raw mode and exchanges bytes through its master end. The master
 * does not block, so Write and ReadExactly wait in poll, while ReadAvailable takes what is there
 * and returns. The object owns both descriptors; the master can be closed early.
 */
#include "tests/support/PseudoTerminal.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

TPseudoTerminal::TPseudoTerminal()
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    slavePath_ = name;
    termios tio{};
    tcgetattr(slave_, &tio);
    // Raw mode stops the terminal from echoing, translating line ends or holding input back until
    // a newline, so bytes pass unchanged.
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

TPseudoTerminal::~TPseudoTerminal()
{
    CloseMaster();
    if (slave_ >= 0) ::close(slave_);
}

void TPseudoTerminal::Write(const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The buffer is full or a signal came: wait briefly for room, then try the rest again.
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        } else {
            throw std::runtime_error(std::string("pty write: ") + std::strerror(errno));
        }
    }
}

std::string TPseudoTerminal::ReadExactly(std::size_t count, int realMs)
{
    std::string out;
    // One fixed deadline in real time, so bytes that trickle in do not extend the wait. On
    // time-out or a read error the caller gets fewer than `count` bytes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (out.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c[256];
        // Never takes more than is still wanted: for 300 bytes, at most 256 and then the
        // remainder. Anything beyond stays for the next read.
        const ssize_t n = ::read(master_, c, std::min(sizeof c, count - out.size()));
        if (n > 0) out.append(c, static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return out;
}

std::string TPseudoTerminal::ReadAvailable()
{
    std::string out;
    char c[256];
    ssize_t n;
    while ((n = ::read(master_, c, sizeof c)) > 0) out.append(c, static_cast<std::size_t>(n));
    return out;
}

void TPseudoTerminal::CloseMaster()
{
    if (master_ >= 0) ::close(master_);
    // Makes a second call, such as the destructor's, do nothing.
    master_ = -1;
}
