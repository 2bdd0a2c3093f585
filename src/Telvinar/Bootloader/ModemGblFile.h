#pragma once
// A ".gbl" firmware image of the wireline modems, read and checked: a first
// line, data lines of hexadecimal digits ended by CR LF, each as long as the
// first line, and a closing "CRC:" line whose eight hexadecimal digits are
// the CRC of everything before it. The modulation type comes from the file
// name ("... MODA.gbl" is for type A).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Telvinar/Bootloader/GblCrcSettings.h"
#include "Telvinar/Bootloader/HexText.h"
#include "core/common/MXLock.h"

class TModemGblFile {
public:
    // A modem image is a few hundred kilobytes: a file of more is no image
    // and is refused before it is read.
    static constexpr std::uint64_t MaxFileBytes = 16ull * 1024 * 1024;

    // With the CRC constants of the utility's settings file.
    TModemGblFile();
    explicit TModemGblFile(const std::string& filePath);  // then Load
    explicit TModemGblFile(const TGblCrcSettings& crcSettings);
    TModemGblFile(const TModemGblFile&) = delete;
    TModemGblFile& operator=(const TModemGblFile&) = delete;
    ~TModemGblFile() = default;

    // Reads and checks the file; EGblFileFailure (with the path and the
    // reason) when it is not a good image. The fields then hold what was
    // found before the failure. Call before the object is shared.
    void Load(const std::string& filePath);

    std::string GetFilePath();
    std::string GetFileName();
    std::string GetModType();
    std::uint32_t GetCrc();
    bool HasCrcLine();
    // The first line's length with its line feed: the length of every line sent.
    std::int64_t GetLineLength();
    // Lines before the CRC line, the first line included.
    std::int64_t GetLineCount();
    std::string GetLineLengthText();
    std::string GetLineCountText();
    // Eight lower-case digits; "CRC:" and those, without a line end.
    std::string GetCrcHex();
    std::string GetCrcLine();
    // "Length: 46 - Count: 100 - CRC:0123abcd".
    std::string GetSummary();
    // "n Lines / count Lines" CR LF "p %", with p = n * 100 / count.
    std::string GetProgressText(std::int64_t lineNumber, std::int32_t& percentage);

    // At least two bytes: hexadecimal digits, then CR LF.
    static bool IsValidLine(const std::uint8_t* bytes, std::size_t count);
    // A CRC line holds "CRC:" and eight hexadecimal digits; the value is the
    // eight characters after its first ':'. False, value untouched, otherwise.
    static bool ParseCrcLine(const std::uint8_t* bytes, std::size_t count, std::uint32_t& value);
    // The text after " MOD" in the file name without folder and extension;
    // false when the name has no " MOD".
    static bool ParseModType(const std::string& filePath, std::string& modType);

private:
    TMutex Mutex;
    TGblCrcSettings CrcSettings;
    std::uint32_t Crc = 0;
    bool CrcLineFound = false;
    std::int64_t LineLength = 0;
    std::int64_t LineCount = 0;
    std::string FilePath;
    std::string ModType;
};

// "CRC:" followed by eight hexadecimal digits, anywhere in the text.
bool IsCrcLine(std::string_view text);
bool IsCrcLine(const std::uint8_t* bytes, std::size_t count);
