/*
 * Starts and stops the three logs of the process and packs their files into an archive. Start
 * makes the log folder, opens a dated file for each log and queues a heading. ZipLogs collects the
 * sources in a fixed order, builds the zip in memory, writes it through ReplaceFile and deletes
 * the sources last, so a failure on the way leaves them on the disk. The logs go on running
 * meanwhile: their current files are renamed first, and the renamed files are packed.
 */
#include "core/Logging/LogManager.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <tuple>

#include <fmt/format.h>

#include "platform/ReplaceFile.h"
#include "platform/ZipWriter.h"

namespace fs = std::filesystem;

namespace {

// The name of the running executable from Linux's /proc link, or a fixed name when the link cannot
// be read, so the log heading has a name either way.
std::string CurrentProgramFileName()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("QVSoftware") : exe.filename().string();
}

}  // namespace

TLogManager& TLogManager::Instance()
{
    // Function-local statics are constructed once, even when two threads race.
    static TLogManager manager;
    return manager;
}

TLogManager::TLogManager()
    : ProgramFileName_(CurrentProgramFileName()),
      packets_(std::make_unique<TLogFile>()),
      communication_(std::make_unique<TLogFile>()),
      software_(std::make_unique<TLogFile>())
{
}

TLogManager::~TLogManager() { StopLogs(); }

void TLogManager::StopLogs()
{
    // Writers drain in parallel; each Stop waits for its own.
    packets_->Stop();
    communication_->Stop();
    software_->Stop();
}

void TLogManager::Start(const std::string& baseFolder) { StartLogs(baseFolder, true, true, true); }

// The local date is read at the call, so a log that runs past midnight keeps the date it was
// started on. On 5 March 2024 the suffix "#Software.txt" gives "24-03-05#Software.txt".
std::string TLogManager::LogFilePath(const std::string& logFolder, const std::string& suffix) const
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return (fs::path(logFolder) /
            fmt::format("{:02d}-{:02d}-{:02d}{}", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday, suffix))
        .string();
}

// The heading is the program's name, underlined by as many asterisks as the name has bytes.
void TLogManager::StartLog(TLogFile& log, const std::string& path)
{
    log.Open(path);
    log.Raw(ProgramFileName_);
    log.Raw(std::string(ProgramFileName_.size(), '*'));
}

// Call this at most once for a given log, because TLogFile::Open is called once. Errors in making
// the folders are not reported here. BaseFolder_ is also what ZipLogs later sweeps; while it is
// empty, the sweep of the log folder and the survey log is skipped.
void TLogManager::StartLogs(const std::string& baseFolder, bool software, bool communication, bool packets)
{
    BaseFolder_ = baseFolder;
    std::error_code ec;
    fs::create_directories(baseFolder, ec);
    const std::string logFolder = (fs::path(baseFolder) / LogsFolderName).string();
    fs::create_directories(logFolder, ec);
    if (packets) StartLog(*packets_, LogFilePath(logFolder, PacketsSuffix));
    if (communication) StartLog(*communication_, LogFilePath(logFolder, CommunicationSuffix));
    if (software) StartLog(*software_, LogFilePath(logFolder, SoftwareSuffix));
}

void TLogManager::ZipLogs(const std::vector<std::string>& files, const std::string& archivePath)
{
    ZipLogs(files, archivePath, {});
}

std::string TLogManager::UnusedArchivePath(const std::string& path)
{
    const fs::path named(path);
    fs::path free = named;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as a taken name. Each
    // candidate is built from the name first asked for: "a.zip" is followed by "a(2).zip" and
    // "a(3).zip", not by "a(2)(3).zip".
    for (int n = 2; fs::symlink_status(free, ec).type() != fs::file_type::not_found; ++n) {
        if (ec) break;  // the folder cannot be read: the write says why
        free =
            named.parent_path() / (named.stem().string() + "(" + std::to_string(n) + ")" + named.extension().string());
    }
    return free.string();
}

std::string TLogManager::PackedText(const std::string& what, const std::string& chosenFile, const std::string& archive,
                                    bool wholePaths)
{
    std::error_code ec;
    // A path whose state cannot be read counts as absent, and the sentence about the file left as
    // it was is then omitted.
    const bool there = fs::symlink_status(chosenFile, ec).type() != fs::file_type::not_found && !ec;
    const std::string chosen = wholePaths ? chosenFile : fs::path(chosenFile).filename().string();
    const std::string packed = wholePaths ? archive : fs::path(archive).filename().string();
    return what + " packed as " + fs::path(chosenFile).filename().string() + " into " + packed +
           (there ? "; " + chosen + " is left as it was." : ".");
}

std::string TLogManager::PackQuestion(const std::string& what, const std::string& chosenFile,
                                      const std::string& archive)
{
    std::error_code ec;
    const bool there = fs::symlink_status(chosenFile, ec).type() != fs::file_type::not_found && !ec;
    return what + " is packed as " + fs::path(chosenFile).filename().string() +
           ", with this program's log files, which leave the log folder, into a new archive:\r\n" + archive +
           "\r\n\r\n" + (there ? chosenFile + " is left as it was." : "No file is made at " + chosenFile + ".") +
           "\r\nDo you want to go on?";
}

// The order of the steps carries the guarantees: leftovers, then the running logs, then the listed
// files, then the folder sweep, then the write and the deletion. Whatever ends up in `sources` is
// deleted at the end, the caller's listed files included, wherever they lie. The texts have no
// file behind them and so nothing to delete.
void TLogManager::ZipLogs(const std::vector<std::string>& files, const std::string& archivePath,
                          const std::vector<TArchiveText>& texts)
{
    std::error_code ec;
    std::vector<std::pair<fs::path, std::string>> sources;  // file, name in the archive
    std::set<fs::path> seen;
    // Compares files by resolved path, so two spellings of one file, or a link to it, count as
    // one. weakly_canonical also accepts a path that does not exist yet, such as the new archive.
    // If it fails, the path is used as given.
    auto key = [&](const fs::path& p) {
        const fs::path k = fs::weakly_canonical(p, ec);
        return ec ? p : k;
    };
    // The first call for a file decides its name in the archive, and later ones are ignored. That
    // is why files set aside are taken before the sweep, which would pack them under their
    // ".sweep" names.
    auto take = [&](const fs::path& p, const std::string& name) {
        if (seen.insert(key(p)).second) sources.emplace_back(p, name);
    };
    const fs::path archive = fs::absolute(archivePath, ec);
    seen.insert(key(archive));  // never pack the archive into itself

    const std::vector<TLogFile*> running{packets_.get(), communication_.get(), software_.get()};
    // Files set aside for an archive that was never written (it failed, or
    // the program was killed before it was done) hold lines no archive took:
    // they go first, oldest first, each under its log's name, so that the
    // running logs' later lines follow theirs.
    std::set<fs::path> folders;
    if (!BaseFolder_.empty()) folders.insert(key(fs::path(BaseFolder_) / LogsFolderName));
    for (TLogFile* log : running)
        if (const std::string live = log->GetFileName(); !live.empty())
            folders.insert(key(fs::path(live).parent_path()));
    std::vector<std::tuple<std::string, unsigned, fs::path>> leftovers;  // log name, number, file
    for (const fs::path& folder : folders) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string logName;
            unsigned n = 0;
            if (it->is_regular_file(ec) && TLogFile::IsAsideName(it->path().filename().string(), logName, n))
                leftovers.emplace_back(logName, n, it->path());
        }
        ec.clear();
    }
    // Sorts by log name and then by number as a number, so ".sweep(2)" comes before ".sweep(10)".
    std::sort(leftovers.begin(), leftovers.end());
    for (const auto& [logName, n, file] : leftovers) take(file, logName);

    // The running logs: each file is set aside between two lines and packed
    // under its own name, while its writer goes on in a fresh file, which the
    // sweep leaves alone.
    for (TLogFile* log : running) {
        const std::string live = log->GetFileName();
        if (live.empty()) continue;
        // Marking the live name as seen keeps the later steps from packing, and then deleting, the
        // file the writer is using. It also covers a failed SetAside: the file is then neither
        // packed nor deleted, and its lines stay where they are.
        seen.insert(key(live));
        const std::string aside = log->SetAside();
        std::string logName;
        unsigned n = 0;
        if (!aside.empty() && TLogFile::IsAsideName(fs::path(aside).filename().string(), logName, n))
            take(aside, logName);
    }

    for (const auto& f : files) take(f, fs::path(f).filename().string());
    if (!BaseFolder_.empty()) {
        const fs::path logFolder = fs::path(BaseFolder_) / LogsFolderName;
        std::vector<fs::path> logFiles;
        for (fs::directory_iterator it(logFolder, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // Earlier archives kept in the log folder are neither nested in the new one nor
            // deleted.
            if (it->path().extension().string().find("zip") != std::string::npos) continue;
            // The writers' lock stays: a program still writing needs the same file.
            if (it->path().filename() == TLogFile::LockFileName) continue;
            logFiles.push_back(it->path());
        }
        for (const auto& p : logFiles) take(p, p.filename().string());
        const fs::path surveyLog = fs::path(BaseFolder_) / SurveyLogFileName;
        if (fs::exists(surveyLog, ec)) take(surveyLog, surveyLog.filename().string());
    }

    // Does not return. Files already set aside keep their ".sweep" names after a failure, and the
    // next ZipLogs finds them as leftovers and packs them first.
    auto fail = [&](const std::string& message) {
        SoftwareLog().Error("Zip Logs Failed: " + message, __FILE__, __LINE__);
        throw std::runtime_error(message);
    };

    if (archive.has_parent_path()) fs::create_directories(archive.parent_path(), ec);
    qvp::TZipWriter zip;
    if (!zip.CreateInMemory()) fail(zip.Error());
    std::set<std::string> names;
    // Entry names must differ inside the archive, though the sources may come from several folders
    // or be several pieces of one log. A leftover "x.txt" keeps its name and the piece set aside
    // now becomes "x(2).txt". The texts are added first, so they get first claim on a name.
    const auto unique = [&names](const std::string& entry) {
        const fs::path named(entry);
        std::string name = entry;
        for (int n = 2; !names.insert(name).second; ++n)
            name = named.stem().string() + "(" + std::to_string(n) + ")" + named.extension().string();
        return name;
    };
    for (const TArchiveText& text : texts) {
        if (!zip.AddBuffer(text.Bytes, unique(fs::path(text.Name).filename().string()))) {
            zip.Discard();
            fail(zip.Error());
        }
    }
    for (const auto& [src, entry] : sources) {
        if (!zip.AddFile(src.string(), unique(entry))) {
            zip.Discard();
            fail(zip.Error());
        }
    }
    // The archive's bytes go straight from the writer's memory to the file:
    // a folder of full logs is not held a second time.
    qvp::EReplaceFile written = qvp::EReplaceFile::WriteFailed;
    try {
        // The exception carries the zip writer's own message out through ReplaceFile to the
        // handler below, which logs it and throws it on.
        written = qvp::ReplaceFile(archive, [&zip](const qvp::TByteSink& sink) {
            if (!zip.CloseTo(sink)) throw std::runtime_error(zip.Error());
        });
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
    if (written != qvp::EReplaceFile::Done) {
        // errno is saved first, because building the message may change it.
        const int reason = errno;
        fail(qvp::UnableToWriteText(archive.string(), written, reason));
    }

    // Only now that every file is safely in the archive.
    for (const auto& [src, entry] : sources) fs::remove(src, ec);
}
