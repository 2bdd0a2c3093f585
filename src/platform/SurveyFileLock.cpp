#include "platform/SurveyFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <utility>

#include "platform/LockFile.h"

namespace qvp {

namespace {

// A lock already held by another process tells its process id.
std::string SurveyLockHolderName(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
    long pid = 0;
    if (n <= 0 || std::sscanf(text, "%ld", &pid) != 1 || pid <= 0) return "another program";
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, name);
    const std::string process = "process " + std::to_string(pid);
    return name.empty() ? process : name + " (" + process + ")";
}

// The lock files this process holds, each with the number of its claims.
// Claims are taken and let go under the one mutex, so a claim never meets
// this process's own lock as another's. Never destroyed: claims held in
// objects of static duration end after it otherwise.
struct THeldLocks {
    struct THeld {
        int fd = -1;
        int claims = 0;
        int surveys = 0;  // of the claims, the survey's
    };
    std::mutex mutex;
    std::map<std::string, THeld> held;
};

THeldLocks& HeldLocks()
{
    static THeldLocks* const locks = new THeldLocks;
    return *locks;
}

// Whose the lock file open at `fd` is, by what it holds.
enum class ELockText {
    Marked,    // this program's: the holder's id and the mark
    Unsigned,  // empty (a holder not done signing it) or an id alone (an earlier version's)
    Foreign,   // anything else: another program's file that happens to have the name
};

ELockText LockTextOf(int fd)
{
    char buffer[256];
    const ssize_t n = ::pread(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) return n == 0 ? ELockText::Unsigned : ELockText::Foreign;
    const std::string_view text(buffer, static_cast<std::size_t>(n));
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits >= text.size() || text[digits] != '\n') return ELockText::Foreign;
    const std::string_view rest = text.substr(digits + 1);
    if (rest.empty()) return ELockText::Unsigned;
    return rest == TSurveyFileLock::LockMark ? ELockText::Marked : ELockText::Foreign;
}

// Writes this process's id and the mark into the lock file held at `fd`.
bool Sign(int fd, const std::string& path, std::string& reason)
{
    const std::string text = std::to_string(::getpid()) + "\n" + TSurveyFileLock::LockMark;
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
        return true;
    reason = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

// Takes the lock at `path` into `fd` and signs it.
TSurveyFileLock::EClaim LockAndSign(const std::string& path, int& fd, std::string& holder, std::string& reason)
{
    switch (LockFileAt(path, fd, reason)) {
        case ELockFile::Busy:
            holder = SurveyLockHolderName(fd);
            ::close(fd);
            return TSurveyFileLock::EClaim::HeldElsewhere;
        case ELockFile::Failed: return TSurveyFileLock::EClaim::Failed;
        case ELockFile::Locked: break;
    }
    if (LockTextOf(fd) == ELockText::Foreign) {
        // Not a lock of this program's: neither written nor removed.
        reason = path + " is a file of another program, not a survey-file lock; it was left as it is";
        ::close(fd);
        return TSurveyFileLock::EClaim::Failed;
    }
    if (!Sign(fd, path, reason)) {
        ::unlink(path.c_str());
        ::close(fd);
        return TSurveyFileLock::EClaim::Failed;
    }
    return TSurveyFileLock::EClaim::Held;
}

// 64-bit FNV-1a of `text`, as 16 hexadecimal digits.
std::string HashText(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

}  // namespace

TSurveyFileLock::TClaim::TClaim(TClaim&& other) noexcept
        : lockPath_(std::exchange(other.lockPath_, {})), survey_(std::exchange(other.survey_, false))
{
}

TSurveyFileLock::TClaim& TSurveyFileLock::TClaim::operator=(TClaim&& other) noexcept
{
    if (this != &other) {
        Release();
        lockPath_ = std::exchange(other.lockPath_, {});
        survey_ = std::exchange(other.survey_, false);
    }
    return *this;
}

void TSurveyFileLock::TClaim::Release()
{
    if (lockPath_.empty()) return;
    THeldLocks& locks = HeldLocks();
    std::lock_guard<std::mutex> guard(locks.mutex);
    const auto held = locks.held.find(lockPath_);
    if (held != locks.held.end()) {
        if (survey_) --held->second.surveys;
        if (--held->second.claims == 0) {
            // Removed while still locked, so no one can take a lock on it
            // meanwhile; a file at the path that is not the one held (its own
            // was removed) may be another program's lock, and stays.
            if (IsFileAtPath(held->second.fd, lockPath_)) ::unlink(lockPath_.c_str());
            ::close(held->second.fd);
            locks.held.erase(held);
        }
    }
    lockPath_.clear();
    survey_ = false;
}

TSurveyFileLock::EClaim TSurveyFileLock::ClaimFile(const std::string& surveyFile, EShare share, TClaim& claim,
                                                   std::string& holder, std::string& reason)
{
    return Take(surveyFile, share, false, claim, holder, reason);
}

TSurveyFileLock::EClaim TSurveyFileLock::Take(const std::string& surveyFile, EShare share, bool survey, TClaim& claim,
                                              std::string& holder, std::string& reason)
{
    const std::string path = LockPathFor(surveyFile);
    TClaim taken;
    {
        THeldLocks& locks = HeldLocks();
        std::lock_guard<std::mutex> guard(locks.mutex);
        if (const auto found = locks.held.find(path); found != locks.held.end()) {
            THeldLocks::THeld& held = found->second;
            if (share == EShare::Alone) {
                holder = SurveyLockHolderName(held.fd);
                return held.surveys > 0 ? EClaim::HeldHere : EClaim::SavingHere;
            }
            // The lock file held was removed or replaced: its lock keeps no
            // one out, so the one at the path is taken in its place.
            if (!IsFileAtPath(held.fd, path)) {
                int fd = -1;
                if (const EClaim retaken = LockAndSign(path, fd, holder, reason); retaken != EClaim::Held)
                    return retaken;
                ::close(held.fd);
                held.fd = fd;
            }
            ++held.claims;
            if (survey) ++held.surveys;
        } else {
            int fd = -1;
            if (const EClaim claimed = LockAndSign(path, fd, holder, reason); claimed != EClaim::Held) return claimed;
            locks.held[path] = {fd, 1, survey ? 1 : 0};
        }
        taken.lockPath_ = path;
        taken.survey_ = survey;
    }
    // Outside the mutex: what `claim` held is let go under it.
    claim = std::move(taken);
    return EClaim::Held;
}

TSurveyFileLock& TSurveyFileLock::Process()
{
    static TSurveyFileLock lock;
    return lock;
}

bool TSurveyFileLock::Holds(const std::string& surveyFile)
{
    std::lock_guard<std::mutex> guard(mutex_);
    return !claim_.LockPath().empty() && claim_.LockPath() == LockPathFor(surveyFile);
}

std::string TSurveyFileLock::LockPathFor(const std::string& surveyFile)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(surveyFile, ec), ec);
    if (full.empty()) full = surveyFile;
    constexpr std::string_view Suffix = ".lock";
    // The longest name a folder takes (NAME_MAX).
    constexpr std::size_t NameBytes = 255;
    const std::string name = full.filename().string();
    if (name.size() + Suffix.size() <= NameBytes) return full.string() + std::string(Suffix);
    // Cut short, not inside a UTF-8 character; the hash of the whole name
    // keeps two long names that share their start apart.
    const std::string hash = "-" + HashText(name);
    std::size_t cut = NameBytes - Suffix.size() - hash.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return (full.parent_path() / (name.substr(0, cut) + hash + std::string(Suffix))).string();
}

TSurveyFileLock::EClaim TSurveyFileLock::ClaimForWrite(const std::string& target, TClaim& claim, std::string& reason)
{
    return OtherWrite(target, true, claim, reason);
}

std::string TSurveyFileLock::WriteRefusal(const std::string& target)
{
    TClaim none;
    std::string reason;
    return OtherWrite(target, false, none, reason) == EClaim::Held ? std::string() : reason;
}

TSurveyFileLock::EClaim TSurveyFileLock::OtherWrite(const std::string& target, bool take, TClaim& claim,
                                                    std::string& reason)
{
    const std::string path = LockPathFor(target);
    TClaim taken;
    {
        THeldLocks& locks = HeldLocks();
        std::lock_guard<std::mutex> guard(locks.mutex);
        if (const auto found = locks.held.find(path); found != locks.held.end()) {
            if (found->second.surveys > 0) {
                reason = "it is the survey file this program saves its survey into";
                return EClaim::HeldHere;
            }
            reason = "this program is saving it now";
            return EClaim::SavingHere;
        }
        // Read only: a file of another program's that this user may not
        // write is still looked at, and nothing is written through it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            const int error = errno;
            // No lock, or none a survey could hold (a link, a folder, a name
            // the write itself will refuse): the write goes on without one.
            if (error != EACCES && error != EPERM) return EClaim::Held;
            reason = "its survey-file lock " + path + " cannot be opened: " + std::strerror(error);
            return EClaim::Failed;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return EClaim::Held;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const std::string holder = SurveyLockHolderName(fd);
            ::close(fd);
            if (error != EWOULDBLOCK) {
                reason = "its survey-file lock " + path + " cannot be locked: " + std::strerror(error);
                return EClaim::Failed;
            }
            // Whoever holds a lock of that name keeps it; nothing of it is changed.
            reason = "it is in use by " + holder + ", which holds " + path;
            return EClaim::HeldElsewhere;
        }
        // Free: a holder that ended left it. Only one of this program's is
        // taken for the write (and removed after it); any other stays as it is.
        const bool ours = LockTextOf(fd) == ELockText::Marked && IsFileAtPath(fd, path);
        ::close(fd);
        if (!take || !ours) return EClaim::Held;
        // Taken for writing as any claim takes it; one that took it meanwhile holds it.
        int held = -1;
        std::string holder;
        switch (LockAndSign(path, held, holder, reason)) {
            case EClaim::Held: break;
            case EClaim::HeldElsewhere:
                reason = "it is in use by " + holder + ", which holds " + path;
                return EClaim::HeldElsewhere;
            default: return EClaim::Failed;
        }
        locks.held[path] = {held, 1, 0};
        taken.lockPath_ = path;
    }
    claim = std::move(taken);
    return EClaim::Held;
}

TSurveyFileLock::EClaim TSurveyFileLock::Claim(const std::string& surveyFile, std::string& holder,
                                                std::string& reason)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Also the file held: one more claim of it checks its lock, and the one held is let go.
    TClaim next;
    const EClaim claimed = Take(surveyFile, EShare::WithThisProcess, true, next, holder, reason);
    if (claimed == EClaim::Held) claim_ = std::move(next);
    return claimed;
}

void TSurveyFileLock::Release()
{
    std::lock_guard<std::mutex> guard(mutex_);
    claim_.Release();
}

void TSurveyFileLock::RemoveUnheld(const std::string& surveyFile)
{
    const std::string path = LockPathFor(surveyFile);
    THeldLocks& locks = HeldLocks();
    std::lock_guard<std::mutex> guard(locks.mutex);
    if (locks.held.contains(path)) return;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return;
    struct stat held {}, named {};
    // Only the regular file still at the path, taken as a claim takes it,
    // and one this program made.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
        LockTextOf(fd) != ELockText::Foreign)
        ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace qvp
