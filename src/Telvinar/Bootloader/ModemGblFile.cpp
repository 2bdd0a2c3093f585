/*
 * Reads a firmware image from disk and accepts it only when both its line format and its CRC hold.
 * Load opens the file, measures the first line, reads everything in chunks of that length and
 * keeps a running CRC until the closing line gives the value to compare. Failures go through Fail,
 * which throws with the path and the reason. Load writes the fields without taking Mutex, while
 * the getters read them under it, so loading has to be over before other threads use the object.
 */
#include "Telvinar/Bootloader/ModemGblFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "platform/RegularFile.h"

namespace {

constexpr std::string_view CrcTag = "CRC:";
constexpr std::size_t CrcDigits = 8;

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

[[noreturn]] void Fail(const std::string& path, const std::string& message) { throw EGblFileFailure(path, message); }

std::string FileErrorText(const char* what, const std::string& path, const std::string& reason)
{
    return fmt::format("Cannot {} file \"{}\". {}", what, path, reason);
}

// Only a regular file: a device or a pipe could be read without end, and
// opening a pipe could wait for a writer. Nor one far larger than an image.
TFile OpenImage(const std::string& path, std::uint64_t& size)
{
    qvp::TRegularFile file;
    std::string reason;
    switch (file.Open(path, TModemGblFile::MaxFileBytes)) {
    case qvp::TRegularFile::EOpen::Opened: break;
    case qvp::TRegularFile::EOpen::Missing: reason = std::strerror(ENOENT); break;
    case qvp::TRegularFile::EOpen::Folder: reason = std::strerror(EISDIR); break;
    case qvp::TRegularFile::EOpen::NotAFile: reason = "Not a regular file"; break;
    case qvp::TRegularFile::EOpen::CannotOpen: reason = std::strerror(file.Error()); break;
    case qvp::TRegularFile::EOpen::TooLarge:
        // Refused before any of it is read.
        Fail(path, "File Too Large For A Firmware Image! Byte Count: " + std::to_string(file.Size()) +
                       " (At Most " + std::to_string(TModemGblFile::MaxFileBytes) + ")");
    }
    // The descriptor stays with file until fdopen has succeeded; Release must not come earlier, or
    // a failing fdopen would leave the descriptor without an owner.
    std::FILE* stream = reason.empty() ? ::fdopen(file.Descriptor(), "rb") : nullptr;
    if (stream == nullptr) {
        // An empty reason here means that the open worked and fdopen itself failed, so errno holds
        // the cause.
        if (reason.empty()) reason = std::strerror(errno);
        Fail(path, FileErrorText("open", path, reason));
    }
    file.Release();  // the stream owns it now
    size = file.Size();
    return TFile(stream);
}

// Up to `count` bytes; fewer only at the end of the file.
std::size_t ReadBytes(std::FILE* file, const std::string& path, std::uint8_t* buffer, std::size_t count)
{
    // An empty chunk may have a null buffer, which must not reach fread. The caller then sees 0,
    // the same as at the end of the file.
    const std::size_t got = count == 0 ? 0 : std::fread(buffer, 1, count, file);
    if (std::ferror(file)) Fail(path, FileErrorText("read", path, std::strerror(errno)));
    return got;
}

// Where the digits after the first ':' end.
std::size_t CrcDigitsEnd(const std::uint8_t* bytes, std::size_t count)
{
    // The bytes must hold a ':', as a null from memchr would make the subtraction meaningless;
    // callers have had IsCrcLine accept them first. For "CRC:0123abcd" the colon is at 3, so the
    // result is 3 + 1 + 8 = 12.
    const void* colon = std::memchr(bytes, ':', count);
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(colon) - bytes) + 1 + CrcDigits;
}

}  // namespace

bool IsCrcLine(std::string_view text)
{
    // A tag without eight digits behind it does not end the search: in "CRC:CRC:0123abcd" the tag
    // at 0 fails on the 'R', and the one at 4 matches.
    for (std::size_t at = text.find(CrcTag); at != std::string_view::npos; at = text.find(CrcTag, at + 1)) {
        const std::size_t first = at + CrcTag.size();
        // Later tags would have even less room, so the search can stop; the test also keeps the
        // digit loop inside the text.
        if (text.size() - first < CrcDigits) return false;
        std::size_t i = 0;
        while (i < CrcDigits && IsHexDigit(static_cast<std::uint8_t>(text[first + i]))) ++i;
        if (i == CrcDigits) return true;
    }
    return false;
}

bool IsCrcLine(const std::uint8_t* bytes, std::size_t count)
{
    return IsCrcLine(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

TModemGblFile::TModemGblFile() : CrcSettings(TGblCrcSettings::ReadDefaultFile()) {}

TModemGblFile::TModemGblFile(const std::string& filePath) : TModemGblFile() { Load(filePath); }

TModemGblFile::TModemGblFile(const TGblCrcSettings& crcSettings) : CrcSettings(crcSettings) {}

void TModemGblFile::Load(const std::string& filePath)
{
    FilePath = filePath;
    CrcLineFound = false;
    if (!CrcSettings.IsValid()) Fail(filePath, "CRC Setting Not Valid: " + CrcSettings.GetInvalidKey());

    std::uint64_t size = 0;
    const TFile file = OpenImage(filePath, size);
    if (size % 2 != 0) Fail(filePath, "File Size Not Even! Byte Count: " + std::to_string(size));
    if (!ParseModType(filePath, ModType)) Fail(filePath, "Unable to get Modulation Type from file name.");

    // The first line, through its line feed (or the whole file), sets the
    // length of every chunk.
    LineLength = 0;
    for (int c; (c = std::fgetc(file.get())) != EOF;) {
        ++LineLength;
        if (c == '\n') break;
    }
    if (std::ferror(file.get())) Fail(filePath, FileErrorText("read", filePath, std::strerror(errno)));

    const TCrc32Parameters& parameters = CrcSettings.GetParameters();
    // Measuring consumed the first line, which belongs to the CRC, so reading starts again from
    // the top. For an empty file LineLength is 0, the chunk is empty, and the first read below
    // fails.
    std::rewind(file.get());
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(LineLength));
    const auto readChunk = [&] { return ReadBytes(file.get(), filePath, chunk.data(), chunk.size()); };

    std::size_t got = readChunk();
    if (got == 0) Fail(filePath, "Failed To Read First Line");
    // Crc is stored in its finished form after each line, so it can be compared or shown as it
    // stands; the loop undoes the final step before adding more bytes. The first line gets no
    // format check.
    Crc = CrcFinalize(CrcUpdate(CrcStart(parameters), chunk.data(), got, parameters), parameters);
    LineCount = 1;

    for (;;) {
        got = readChunk();
        // An image without its CRC line cannot be checked: it is refused.
        if (got == 0) Fail(filePath, "No CRC Line In File");
        std::uint32_t fileCrc = 0;
        // This test must precede IsValidLine, which would refuse the tag. The read may return less
        // than a full chunk here: with a LineLength of 46, "CRC:0123abcd" and CR LF give got = 14,
        // of which 2 bytes follow the digits.
        if (ParseCrcLine(chunk.data(), got, fileCrc)) {
            CrcLineFound = true;
            // The CRC line ends the image: only its CR LF may follow the digits.
            const std::string_view rest(reinterpret_cast<const char*>(chunk.data()) + CrcDigitsEnd(chunk.data(), got),
                                        got - CrcDigitsEnd(chunk.data(), got));
            // Data behind a CRC line that exactly fills the chunk would not show in rest, so one
            // more byte is asked for; getting it proves that the file goes on.
            std::uint8_t more = 0;
            if ((!rest.empty() && rest != "\r\n") || ReadBytes(file.get(), filePath, &more, 1) != 0)
                Fail(filePath, "Data After CRC Line");
            // The CRC line itself is not part of Crc, because the loop leaves here before the
            // update at its end.
            if (Crc != fileCrc) Fail(filePath, "File CRC Incorrect");
            return;
        }
        if (!IsValidLine(chunk.data(), got)) Fail(filePath, "Invalid Format On Line " + std::to_string(LineCount + 1));
        ++LineCount;
        Crc = CrcFinalize(CrcUpdate(CrcUnfinalize(Crc, parameters), chunk.data(), got, parameters), parameters);
    }
}

std::string TModemGblFile::GetFilePath() { return ReadLocked(Mutex, FilePath); }

std::string TModemGblFile::GetFileName()
{
    TMXLock lock(Mutex);
    return std::filesystem::path(FilePath).filename().string();
}

std::string TModemGblFile::GetModType() { return ReadLocked(Mutex, ModType); }
std::uint32_t TModemGblFile::GetCrc() { return ReadLocked(Mutex, Crc); }
bool TModemGblFile::HasCrcLine() { return ReadLocked(Mutex, CrcLineFound); }
std::int64_t TModemGblFile::GetLineLength() { return ReadLocked(Mutex, LineLength); }
std::int64_t TModemGblFile::GetLineCount() { return ReadLocked(Mutex, LineCount); }
std::string TModemGblFile::GetLineLengthText() { return std::to_string(GetLineLength()); }
std::string TModemGblFile::GetLineCountText() { return std::to_string(GetLineCount()); }
std::string TModemGblFile::GetCrcHex() { return fmt::format("{:08x}", GetCrc()); }
std::string TModemGblFile::GetCrcLine() { return std::string(CrcTag) + GetCrcHex(); }

std::string TModemGblFile::GetSummary()
{
    // The getters used below lock Mutex again on the same thread, so it has to be a lock that its
    // holder can take twice. Holding it throughout keeps the three values consistent.
    TMXLock lock(Mutex);
    return "Length: " + GetLineLengthText() + " - Count: " + GetLineCountText() + " - " + GetCrcLine();
}

std::string TModemGblFile::GetProgressText(std::int64_t lineNumber, std::int32_t& percentage)
{
    const std::int64_t count = GetLineCount();
    // No lines (nothing loaded): no share of them either.
    percentage = count > 0 ? static_cast<std::int32_t>(lineNumber * 100 / count) : 0;
    return std::to_string(lineNumber) + " Lines / " + std::to_string(count) + " Lines\r\n" +
           std::to_string(percentage) + " %";
}

// Also catches a data line of the wrong length, since chunks are cut at the first line's length: a
// shorter line brings its CR LF in among the digits, and a longer one lacks it at the end. CR LF
// alone passes.
bool TModemGblFile::IsValidLine(const std::uint8_t* bytes, std::size_t count)
{
    if (count < 2 || bytes[count - 2] != '\r' || bytes[count - 1] != '\n') return false;
    for (std::size_t i = 0; i + 2 < count; ++i)
        if (!IsHexDigit(bytes[i])) return false;
    return true;
}

bool TModemGblFile::ParseCrcLine(const std::uint8_t* bytes, std::size_t count, std::uint32_t& value)
{
    if (!IsCrcLine(bytes, count)) return false;
    // The digits are taken after the first ':', not after the tag that IsCrcLine matched.
    // "CRC:CRC:0123abcd" therefore yields "CRC:0123", which does not parse, and the line is
    // refused.
    const std::size_t end = CrcDigitsEnd(bytes, count);
    if (end > count) return false;
    const auto parsed = ParseHex32(std::string_view(reinterpret_cast<const char*>(bytes) + end - CrcDigits, CrcDigits));
    if (!parsed) return false;
    value = *parsed;
    return true;
}

bool TModemGblFile::ParseModType(const std::string& filePath, std::string& modType)
{
    static constexpr std::string_view Marker = " MOD";
    const std::string name = std::filesystem::path(filePath).stem().string();
    // The first marker counts and everything behind it is taken: "Unit MODA rev2.gbl" gives "A
    // rev2". A name that ends in the marker gives an empty type and still succeeds.
    const std::size_t at = name.find(Marker);
    if (at == std::string::npos) return false;
    modType = name.substr(at + Marker.size());
    return true;
}
