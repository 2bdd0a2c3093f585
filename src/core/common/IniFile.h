#pragma once
// An INI file read and written key by key, as the platform's profile calls
// do: section and key names ignore case, every read sees the file as it is
// on disk now, and every write goes to disk at once (so several objects,
// and several windows, can share one file without undoing each other's
// writes). Writes replace the file in one step: a failed write leaves the
// old file whole.
//
// Opened Batched, the object reads the file once, at its first read, and
// answers every read from that copy and its own writes; its writes reach
// the disk together at Flush, applied to the file as it is then (so the
// writes of others in between are kept) in one replacement. That is for
// loading and saving many keys at once: key by key, each call would parse
// the whole file again.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class EIniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TIniFile {
public:
    enum class EMode { EachCall, Batched };

    explicit TIniFile(std::string fileName, EMode mode = EMode::EachCall);
    // A copy shares nothing: a batched copy reads the file again and carries
    // the writes not yet flushed.
    TIniFile(const TIniFile& other);
    TIniFile& operator=(const TIniFile& other);
    ~TIniFile();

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
    // Throws EIniFileError when the file cannot be written (batched: at Flush).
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

    // Batched: writes the changes made since the last Flush, if any, in one
    // replacement of the file. Throws EIniFileError when the file cannot be
    // read or written; it is then left as it was and the changes are kept,
    // so a later Flush can try again. Unflushed changes die with the object.
    // Each call: nothing to do.
    void Flush();

    // Batched, once something was read: why the file there could not be read
    // (it then reads as empty), as "it is larger than 16 MB"; empty when it
    // was read or is missing. Each call: empty.
    std::string ReadError() const;

    // Runs between writing the new file and putting it in place of the old
    // one; throwing from it fails the write there.
    void SetBeforeReplaceHook(std::function<void()> hook);

private:
    struct TChange;
    struct TBatch;

    template <class TRead>
    auto Read(const TRead& read) const;
    void Change(TChange change);

    std::string FileName_;
    std::function<void()> beforeReplace_;
    std::unique_ptr<TBatch> batch_;  // null: each call reads or writes the file
};
