#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SurveyFileLock.h"

namespace qvp {

namespace {

constexpr std::string_view TemporaryMark = ".saving-";
// Six random letters or digits, then six that a write of this program
// computes from them, the target's name and the user: a name a person gives
// a file (a backup "report.csv.saving-backup") is not taken for one of its
// temporaries, nor cleared as one.
constexpr std::size_t RandomLetters = 6;
constexpr std::size_t CheckLetters = 6;
constexpr std::size_t TemporaryLetters = RandomLetters + CheckLetters;
constexpr std::string_view Letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A name in a folder holds at most this many bytes.
constexpr std::size_t NameBytes = 255;

// The part of the target's name a temporary starts with: all of it, or as
// much as leaves room for the mark and the letters (a name near the limit
// could be loaded but never saved otherwise), not cutting a UTF-8 character.
std::string TemporaryStem(const std::string& target)
{
    constexpr std::size_t room = NameBytes - TemporaryMark.size() - TemporaryLetters;
    if (target.size() <= room) return target;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(target[cut]) & 0xC0) == 0x80) --cut;
    return target.substr(0, cut);
}

// The check letters of a temporary of `stem` with these random letters.
std::string CheckOf(std::string_view stem, std::string_view random)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    const auto mix = [&hash](std::string_view bytes) {
        for (const char c : bytes) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        hash ^= 0xFF;
        hash *= 1099511628211ull;
    };
    mix("Quovane replacing write");
    mix(stem);
    mix(random);
    mix(std::to_string(::geteuid()));
    std::string check;
    for (std::size_t i = 0; i < CheckLetters; ++i) {
        check += Letters[hash % Letters.size()];
        hash /= Letters.size();
    }
    return check;
}

std::string TemporaryFileName(const std::string& target, std::string_view random)
{
    const std::string stem = TemporaryStem(target);
    return stem + std::string(TemporaryMark) + std::string(random) + CheckOf(stem, random);
}

// `fd` is the file that is at `name` now.
bool IsAt(int fd, const std::string& name)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// A temporary file of ours beside `path`, made and locked; -1 when it cannot
// be made, or `path` itself could not be (its name is too long).
int MakeTemporary(const std::filesystem::path& path, std::string& name)
{
    if (path.filename().string().size() > NameBytes) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // Only a save that is still running holds the lock: a killed one no
    // longer does. A file cleared away before it was locked is made again,
    // and a name that is taken is tried with other letters.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char bytes[RandomLetters];
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
            if (errno == EINTR) continue;
            return -1;
        }
        std::string random;
        for (const unsigned char b : bytes) random += Letters[b % Letters.size()];
        const std::string candidate =
            (path.parent_path() / TemporaryFileName(path.filename().string(), random)).string();
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            return -1;
        }
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        if (locked != 0) {
            // A folder whose files take no lock: the file just made goes again, and the reason stays.
            const int error = errno;
            if (IsAt(fd, candidate)) ::unlink(candidate.c_str());
            ::close(fd);
            errno = error;
            return -1;
        }
        if (IsAt(fd, candidate)) {
            name = candidate;
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// "<name of path, shortened>.saving-", six letters or digits, and the six
// that a write of this user computes from them.
bool IsTemporaryName(const std::string& candidate, const std::string& target)
{
    const std::string stem = TemporaryStem(target);
    const std::size_t prefix = stem.size() + TemporaryMark.size();
    if (candidate.size() != prefix + TemporaryLetters || candidate.compare(0, stem.size(), stem) != 0 ||
        candidate.compare(stem.size(), TemporaryMark.size(), TemporaryMark) != 0)
        return false;
    const std::string_view random = std::string_view(candidate).substr(prefix, RandomLetters);
    for (const char c : random)
        if (Letters.find(c) == std::string_view::npos) return false;
    return candidate.compare(prefix + RandomLetters, CheckLetters, CheckOf(stem, random)) == 0;
}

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

std::string UnableToWriteText(const std::string& path, EReplaceFile result)
{
    if (result == EReplaceFile::SurveyFile) {
        const std::string why = TSurveyFileLock::WriteRefusal(path);
        return "Unable to write to " + path + ": " + (why.empty() ? "a survey or a save held it then" : why) + ".";
    }
    return "Unable to write to " + path + ".";
}

std::string UnableToWriteText(const std::string& path, EReplaceFile result, int error)
{
    if (result == EReplaceFile::SurveyFile || error == 0) return UnableToWriteText(path, result);
    return "Unable to write to " + path + ": " + std::strerror(error) + ".";
}

EReplaceFile ReplaceFile(const std::filesystem::path& path, const std::function<void(const TByteSink&)>& produce,
                         const std::function<void()>& beforeRename, EReplaceFlush flush)
{
    // Which lock the write takes is the survey-file lock's to say; the claim
    // is held for the write, so a survey that starts meanwhile finds the
    // file held.
    TSurveyFileLock::TClaim claim;
    std::string reason;
    if (TSurveyFileLock::ClaimForWrite(path.string(), claim, reason) != TSurveyFileLock::EClaim::Held)
        return EReplaceFile::SurveyFile;
    return ReplaceClaimedFile(path, produce, beforeRename, flush);
}

EReplaceFile ReplaceClaimedFile(const std::filesystem::path& path, const std::function<void(const TByteSink&)>& produce,
                                const std::function<void()>& beforeRename, EReplaceFlush flush)
{
    // What a killed write of this target left behind goes first: nobody else clears it.
    RemoveStaleTemporaries(path);
    const bool toDisk = flush == EReplaceFlush::ToDisk;
    std::string temp;
    const int fd = MakeTemporary(path, temp);
    if (fd < 0)
        return EReplaceFile::CannotCreate;
    // Keeps the lock until the file is renamed or removed; closing `fd` alone would drop it.
    const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const auto unlock = [lock] {
        if (lock >= 0) ::close(lock);
    };
    // The first reason a step failed, for the caller's message.
    int reason = 0;
    const auto failed = [&reason](bool ok) {
        if (!ok && reason == 0) reason = errno;
        return ok;
    };

    struct stat old{};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0644;
    bool ok = failed(::fchmod(fd, mode) == 0);
    if (ok) {
        // Small pieces are gathered so the file is written in large blocks.
        constexpr std::size_t BlockSize = 1 << 16;
        std::string block;
        const auto flushBlock = [&] {
            ok = ok && failed(WriteAll(fd, block));
            block.clear();
        };
        try {
            produce([&](std::string_view bytes) {
                if (!ok)
                    return;
                if (block.size() + bytes.size() > BlockSize)
                    flushBlock();
                if (bytes.size() >= BlockSize)
                    ok = ok && failed(WriteAll(fd, bytes));
                else
                    block.append(bytes);
            });
        } catch (...) {
            ::close(fd);
            ::unlink(temp.c_str());
            unlock();
            throw;
        }
        flushBlock();
    }
    ok = ok && failed(!toDisk || ::fsync(fd) == 0);
    ok = failed(::close(fd) == 0) && ok;
    if (ok && beforeRename) {
        try {
            beforeRename();
        } catch (const std::system_error& e) {
            ok = false;
            if (e.code().category() == std::generic_category() || e.code().category() == std::system_category())
                reason = e.code().value();
        } catch (...) {
            ok = false;
        }
    }
    if (ok && failed(std::rename(temp.c_str(), path.c_str()) == 0)) {
        unlock();
        if (toDisk)
            SyncFolder(path.parent_path());
        return EReplaceFile::Done;
    }
    ::unlink(temp.c_str());
    unlock();
    errno = reason;
    return EReplaceFile::WriteFailed;
}

std::string TemporaryNameFor(const std::filesystem::path& path, std::string_view random)
{
    return (path.parent_path() / TemporaryFileName(path.filename().string(), random)).string();
}

bool CanReplaceFile(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && (!S_ISREG(status.st_mode) || ::access(path.c_str(), W_OK) != 0))
        return false;
    std::string temp;
    const int fd = MakeTemporary(path, temp);
    if (fd < 0)
        return false;
    ::unlink(temp.c_str());
    ::close(fd);
    return true;
}

int RemoveStaleTemporaries(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::string target = path.filename().string();
    if (target.empty())
        return 0;
    int removed = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
        const std::filesystem::path& candidate = it->path();
        if (!IsTemporaryName(candidate.filename().string(), target))
            continue;
        // Never through a link, never a folder or a device; and not one a save still holds.
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat status {};
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsAt(fd, candidate.string()) && ::unlink(candidate.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

}  // namespace qvp
