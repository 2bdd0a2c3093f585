#include "core/Logging/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace {

// An exclusive flock on the folder's lock file, held for one write. The lock
// file stays open between writes (`file`); a lock file removed while held (by
// hand, or swept into an archive) is made again: the lock counts only once
// its name still leads to the locked file. A folder that takes no lock file
// is written without one. A holder that keeps the lock past FolderWaitMs (a
// stopped or hung program) is not waited for: the line is written without
// the lock, and later lines try the lock once and do not wait again until it
// is taken, so neither the start, the exit nor a thread writing a marker
// stays blocked.
class TLogFolderLock {
public:
    TLogFolderLock(TLogFile::TOpenFile& file, const std::string& path, bool& holderHung,
                   const std::function<void()>& onBusy)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!file.IsOpen() && !file.Open(path, O_RDONLY | O_CREAT, 0600)) return;
            if (!Lock(file.fd, holderHung, onBusy)) return;
            if (file.IsNamed(path)) {
                held_ = &file;
                return;
            }
            file.Close();  // and with it the lock on a file no longer named so
        }
    }
    ~TLogFolderLock()
    {
        if (held_) ::flock(held_->fd, LOCK_UN);
    }
    TLogFolderLock(const TLogFolderLock&) = delete;
    TLogFolderLock& operator=(const TLogFolderLock&) = delete;

private:
    static bool TryLock(int fd)
    {
        int rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR) rc = ::flock(fd, LOCK_EX | LOCK_NB);
        return rc == 0;
    }
    static bool Lock(int fd, bool& holderHung, const std::function<void()>& onBusy)
    {
        if (TryLock(fd)) {
            holderHung = false;
            return true;
        }
        if (errno != EWOULDBLOCK || holderHung) return false;
        onBusy();
        qvp::IClock& clock = qvp::Clock();
        const std::uint64_t deadline = clock.TickMs() + TLogFile::FolderWaitMs;
        while (clock.TickMs() < deadline) {
            clock.SleepMs(1);
            if (TryLock(fd)) return true;
            if (errno != EWOULDBLOCK) return false;
        }
        holderHung = true;
        return false;
    }
    TLogFile::TOpenFile* held_ = nullptr;
};

}  // namespace

bool TLogFile::TOpenFile::Open(const std::string& path, int flags, mode_t mode)
{
    Close();
    int opened = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (opened < 0 && errno == ENOENT) {
        // The folder went (the operator, a tidy-up): made again, as the first line made it.
        std::error_code ec;
        const fs::path folder = fs::path(path).parent_path();
        if (!folder.empty()) fs::create_directories(folder, ec);
        opened = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    }
    if (opened < 0) return false;
    struct stat st {};
    if (::fstat(opened, &st) != 0) {
        ::close(opened);
        return false;
    }
    fd = opened;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

bool TLogFile::TOpenFile::IsNamed(const std::string& path, std::uint64_t* size) const
{
    struct stat named {};
    if (fd < 0 || ::stat(path.c_str(), &named) != 0 || named.st_dev != dev || named.st_ino != ino) return false;
    if (size) *size = static_cast<std::uint64_t>(named.st_size);
    return true;
}

void TLogFile::TOpenFile::Close()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    Stop();
    TMXLock lock(FileMutex);
    logFile_.Close();
    folderLockFile_.Close();
}

void TLogFile::Log(std::uint16_t level, std::string_view text, std::string_view source, std::int32_t line)
{
    {
        TMXLock lock(SettingsMutex);
        if (Level < level) return;
    }
    Push(TLogFileLine::Normal(std::string(text), std::string(source), level, line));
}

void TLogFile::Error(std::string_view t, std::string_view s, std::int32_t l) { Log(LogError, t, s, l); }
void TLogFile::Warn(std::string_view t, std::string_view s, std::int32_t l) { Log(LogWarning, t, s, l); }
void TLogFile::Info(std::string_view t, std::string_view s, std::int32_t l) { Log(LogInformation, t, s, l); }
void TLogFile::Verbose(std::string_view t, std::string_view s, std::int32_t l) { Log(LogVerbose, t, s, l); }
void TLogFile::Debug(std::string_view t, std::string_view s, std::int32_t l) { Log(LogDebug, t, s, l); }
void TLogFile::All(std::string_view t, std::string_view s, std::int32_t l) { Log(LogAll, t, s, l); }

void TLogFile::Raw(std::string_view text) { Push(TLogFileLine::Raw(std::string(text))); }

void TLogFile::Traffic(std::string_view text, std::string_view method)
{
    Push(TLogFileLine::Traffic(std::string(text), std::string(method)));
}

void TLogFile::Push(TLogFileLine&& record)
{
    {
        TMXLock lock(QueueMutex);
        Queue.push_back(std::move(record));
    }
    wake_.notify_one();
}

void TLogFile::Open(const std::string& path)
{
    if (thread_.joinable()) return;
    const fs::path p(path);
    fs::path base = p.parent_path() / p.stem();
    BasePath = base.string();
    Extension = p.extension().string();
    folderLockPath_ = (base.parent_path() / LockFileName).string();
    {
        // The start marker goes first, before any marker written directly.
        TMXLock lock(FileMutex);
        FileName = BasePath + Extension;
        AppendToFile("+\r\n");
    }
    stopRequested_ = false;
    thread_ = std::thread([this] { Execute(); });
}

void TLogFile::Stop()
{
    if (!thread_.joinable()) return;
    {
        // Under the queue's lock, so the writer cannot miss it between its look and its wait.
        TMXLock lock(QueueMutex);
        stopRequested_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TLogFile::SetLevel(std::uint16_t level)
{
    if (level >= LogEmptyMarker) return;
    TMXLock lock(SettingsMutex);
    // Filtered by the old level; re-enters SettingsMutex.
    Warn("Log Level Changed: " + TLogFileLine::LevelTag(level), "LogFile", 279);
    Level = level;
}

int TLogFile::GetLevelIndex()
{
    TMXLock lock(SettingsMutex);
    return static_cast<int>(Level) - 1;
}

std::uint16_t TLogFile::GetLevel()
{
    TMXLock lock(SettingsMutex);
    return Level;
}

std::string TLogFile::GetFolder()
{
    TMXLock lock(FileMutex);
    return fs::path(FileName).parent_path().string();
}

std::string TLogFile::GetFileName()
{
    TMXLock lock(FileMutex);
    return FileName;
}

void TLogFile::ResumeLogging()
{
    TMXLock lock(SettingsMutex);
    if (Suspended) {
        TMXLock fileLock(FileMutex);
        AppendToFile("====== LOGGING  ENABLED ======\r\n");
    }
    Suspended = false;
}

void TLogFile::DisableLogging()
{
    TMXLock lock(SettingsMutex);
    if (!Suspended) {
        TMXLock fileLock(FileMutex);
        AppendToFile("====== LOGGING DISABLED ======\r\n");
    }
    Suspended = true;
}

bool TLogFile::IsSuspended()
{
    TMXLock lock(SettingsMutex);
    return Suspended;
}

void TLogFile::SetSizeLimit(std::uint64_t limit)
{
    TMXLock lock(FileMutex);
    SizeLimit = limit;
}

void TLogFile::SetWriteStepHook(std::function<void(EWriteStep)> hook)
{
    TMXLock lock(FileMutex);
    writeStepHook_ = std::move(hook);
}

std::size_t TLogFile::QueuedCount()
{
    TMXLock lock(QueueMutex);
    return Queue.size();
}

void TLogFile::DiscardQueued()
{
    TMXLock lock(QueueMutex);
    Queue.clear();
}

TLogFileLine TLogFile::PeekLine()
{
    TMXLock lock(QueueMutex);
    return Queue.empty() ? TLogFileLine::EmptyMarker() : Queue.front();
}

// Removes the front record; returns how many were dropped for overflow.
std::size_t TLogFile::PopLine()
{
    TMXLock lock(QueueMutex);
    if (!Queue.empty()) Queue.pop_front();
    if (Queue.size() > QueueLimit) {
        const std::size_t dropped = Queue.size();
        Queue.clear();
        return dropped;
    }
    return 0;
}

std::string TLogFile::AsideName(const std::string& live, unsigned n)
{
    return live + AsideMark + (n < 2 ? std::string() : "(" + std::to_string(n) + ")");
}

bool TLogFile::IsAsideName(const std::string& name, std::string& logName, unsigned& n)
{
    const std::size_t at = name.rfind(AsideMark);
    if (at == std::string::npos || at == 0) return false;
    const std::string rest = name.substr(at + std::char_traits<char>::length(AsideMark));
    n = 1;
    if (!rest.empty()) {
        if (rest.size() < 3 || rest.size() > 6 || rest.front() != '(' || rest.back() != ')') return false;
        const std::string digits = rest.substr(1, rest.size() - 2);
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.front() == '0') return false;
        n = static_cast<unsigned>(std::stoul(digits));
        if (n < 2) return false;
    }
    logName = name.substr(0, at);
    return true;
}

std::string TLogFile::SetAside()
{
    // Every line goes out whole under this lock, so the rename falls between lines.
    TMXLock lock(FileMutex);
    if (FileName.empty()) return {};
    std::error_code ec;
    if (!fs::exists(FileName, ec)) return {};
    // A file set aside earlier and still there holds lines no archive took
    // (that archive failed, or the program was killed before it was done):
    // this one takes the next free name, never that one's.
    std::string taken;
    for (unsigned n = 1; n <= MaxAsideFiles && taken.empty(); ++n) {
        const std::string aside = AsideName(FileName, n);
        if (::renameat2(AT_FDCWD, FileName.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            taken = aside;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system that cannot rename without replacing: looked at first.
            if (!fs::exists(aside, ec) && !ec && ::rename(FileName.c_str(), aside.c_str()) == 0) taken = aside;
        } else if (errno != EEXIST) {
            break;
        }
    }
    // The next line starts the file of the current name again.
    if (!taken.empty()) logFile_.Close();
    return taken;
}

void TLogFile::WriteRecord(const TLogFileLine& record)
{
    if (record.Text.empty() || IsSuspended()) return;
    TMXLock fileLock(FileMutex);
    AppendToFile(record.Format());
}

void TLogFile::Execute()
{
    auto writeOne = [this]() -> bool {
        const TLogFileLine record = PeekLine();
        if (record.Level == LogEmptyMarker) return false;
        WriteRecord(record);
        const std::size_t dropped = PopLine();
        if (dropped > 0) {
            WriteRecord(TLogFileLine::Normal(fmt::format("Log Queue Overflow: {} Lines Dropped", dropped),
                                             "LogFile", LogWarning, __LINE__));
        }
        return true;
    };

    while (!stopRequested_) {
        if (!writeOne()) {
            TMXLock lock(QueueMutex);
            wake_.wait(QueueMutex, [this] { return stopRequested_.load() || !Queue.empty(); });
        }
    }
    // What was logged before the stop still reaches the file, and nothing
    // logged after it is waited for: at most the queue's limit and the
    // overflow's notice, however slowly the lines go out.
    for (std::size_t left = QueuedCount(); left > 0 && writeOne(); --left) {}
    TMXLock fileLock(FileMutex);
    AppendToFile("-");
    logFile_.Close();
    folderLockFile_.Close();
}

bool TLogFile::IsFileFull(const std::string& name) const
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return false;
    return static_cast<std::uint64_t>(st.st_size) > SizeLimit;
}

std::string TLogFile::NumberedName(unsigned n) const
{
    return n == 0 ? BasePath + Extension : BasePath + "(" + std::to_string(n) + ")" + Extension;
}

bool TLogFile::FileExists(unsigned n) const
{
    struct stat st {};
    return ::stat(NumberedName(n).c_str(), &st) == 0;
}

bool TLogFile::NextFreeFileName()
{
    // The newest file is the highest number there, whatever is missing below
    // it: lines never go into a gap among older files.
    for (unsigned n = MaxFiles; n-- > 0;) {
        if (!FileExists(n)) continue;
        if (!IsFileFull(NumberedName(n))) {
            FileName = NumberedName(n);
        } else {
            if (n + 1 == MaxFiles) return false;
            FileName = NumberedName(n + 1);
        }
        return true;
    }
    FileName = NumberedName(0);
    return true;
}

bool TLogFile::DropOldestFile()
{
    // The files fill in the order of their numbers: the lowest is the oldest.
    // It goes only when every number is taken; the others move down, closing
    // any gap left by hand or by the log archive, and the first free number
    // takes the next line.
    std::vector<unsigned> present;
    for (unsigned n = 0; n < MaxFiles; ++n)
        if (FileExists(n)) present.push_back(n);
    std::error_code ec;
    if (present.size() == MaxFiles) {
        fs::remove(NumberedName(present.front()), ec);
        if (ec) return false;
        present.erase(present.begin());
    }
    unsigned next = 0;
    for (const unsigned n : present) {
        if (n != next) fs::rename(NumberedName(n), NumberedName(next), ec);
        if (ec) return false;
        ++next;
    }
    FileName = NumberedName(next);
    return true;
}

// Called with FileMutex held.
bool TLogFile::AppendToFile(const std::string& bytes)
{
    if (FileName.empty()) return false;
    // The choice of the file, a rotation and the line itself happen under the
    // folder's lock: another program writing the same log sees the files as
    // they are after this line, and rotates only what is still full then.
    const TLogFolderLock folderLock(folderLockFile_, folderLockPath_, folderHolderHung_, [this] {
        if (writeStepHook_) writeStepHook_(EWriteStep::WaitingForFolder);
    });
    // The file the last line went to takes this one while it is still there
    // under its name and not full: one look at it. Only a file that is gone,
    // moved (by another program's rotation, the archive, a set-aside) or full
    // has the numbered files looked at again.
    std::uint64_t size = 0;
    if (!logFile_.IsNamed(FileName, &size) || size > SizeLimit) {
        logFile_.Close();
        if (!NextFreeFileName()) {
            if (writeStepHook_) writeStepHook_(EWriteStep::Rotating);
            if (!DropOldestFile()) return false;
        }
        if (!logFile_.Open(FileName, O_WRONLY | O_CREAT | O_APPEND, 0644)) return false;
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(logFile_.fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;  // a full disk loses this line; the next one tries again
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
