/*
 * Gives the main window's tests a temporary home and the means to inspect what was written there.
 * The home's constructor checks that the folders the program and Qt report lie inside it, using
 * the same path test that tests can call. Logs are read back from disk, so a test sees what has
 * reached the file.
 */
#include "tests/gui/MainWindowForm/ProgramHome.h"

#include <sys/stat.h>

#include <algorithm>

#include <QStandardPaths>

#include <gtest/gtest.h>

#include "core/Settings/OptionSettings.h"
#include "platform/UserFolders.h"

namespace fs = std::filesystem;

namespace mwtest {

std::vector<std::string> FilesUnder(const fs::path& root)
{
    std::vector<std::string> files;
    std::error_code error;
    // The error-code forms do not throw: a missing root gives an empty list, and a failed step
    // ends the walk with what was found.
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        files.push_back(fs::relative(it->path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

bool IsBelow(const fs::path& path, const fs::path& folder)
{
    const std::string inside = fs::weakly_canonical(path).string();
    // The trailing slash keeps /tmp/ab from counting as below /tmp/a; the folder itself does not
    // count either.
    const std::string root = fs::weakly_canonical(folder).string() + "/";
    return inside.rfind(root, 0) == 0;
}

TLogInFile::TLogInFile(const fs::path& file) : path(file) { log.Open(file.string()); }

std::string TLogInFile::Text() const { return ReadFileBytes(path); }

std::size_t TLogInFile::Count(const std::string& text) const
{
    const std::string all = Text();
    std::size_t n = 0;
    // Stepping by one counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

TCurrentFolder::TCurrentFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }

TCurrentFolder::~TCurrentFolder() { fs::current_path(previous_); }

TProgramHome::TProgramHome()
{
    for (const std::string& folder : {qvp::HomeFolder(), qvp::DataHomeFolder(), TOptionSettings::DocumentsDirectory(),
                                      TOptionSettings::DefaultDataDirectory(),
                                      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString(),
                                      QStandardPaths::writableLocation(QStandardPaths::ConfigLocation).toStdString(),
                                      QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString()})
        EXPECT_TRUE(IsBelow(folder, Path())) << folder;
    ::chmod(Path().c_str(), 0700);
}

}  // namespace mwtest
