#pragma once
// A fresh folder for the files a target writes, in memory where the system
// offers it: a target that writes a file for every input is then not held
// up by the disk. Removed when the process exits normally (a crash leaves it
// for a look): a folder left in /dev/shm holds memory until the next boot.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

inline std::string MakeFuzzFolder()
{
    static std::vector<std::string> made;
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/qvfuzz-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            if (made.empty()) {
                std::atexit([] {
                    std::error_code ignored;
                    for (const std::string& folder : made)
                        std::filesystem::remove_all(folder, ignored);
                });
            }
            made.push_back(pattern);
            return pattern;
        }
    }
    std::abort();
}

// The bytes of a file a target wrote. Read and written without the C
// library's buffers: under the address sanitizer every such buffer is a
// 4 KB allocation filled, quarantined and recycled for each input.
inline std::string ReadFuzzFile(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        std::abort();
    // Nothing else writes the file while it is read: its size is all there is.
    bytes.resize(static_cast<std::size_t>(status.st_size));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// The input as a file, for the readers that take a path.
inline void WriteFuzzFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        std::abort();
}
