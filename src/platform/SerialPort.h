#pragma once
// A serial device over termios: 9600 baud 8N1, raw, no flow control, DTR and
// RTS held off where the device has them (a pseudo-terminal has not). All
// waits run on qvp::Clock() and sleep in poll() until the port is ready.
// Errors are ESerialError with the OS message.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvp {

class ESerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSerialPort {
public:
    static constexpr std::uint32_t BaudRate = 9600;

    TSerialPort() = default;
    ~TSerialPort();  // closes silently
    TSerialPort(const TSerialPort&) = delete;
    TSerialPort& operator=(const TSerialPort&) = delete;

    void SetDeviceName(const std::string& name) { deviceName_ = name; }
    const std::string& DeviceName() const { return deviceName_; }
    void SetReadTimeoutMs(std::uint32_t ms) { readTimeoutMs_ = ms; }
    void SetWriteTimeoutMs(std::uint32_t ms) { writeTimeoutMs_ = ms; }
    std::uint32_t ReadTimeoutMs() const { return readTimeoutMs_; }
    std::uint32_t WriteTimeoutMs() const { return writeTimeoutMs_; }

    bool IsOpen() const { return fd_ >= 0; }
    void Open();
    void Close();

    // What has arrived, at most `size` bytes in one read, waiting within the
    // read time-out for the port to turn readable. Returns 0 when nothing came
    // or when `cancelled` answers true; the wait also ends when `wakeFd`
    // (-1: none) turns readable, and `cancelled` is asked then. Throws when
    // the device failed or went away.
    std::size_t Read(std::uint8_t* buffer, std::size_t size, const std::function<bool()>& cancelled = {},
                     int wakeFd = -1);
    // Readable when bytes arrive (for a thread that waits on more than the
    // port); -1 while closed.
    int Descriptor() const { return fd_; }
    // All bytes within the write time-out, or throws.
    void WriteBytes(const std::uint8_t* bytes, std::size_t count);
    std::size_t InputCount();
    void PurgeInput();

    // Told of the bytes each write handed to a device, by the device's name,
    // on the writing thread. For a simulated peer on a pseudo-terminal, which
    // sees the bytes some time after the write returned: until it has them,
    // a test's clock must stand. Empty: nobody is told.
    using TWriteObserver = std::function<void(const std::string& device, std::size_t bytes)>;
    static void SetWriteObserver(TWriteObserver observer);

    // Device paths of the serial ports present: USB serial, ACM and real
    // ports, from the tty class of sysfs.
    static std::vector<std::string> EnumSerialDevices(const std::string& ttyClassFolder = "/sys/class/tty");

private:
    [[noreturn]] void Fail(const std::string& what, int error);

    std::string deviceName_;
    std::uint32_t readTimeoutMs_ = 500;
    std::uint32_t writeTimeoutMs_ = 500;
    int fd_ = -1;
};

}  // namespace qvp
