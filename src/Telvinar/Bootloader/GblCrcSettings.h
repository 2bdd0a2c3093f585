#pragma once
// The CRC constants of the firmware images, from the [Firmware] section of
// the utility's settings file. They belong to the images in use and must
// match them; a missing key keeps its default. The final exclusive-or is
// always 0.
#include <string>

#include "Telvinar/Bootloader/Crc32.h"

class TGblCrcSettings {
public:
    static constexpr const char* Section = "Firmware";
    static constexpr const char* PolynomialKey = "CrcPolynomial";      // hexadecimal, default 04C11DB7
    static constexpr const char* InitialValueKey = "CrcInitialValue";  // hexadecimal, default FFFFFFFF
    static constexpr const char* ReflectInputKey = "CrcReflectInput";  // 0 or 1, default 0
    static constexpr const char* ReflectOutputKey = "CrcReflectOutput";

    // The defaults.
    TGblCrcSettings() = default;
    explicit TGblCrcSettings(const TCrc32Parameters& parameters) : Parameters(parameters) {}
    // From the INI file; a missing file gives the defaults.
    static TGblCrcSettings Read(const std::string& iniPath);
    // From the utility's own settings file.
    static TGblCrcSettings ReadDefaultFile();

    // False when a value is neither absent nor usable; then no image is
    // checked with these settings.
    bool IsValid() const { return InvalidKey.empty(); }
    // The first key whose value was refused.
    const std::string& GetInvalidKey() const { return InvalidKey; }
    const TCrc32Parameters& GetParameters() const { return Parameters; }

private:
    TCrc32Parameters Parameters;
    std::string InvalidKey;
};
