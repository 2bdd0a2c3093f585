#pragma once
// What both wireline modems report in their status listings. Unset values
// are sentinels: 999999 (a float within 0.00001 of it), "999999" for the
// serial number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Lintrel/ModemAttenuation.h"
#include "core/common/MXLock.h"

class TModem {
public:
    static constexpr double Unset = 999999.0;
    static constexpr std::int32_t UnsetInt = 999999;
    static constexpr const char* UnsetSerial = "999999";
    static constexpr double Rev1Firmware = 989898.0;
    // A listing line holds at most this many characters with its closing '*'.
    static constexpr std::size_t MaxStatusLineLength = 29;

    static bool IsUnset(double value);

    TModem();
    // Every field, the attenuation's included, read in one section under the
    // source's Mutex.
    TModem(const TModem& source);
    TModem& operator=(const TModem&) = delete;
    ~TModem() = default;

    void Reset();
    void MarkRev1();
    bool IsRev1();
    bool IsStatusValid();
    void SetStatusValid(bool valid);

    double GetTemperature();
    double GetVoltage();
    double GetFirmware();
    double GetHardware();
    std::string GetSerialNumber();
    double GetNoise();
    std::int32_t GetUptime();
    std::int32_t GetBootloadCode();
    void SetTemperature(double value);
    void SetVoltage(double value);
    void SetFirmware(double value);
    void SetHardware(double value);
    void SetSerialNumber(const std::string& value);
    void SetNoise(double value);
    void SetUptime(std::int32_t value);
    void SetBootloadCode(std::int32_t value);
    TModemAttenuation& Attenuation() { return Attenuation_; }

    std::string TemperatureText(bool celsius);
    std::string FirmwareText();
    std::string HardwareText();
    std::string SerialNumberText();
    std::string NoiseText();
    std::string UptimeText();
    std::string BootloadCodeText();
    std::string SummaryText();

    // Texts and tests of the modem utility.
    std::string GetVoltageText();
    bool IsBootloaderSuccess();
    std::string GetBootloaderResultText();
    std::int32_t GetAttenuationLevel();
    std::string GetAttenuationText();
    bool HasSerialNumber();

protected:
    // Value rules of a status line; an empty result means "not taken".
    // The number between the first TAB and the first blank.
    static std::optional<double> NumberBeforeBlank(std::string_view line);
    static std::optional<std::int32_t> IntegerBeforeBlank(std::string_view line);
    // The text after the first TAB without the line's last character.
    static std::optional<std::string_view> RestOfLine(std::string_view line);
    // The line begins with the key in upper or in lower case.
    static bool BeginsWithEitherCase(std::string_view line, std::string_view upperKey);

    // Readers of the keys both modems use; each checks its key again.
    bool bReadFirmware(std::string_view line);
    bool bReadHardware(std::string_view line);
    bool bReadTemperature(std::string_view line);
    bool bReadUptime(std::string_view line);
    bool bReadAttenuation(std::string_view line);
    bool bReadNoise(std::string_view line);
    bool bReadVoltage(std::string_view line);
    bool bReadSerialNumber(std::string_view line);
    bool bReadBootloadCode(std::string_view line);

    mutable TMutex Mutex;

private:
    // The copy itself; the source's Mutex is held by `held`.
    TModem(const TModem& source, const TMXLock& held);

    double Temperature = Unset;
    double Voltage = Unset;
    double Firmware = Unset;
    double Hardware = Unset;
    std::string SerialNumber = UnsetSerial;
    double Noise = Unset;
    std::int32_t Uptime = UnsetInt;
    bool StatusValid = false;
    std::int32_t BootloadCode = UnsetInt;
    TModemAttenuation Attenuation_;
};
