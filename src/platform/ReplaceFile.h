#pragma once
// Replacing a file so that a reader, a crash or a full disk never leaves a
// half-written one: the bytes go to a temporary file beside the target, are
// flushed to disk (unless the caller leaves that to the system), and the
// temporary file is then renamed over the target.
// A file that is replaced keeps its permission bits; a new one is 0644.
//
// The temporary file is "<name>.saving-" and twelve letters or digits (the
// name cut short when the whole would pass 255 bytes): six random, six that
// the write computes from them, the name and the user, so that a file a
// person named alike is never taken for one. It is held under an exclusive
// lock until it is renamed or removed. A process killed meanwhile leaves it
// behind, unlocked: each write clears those of its target first
// (RemoveStaleTemporaries).
//
// A write that fails leaves errno at the reason (a full disk, a folder that
// takes no new file, a name too long), for UnableToWriteText.
//
// A survey's file is written by its survey alone: ReplaceFile takes the lock
// TSurveyFileLock::ClaimForWrite decides on for the write (SurveyFileLock.h),
// and is refused while a survey or a save of any program holds it. Files
// with no lock of a survey beside them are written without one, and get none.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qvp {

enum class EReplaceFile {
    Done,
    CannotCreate,  // the temporary file could not be created (no folder, no permission)
    WriteFailed,   // writing, flushing or renaming failed; the old file is untouched
    SurveyFile,    // a running survey writes into the target (its lock is held): nothing was written
};

// "Unable to write to <path>." and, where a survey-file lock is what stopped
// the write, what holds it.
std::string UnableToWriteText(const std::string& path, EReplaceFile result);
// The same with the reason a failed write gave (the errno it left; 0 none):
// "Unable to write to <path>: No space left on device."
std::string UnableToWriteText(const std::string& path, EReplaceFile result, int error);

enum class EReplaceFlush {
    ToDisk,  // the new bytes and the rename are on disk when ReplaceFile returns
    Later,   // left to the system: for files written many times a second, such as settings key by key
};

// `beforeRename`, when given, runs once the new bytes are written and before
// they replace the old file: a seam for tests that stop the process there,
// or that fail the write there by throwing (the temporary file is then
// removed and the result is WriteFailed).
EReplaceFile ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                         const std::function<void()>& beforeRename = {},
                         EReplaceFlush flush = EReplaceFlush::ToDisk);

// The same with the bytes made while they are written, for files too large to
// hold whole in memory: `produce` hands them piece by piece to the sink it is
// given. An exception from `produce` removes the temporary file, leaves the
// old file as it was and goes on to the caller.
using TByteSink = std::function<void(std::string_view bytes)>;
EReplaceFile ReplaceFile(const std::filesystem::path& path, const std::function<void(const TByteSink&)>& produce,
                         const std::function<void()>& beforeRename = {},
                         EReplaceFlush flush = EReplaceFlush::ToDisk);

// The same for the survey-file writer, which holds the target's survey-file
// lock itself.
EReplaceFile ReplaceClaimedFile(const std::filesystem::path& path, const std::function<void(const TByteSink&)>& produce,
                                const std::function<void()>& beforeRename = {},
                                EReplaceFlush flush = EReplaceFlush::ToDisk);

// Whether ReplaceFile could put a file at `path` now: its folder exists and
// takes a new file, and what is already at `path` is a regular file this
// user may write. Tried with a temporary file of ReplaceFile's own, which is
// removed at once: nothing is left at `path` or beside it.
bool CanReplaceFile(const std::filesystem::path& path);

// Removes the temporary files that ReplaceFile left beside `path` when it
// was cut short (only regular files of this user, named as its own, that no
// save holds locked). The number removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);
// The temporary's path a write of `path` makes with these six random letters
// or digits (tests: what a killed write leaves).
std::string TemporaryNameFor(const std::filesystem::path& path, std::string_view random);

}  // namespace qvp
