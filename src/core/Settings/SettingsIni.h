#pragma once
// What the settings groups need of an INI file: typed reads that fall back to
// a default, and typed writes. Integers are decimal text, booleans 1 or 0 (read
// as true for any integer other than 0), floats general text.
#include <cstdint>
#include <string>

class ISettingsIni {
public:
    virtual ~ISettingsIni() = default;

    virtual std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) = 0;
    virtual void WriteInteger(const std::string& section, const std::string& key, std::int32_t value) = 0;
    virtual bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) = 0;
    virtual void WriteBool(const std::string& section, const std::string& key, bool value) = 0;
    virtual double ReadFloat(const std::string& section, const std::string& key, double defaultValue) = 0;
    virtual void WriteFloat(const std::string& section, const std::string& key, double value) = 0;
    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& value) = 0;
};
