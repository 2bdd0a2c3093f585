#pragma once
// Replacing a file so that a reader, a crash or a full disk never leaves a
// half-written one: the bytes go to a temporary file beside the target, are
// flushed to disk, and the temporary file is then renamed over the target.
#include <filesystem>
#include <functional>
#include <string_view>

namespace qvp {

enum class EReplaceFile {
    Done,
    CannotCreate,  // the temporary file could not be created (no folder, no permission)
    WriteFailed,   // writing, flushing or renaming failed; the old file is untouched
};

// `beforeRename`, when given, runs once the new bytes are on disk and before
// they replace the old file: a seam for tests that stop the process there.
EReplaceFile ReplaceFile(const std::filesystem::path& path, std::string_view bytes,
                         const std::function<void()>& beforeRename = {});

}  // namespace qvp
