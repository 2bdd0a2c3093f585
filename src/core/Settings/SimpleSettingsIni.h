#pragma once
// INI text held in memory over SimpleIni (keys case-insensitive, kept in the
// order they were first written), loaded from and saved to a file or a text.
#include <memory>
#include <string>

#include "Settings/SettingsIni.h"

class TSimpleSettingsIni : public ISettingsIni {
public:
    TSimpleSettingsIni();
    ~TSimpleSettingsIni() override;
    TSimpleSettingsIni(const TSimpleSettingsIni&) = delete;
    TSimpleSettingsIni& operator=(const TSimpleSettingsIni&) = delete;

    // A missing file is an empty INI; false when the file cannot be read.
    bool LoadFile(const std::string& path);
    // Throws std::runtime_error "Unable to write to <path>" on failure.
    void SaveFile(const std::string& path) const;
    void LoadText(const std::string& text);
    std::string Text() const;

    std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) override;
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value) override;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) override;
    void WriteBool(const std::string& section, const std::string& key, bool value) override;
    double ReadFloat(const std::string& section, const std::string& key, double defaultValue) override;
    void WriteFloat(const std::string& section, const std::string& key, double value) override;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
