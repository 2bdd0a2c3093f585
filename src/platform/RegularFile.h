#pragma once
// A file opened to be read whole, and only when that is safe: it must be a
// regular file no larger than the caller's bound. A pipe or a device could
// be read without end (opening a pipe even waits for a writer, and opening a
// serial port changes its lines), and a file far larger than any the caller
// expects would only fill the memory. The type is looked at before the file
// is opened, and again on what was opened.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qvp {

class TRegularFile {
public:
    enum class EOpen {
        Opened,
        Missing,
        Folder,
        NotAFile,    // a pipe, a device or a socket
        TooLarge,    // larger than the bound
        CannotOpen,  // Error() holds the reason
    };

    TRegularFile() = default;
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    // Opens `path` (links followed) for reading when it is a regular file of
    // at most `maxBytes`; anything else leaves the object closed.
    EOpen Open(const std::filesystem::path& path, std::uint64_t maxBytes);
    // The descriptor (-1 while closed); the object closes it unless Release()d.
    int Descriptor() const { return fd_; }
    int Release();
    // The size when it was opened, or found too large.
    std::uint64_t Size() const { return size_; }
    // errno of the last failure (0 when none).
    int Error() const { return error_; }
    // The whole file. False on a read error, or when the file grew past the
    // bound since it was opened (Error() is then EFBIG).
    bool ReadAll(std::string& bytes);
    // The file piece by piece: appends up to `most` of the next bytes to
    // `bytes`; `end` once nothing is left. False as ReadAll.
    bool ReadPiece(std::string& bytes, std::size_t most, bool& end);
    // Why `outcome` of Open (CannotOpen also after a failed read) took
    // nothing, in words to follow "Cannot read <path>: ": "it is not a
    // file", "it is larger than 16 MB", the system's words of an error.
    std::string Refusal(EOpen outcome) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t maxBytes_ = 0;
    std::uint64_t read_ = 0;
    int error_ = 0;
};

// The size of a file in words for a message: "700 MB", "17 MB", "600 KB".
std::string FileSizeText(std::uint64_t bytes);

}  // namespace qvp
