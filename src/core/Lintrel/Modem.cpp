/*
 * Keeps the values common to both modems and turns status lines into values and values into
 * display text. A reader checks its key, cuts the value out with one of the line rules and stores
 * it; a refused line returns false and leaves the old value standing. Fields are guarded by Mutex,
 * which is locked again by nested calls and so must be re-entrant. The attenuation has its own
 * lock, taken after Mutex.
 */
#include "core/Lintrel/Modem.h"

#include <cmath>

#include "core/common/Convert.h"
#include "platform/Regional.h"

namespace {

std::string Fixed(double value, int decimals) { return FloatFixedText(value, decimals, 7); }

}  // namespace

// The tolerance is for values held as doubles; the integer and text fields are compared exactly
// with their own unset constants.
bool TModem::IsUnset(double value) { return std::fabs(value - Unset) < 0.00001; }

TModem::TModem() { Reset(); }

// The lock is a temporary that lasts through the whole delegated copy, so all fields come from the
// same moment. It also covers the attenuation, whose copy constructor takes the inner lock.
TModem::TModem(const TModem& source) : TModem(source, TMXLock(source.Mutex)) {}

TModem::TModem(const TModem& source, const TMXLock&)
    : Temperature(source.Temperature),
      Voltage(source.Voltage),
      Firmware(source.Firmware),
      Hardware(source.Hardware),
      SerialNumber(source.SerialNumber),
      Noise(source.Noise),
      Uptime(source.Uptime),
      StatusValid(source.StatusValid),
      BootloadCode(source.BootloadCode),
      Attenuation_(source.Attenuation_)
{
}

void TModem::Reset()
{
    TMXLock lock(Mutex);
    Temperature = Unset;
    Voltage = Unset;
    Firmware = Unset;
    Hardware = Unset;
    SerialNumber = UnsetSerial;
    Noise = Unset;
    Uptime = UnsetInt;
    StatusValid = false;
    BootloadCode = UnsetInt;
    Attenuation_.Reset();
}

// The marker occupies the Firmware field itself, so a later SetFirmware or Reset ends the Rev 1
// state.
void TModem::MarkRev1()
{
    TMXLock lock(Mutex);
    Firmware = Rev1Firmware;
}

bool TModem::IsRev1()
{
    TMXLock lock(Mutex);
    // Exact comparison works because the marker is stored unchanged from the constant, never
    // calculated.
    return Firmware == Rev1Firmware;
}

bool TModem::IsStatusValid()
{
    TMXLock lock(Mutex);
    return StatusValid;
}

void TModem::SetStatusValid(bool valid)
{
    TMXLock lock(Mutex);
    StatusValid = valid;
}

// Generates a locked getter and setter for one field, so Name must match both the member and the
// method names in the header. The serial number is written out by hand because its setter takes a
// reference.
#define QV_MODEM_FIELD(Type, Name)            \
    Type TModem::Get##Name()                  \
    {                                         \
        TMXLock lock(Mutex);                  \
        return Name;                          \
    }                                         \
    void TModem::Set##Name(Type value)        \
    {                                         \
        TMXLock lock(Mutex);                  \
        Name = value;                         \
    }
QV_MODEM_FIELD(double, Temperature)
QV_MODEM_FIELD(double, Voltage)
QV_MODEM_FIELD(double, Firmware)
QV_MODEM_FIELD(double, Hardware)
QV_MODEM_FIELD(double, Noise)
QV_MODEM_FIELD(std::int32_t, Uptime)
QV_MODEM_FIELD(std::int32_t, BootloadCode)
#undef QV_MODEM_FIELD

std::string TModem::GetSerialNumber()
{
    TMXLock lock(Mutex);
    return SerialNumber;
}

void TModem::SetSerialNumber(const std::string& value)
{
    TMXLock lock(Mutex);
    SerialNumber = value;
}

std::string TModem::TemperatureText(bool celsius)
{
    TMXLock lock(Mutex);
    if (IsUnset(Temperature)) return "-";
    // Hardware up to 2.0 shows no temperature. An unset hardware version, 999999, passes this
    // test, so the reading is still shown.
    if (Hardware <= 2.0) return "N/A";
    // The stored value is in Celsius; 25 becomes 25 * 1.8 + 32 = 77 in Fahrenheit.
    return Fixed(celsius ? Temperature : Temperature * 1.8 + 32.0, 1);
}

std::string TModem::FirmwareText()
{
    TMXLock lock(Mutex);
    if (Firmware == Rev1Firmware) return "Rev 1.0";
    if (IsUnset(Firmware)) return "-";
    return Fixed(Firmware, 3);
}

std::string TModem::HardwareText()
{
    TMXLock lock(Mutex);
    return IsUnset(Hardware) ? "-" : Fixed(Hardware, 1);
}

std::string TModem::SerialNumberText()
{
    TMXLock lock(Mutex);
    return SerialNumber == UnsetSerial ? "-" : SerialNumber;
}

std::string TModem::NoiseText()
{
    TMXLock lock(Mutex);
    if (IsUnset(Noise)) return "-";
    // Anything above 99.9 is shown as 100, so a reading of 250 does not appear as such.
    if (Noise > 99.9) return Fixed(100.0, 1) + " %";
    return Fixed(Noise, 1) + " %";
}

std::string TModem::UptimeText()
{
    TMXLock lock(Mutex);
    return Uptime == UnsetInt ? "-" : std::to_string(Uptime);
}

std::string TModem::BootloadCodeText()
{
    TMXLock lock(Mutex);
    return BootloadCode == UnsetInt ? "-" : std::to_string(BootloadCode);
}

std::string TModem::SummaryText()
{
    TMXLock lock(Mutex);
    // The text methods lock Mutex again; holding it around all of them keeps the parts from one
    // moment. A freshly reset record gives "[-][-][-][- -][-][-][-]".
    return "[" + FirmwareText() + "][" + HardwareText() + "][" + SerialNumberText() + "][" + Attenuation_.ModeText() +
           " " + Attenuation_.LevelText() + "][" + NoiseText() + "][" + UptimeText() + "][" + BootloadCodeText() + "]";
}

std::string TModem::GetVoltageText()
{
    TMXLock lock(Mutex);
    if (IsUnset(Voltage)) return "-";
    if (Hardware <= 2.0) return "N/A";
    return Fixed(Voltage, 1);
}

bool TModem::IsBootloaderSuccess()
{
    TMXLock lock(Mutex);
    return BootloadCode == 0;  // the unset code is not 0 either
}

std::string TModem::GetBootloaderResultText()
{
    TMXLock lock(Mutex);
    // Codes are matched as whole values, not as bits: 3 gives "Default", not the texts of 1 and 2
    // together.
    switch (BootloadCode) {
        case UnsetInt: return "Code Not Set";
        case 0: return "Success";
        case 1: return "Hex Cs Error Mem Erased";
        case 2: return "Hex Cs Error Mem Ok";
        case 4: return "Hex Record Type Unknown";
        case 8: return "Hex Record Length Exceeded";
        case 16: return "Hex Not Ascii";
        case 32: return "Hex Line Too Long";
        case 64: return "Gbl Line Too Long";
        case 128: return "Not Ascii";
        default: return "Default";
    }
}

std::int32_t TModem::GetAttenuationLevel()
{
    TMXLock lock(Mutex);  // record before attenuation
    // The level is -1 after a reset, until a setting has been stored.
    return Attenuation_.GetLevel();
}

std::string TModem::GetAttenuationText()
{
    TMXLock lock(Mutex);
    // Without a known hardware version the setting is withheld, even if an attenuation line has
    // been read.
    if (IsUnset(Hardware)) return "-";
    return Attenuation_.GetSettingText();
}

// An unset number reads "-", one character long, and so fails the size test.
bool TModem::HasSerialNumber() { return SerialNumberText().size() > 2; }

// ---- status-line value rules ----

std::optional<double> TModem::NumberBeforeBlank(std::string_view line)
{
    // In "t<TAB>45.2 C*" the TAB is at 1 and the blank at 6, so the 4 characters from position 2,
    // "45.2", are parsed. A line whose first blank comes before the TAB is refused, which also
    // keeps the length from going below zero.
    const auto tab = line.find('\t');
    const auto blank = line.find(' ');
    if (tab == std::string_view::npos || blank == std::string_view::npos || blank <= tab) return std::nullopt;
    double value = 0;
    if (!qvp::TryParseDouble(line.substr(tab + 1, blank - tab - 1), value)) return std::nullopt;
    return value;
}

std::optional<std::int32_t> TModem::IntegerBeforeBlank(std::string_view line)
{
    // Same cut as in NumberBeforeBlank, but the text must parse as a 32-bit integer.
    const auto tab = line.find('\t');
    const auto blank = line.find(' ');
    if (tab == std::string_view::npos || blank == std::string_view::npos || blank <= tab) return std::nullopt;
    std::int32_t value = 0;
    if (!qvp::TryParseInt(line.substr(tab + 1, blank - tab - 1), value)) return std::nullopt;
    return value;
}

std::optional<std::string_view> TModem::RestOfLine(std::string_view line)
{
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    // The TAB itself may be the last character: nothing is left then.
    if (tab + 1 >= line.size()) return std::string_view();
    // The last character is dropped whatever it is, normally the closing '*': "sw<TAB>1.008*" has
    // 9 characters and its TAB at 2, so 9 - 2 - 2 = 5 characters remain, "1.008".
    return line.substr(tab + 1, line.size() - tab - 2);
}

// The key has to be passed in upper case. The line must match it wholly in upper or wholly in
// lower case, so "SW" and "sw" pass but "Sw" does not.
bool TModem::BeginsWithEitherCase(std::string_view line, std::string_view upperKey)
{
    if (line.substr(0, upperKey.size()) == upperKey) return true;
    std::string lower(upperKey);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return line.substr(0, lower.size()) == lower;
}

namespace {

// Folds a missing TAB and an unreadable number into one empty result, so the readers need a single
// check.
std::optional<double> NumberOfRest(std::optional<std::string_view> rest)
{
    double value = 0;
    if (!rest || !qvp::TryParseDouble(*rest, value)) return std::nullopt;
    return value;
}

}  // namespace

bool TModem::bReadFirmware(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "SW")) return false;
    const auto v = NumberOfRest(RestOfLine(line));
    if (!v) return false;
    SetFirmware(*v);
    return true;
}

bool TModem::bReadHardware(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "HW")) return false;
    const auto v = NumberOfRest(RestOfLine(line));
    if (!v) return false;
    SetHardware(*v);
    return true;
}

bool TModem::bReadTemperature(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "T")) return false;
    const auto v = NumberBeforeBlank(line);
    if (!v) return false;
    SetTemperature(*v);
    return true;
}

bool TModem::bReadUptime(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "C")) return false;
    const auto v = IntegerBeforeBlank(line);
    if (!v) return false;
    SetUptime(*v);
    return true;
}

bool TModem::bReadAttenuation(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "A")) return false;
    // The outer lock is held across the parse, in the same order as in Reset and the copy
    // constructor. Taking the two locks the other way round elsewhere could deadlock.
    TMXLock lock(Mutex);  // record before attenuation
    return Attenuation_.bParseStatusLine(line);
}

bool TModem::bReadNoise(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "Q")) return false;
    const auto v = NumberBeforeBlank(line);
    if (!v) return false;
    SetNoise(*v);
    return true;
}

bool TModem::bReadVoltage(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "V")) return false;
    const auto v = NumberBeforeBlank(line);
    if (!v) return false;
    SetVoltage(*v);
    return true;
}

bool TModem::bReadSerialNumber(std::string_view line)
{
    if (!BeginsWithEitherCase(line, "SN")) return false;
    const auto rest = RestOfLine(line);
    // The form is fixed at 8 characters with 'W' first and '-' fourth, such as "W12-3456".
    // TModemState::IsModemPair relies on this layout when it compares the part from the '-' on.
    if (!rest || rest->size() != 8 || (*rest)[0] != 'W' || (*rest)[3] != '-') return false;
    // The serial number goes into the CR-ended modem log: printable only.
    for (char c : *rest)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    SetSerialNumber(std::string(*rest));
    return true;
}

bool TModem::bReadBootloadCode(std::string_view line)
{
    // The key is checked again although the dispatcher has already matched it, so the reader can
    // be called on any line.
    if (!BeginsWithEitherCase(line, "B")) return false;
    const auto v = IntegerBeforeBlank(line);
    if (!v) return false;
    SetBootloadCode(*v);
    return true;
}
