/*
 * Opens a serial device raw at 9600 baud, takes it for one program at a time and moves bytes under
 * time-outs. Open must come first: reading, writing, counting and purging throw while the port is
 * closed. The descriptor does not block, so Read and WriteBytes do their waiting in the clock's
 * Poll, each time for what is left of their time-out. One write observer serves all the ports.
 */
#include "platform/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace qvp {

TSerialPort::~TSerialPort()
{
    if (fd_ >= 0) {
        // The exclusive mark sits on the terminal, not on this descriptor, and could outlast it
        // while another one is open.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
}

void TSerialPort::Fail(const std::string& what, int error)
{
    throw ESerialError(what + " " + deviceName_ + ": " + std::strerror(error));
}

void TSerialPort::Open()
{
    if (fd_ >= 0) return;
    if (deviceName_.empty()) throw ESerialError("No serial device named");
    // O_NONBLOCK also keeps the open from waiting for a carrier; O_NOCTTY keeps the port from
    // becoming the controlling terminal.
    const int fd = ::open(deviceName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail("Cannot open", errno);
    termios tio{};
    if (!isatty(fd) || tcgetattr(fd, &tio) != 0) {
        const int error = isatty(fd) ? errno : ENOTTY;
        ::close(fd);
        Fail("Not a serial device:", error);
    }
    // Raw 8N1, no echo, no flow control, modem lines ignored.
    cfmakeraw(&tio);
    // With HUPCL cleared, the last close does not drop the modem lines.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | HUPCL | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        Fail("Cannot configure", error);
    }
    // DTR and RTS off; a pseudo-terminal has neither line, which is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    // One program at a time on the port, as the tool expects.
    ioctl(fd, TIOCEXCL);
    // Set last, so a failed Open leaves the object closed and can be tried again.
    fd_ = fd;
}

void TSerialPort::Close()
{
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before the close, so that the destructor does not close the number again when Fail
    // throws.
    fd_ = -1;
    ioctl(fd, TIOCNXCL);
    if (::close(fd) != 0 && errno != EINTR) Fail("Cannot close", errno);
}

// Returns as soon as some bytes are there, often fewer than `size`. Zero means the time ran out,
// `cancelled` said so, or `size` was 0; a lost device throws.
std::size_t TSerialPort::Read(std::uint8_t* buffer, std::size_t size, const std::function<bool()>& cancelled,
                              int wakeFd)
{
    if (fd_ < 0) throw ESerialError("Port not open");
    if (size == 0) return 0;
    IClock& clock = Clock();
    const std::uint64_t start = clock.TickMs();
    std::uint64_t wait = readTimeoutMs_;
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int r = clock.Poll(p, wakeFd >= 0 ? 2 : 1, wait);
        if (r < 0) Fail("Cannot wait on", errno);
        // Input is looked at before a hang-up, so bytes that came in before the other end closed
        // are still delivered.
        if (p[0].revents & POLLIN) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n > 0) return static_cast<std::size_t>(n);
            if (n == 0) Fail("Cannot read", EIO);  // the other end is gone
            if (errno != EAGAIN && errno != EINTR) Fail("Cannot read", errno);
        } else if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            Fail("Cannot read", EIO);
        }
        // `wakeFd` only ends the wait early and is not drained here; `cancelled` decides whether
        // to stop.
        if (cancelled && cancelled()) return 0;
        const std::uint64_t elapsed = clock.TickMs() - start;
        if (elapsed >= readTimeoutMs_) return 0;
        // A wake without data does not restart the time-out: of 500 ms with 120 gone, 380 are
        // left.
        wait = readTimeoutMs_ - elapsed;
    }
}

namespace {

std::mutex observerMutex;
std::shared_ptr<const TSerialPort::TWriteObserver> writeObserver;

void TellWritten(const std::string& device, std::size_t bytes)
{
    std::shared_ptr<const TSerialPort::TWriteObserver> observer;
    {
        // Only the pointer is copied under the lock. The observer runs outside it, so it may call
        // SetWriteObserver itself, and one replaced meanwhile lives until its call ends.
        std::lock_guard lock(observerMutex);
        observer = writeObserver;
    }
    if (observer) (*observer)(device, bytes);
}

}  // namespace

void TSerialPort::SetWriteObserver(TWriteObserver observer)
{
    std::lock_guard lock(observerMutex);
    writeObserver = observer ? std::make_shared<const TWriteObserver>(std::move(observer)) : nullptr;
}

// The device may take the bytes in parts: of 10 it takes 4, the observer is told 4, and the next
// write offers 6. When this throws, the parts already taken stay sent.
void TSerialPort::WriteBytes(const std::uint8_t* bytes, std::size_t count)
{
    if (fd_ < 0) throw ESerialError("Port not open");
    IClock& clock = Clock();
    const std::uint64_t start = clock.TickMs();
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            TellWritten(deviceName_, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) Fail("Cannot write", errno);
        // Counted from the start of the whole call, but looked at only when the device took
        // nothing.
        const std::uint64_t elapsed = clock.TickMs() - start;
        if (elapsed >= writeTimeoutMs_) Fail("Cannot write", ETIMEDOUT);
        // Until the device takes more (or the time-out).
        pollfd p{fd_, POLLOUT, 0};
        if (clock.Poll(&p, 1, writeTimeoutMs_ - elapsed) < 0) Fail("Cannot wait on", errno);
    }
}

std::size_t TSerialPort::InputCount()
{
    if (fd_ < 0) throw ESerialError("Port not open");
    pollfd p{fd_, POLLIN, 0};
    // A hang-up is an error only when no input is left to read.
    if (::poll(&p, 1, 0) > 0 && !(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        Fail("Cannot query", EIO);
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) Fail("Cannot query", errno);
    return waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
}

void TSerialPort::PurgeInput()
{
    if (fd_ < 0) throw ESerialError("Port not open");
    if (tcflush(fd_, TCIFLUSH) != 0) Fail("Cannot purge", errno);
}

std::vector<std::string> TSerialPort::EnumSerialDevices(const std::string& ttyClassFolder)
{
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list.
    for (const auto& entry : fs::directory_iterator(ttyClassFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // Virtual consoles and pseudo-terminals have no device behind them.
        if (!fs::exists(entry.path() / "device", ec)) continue;
        const bool usb = name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
        if (!usb) {
            // A built-in UART slot without hardware reports type 0.
            std::ifstream type(entry.path() / "type");
            int t = 0;
            if (!(type >> t) || t == 0) continue;
        }
        out.push_back("/dev/" + name);
    }
    // Sorted as text, so ttyUSB10 comes before ttyUSB2.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace qvp
