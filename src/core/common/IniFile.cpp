#include "core/common/IniFile.h"

// Narrow UTF-8 text only; names compare without case.
// The packaged header keeps its template bodies behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include <locale.h>
#include <strings.h>

#include <fmt/format.h>

#include "platform/Regional.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

namespace {

// Section and key names ordered without case, A to Z only (as the header's
// own SI_GenericNoCase, whatever the program's locale): the same names are
// equal. The C library compares a whole name at once; the header's loop of
// several tests per character was most of a load's time in the instrumented
// fuzzing build.
struct TIniNameLess {
    bool operator()(const char* left, const char* right) const
    {
        static const locale_t plain = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
        return strcasecmp_l(left, right, plain) < 0;
    }
};

// The header's document, and whether the text it was loaded from began with
// a comment: the parser keeps that as the file's own comment.
class TIniDocument : public CSimpleIniTempl<char, TIniNameLess, SI_ConvertA<char>> {
public:
    bool hasFileComment = false;
};

// One process-wide lock: two writers in this process must not interleave
// their read-modify-write of the same file.
std::recursive_mutex& FileLock()
{
    static std::recursive_mutex m;
    return m;
}

void Configure(TIniDocument& ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
    ini.SetQuotes(true);
}

constexpr std::string_view IniByteOrderMark = "\xEF\xBB\xBF";

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// The first CR or LF from `at` on, or the end: found by the C library, not
// by a loop over every character.
std::size_t LineEndAt(const std::string& data, std::size_t at)
{
    const char* begin = data.data() + at;
    const std::size_t left = data.size() - at;
    const void* lf = std::memchr(begin, '\n', left);
    const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : left;
    const void* cr = std::memchr(begin, '\r', lfAt);
    return at + (cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : lfAt);
}

// A line that opens a section but never closes it names no section, and the
// parser passes over it; left in, it would file the keys after it under a
// section named by the broken line and the next key, where no reader finds
// them and a save writes them out mangled. Taken out, those keys stay in the
// section above it.
// The lines kept move up in place: a file with no broken line is not copied.
std::string WithoutBrokenSectionLines(std::string data)
{
    // The parser passes over a byte order mark at the start of what it is
    // given: the line that comes first (once the broken lines before it are
    // gone) starts after it.
    std::size_t kept = 0;
    for (std::size_t at = 0; at < data.size();) {
        std::size_t end = LineEndAt(data, at);
        while (end < data.size() && IsLineEnd(data[end])) ++end;
        const std::string_view line(data.data() + at, end - at);
        const bool marked = kept == 0 && line.substr(0, IniByteOrderMark.size()) == IniByteOrderMark;
        const std::size_t mark = marked ? IniByteOrderMark.size() : 0;
        const std::size_t first = line.find_first_not_of(" \t", mark);
        const bool broken = first != std::string_view::npos && line[first] == '[' &&
                            line.find(']', first) == std::string_view::npos;
        if (!broken) {
            if (kept != at) std::memmove(data.data() + kept, line.data(), line.size());
            kept += line.size();
        }
        at = end;
    }
    data.resize(kept);
    return data;
}

// A comment above a "[]" line is that line's, and a save writes the nameless
// head without the line: read back, the comment would be the head's first
// key's, and the second save would differ from the first. It is that key's
// from the start, above the key's own.
void GiveHeadCommentToItsFirstKey(TIniDocument& ini)
{
    TIniDocument::TNamesDepend sections;
    ini.GetAllSections(sections);
    const auto head = std::find_if(sections.begin(), sections.end(), [](const auto& s) { return *s.pItem == '\0'; });
    if (head == sections.end() || !head->pComment) return;
    TIniDocument::TNamesDepend keys;
    ini.GetAllKeys("", keys);
    keys.sort(TIniDocument::Entry::LoadOrder());
    struct THeadKey {
        std::string name, value, comment;
    };
    std::vector<THeadKey> kept;
    for (const auto& key : keys)
        kept.push_back({key.pItem, ini.GetValue("", key.pItem, ""), key.pComment ? key.pComment : ""});
    if (kept.empty()) return;
    kept.front().comment = head->pComment + (kept.front().comment.empty() ? "" : "\n" + kept.front().comment);
    // Made again in their order: the section's comment goes with it, and the keys' order stays.
    ini.Delete("", nullptr);
    for (const THeadKey& key : kept)
        ini.SetValue("", key.name.c_str(), key.value.c_str(), key.comment.empty() ? nullptr : key.comment.c_str());
}

// Settings and placement files are a few kilobytes; anything far larger is
// not one of ours and is not read into memory.
constexpr std::uintmax_t MaxFileBytes = 16 * 1024 * 1024;

// The file as it is now; a missing file reads as empty. False when
// something is there but could not be read as an INI file (a folder, a
// huge or unreadable file); it then reads as empty too.
// `why` (when given) says why it was not read.
bool Load(const std::string& path, TIniDocument& ini, std::string* why = nullptr)
{
    Configure(ini);
    qvp::TRegularFile file;
    const qvp::TRegularFile::EOpen opened = file.Open(path, MaxFileBytes);
    std::string data;
    if (opened == qvp::TRegularFile::EOpen::Missing) return true;
    if (opened != qvp::TRegularFile::EOpen::Opened || !file.ReadAll(data)) {
        if (why) *why = file.Refusal(opened);
        return false;
    }
    data = WithoutBrokenSectionLines(std::move(data));
    const std::string_view text = std::string_view(data).substr(
        data.compare(0, IniByteOrderMark.size(), IniByteOrderMark) == 0 ? IniByteOrderMark.size() : 0);
    ini.hasFileComment = !text.empty() && (text[0] == ';' || text[0] == '#');
    if (ini.LoadData(data) < 0) {
        if (why) *why = "it cannot be read as an INI file";
        return false;
    }
    // "[]" names the nameless head of the file, which a save writes as its
    // keys alone: without keys it would be a section no save keeps.
    const auto* head = ini.GetSection("");
    if (head && head->empty()) ini.Delete("", nullptr);
    else if (head) GiveHeadCommentToItsFirstKey(ini);
    return true;
}

// The parser takes the quotes off a value that begins and ends with one
// ("  a  " keeps its blanks that way), and the header's save quotes only a
// value with blanks at an end: a value that begins and ends with a quote of
// its own would lose them at every read. It is written inside a pair of
// quotes, which the next read takes off again.
std::string SavedText(TIniDocument& ini, const std::string& path)
{
    struct TQuoted {
        std::string section, key, value;
    };
    std::vector<TQuoted> quoted;
    TIniDocument::TNamesDepend sections;
    ini.GetAllSections(sections);
    for (const auto& section : sections) {
        TIniDocument::TNamesDepend keys;
        ini.GetAllKeys(section.pItem, keys);
        for (const auto& key : keys) {
            const std::string_view value = ini.GetValue(section.pItem, key.pItem, "");
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                quoted.push_back({section.pItem, key.pItem, std::string(value)});
        }
    }
    for (const TQuoted& q : quoted)
        ini.SetValue(q.section.c_str(), q.key.c_str(), ("\"" + q.value + "\"").c_str());
    std::string data;
    const bool saved = ini.Save(data, false) >= 0;
    for (const TQuoted& q : quoted) ini.SetValue(q.section.c_str(), q.key.c_str(), q.value.c_str());
    if (!saved) throw EIniFileError("Unable to write to " + path);
    return data;
}

void Store(const std::string& path, TIniDocument& ini, const std::function<void()>& beforeReplace)
{
    std::string data = SavedText(ini, path);
    // The parser treats the very start of a file apart: it passes over a byte
    // order mark there, and keeps comment lines there as the file's own
    // comment, which a save sets apart with a blank line. A key whose name
    // begins with the mark's bytes, or a section's comment, that ends up
    // first (the lines before them were dropped) would come back renamed or
    // change the next save's bytes: a blank line first keeps them as they are.
    const bool comment = !data.empty() && (data[0] == ';' || data[0] == '#');
    if ((comment && !ini.hasFileComment) || data.compare(0, IniByteOrderMark.size(), IniByteOrderMark) == 0)
        data.insert(0, "\n");
    // A file the next read would refuse is not written: the program would
    // start on its defaults.
    if (data.size() > MaxFileBytes)
        throw EIniFileError("Unable to write to " + path + ": it would be larger than " +
                            qvp::FileSizeText(MaxFileBytes) + ", more than the program reads back.");
    // Written key by key, dozens at a time: a flush to disk for each would
    // make saving the settings take seconds.
    const qvp::EReplaceFile written = qvp::ReplaceFile(path, data, beforeReplace, qvp::EReplaceFlush::Later);
    if (written != qvp::EReplaceFile::Done) throw EIniFileError(qvp::UnableToWriteText(path, written, errno));
}

// Applies `change` to the file as it is now; `change` returns false when it
// changed nothing, and the file is then left as it is. `ini` holds the
// result (as written, or as read when nothing changed).
void Update(const std::string& path, const std::function<void()>& beforeReplace,
            const std::function<bool(TIniDocument&)>& change, TIniDocument& ini)
{
    std::lock_guard lock(FileLock());
    // Writing back what could not be read would wipe the file.
    if (!Load(path, ini)) throw EIniFileError("Unable to read " + path);
    if (change(ini)) Store(path, ini, beforeReplace);
}

void Update(const std::string& path, const std::function<void()>& beforeReplace,
            const std::function<bool(TIniDocument&)>& change)
{
    TIniDocument ini;
    Update(path, beforeReplace, change, ini);
}

std::string OneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

bool ParseInteger(std::string text, std::int32_t& value)
{
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(text.front())) text.erase(text.begin());
    while (!text.empty() && blank(text.back())) text.pop_back();
    if (text.empty()) return false;
    bool negative = false;
    std::size_t at = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        at = 1;
    }
    int base = 10;
    if (text.compare(at, 1, "$") == 0) {
        base = 16;
        at += 1;
    } else if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    if (at >= text.size()) return false;
    long long magnitude = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        magnitude = magnitude * base + digit;
        if (magnitude > 0x1'0000'0000LL) return false;
    }
    long long v = negative ? -magnitude : magnitude;
    // Hex texts name a bit pattern: "$FFFFFFFF" is -1.
    if (base == 16 && !negative && v > INT32_MAX && v <= UINT32_MAX) v -= 0x1'0000'0000LL;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

template <class TEntries>
std::vector<std::string> InFileOrder(TEntries entries)
{
    entries.sort(typename TIniDocument::Entry::LoadOrder());
    std::vector<std::string> names;
    for (const auto& e : entries) names.emplace_back(e.pItem);
    return names;
}

}  // namespace

// One write of a batched file, kept so it can be made again on the file as
// it is when the batch is flushed.
struct TIniFile::TChange {
    enum class EKind { Set, DeleteKey, EraseSection };
    EKind kind;
    std::string section, key, value;

    // False when it changed nothing.
    bool ApplyTo(TIniDocument& ini, const std::string& path) const
    {
        switch (kind) {
        case EKind::Set:
            if (ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0)
                throw EIniFileError("Unable to write to " + path);
            return true;
        case EKind::DeleteKey: return ini.Delete(section.c_str(), key.c_str());
        case EKind::EraseSection: return ini.Delete(section.c_str(), nullptr);
        }
        return false;
    }
};

struct TIniFile::TBatch {
    // Written since the last flush, in order.
    std::vector<TChange> pending;
    // The file as first read with the pending writes made on it; null
    // until something is read.
    std::unique_ptr<TIniDocument> copy;
    // Why the file could not be read for the copy.
    std::string readError;
};

TIniFile::TIniFile(std::string fileName, EMode mode)
    : FileName_(std::move(fileName)), batch_(mode == EMode::Batched ? std::make_unique<TBatch>() : nullptr)
{
}

TIniFile::TIniFile(const TIniFile& other)
{
    std::lock_guard lock(FileLock());
    FileName_ = other.FileName_;
    beforeReplace_ = other.beforeReplace_;
    if (other.batch_) {
        batch_ = std::make_unique<TBatch>();
        batch_->pending = other.batch_->pending;
    }
}

TIniFile& TIniFile::operator=(const TIniFile& other)
{
    if (this != &other) {
        TIniFile copy(other);
        std::lock_guard lock(FileLock());
        FileName_ = std::move(copy.FileName_);
        beforeReplace_ = std::move(copy.beforeReplace_);
        batch_ = std::move(copy.batch_);
    }
    return *this;
}

TIniFile::~TIniFile() = default;

template <class TRead>
auto TIniFile::Read(const TRead& read) const
{
    std::lock_guard lock(FileLock());
    if (!batch_) {
        TIniDocument ini;
        Load(FileName_, ini);
        return read(ini);
    }
    if (!batch_->copy) {
        auto copy = std::make_unique<TIniDocument>();
        // A file that cannot be read reads as empty, as it does key by key.
        if (!Load(FileName_, *copy, &batch_->readError)) {
            copy = std::make_unique<TIniDocument>();
            Configure(*copy);
        }
        for (const TChange& c : batch_->pending) c.ApplyTo(*copy, FileName_);
        batch_->copy = std::move(copy);
    }
    return read(static_cast<const TIniDocument&>(*batch_->copy));
}

void TIniFile::Change(TChange change)
{
    std::lock_guard lock(FileLock());
    if (!batch_) {
        Update(FileName_, beforeReplace_, [&](TIniDocument& ini) { return change.ApplyTo(ini, FileName_); });
        return;
    }
    if (batch_->copy) change.ApplyTo(*batch_->copy, FileName_);
    // A save writes a few dozen keys: room for them at once, not by doubling.
    if (batch_->pending.empty()) batch_->pending.reserve(64);
    batch_->pending.push_back(std::move(change));
}

void TIniFile::Flush()
{
    std::lock_guard lock(FileLock());
    if (!batch_ || batch_->pending.empty()) return;
    auto written = std::make_unique<TIniDocument>();
    Update(
        FileName_, beforeReplace_,
        [&](TIniDocument& ini) {
            bool changed = false;
            for (const TChange& c : batch_->pending) changed = c.ApplyTo(ini, FileName_) || changed;
            return changed;
        },
        *written);
    batch_->pending.clear();
    batch_->copy = std::move(written);
}

std::string TIniFile::ReadError() const
{
    std::lock_guard lock(FileLock());
    return batch_ ? batch_->readError : std::string();
}

void TIniFile::SetBeforeReplaceHook(std::function<void()> hook)
{
    std::lock_guard lock(FileLock());
    beforeReplace_ = std::move(hook);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    return Read([&](const TIniDocument& ini) {
        const char* v = ini.GetValue(section.c_str(), key.c_str(), nullptr);
        return v ? std::string(v) : defaultValue;
    });
}

std::int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                                   std::int32_t defaultValue) const
{
    std::int32_t value = defaultValue;
    if (!ParseInteger(ReadString(section, key, std::string()), value)) return defaultValue;
    return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const
{
    double value = defaultValue;
    if (!qvp::TryParseDouble(ReadString(section, key, std::string()), value)) return defaultValue;
    return value;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    Change({TChange::EKind::Set, OneLine(section), OneLine(key), OneLine(value)});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value)
{
    WriteString(section, key, fmt::format("{:.15g}", value));
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return Read([&](const TIniDocument& ini) { return ini.GetSection(section.c_str()) != nullptr; });
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return Read(
        [&](const TIniDocument& ini) { return ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr; });
}

std::vector<std::string> TIniFile::ReadSections() const
{
    return Read([](const TIniDocument& ini) {
        TIniDocument::TNamesDepend sections;
        ini.GetAllSections(sections);
        return InFileOrder(sections);
    });
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    return Read([&](const TIniDocument& ini) {
        TIniDocument::TNamesDepend keys;
        ini.GetAllKeys(section.c_str(), keys);
        return InFileOrder(keys);
    });
}

void TIniFile::EraseSection(const std::string& section)
{
    Change({TChange::EKind::EraseSection, section, std::string(), std::string()});
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    Change({TChange::EKind::DeleteKey, section, key, std::string()});
}
