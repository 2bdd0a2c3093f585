/*
 * Reads the CRC parameters from a settings file, key by key, on top of the defaults. A value that
 * does not parse leaves its field at the default and makes the settings invalid, while the
 * remaining keys are still read.
 */
#include "Telvinar/Bootloader/GblCrcSettings.h"

#include <optional>
#include <string_view>

#include "Telvinar/Bootloader/HexText.h"
#include "Telvinar/DataFolder.h"
#include "core/common/IniFile.h"

namespace {

// Takes exactly "0" or "1"; another text, such as "true", gives no value and so marks the key as
// invalid.
std::optional<bool> ParseFlag(std::string_view text)
{
    if (text == "0") return false;
    if (text == "1") return true;
    return std::nullopt;
}

}  // namespace

TGblCrcSettings TGblCrcSettings::Read(const std::string& iniPath)
{
    TGblCrcSettings settings;
    const TIniFile ini(iniPath);
    // Each present key must parse; the first that does not is remembered.
    const auto take = [&](const char* key, auto parse, auto& field) {
        if (!ini.ValueExists(Section, key)) return;
        const auto value = parse(ini.ReadString(Section, key, ""));
        if (value)
            field = *value;
        else if (settings.InvalidKey.empty())
            settings.InvalidKey = key;
    };
    TCrc32Parameters& p = settings.Parameters;
    take(PolynomialKey, ParseHex32, p.Polynomial);
    take(InitialValueKey, ParseHex32, p.InitialValue);
    take(ReflectInputKey, ParseFlag, p.ReflectInput);
    take(ReflectOutputKey, ParseFlag, p.ReflectOutput);
    return settings;
}

TGblCrcSettings TGblCrcSettings::ReadDefaultFile() { return Read(Telvinar::SettingsFilePath()); }
