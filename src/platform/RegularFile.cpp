/*
 * Opens a path only if it is a regular file within a size limit, and reads it whole or in pieces.
 * Open checks the path, opens it and checks the open file again; fd_ is set only when both checks
 * pass. ReadPiece counts what it has read against the same limit, so a file that grows after Open
 * is still stopped, and ReadAll is a loop over it. System errors are kept in error_, which Refusal
 * turns into words.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvp {

namespace {

TRegularFile::EOpen Classify(const struct stat& status, std::uint64_t maxBytes)
{
    if (S_ISDIR(status.st_mode)) return TRegularFile::EOpen::Folder;
    if (!S_ISREG(status.st_mode)) return TRegularFile::EOpen::NotAFile;
    if (static_cast<std::uint64_t>(status.st_size) > maxBytes) return TRegularFile::EOpen::TooLarge;
    return TRegularFile::EOpen::Opened;
}

}  // namespace

TRegularFile::~TRegularFile()
{
    if (fd_ >= 0) ::close(fd_);
}

TRegularFile::EOpen TRegularFile::Open(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    // An object may be opened again: the earlier file is closed and the counters start over.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    maxBytes_ = maxBytes;
    read_ = 0;
    error_ = 0;

    struct stat status {};
    // Looked at before opening, since merely opening a pipe or a device can have effects.
    if (::stat(path.c_str(), &status) != 0) {
        error_ = errno;
        return error_ == ENOENT || error_ == ENOTDIR ? EOpen::Missing : EOpen::CannotOpen;
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    if (const EOpen kind = Classify(status, maxBytes); kind != EOpen::Opened) return kind;

    // Not blocking and not taking a terminal, should the path have been
    // swapped for a pipe or a device since it was looked at.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return error_ == ENOENT ? EOpen::Missing : EOpen::CannotOpen;
    }
    if (::fstat(fd, &status) != 0) {
        error_ = errno;
        ::close(fd);
        return EOpen::CannotOpen;
    }
    // Size and kind are taken again from the open descriptor, which no longer depends on the path.
    size_ = static_cast<std::uint64_t>(status.st_size);
    if (const EOpen kind = Classify(status, maxBytes); kind != EOpen::Opened) {
        ::close(fd);
        return kind;
    }
    fd_ = fd;
    return EOpen::Opened;
}

// The caller now owns the descriptor and must close it; later reads here fail with EBADF.
int TRegularFile::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool TRegularFile::ReadAll(std::string& bytes)
{
    bytes.clear();
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    constexpr std::size_t Block = 1 << 16;
    // Room for the last read's block too: a string that grew at the end
    // would copy the whole file into one of twice its size.
    bytes.reserve(static_cast<std::size_t>(size_) + Block);
    for (bool end = false; !end;)
        if (!ReadPiece(bytes, Block, end)) return false;
    return true;
}

bool TRegularFile::ReadPiece(std::string& bytes, std::size_t most, bool& end)
{
    end = false;
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    const std::size_t at = bytes.size();
    // Grown first so that read() can write straight into the string, then cut to what came.
    bytes.resize(at + most);
    for (;;) {
        const ssize_t got = ::read(fd_, bytes.data() + at, most);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            bytes.resize(at);
            error_ = errno;
            return false;
        }
        bytes.resize(at + static_cast<std::size_t>(got));
        read_ += static_cast<std::uint64_t>(got);
        // Only an empty read marks the end: the last bytes come with `end` false, and one more
        // call is needed. A `most` of 0 would look like the end.
        end = got == 0;
        if (read_ > maxBytes_) {
            error_ = EFBIG;
            return false;
        }
        return true;
    }
}

std::string TRegularFile::Refusal(EOpen outcome) const
{
    switch (outcome) {
    // Goes on to error_ below, so a failed read after a good Open is worded too.
    case EOpen::Opened: break;
    case EOpen::Missing: return "there is no such file";
    case EOpen::Folder: return "it is a folder";
    case EOpen::NotAFile: return "it is not a file";
    case EOpen::TooLarge: return "it is larger than " + FileSizeText(maxBytes_);
    case EOpen::CannotOpen: break;
    }
    if (error_ == EFBIG) return "it is larger than " + FileSizeText(maxBytes_);
    return error_ != 0 ? std::string(std::strerror(error_)) : std::string("it cannot be read");
}

std::string FileSizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t KB = 1024;
    constexpr std::uint64_t MB = KB * KB;
    // Rounded down, and a unit is used only from ten of it: 20000 gives 19 KB, 10239 stays in
    // bytes.
    if (bytes >= 10 * MB) return std::to_string(bytes / MB) + " MB";
    if (bytes >= 10 * KB) return std::to_string(bytes / KB) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace qvp
