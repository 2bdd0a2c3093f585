/*
 * Stores one modem's attenuation mode and level as a pair, and converts between status lines,
 * display texts, cable lengths and the command code. Mode -1 means unset, 0 automatic and 1
 * manual; the text methods test the mode, not the level, to see whether anything is known. The
 * static helpers use no stored state and work from the level and hardware version passed in.
 */
#include "core/Lintrel/ModemAttenuation.h"

#include <array>
#include <cmath>

#include "core/common/Convert.h"
#include "platform/Regional.h"

namespace {

// Cable lengths in thousands of feet, from level 0, of the two hardware
// versions whose attenuation can be set.
constexpr std::array<const char*, 4> Lengths21 = {"10.8", "7.5", "4.0", "3.3"};
// The array index is the level, and the array size also sets how many levels FillLevelList offers.
constexpr std::array<const char*, 8> Lengths30 = {"32.2", "30.0", "21.8", "19.5", "17.3", "15.0", "6.8", "4.6"};

// "Within 0.1" of a version: 3.1 - 3.0 is a little above 0.1 in binary.
bool NearVersion(double hardwareVersion, double version)
{
    return std::fabs(hardwareVersion - version) <= 0.1 + 1e-9;
}

template <std::size_t N>
std::string LengthOf(const std::array<const char*, N>& lengths, std::int32_t level)
{
    // The negative test comes first because the cast would turn -1 into a huge unsigned index.
    if (level < 0 || static_cast<std::size_t>(level) >= N) return "-";
    return std::string(lengths[static_cast<std::size_t>(level)]) + " kft";
}

}  // namespace

TModemAttenuation::TModemAttenuation() { Reset(); }

// The fields are assigned in the body, after the lock, so that level and mode are a matching pair.
TModemAttenuation::TModemAttenuation(const TModemAttenuation& source)
{
    TMXLock lock(source.Mutex);
    Level = source.Level;
    Mode = source.Mode;
}

void TModemAttenuation::Reset()
{
    TMXLock lock(Mutex);
    Level = -1;
    Mode = -1;
}

std::int32_t TModemAttenuation::GetLevel()
{
    TMXLock lock(Mutex);
    return Level;
}

std::int32_t TModemAttenuation::GetMode()
{
    TMXLock lock(Mutex);
    return Mode;
}

void TModemAttenuation::Set(std::int32_t mode, std::int32_t level)
{
    TMXLock lock(Mutex);
    Mode = mode;
    Level = level;
}

std::string TModemAttenuation::ModeText()
{
    TMXLock lock(Mutex);
    if (Mode == -1) return "-";
    // Any mode other than -1 and 0 reads as "Manual".
    return Mode == 0 ? "Auto" : "Manual";
}

std::string TModemAttenuation::LevelText()
{
    TMXLock lock(Mutex);
    if (Mode == -1) return "-";
    return std::to_string(Level);
}

std::string TModemAttenuation::GetSettingText()
{
    TMXLock lock(Mutex);
    if (Mode == -1) return "-";
    return ModeText() + " at Level " + LevelText();
}

std::string TModemAttenuation::GetCableLengthText(std::int32_t level, double hardwareVersion)
{
    // This test comes before the 2.1 match, whose 0.1 tolerance would otherwise take in 2.0 as
    // well. Level 2 gives "4.0 kft" on 2.1 and "21.8 kft" on 3.0; version 2.5 is near neither and
    // gives "-".
    if (hardwareVersion < 2.05) return "N/A";
    if (NearVersion(hardwareVersion, 2.1)) return LengthOf(Lengths21, level);
    if (NearVersion(hardwareVersion, 3.0)) return LengthOf(Lengths30, level);
    return "-";
}

std::string TModemAttenuation::GetLevelItemText(std::int32_t level, double hardwareVersion)
{
    return std::to_string(level) + " - " + GetCableLengthText(level, hardwareVersion);
}

std::string TModemAttenuation::MakeSettingCode(std::int32_t level, std::int32_t type)
{
    // Type -1 yields no code, and type 1 carries the level, so level 5 gives "M5". Other types
    // give "A" and the level is ignored.
    if (type == -1) return std::string();
    if (type == 1) return "M" + std::to_string(level);
    return "A";
}

void TModemAttenuation::FillLevelList(std::vector<std::string>& list, const std::string& hardwareText)
{
    list.clear();
    // Compared with the versions written the way the hardware text is, so a
    // regional decimal comma still finds them.
    for (const auto& [version, levels] : {std::pair{2.1, Lengths21.size()}, std::pair{3.0, Lengths30.size()}}) {
        // The match is on the exact text, so "-" for an unset version finds nothing and the list
        // gets the single fallback entry.
        if (hardwareText != FloatFixedText(version, 1, 7)) continue;
        for (std::size_t level = 0; level < levels; ++level)
            list.push_back(GetLevelItemText(static_cast<std::int32_t>(level), version));
        return;
    }
    list.push_back("Attenuation Not Available");
}

bool TModemAttenuation::bParseStatusLine(std::string_view line)
{
    const auto tab = line.find('\t');
    // Ensures that a character follows the TAB before it is read as the mode.
    if (tab == std::string_view::npos || tab + 1 >= line.size()) return false;
    std::int32_t mode;
    switch (line[tab + 1]) {
        case 'A': mode = 0; break;
        case 'M': mode = 1; break;
        default: return false;
    }
    const auto blank = line.find(' ');
    const auto star = line.find('*');
    if (blank == std::string_view::npos || star == std::string_view::npos || star <= blank) return false;
    std::int32_t level = 0;
    // In "a<TAB>M 12*" the blank is at 3 and the star at 6, so 6 - 3 - 1 = 2 characters are
    // parsed, "12". Set is called only after this succeeds, so a bad level leaves the old pair
    // intact.
    if (!qvp::TryParseInt(line.substr(blank + 1, star - blank - 1), level) || level < 0) return false;
    Set(mode, level);
    return true;
}
