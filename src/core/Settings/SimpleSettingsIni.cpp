/*
 * Wraps one in-memory CSimpleIniA: loading replaces its whole content, and the typed reads and
 * writes all go through ReadString and WriteString. Changes stay in memory until SaveFile writes
 * the text out.
 */
#include "Settings/SimpleSettingsIni.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

// Plain 8-bit text: the file is kept byte for byte (UTF-8 passes through).
#define SI_NO_CONVERSION
// The template bodies are compiled here rather than taken from the shared library.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "common/Convert.h"
#include "platform/Regional.h"

struct TSimpleSettingsIni::TImpl {
    // CSimpleIniA is the case-insensitive variant (CaseA would be case-sensitive).
    CSimpleIniA ini;
    // The three flags turn off UTF-8 handling, repeated keys and multi-line values, so a key has
    // one value. SetSpaces(false) writes key=value without blanks around the sign.
    TImpl() : ini(false, false, false) { ini.SetSpaces(false); }
};

TSimpleSettingsIni::TSimpleSettingsIni() : impl_(std::make_unique<TImpl>()) {}

// Defaulted here because unique_ptr needs the complete TImpl to delete it.
TSimpleSettingsIni::~TSimpleSettingsIni() = default;

bool TSimpleSettingsIni::LoadFile(const std::string& path)
{
    // SimpleIni merges a load into what it already holds, so the old content is cleared first.
    impl_->ini.Reset();
    std::error_code ec;
    // A missing file leaves ec clear and gives true; a failed check sets ec and gives false.
    if (!std::filesystem::exists(path, ec)) return !ec;
    return impl_->ini.LoadFile(path.c_str()) >= 0;
}

void TSimpleSettingsIni::SaveFile(const std::string& path) const
{
    // Written beside the target and renamed over it, so a full disk or a crash
    // leaves the previous settings in place.
    const std::string temp = path + ".tmp";
    std::string text = Text();
    bool ok = false;
    {
        // The block closes the stream before the rename, since Windows may refuse to rename an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Flushed before the state is read, so that a write error still in the buffer is seen.
            out.flush();
            ok = static_cast<bool>(out);
        }
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("Unable to write to " + path);
    }
}

void TSimpleSettingsIni::LoadText(const std::string& text)
{
    impl_->ini.Reset();
    impl_->ini.LoadData(text);
}

std::string TSimpleSettingsIni::Text() const
{
    std::string text;
    impl_->ini.Save(text);
    return text;
}

std::string TSimpleSettingsIni::ReadString(const std::string& section, const std::string& key,
                                           const std::string& defaultValue)
{
    // The null default tells a missing key from one with an empty value, which is returned as
    // empty.
    const char* value = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return value ? std::string(value) : defaultValue;
}

void TSimpleSettingsIni::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str());
}

std::int32_t TSimpleSettingsIni::ReadInteger(const std::string& section, const std::string& key,
                                             std::int32_t defaultValue)
{
    std::int32_t value = 0;
    // Parsed into a local, so rejected text gives defaultValue and not 0.
    return qvp::TryParseInt(ReadString(section, key, ""), value) ? value : defaultValue;
}

void TSimpleSettingsIni::WriteInteger(const std::string& section, const std::string& key, std::int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

bool TSimpleSettingsIni::ReadBool(const std::string& section, const std::string& key, bool defaultValue)
{
    // Stored as an integer: any number but 0 reads as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TSimpleSettingsIni::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

double TSimpleSettingsIni::ReadFloat(const std::string& section, const std::string& key, double defaultValue)
{
    double value = 0;
    return qvp::TryParseDouble(ReadString(section, key, ""), value) ? value : defaultValue;
}

void TSimpleSettingsIni::WriteFloat(const std::string& section, const std::string& key, double value)
{
    WriteString(section, key, FloatGeneralText(value));
}
