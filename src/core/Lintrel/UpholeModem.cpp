/*
 * Sorts each status line by its opening letters and hands it to the reader for that value, keeping
 * the line state and modulation here and leaving the common values to TModem. Text methods then
 * render what was stored, with "-" for a missing modulation or voltage. UpholeMutex guards the two
 * fields kept here and, where both locks are needed, is taken before the base's Mutex.
 */
#include "core/Lintrel/UpholeModem.h"

#include "core/common/Convert.h"

// Indexed by the line state codes: reading stores the matching index and LineStateText looks it up
// again, so the order must follow the enum.
const std::array<const char*, 9> TUpholeModem::UpholeLineStateNames = {
    "UNDEFINED", "LIVE", "OPEN", "SHORTED", "DISCONNECTED", "NO RESPONSE", "UNSUPPORTED", "UNKNOWN", "-",
};

TUpholeModem::TUpholeModem() { Reset(); }

// The temporary lock lives until the delegated constructor has finished, so it covers the base
// copy as well as both fields.
TUpholeModem::TUpholeModem(const TUpholeModem& source) : TUpholeModem(source, TMXLock(source.UpholeMutex)) {}

TUpholeModem::TUpholeModem(const TUpholeModem& source, const TMXLock&)
    : TModem(source), LineState(source.LineState), Modulation(source.Modulation)
{
}

void TUpholeModem::Reset()
{
    TMXLock lock(UpholeMutex);
    TModem::Reset();
    LineState = LineNotReported;
    Modulation.clear();
}

// This and MarkNoResponse change the line state alone; values read earlier stay.
void TUpholeModem::MarkUnsupported() { SetLineState(LineUnsupported); }
void TUpholeModem::MarkNoResponse() { SetLineState(LineNoResponse); }
bool TUpholeModem::IsLineOpen() { return GetLineState() == LineOpen; }
bool TUpholeModem::IsLineDisconnected() { return GetLineState() == LineDisconnected; }
bool TUpholeModem::IsUnsupported() { return GetLineState() == LineUnsupported; }

std::int32_t TUpholeModem::GetLineState()
{
    TMXLock lock(UpholeMutex);
    return LineState;
}

void TUpholeModem::SetLineState(std::int32_t state)
{
    TMXLock lock(UpholeMutex);
    LineState = state;
}

std::string TUpholeModem::GetModulation()
{
    TMXLock lock(UpholeMutex);
    return Modulation;
}

void TUpholeModem::SetModulation(const std::string& modulation)
{
    TMXLock lock(UpholeMutex);
    Modulation = modulation;
}

std::string TUpholeModem::LineStateText()
{
    // Read once, so the range check and the lookup use the same value; SetLineState accepts any
    // number.
    const std::int32_t state = GetLineState();
    if (state < 0 || state >= static_cast<std::int32_t>(UpholeLineStateNames.size())) return "UNKNOWN";
    return UpholeLineStateNames[static_cast<std::size_t>(state)];
}

std::string TUpholeModem::GetModTypeText()
{
    TMXLock lock(UpholeMutex);
    return Modulation.empty() ? "-" : Modulation;
}

std::string TUpholeModem::LinePowerText(double downholeVoltage)
{
    TMXLock upholeLock(UpholeMutex);
    TMXLock lock(Mutex);
    const double voltage = GetVoltage();
    if (IsUnset(voltage) || IsUnset(downholeVoltage)) return "-";
    // Up to hardware 2.0 the downhole value is used as a percentage as it stands: 45 gives 45.0.
    // Above that it is related to the uphole voltage: 90 against 120 gives 75.0. A reference of
    // zero or less leaves 99.9, which is also the upper limit.
    const double reference = GetHardware() <= 2.0 ? 100.0 : voltage;
    double percent = 99.9;
    if (reference > 0.000001) percent = downholeVoltage * 100.0 / reference;
    if (percent > 99.9) percent = 99.9;
    if (percent < 0.0) percent = 0.0;
    return FloatFixedText(percent, 1, 7);
}

bool TUpholeModem::bReadLineState(std::string_view line)
{
    const auto is = line.find("is");
    std::string_view text;
    // Skips "is" and the blank and drops the last character: "Line is OPEN*" gives "OPEN".
    if (is != std::string_view::npos && is + 3 < line.size()) text = line.substr(is + 3, line.size() - 1 - (is + 3));
    TMXLock lock(UpholeMutex);
    // Set before the search, so text that matches no name replaces the earlier state and yields
    // false.
    LineState = LineUnknown;
    for (std::size_t code = 0; code < UpholeLineStateNames.size(); ++code)
        if (text == UpholeLineStateNames[code]) LineState = static_cast<std::int32_t>(code);
    return LineState != LineUnknown;
}

bool TUpholeModem::bReadModulation(std::string_view line)
{
    const auto tab = line.find('\t');
    const auto star = line.find('*');
    // Without a tab followed by a star the old modulation is kept.
    if (tab == std::string_view::npos || star == std::string_view::npos || star < tab) return false;
    SetModulation(std::string(line.substr(tab + 1, star - tab - 1)));
    return true;
}

bool TUpholeModem::bParseStatusLine(std::string_view line)
{
    // Longer lines cannot come out of a listing; they are noise.
    if (line.size() > MaxStatusLineLength) return false;
    const auto begins = [line](std::string_view key) { return line.substr(0, key.size()) == key; };
    // Tested first and anywhere in the line, so it wins over the letter keys, which must stand at
    // the start.
    if (line.find("Line is ") != std::string_view::npos) return bReadLineState(line);
    if (begins("SW")) return bReadFirmware(line);
    if (begins("HW")) return bReadHardware(line);
    if (begins("T")) return bReadTemperature(line);
    if (begins("C")) return bReadUptime(line);
    if (begins("A")) return bReadAttenuation(line);
    if (begins("Q")) return bReadNoise(line);
    if (begins("V")) return bReadVoltage(line);
    if (begins("SN")) return bReadSerialNumber(line);
    if (begins("B")) return bReadBootloadCode(line);
    if (begins("MOD")) return bReadModulation(line);
    return false;
}
