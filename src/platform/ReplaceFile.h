#pragma once
// Replacing a file so that a reader, a crash or a full disk never leaves a
// half-written one: the bytes go to a temporary file beside the target, are
// flushed to disk, and the temporary file is then renamed over the target.
#include <filesystem>
#include <string_view>

namespace qvp {

enum class EReplaceFile {
    Done,
    CannotCreate,  // the temporary file could not be created (no folder, no permission)
    WriteFailed,   // writing, flushing or renaming failed; the old file is untouched
};

EReplaceFile ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace qvp
