/*
 * Turns the bytes of a survey file into a checked JSON document and writes documents back as
 * survey files. Reading goes from Open, through ReadPiece or ReadBytes, to Parse, which decodes
 * the text, then tests syntax, nesting and shape. File failures are thrown with a text for the
 * user, while Parse returns its refusals as a result and an error text. Both Write overloads end
 * in WriteFile, where the folder, the lock, the question about a changed file and the replacement
 * must follow in that order.
 */
#include "core/DataModels/SurveyFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/SurveyFileShape.h"
#include "core/common/BoundedJson.h"
#include "core/common/TextEncoding.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

namespace {

// Converts from byte `start` on, past the byte order mark. A surrogate without its partner becomes
// U+FFFD rather than failing the file, and an odd last byte is dropped because the loop needs two
// bytes per unit.
std::string FromUtf16(const std::string& bytes, std::size_t start, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    // The caller must make sure that i + 1 is inside `bytes`. Going through unsigned char keeps
    // bytes above 0x7F from being sign-extended into the upper bits.
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    constexpr std::uint32_t Replacement = 0xFFFD;
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The bounds test comes first, since unit(i + 2) reads up to byte i + 3. A high
            // surrogate at the very end therefore counts as unpaired.
            if (i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
                // For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 is 0xF600, plus 0x10000 gives
                // U+1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                i += 2;
            } else {
                // Only this unit is replaced; the one after it is decoded on its own in the next
                // round, so no valid character is lost with it.
                c = Replacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = Replacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Used both when opening refuses the size and when reading runs past the limit; in the second case
// `size` is what was read so far, not the size of the file.
std::string TooLargeText(const std::string& name, std::uint64_t size)
{
    return "Cannot read " + name + ": at " + qvp::FileSizeText(size) +
           " it is larger than any survey file can be (at most " + qvp::FileSizeText(TSurveyFile::MaxFileBytes) +
           ").";
}

}  // namespace

// Returns only with `file` open and ready to read; each other outcome is thrown as
// ESurveyFileError with its own reason.
void TSurveyFile::Open(const std::filesystem::path& path, qvp::TRegularFile& file)
{
    const std::string name = path.string();
    switch (file.Open(path, MaxFileBytes)) {
    case qvp::TRegularFile::EOpen::Opened: return;
    case qvp::TRegularFile::EOpen::Missing: throw ESurveyFileError("Cannot open " + name + ": there is no such file.");
    case qvp::TRegularFile::EOpen::Folder: throw ESurveyFileError("Cannot read " + name + ": it is a folder.");
    // A device or a pipe could be read without end.
    case qvp::TRegularFile::EOpen::NotAFile: throw ESurveyFileError("Cannot read " + name + ": it is not a file.");
    case qvp::TRegularFile::EOpen::TooLarge: throw ESurveyFileError(TooLargeText(name, file.Size()));
    case qvp::TRegularFile::EOpen::CannotOpen:
        throw ESurveyFileError("Cannot open " + name + ": " + std::strerror(file.Error()) + ".");
    }
}

namespace {

[[noreturn]] void SurveyFileReadFailed(const std::filesystem::path& path, const qvp::TRegularFile& file, std::uint64_t read)
{
    const std::string name = path.string();
    // EFBIG here means the limit was passed during reading, so the text is the one Open gives for
    // a file too large at the start.
    throw ESurveyFileError(file.Error() == EFBIG ? TooLargeText(name, read)
                                                 : "Cannot read " + name + ": " + std::strerror(file.Error()) + ".");
}

}  // namespace

// Appends the next piece to `bytes` and returns true while more may follow. `read` keeps the
// running total over the calls, so the caller may empty `bytes` between them.
bool TSurveyFile::ReadPiece(const std::filesystem::path& path, qvp::TRegularFile& file, std::string& bytes,
                            std::uint64_t& read)
{
    const std::size_t before = bytes.size();
    bool end = false;
    const bool ok = file.ReadPiece(bytes, PieceBytes, end);
    // Added before the failure is tested, so that a too-large message counts this piece as well.
    read += bytes.size() - before;
    if (!ok) SurveyFileReadFailed(path, file, read);
    return !end;
}

std::string TSurveyFile::ReadBytes(const std::filesystem::path& path)
{
    qvp::TRegularFile file;
    Open(path, file);
    std::string bytes;
    if (!file.ReadAll(bytes)) SurveyFileReadFailed(path, file, bytes.size());
    return bytes;
}

// A byte order mark decides the encoding and is left out of the result. Without one, text that is
// valid UTF-8 is kept and anything else is read as Windows-1252: a lone byte E9, not valid UTF-8,
// becomes "é".
std::string TSurveyFile::DecodeText(const std::string& bytes)
{
    const auto startsWith = [&bytes](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < mark.size())
            return false;
        std::size_t i = 0;
        for (const unsigned char c : mark)
            if (static_cast<unsigned char>(bytes[i++]) != c)
                return false;
        return true;
    };
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return bytes.substr(3);
    if (startsWith({0xFF, 0xFE}))
        return FromUtf16(bytes, 2, false);
    if (startsWith({0xFE, 0xFF}))
        return FromUtf16(bytes, 2, true);
    return IsUtf8(bytes) ? bytes : FromWindows1252(bytes);
}

// Avoids copying a file that is UTF-8 already. The view points into `bytes` or into `decoded`, so
// both must outlive it unchanged; `decoded` is filled only when a conversion was needed.
std::string_view TSurveyFile::Utf8Text(const std::string& bytes, std::string& decoded)
{
    const std::string_view text(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) return text.substr(3);
    if (!text.starts_with("\xFF\xFE") && !text.starts_with("\xFE\xFF") && IsUtf8(text)) return text;
    decoded = DecodeText(bytes);
    return decoded;
}

std::string TSurveyFile::NotJsonText(const std::string& what)
{
    // Without the library's "[json.exception...] " prefix: "parse error at line 3, column 7: ...".
    std::string detail = what;
    // The prefix is cut only when it stands at the very start; the 2 covers the "] " itself. Other
    // texts stay whole.
    if (const auto end = detail.find("] "); detail.rfind("[json.exception", 0) == 0 && end != std::string::npos)
        detail.erase(0, end + 2);
    return "The file is not a survey file: its text is not valid JSON (" + detail + ").";
}

std::string TSurveyFile::WrongShapeText(const std::string& what)
{
    return "The survey file cannot be read: " + what;
}

std::string TSurveyFile::TooDeepText(const std::string& place)
{
    return (place.empty() ? std::string("The file") : place) + " holds lists or objects nested more than " +
           std::to_string(MaxDepth) + " levels deep.";
}

// `document` is fit for use only after Done: when the shape check refuses, it has already been
// filled. `error` is empty on Done and holds the full message otherwise.
TSurveyFile::EParse TSurveyFile::Parse(const std::string& bytes, TJson& document, std::string& error)
{
    error.clear();
    std::string decoded;
    std::string detail;
    // `detail` is the parser's message for NotJson, but the place of the nesting for TooDeep.
    switch (TBoundedJson::Parse(Utf8Text(bytes, decoded), MaxDepth, document, detail)) {
    case TBoundedJson::EParse::Done: break;
    // Syntax errors, and numbers too large for a double.
    case TBoundedJson::EParse::NotJson: error = NotJsonText(detail); return EParse::NotJson;
    case TBoundedJson::EParse::TooDeep: error = WrongShapeText(TooDeepText(detail)); return EParse::WrongShape;
    }
    try {
        TSurveyFileShape::CheckDocument(document);
    } catch (const TSurveyFileShape::EError& e) {
        error = WrongShapeText(e.what());
        return EParse::WrongShape;
    }
    return EParse::Done;
}

std::string TSurveyFile::Text(const TJson& document)
{
    // Invalid UTF-8 in a text (none should reach here) must not lose the save.
    return document.dump(2, ' ', false, TJson::error_handler_t::replace);
}

namespace {

// Text of `value` as it stands `depth` levels down in a document of Text:
// every line after the first moves in by the indentation of those levels.
// Texts hold no line break of their own (it is written escaped).
std::string TextAtDepth(const TJson& value, std::size_t depth)
{
    const std::string text = TSurveyFile::Text(value);
    // Two spaces per level, as Text indents. At depth 2, a member line that starts with 2 spaces
    // ends up with 6, and the closing brace with 4.
    const std::string indent(2 * depth, ' ');
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        out.append(text, from, at + 1 - from);
        out += indent;
        from = at + 1;
    }
    // The last line has no break after it; for a plain number or string this is the whole text.
    out.append(text, from);
    return out;
}

// Dumping the key as a JSON string gives it its quotes and escapes.
std::string KeyText(const std::string& key)
{
    return TJson(key).dump(-1, ' ', false, TJson::error_handler_t::replace) + ": ";
}

// `claim` stays in scope to the end, so the comparison, the replacement and the note of the new
// state all happen under one lock. Without `mayReplace`, an existing file is replaced unasked.
void WriteFile(const std::filesystem::path& path, const std::function<void(const qvp::TByteSink&)>& produce,
               const std::function<void()>& beforeReplace, TSurveyFile::EShare share,
               const TSurveyFile::TMayReplace& mayReplace = {})
{
    TSurveyFile::CreateFolderOf(path);
    qvp::TSurveyFileLock::TClaim claim;
    TSurveyFile::Claim(path, share, claim);
    if (mayReplace) {
        // Under the lock: no writer that honours it changes the file before the rename.
        const qvp::TSeenFiles::ESeen seen = qvp::TSeenFiles::Compare(path.string());
        if (seen == qvp::TSeenFiles::ESeen::Changed || seen == qvp::TSeenFiles::ESeen::NeverSeen)
            if (const std::string refusal = mayReplace(seen); !refusal.empty()) throw ESurveyFileKept(refusal);
    }
    // The replacing write clears what an earlier save of this file left when it was cut short.
    const qvp::EReplaceFile written = qvp::ReplaceClaimedFile(path, produce, beforeReplace);
    // Why it failed, as the system said it (a full disk, a folder that takes no file).
    const std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
    switch (written) {
        // Noted while the lock is still held, so that the next Compare does not take this
        // program's own write for a change by another.
        case qvp::EReplaceFile::Done: qvp::TSeenFiles::NoteNow(path.string()); return;
        case qvp::EReplaceFile::CannotCreate: throw ESurveyFileError("Cannot create " + path.string() + reason + ".");
        case qvp::EReplaceFile::WriteFailed:
        case qvp::EReplaceFile::SurveyFile: break;
    }
    throw ESurveyFileError("Cannot write " + path.string() + reason + "; the file is as it was before.");
}

}  // namespace

// Returns only when `claim` holds the file; the caller must keep it alive for as long as it
// writes. Each refusal throws ESurveyFileLocked, worded by who holds the file.
void TSurveyFile::Claim(const std::filesystem::path& path, EShare share, qvp::TSurveyFileLock::TClaim& claim)
{
    std::string holder, reason;
    switch (qvp::TSurveyFileLock::ClaimFile(path.string(), share, claim, holder, reason)) {
        case qvp::TSurveyFileLock::EClaim::Held: break;
        case qvp::TSurveyFileLock::EClaim::HeldElsewhere:
            throw ESurveyFileLocked("This survey file is being written by another running program, " + holder +
                                    ":\n\n" + path.string() + "\n\nIt was not saved.");
        case qvp::TSurveyFileLock::EClaim::HeldHere:
            // Also once the survey stopped: its data goes on being saved there.
            throw ESurveyFileLocked("This program saves its survey into this file:\n\n" + path.string() +
                                    "\n\nIt was not saved.");
        case qvp::TSurveyFileLock::EClaim::SavingHere:
            throw ESurveyFileLocked("This program is saving this file now:\n\n" + path.string() +
                                    "\n\nIt was not saved; save it again once that save is done.");
        case qvp::TSurveyFileLock::EClaim::Failed:
            throw ESurveyFileLocked("This file cannot be locked for writing (" + reason + "):\n\n" + path.string() +
                                    "\n\nIt was not saved.");
    }
}

void TSurveyFile::Write(const std::filesystem::path& path, const TJson& document,
                        const std::function<void()>& beforeReplace, EShare share)
{
    // The text is complete before WriteFile creates a folder or takes the lock, so a failure to
    // build it leaves the disk untouched.
    const std::string text = Text(document);
    WriteFile(path, [&](const qvp::TByteSink& sink) { sink(text); }, beforeReplace, share);
}

// Turns each element into text only as `elements` hands it over, so the text of the whole array is
// never in memory at once. `elements` runs inside the replacing write, with the file's lock held.
// `rest` must be an object.
void TSurveyFile::Write(const std::filesystem::path& path, const std::string& arrayKey,
                        const std::function<void(const TElementSink&)>& elements, const TJson& rest,
                        const std::function<void()>& beforeReplace, EShare share, const TMayReplace& mayReplace)
{
    // The layout of Text: members one level in, array elements two, each
    // element's lines moved in to its depth.
    WriteFile(
        path,
        [&](const qvp::TByteSink& sink) {
        sink("{\n  " + KeyText(arrayKey));
        bool first = true;
        elements([&](const TJson& element) {
            sink(first ? "[\n    " : ",\n    ");
            sink(TextAtDepth(element, 2));
            first = false;
        });
        // Without elements the opening bracket was never written, so both come here as "[]", the
        // way Text writes an empty array.
        sink(first ? "[]" : "\n  ]");
        for (const auto& [key, value] : rest.items()) {
            if (key == arrayKey) continue;  // an object holds a key once; the array was written first
            sink(",\n  " + KeyText(key));
            sink(TextAtDepth(value, 1));
        }
        sink("\n}");
        },
        beforeReplace, share, mayReplace);
}

void TSurveyFile::CreateFolderOf(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent path and goes into the current folder, so there is nothing to
    // create.
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (error) throw ESurveyFileError("Cannot create the folder " + folder.string() + ": " + error.message() + ".");
}

// The number returned is that of the second call alone; what RemoveUnheld does is not counted.
int TSurveyFile::RemoveStaleTemporaries(const std::filesystem::path& path)
{
    qvp::TSurveyFileLock::RemoveUnheld(path.string());
    return qvp::RemoveStaleTemporaries(path);
}
