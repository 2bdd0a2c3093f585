#pragma once
// An INI file read and written key by key, as the platform's profile calls
// do: section and key names ignore case, every read sees the file as it is
// on disk now, and every write goes to disk at once (so several objects,
// and several windows, can share one file without undoing each other's
// writes). Writes replace the file in one step: a failed write leaves the
// old file whole.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class EIniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FileName_; }

    // Missing file, section or key: the default. Values are trimmed.
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // A value that is not a whole number (decimal, or hex with "0x" or "$")
    // in 32 bits gives the default.
    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) const;
    // Any number but 0 is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // Either '.' or ',' as the decimal separator; anything else gives the default.
    double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;

    // Creates the file when missing (not its folder). Line breaks in a value
    // become blanks so a value can never start a new key or section.
    // Throws EIniFileError when the file cannot be written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
    void WriteBool(const std::string& section, const std::string& key, bool value);  // "1" or "0"
    // Up to 15 significant digits with '.', so the file reads the same under any locale.
    void WriteFloat(const std::string& section, const std::string& key, double value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;                       // in file order
    std::vector<std::string> ReadSection(const std::string& section) const;  // its keys, in file order
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Runs between writing the new file and putting it in place of the old
    // one; throwing from it fails the write there.
    void SetBeforeReplaceHook(std::function<void()> hook);

private:
    std::string FileName_;
    std::function<void()> beforeReplace_;
};
