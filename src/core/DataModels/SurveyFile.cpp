#include "core/DataModels/SurveyFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/DataModels/SurveyFileError.h"
#include "core/common/TextEncoding.h"
#include "platform/RegularFile.h"
#include "platform/ReplaceFile.h"

namespace {

// A member whose type is not what the readers expect.
class EShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string FromUtf16(const std::string& bytes, std::size_t start, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    constexpr std::uint32_t Replacement = 0xFFFD;
    for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                i += 2;
            } else {
                c = Replacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = Replacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string TypeName(const TJson& value)
{
    switch (value.type()) {
    case TJson::value_t::object: return "an object";
    case TJson::value_t::array: return "a list";
    case TJson::value_t::string: return "a text";
    case TJson::value_t::boolean: return "true or false";
    case TJson::value_t::null: return "null";
    default: return "a number";
    }
}

// Where a member sits in the file, put into words only when it is refused:
// the check visits every member of every station and must not build a text
// for each.
struct TPlace {
    const TPlace* parent = nullptr;
    std::string_view key;
    std::size_t element = 0;
    bool isElement = false;

    TPlace Member(std::string_view name) const { return {this, name, 0, false}; }
    TPlace Element(std::size_t i) const { return {this, {}, i, true}; }

    std::string Text() const
    {
        if (!parent) return {};
        std::string text = parent->Text();
        if (!text.empty()) text += ", ";
        return isElement ? text + "element " + std::to_string(element + 1) : text + "\"" + std::string(key) + "\"";
    }
};

[[noreturn]] void Refuse(const TPlace& where, const TJson& value, const std::string& expected)
{
    throw EShapeError(where.Text() + " is " + TypeName(value) + " where " + expected + " is expected.");
}

void RequireObject(const TJson& value, const TPlace& where)
{
    if (!value.is_object())
        Refuse(where, value, "an object");
}

void CheckNumbers(const TJson& value, const TPlace& where)
{
    if (!value.is_array())
        Refuse(where, value, "a list of numbers");
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A vector component that was not a number is written as null.
        if (!value[i].is_number() && !value[i].is_null())
            Refuse(where.Element(i), value[i], "a number");
    }
}

void CheckText(const TJson& value, const TPlace& where)
{
    if (!value.is_string())
        Refuse(where, value, "a text");
}

// "NaN", "inf" or "infinity" in any case, signed or not: a number text
// that the readers, which take only finite numbers, would read as 0.
bool IsNonFiniteNumber(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.size() < 3 || text.size() > 8) return false;
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

enum class EMembers {
    Texts,
    Entry,    // a time/depth entry or a tie-in: texts of numbers
    Station,  // the same, and the quality-control vectors as lists of numbers
};

// An object of texts. In a station or a time/depth entry the texts are
// numbers, but for its comment and its survey's name.
void CheckTexts(const TJson& object, const TPlace& where, EMembers members = EMembers::Texts)
{
    RequireObject(object, where);
    for (const auto& [key, value] : object.items()) {
        if (members == EMembers::Station && (key == "Raw Accel" || key == "Raw Gyro")) {
            CheckNumbers(value, where.Member(key));
        } else if (!value.is_string()) {
            Refuse(where.Member(key), value, "a text");
        } else if (members != EMembers::Texts && key != "Comment" && key != "SurveyName" &&
                   IsNonFiniteNumber(value.get_ref<const std::string&>())) {
            throw EShapeError(where.Member(key).Text() + " is \"" + value.get_ref<const std::string&>() +
                              "\" where a number is expected.");
        }
    }
}

void CheckStations(const TJson& array, const TPlace& where)
{
    if (!array.is_array())
        Refuse(where, array, "a list of stations");
    for (std::size_t i = 0; i < array.size(); ++i)
        CheckTexts(array[i], where.Element(i), EMembers::Station);
}

void CheckSurveyLog(const TJson& log, const TPlace& where)
{
    RequireObject(log, where);
    for (const auto& [key, value] : log.items()) {
        const TPlace at = where.Member(key);
        if (key == "Selected Stations")
            CheckStations(value, at);
        else if (key == "Tie In Station")
            CheckTexts(value, at, EMembers::Entry);
        else if (key == "Min Distance Thresholds" || key == "Max Distance Thresholds")
            CheckTexts(value, at);
        else
            CheckText(value, at);
    }
}

void CheckDocument(const TJson& document)
{
    if (!document.is_object())
        throw EShapeError("The file holds " + TypeName(document) + " where an object is expected.");
    const TPlace file;
    for (const auto& [key, value] : document.items()) {
        const TPlace at = file.Member(key);
        if (key == "Raw Stations") {
            CheckStations(value, at);
        } else if (key == "Memory Stations") {
            if (!value.is_array())
                Refuse(at, value, "a list of time/depth entries");
            for (std::size_t i = 0; i < value.size(); ++i)
                CheckTexts(value[i], at.Element(i), EMembers::Entry);
        } else if (key == "Survey Logs") {
            RequireObject(value, at);
            for (const auto& [name, log] : value.items())
                CheckSurveyLog(log, at.Member(name));
        } else if (key == "Settings" || key == "Survey Parameters" || key == "Calibration") {
            CheckTexts(value, at);
        }
        // Members of the time/depth log file and anything else: read by name, unchecked here.
    }
}

// The file's text as UTF-8: a view of the bytes themselves when they are
// UTF-8 already (the usual case, and no copy of a large file), else decoded
// into `decoded`.
std::string_view Utf8Text(const std::string& bytes, std::string& decoded)
{
    const std::string_view text(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) return text.substr(3);
    if (!text.starts_with("\xFF\xFE") && !text.starts_with("\xFE\xFF") && IsUtf8(text)) return text;
    decoded = TSurveyFile::DecodeText(bytes);
    return decoded;
}

std::string TooLargeText(const std::string& name, std::uint64_t size)
{
    return "Cannot read " + name + ": at " + qvp::FileSizeText(size) +
           " it is larger than any survey file can be (at most " + qvp::FileSizeText(TSurveyFile::MaxFileBytes) +
           ").";
}

}  // namespace

std::string TSurveyFile::ReadBytes(const std::filesystem::path& path)
{
    const std::string name = path.string();
    qvp::TRegularFile file;
    switch (file.Open(path, MaxFileBytes)) {
    case qvp::TRegularFile::EOpen::Opened: break;
    case qvp::TRegularFile::EOpen::Missing: throw ESurveyFileError("Cannot open " + name + ": there is no such file.");
    case qvp::TRegularFile::EOpen::Folder: throw ESurveyFileError("Cannot read " + name + ": it is a folder.");
    // A device or a pipe could be read without end.
    case qvp::TRegularFile::EOpen::NotAFile: throw ESurveyFileError("Cannot read " + name + ": it is not a file.");
    case qvp::TRegularFile::EOpen::TooLarge: throw ESurveyFileError(TooLargeText(name, file.Size()));
    case qvp::TRegularFile::EOpen::CannotOpen:
        throw ESurveyFileError("Cannot open " + name + ": " + std::strerror(file.Error()) + ".");
    }
    std::string bytes;
    if (!file.ReadAll(bytes))
        throw ESurveyFileError(file.Error() == EFBIG ? TooLargeText(name, bytes.size())
                                                     : "Cannot read " + name + ": " + std::strerror(file.Error()) + ".");
    return bytes;
}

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

TSurveyFile::EParse TSurveyFile::Parse(const std::string& bytes, TJson& document, std::string& error)
{
    error.clear();
    try {
        std::string decoded;
        document = TJson::parse(Utf8Text(bytes, decoded));
    } catch (const TJson::exception& e) {
        // Syntax errors, and numbers too large for a double.
        // Without the library's "[json.exception...] " prefix: "parse error at line 3, column 7: ...".
        std::string detail = e.what();
        if (const auto end = detail.find("] "); detail.rfind("[json.exception", 0) == 0 && end != std::string::npos)
            detail.erase(0, end + 2);
        error = "The file is not a survey file: its text is not valid JSON (" + detail + ").";
        return EParse::NotJson;
    }
    try {
        CheckDocument(document);
    } catch (const EShapeError& e) {
        error = "The survey file cannot be read: " + std::string(e.what());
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
    const std::string indent(2 * depth, ' ');
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        out.append(text, from, at + 1 - from);
        out += indent;
        from = at + 1;
    }
    out.append(text, from);
    return out;
}

std::string KeyText(const std::string& key)
{
    return TJson(key).dump(-1, ' ', false, TJson::error_handler_t::replace) + ": ";
}

void WriteFile(const std::filesystem::path& path, const std::function<void(const qvp::TByteSink&)>& produce,
               const std::function<void()>& beforeReplace)
{
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw ESurveyFileError("Cannot create the folder " + folder.string() + ": " + error.message() + ".");
    }
    // What an earlier save of this file left when it was cut short.
    TSurveyFile::RemoveStaleTemporaries(path);
    switch (qvp::ReplaceFile(path, produce, beforeReplace)) {
    case qvp::EReplaceFile::Done: return;
    case qvp::EReplaceFile::CannotCreate: throw ESurveyFileError("Cannot create " + path.string() + ".");
    case qvp::EReplaceFile::WriteFailed: break;
    }
    throw ESurveyFileError("Cannot write " + path.string() + "; the file is as it was before.");
}

}  // namespace

void TSurveyFile::Write(const std::filesystem::path& path, const TJson& document,
                        const std::function<void()>& beforeReplace)
{
    const std::string text = Text(document);
    WriteFile(path, [&](const qvp::TByteSink& sink) { sink(text); }, beforeReplace);
}

void TSurveyFile::Write(const std::filesystem::path& path, const std::string& arrayKey,
                        const std::function<void(const TElementSink&)>& elements, const TJson& rest,
                        const std::function<void()>& beforeReplace)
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
            sink(first ? "[]" : "\n  ]");
            for (const auto& [key, value] : rest.items()) {
                if (key == arrayKey)
                    continue;  // an object holds a key once; the array was written first
                sink(",\n  " + KeyText(key));
                sink(TextAtDepth(value, 1));
            }
            sink("\n}");
        },
        beforeReplace);
}

int TSurveyFile::RemoveStaleTemporaries(const std::filesystem::path& path)
{
    return qvp::RemoveStaleTemporaries(path);
}
