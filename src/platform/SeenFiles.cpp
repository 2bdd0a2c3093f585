/*
 * Remembers, for the whole process, what each path held when it was last noted, and tells whether
 * the disk still holds the same. Note stores an identity, or an empty one for no file, under the
 * full path; Compare sets a fresh identity against it. One mutex guards the shared table, and the
 * disk is looked at before it is taken.
 */
#include "platform/SeenFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace qvp {

namespace {

// Files by their full path, so two spellings of one are one.
std::string Key(const std::string& path)
{
    std::error_code ec;
    // A file not made yet gets a key too: the part of the path that exists has its links resolved,
    // the rest is kept. On an error the path as given is the key.
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return full.empty() ? path : full.string();
}

struct TSeen {
    std::mutex mutex;
    std::map<std::string, std::optional<TSeenFiles::TIdentity>> files;
};

// Never destroyed: saves may run while the program ends.
TSeen& Seen()
{
    static TSeen* const seen = new TSeen;
    return *seen;
}

}  // namespace

std::optional<TSeenFiles::TIdentity> TSeenFiles::IdentityAt(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    TIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.changedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    identity.changedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    identity.statusSeconds = static_cast<std::int64_t>(status.st_ctim.tv_sec);
    identity.statusNanoseconds = static_cast<std::int64_t>(status.st_ctim.tv_nsec);
    return identity;
}

void TSeenFiles::Note(const std::string& path, const std::optional<TIdentity>& identity)
{
    const std::string key = Key(path);
    TSeen& seen = Seen();
    std::lock_guard<std::mutex> guard(seen.mutex);
    seen.files[key] = identity;
}

TSeenFiles::ESeen TSeenFiles::Compare(const std::string& path)
{
    const std::optional<TIdentity> now = IdentityAt(path);
    if (!now) return ESeen::Missing;
    const std::string key = Key(path);
    TSeen& seen = Seen();
    std::lock_guard<std::mutex> guard(seen.mutex);
    const auto found = seen.files.find(key);
    if (found == seen.files.end()) return ESeen::NeverSeen;
    // An entry noted as no file never equals `now`, so a file that appeared since is Changed, not
    // NeverSeen.
    return found->second == now ? ESeen::AsSeen : ESeen::Changed;
}

}  // namespace qvp
