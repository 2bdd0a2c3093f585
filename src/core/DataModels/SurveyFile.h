#pragma once
// The bytes of survey files (".qvd", ".zdpr", ".zdrw") and time/depth log
// files (".tdlg"): reading and checking them before any of their contents
// reaches the open document, and writing them so that an interrupted save
// never leaves a damaged file.
//
// The files are JSON objects whose scalar members are all texts (numbers
// travel as their decimal text), except the quality-control vectors "Raw
// Accel" and "Raw Gyro", which are arrays of numbers. Written as UTF-8
// without a byte-order mark. Read with a byte-order mark deciding the
// encoding; without one, text that is not UTF-8 is taken as Windows-1252,
// the code page files of the Windows program were written in.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/common/JsonHelper.h"
#include "platform/SeenFiles.h"
#include "platform/SurveyFileLock.h"

namespace qvp {
class TRegularFile;
}

class TSurveyFile {
public:
    // No survey file is larger: one of 100,000 stations, far beyond any real
    // survey, takes 70 to 300 MB. A larger file is refused before it is read.
    static constexpr std::uint64_t MaxFileBytes = 512ull * 1024 * 1024;

    // No survey file nests its lists and objects deeper than 6 levels (a
    // survey log's station's quality-control vector); a deeper one is refused.
    static constexpr std::size_t MaxDepth = 64;

    // What ReadPiece reads at a time.
    static constexpr std::size_t PieceBytes = 1 << 20;

    // The whole file. Throws ESurveyFileError when it cannot be opened or
    // read, when it is not a regular file (looked at before it is opened: a
    // pipe would wait for a writer) or when it is larger than MaxFileBytes.
    static std::string ReadBytes(const std::filesystem::path& path);
    // The same, piece by piece: Open opens `file` at `path` (or throws as
    // ReadBytes); each ReadPiece appends the next piece to `bytes`, counts
    // it into `read` and gives false once the file has ended (or throws).
    static void Open(const std::filesystem::path& path, qvp::TRegularFile& file);
    static bool ReadPiece(const std::filesystem::path& path, qvp::TRegularFile& file, std::string& bytes,
                          std::uint64_t& read);
    // The file's text as UTF-8.
    static std::string DecodeText(const std::string& bytes);
    // The same, as a view of `bytes` when they are UTF-8 already (the usual
    // case, and no copy of a large file), else of `decoded`, which holds it.
    static std::string_view Utf8Text(const std::string& bytes, std::string& decoded);

    // Stopped: a load asked to stop before it was done.
    enum class EParse { Done, NotJson, WrongShape, Stopped };
    // Decodes and parses `bytes` into `document` and checks every member the
    // program reads for its type. Otherwise `error` says what is wrong in
    // words a user can act on, and `document` is unspecified.
    static EParse Parse(const std::string& bytes, TJson& document, std::string& error);
    // The words of those errors: the JSON library's message of a text that
    // does not parse, the shape check's of a member of the wrong type.
    static std::string NotJsonText(const std::string& what);
    static std::string WrongShapeText(const std::string& what);
    // Nesting deeper than MaxDepth at `place` (TBoundedJson's words of it),
    // refused as a wrong shape.
    static std::string TooDeepText(const std::string& place);

    // The text a file of `document` holds.
    static std::string Text(const TJson& document);
    // Creates the missing folders of `path`, writes the document to a
    // temporary file beside it, flushes it to disk and renames it over
    // `path`; an old file stays whole until the rename. `beforeReplace` runs
    // between the flush and the rename (a seam for tests). The file's lock
    // (qvp::TSurveyFileLock, shared as `share` says) is held from before the
    // temporary file is made until it is in place. Throws ESurveyFileError
    // when the folder or file cannot be created or written, or the lock
    // cannot be taken (another running program writes the file, or this
    // one's survey does and `share` is Alone).
    using EShare = qvp::TSurveyFileLock::EShare;
    static void Write(const std::filesystem::path& path, const TJson& document,
                      const std::function<void()>& beforeReplace = {}, EShare share = EShare::Alone);
    // The same file for a document whose first member, `arrayKey`, is an
    // array of the elements `elements` hands out one by one, followed by the
    // members of the object `rest` (one named `arrayKey` there is left out):
    // the bytes of Text of that document, made without holding the array (or
    // the text) in memory.
    // `mayReplace`, when given, is asked with the lock held whether a file
    // at `path` that is not as this program last read or wrote it (another
    // program wrote it since, or this program never read it) may be
    // replaced: "" lets the write go on, any other text refuses it with
    // ESurveyFileKept of that text. Every write remembers the file it left.
    using TElementSink = std::function<void(const TJson& element)>;
    using TMayReplace = std::function<std::string(qvp::TSeenFiles::ESeen seen)>;
    static void Write(const std::filesystem::path& path, const std::string& arrayKey,
                      const std::function<void(const TElementSink&)>& elements, const TJson& rest,
                      const std::function<void()>& beforeReplace = {}, EShare share = EShare::Alone,
                      const TMayReplace& mayReplace = {});
    // Takes the lock of `path` into `claim` as Write does (shared as `share`
    // says); throws ESurveyFileLocked, saying what holds it, when it cannot.
    static void Claim(const std::filesystem::path& path, EShare share, qvp::TSurveyFileLock::TClaim& claim);
    // Makes the missing folders of `path`; throws ESurveyFileError when it cannot.
    static void CreateFolderOf(const std::filesystem::path& path);
    // Removes the temporary files that saves of `path` cut short by a crash
    // left beside it (each save's replacing write clears them too), and the
    // lock file of a holder that died. The number of temporary files removed.
    static int RemoveStaleTemporaries(const std::filesystem::path& path);
};
