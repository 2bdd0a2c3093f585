#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvp {

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

EReplaceFile ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                         const std::function<void()>& beforeRename, EReplaceFlush flush)
{
    return ReplaceFile(path, [bytes](const TByteSink& sink) { sink(bytes); }, beforeRename, flush);
}

EReplaceFile ReplaceFile(const std::filesystem::path& path, const std::function<void(const TByteSink&)>& produce,
                         const std::function<void()>& beforeRename, EReplaceFlush flush)
{
    const bool toDisk = flush == EReplaceFlush::ToDisk;
    std::string pattern = path.string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return EReplaceFile::CannotCreate;
    const std::string temp(name.data());

    struct stat old{};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0;
    if (ok) {
        // Small pieces are gathered so the file is written in large blocks.
        constexpr std::size_t BlockSize = 1 << 16;
        std::string block;
        const auto flushBlock = [&] {
            ok = ok && WriteAll(fd, block);
            block.clear();
        };
        try {
            produce([&](std::string_view bytes) {
                if (!ok)
                    return;
                if (block.size() + bytes.size() > BlockSize)
                    flushBlock();
                if (bytes.size() >= BlockSize)
                    ok = ok && WriteAll(fd, bytes);
                else
                    block.append(bytes);
            });
        } catch (...) {
            ::close(fd);
            ::unlink(temp.c_str());
            throw;
        }
        flushBlock();
    }
    ok = ok && (!toDisk || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    if (ok && beforeRename) {
        try {
            beforeRename();
        } catch (...) {
            ok = false;
        }
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) {
        if (toDisk)
            SyncFolder(path.parent_path());
        return EReplaceFile::Done;
    }
    ::unlink(temp.c_str());
    return EReplaceFile::WriteFailed;
}

}  // namespace qvp
