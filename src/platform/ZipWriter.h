#pragma once
// A new zip archive made in memory in one go: files are added by path and
// read when the archive is closed; an archive with no entries still has its
// bytes. The caller writes them, through ReplaceFile, which a file the
// operator named needs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qvp {

class TZipWriter {
public:
    TZipWriter();
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Starts an archive held in memory; CloseInto gives its bytes. False
    // with Error() on failure.
    bool CreateInMemory();
    // Adds a file, deflate-compressed, under entryName.
    bool AddFile(const std::string& filePath, const std::string& entryName);
    // Adds bytes held in memory, deflate-compressed, under entryName; the
    // writer keeps its own copy until the archive is closed.
    bool AddBuffer(std::string bytes, const std::string& entryName);
    // Ends the archive: its whole bytes go to `bytes`.
    bool CloseInto(std::string& bytes);
    // The same, the bytes handed to `sink` piece by piece, so that they need
    // not be held twice (e.g. a ReplaceFile producer's sink). An exception
    // from `sink` ends the archive and goes on to the caller.
    bool CloseTo(const std::function<void(std::string_view)>& sink);
    // Throws the archive away without writing it.
    void Discard();

    const std::string& Error() const { return error_; }

private:
    // Ends libzip's archive (its bytes then in the memory source).
    bool Close();
    // Adds a libzip source (taken over) under entryName; `what` names it in errors.
    bool AddSource(void* source, const std::string& entryName, const std::string& what);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace qvp
