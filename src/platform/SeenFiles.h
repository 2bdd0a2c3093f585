#pragma once
// What this program last saw of the files it read whole or wrote: each
// file's identity on disk then (device, inode, size, time of the last
// change of its bytes, time of the last change of its status), or that
// there was no file. A save compares it with the file at the path now: a
// file another program wrote since, even one whose lock was taken away
// meanwhile, is not replaced without asking. The status time is there
// because a program may put the modification time back after rewriting a
// file in place (touch -r, cp -p, rsync -t); no program can put it back. It
// also moves at a chmod, a chown or a new link by another program: that
// file is asked about too. This program's own saves rename a temporary into
// place, which moves it: they note the file after the rename.
#include <cstdint>
#include <optional>
#include <string>

namespace qvp {

class TSeenFiles {
public:
    struct TIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        std::int64_t statusSeconds = 0;
        std::int64_t statusNanoseconds = 0;
        bool operator==(const TIdentity&) const = default;
    };

    // The file at `path` now (links followed); none when there is none.
    static std::optional<TIdentity> IdentityAt(const std::string& path);

    // Remembers `identity` as what this program saw at `path` (none: that
    // there was no file).
    static void Note(const std::string& path, const std::optional<TIdentity>& identity);
    // Remembers the file at `path` as it is now.
    static void NoteNow(const std::string& path) { Note(path, IdentityAt(path)); }

    enum class ESeen {
        Missing,    // no file at `path`
        AsSeen,     // the file this program last read or wrote there
        Changed,    // another file, or the same one changed, since
        NeverSeen,  // a file this program never read or wrote
    };
    static ESeen Compare(const std::string& path);
};

}  // namespace qvp
