#pragma once
// One log file and the writer thread that drains its queue. Logging calls
// never wait for the disk and never fail; the writer appends each line to a
// UTF-8 file and moves to "name(n).ext" when the file passes the size limit.
// A log takes at most MaxFiles files, the plain name the oldest: once the
// last is full too, the oldest goes and the others move down a number, so
// the newest lines are always written and no flood of lines fills the disk.
// Every writer of a folder (this program's logs, another program's, another
// instance's) takes the folder's lock file for each line, so they share the
// files and rotate once.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "core/Logging/LogFileLine.h"
#include "core/common/MXLock.h"

class TLogFile {
public:
    static constexpr std::uint64_t DefaultSizeLimit = 10'000'000;
    // The file and "name(1)" to "name(9)": about 100 MB at the default limit.
    static constexpr unsigned MaxFiles = 10;
    // When more records than this remain queued after a write, all are dropped.
    static constexpr std::size_t QueueLimit = 1000;
    // In the log's folder; the log archive leaves it there.
    static constexpr const char* LockFileName = ".LogFiles.lock";
    // How long a line waits for another writer holding the folder's lock.
    static constexpr std::uint64_t FolderWaitMs = 2000;

    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    void Error(std::string_view text, std::string_view source, std::int32_t line);
    void Warn(std::string_view text, std::string_view source, std::int32_t line);
    void Info(std::string_view text, std::string_view source, std::int32_t line);
    void Verbose(std::string_view text, std::string_view source, std::int32_t line);
    void Debug(std::string_view text, std::string_view source, std::int32_t line);
    void All(std::string_view text, std::string_view source, std::int32_t line);
    void Raw(std::string_view text);
    void Traffic(std::string_view text, std::string_view method);

    // Names the file and starts the writer. Called once.
    void Open(const std::string& path);
    // Writes what is queued (what is logged meanwhile is not waited for), the
    // "-" marker, and ends the writer. Safe to call more than once.
    void Stop();
    bool IsStarted() const { return thread_.joinable(); }

    void SetLevel(std::uint16_t level);
    int GetLevelIndex();
    std::uint16_t GetLevel();
    std::string GetFolder();
    std::string GetFileName();
    // A suspended log drops its lines; the two markers frame the gap.
    void DisableLogging();
    void ResumeLogging();
    bool IsSuspended();
    // Renames the current file between two lines to the first of
    // AsideName(file, 1, 2, ...) that no file has; the writer goes on in a
    // fresh file of the current name. The name it took, or empty when there
    // was no file or it could not be renamed.
    std::string SetAside();
    // "<live>.sweep", "<live>.sweep(2)", ...: a file set aside for the log
    // archive, which keeps it until an archive holding it is written.
    static std::string AsideName(const std::string& live, unsigned n);
    // Whether `name` (a file name) is such a file; the log's own file name
    // and the number then.
    static bool IsAsideName(const std::string& name, std::string& logName, unsigned& n);
    static constexpr unsigned MaxAsideFiles = 999;
    static constexpr const char* AsideMark = ".sweep";
    void SetSizeLimit(std::uint64_t limit);  // tests
    // Points of a write at which a test may hold the writer: another writer
    // holds the folder, or every file is full and the oldest is about to go.
    enum class EWriteStep { WaitingForFolder, Rotating };
    void SetWriteStepHook(std::function<void(EWriteStep)> hook);  // tests
    std::size_t QueuedCount();
    // Drops the records queued and not yet written: a log that is never
    // opened (in tests and fuzz targets) has no writer to take them.
    void DiscardQueued();

    // A file the writer keeps open between lines, and which file it is.
    struct TOpenFile {
        int fd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
        bool IsOpen() const { return fd >= 0; }
        // Opens `path` (close-on-exec), making its folder when it is gone.
        bool Open(const std::string& path, int flags, mode_t mode);
        // Whether `path` names this open file still; its size then.
        bool IsNamed(const std::string& path, std::uint64_t* size = nullptr) const;
        void Close();
    };

private:
    void Log(std::uint16_t level, std::string_view text, std::string_view source, std::int32_t line);
    void Push(TLogFileLine&& record);
    void Execute();
    TLogFileLine PeekLine();
    std::size_t PopLine();
    bool AppendToFile(const std::string& bytes);
    // Names the newest file, or the number after it when it is full. False
    // when the last number is taken and full.
    bool NextFreeFileName();
    bool IsFileFull(const std::string& name) const;
    std::string NumberedName(unsigned n) const;
    bool FileExists(unsigned n) const;
    // Drops the oldest file when every number is taken, moves the others down
    // to the lowest numbers and names the first free one. False when a file
    // could not be removed or moved.
    bool DropOldestFile();
    void WriteRecord(const TLogFileLine& record);

    std::string BasePath;
    std::string Extension;
    std::string FileName;
    std::string folderLockPath_;
    std::deque<TLogFileLine> Queue;
    TMutex QueueMutex;
    TMutex SettingsMutex;
    TMutex FileMutex;  // the writer and the two markers append to the same file
    std::uint16_t Level = LogInformation;
    std::uint64_t SizeLimit = DefaultSizeLimit;
    bool Suspended = false;
    std::function<void(EWriteStep)> writeStepHook_;  // under FileMutex
    // Another writer kept the folder's lock past FolderWaitMs; under FileMutex.
    bool folderHolderHung_ = false;
    // Under FileMutex: the file the last line went to, and the folder's lock file.
    TOpenFile logFile_;
    TOpenFile folderLockFile_;

    std::condition_variable_any wake_;
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};
