#include "tests/support/FedFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

TFedFifo::TFedFifo(const std::filesystem::path& path, std::string bytes) : path_(path)
{
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path.string());
    writer_ = std::thread([path, bytes = std::move(bytes)] {
        // Waits here until some reader opens the pipe.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return;
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (put <= 0) break;
            at += static_cast<std::size_t>(put);
        }
        ::close(fd);
    });
}

TFedFifo::~TFedFifo()
{
    // Opening without waiting always succeeds for a reader; it lets a writer
    // still waiting to open go on. (A reader that held the pipe has let it go
    // already.)
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (fd >= 0) ::close(fd);
}
