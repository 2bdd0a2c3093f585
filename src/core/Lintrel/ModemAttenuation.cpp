#include "Lintrel/ModemAttenuation.h"

#include "platform/Regional.h"

TModemAttenuation::TModemAttenuation() { Reset(); }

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
    return Mode == 0 ? "Auto" : "Manual";
}

std::string TModemAttenuation::LevelText()
{
    TMXLock lock(Mutex);
    if (Mode == -1) return "-";
    return std::to_string(Level);
}

bool TModemAttenuation::bParseStatusLine(std::string_view line)
{
    const auto tab = line.find('\t');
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
    if (!qvp::TryParseInt(line.substr(blank + 1, star - blank - 1), level) || level < 0) return false;
    Set(mode, level);
    return true;
}
