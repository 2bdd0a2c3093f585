/*
 * Holds the rest time, the number of rest readings and the search window of a memory survey behind
 * one mutex. The setters keep the ranges: the rest time is clamped, a bad reading count is refused
 * with false, and a bad window is silently dropped. Loading from the ini file goes through the
 * same window setters, so the text methods format only values that have passed the range check or
 * are defaults.
 */
#include "core/Settings/MemorySettings.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/Settings/SettingsText.h"
#include "core/common/IniFile.h"

TMemorySettings::TMemorySettings() { ResetDefaults(); }

void TMemorySettings::ResetDefaults()
{
    TMXLock lock(memoryMutex_);
    restTime_ = 5;
    maxRestReadings_ = 2;
    ignoreTimeDepthLog_ = false;
    searchBack_ = 40;
    searchForward_ = 40;
}

void TMemorySettings::WriteIni(TIniFile& ini)
{
    TMXLock lock(memoryMutex_);
    // Rest time and rest readings are not written, so a new object starts with their defaults of 5
    // and 2.
    ini.WriteBool(Section, "IgnoreTimeDepthLog", ignoreTimeDepthLog_);
    ini.WriteInteger(Section, "SearchBack", searchBack_);
    ini.WriteInteger(Section, "SearchForward", searchForward_);
}

void TMemorySettings::ReadIni(const TIniFile& ini)
{
    // The search setters take memoryMutex_ again while it is held here, which relies on TMutex
    // letting one thread lock it twice.
    TMXLock lock(memoryMutex_);
    ignoreTimeDepthLog_ = ini.ReadBool(Section, "IgnoreTimeDepthLog", ignoreTimeDepthLog_);
    // A window the download command cannot carry in its 4 digits is ignored,
    // as the setters ignore it.
    SetSearchBack(ini.ReadInteger(Section, "SearchBack", searchBack_));
    // A missing key falls back to the current value, which is already in range and so passes the
    // setter unchanged.
    SetSearchForward(ini.ReadInteger(Section, "SearchForward", searchForward_));
}

// These settings have no JSON form: nothing is written, and reading reports success without
// looking at the value.
void TMemorySettings::WriteJson(TJson&) {}

bool TMemorySettings::ReadJson(const TJson*) { return true; }

void TMemorySettings::SetSearchBack(std::int32_t seconds)
{
    if (seconds < MinSearchSeconds || seconds > MaxSearchSeconds) return;
    TMXLock lock(memoryMutex_);
    searchBack_ = seconds;
}

void TMemorySettings::SetSearchForward(std::int32_t seconds)
{
    if (seconds < MinSearchSeconds || seconds > MaxSearchSeconds) return;
    TMXLock lock(memoryMutex_);
    searchForward_ = seconds;
}

void TMemorySettings::SetSearchWindow(std::int32_t back, std::int32_t forward)
{
    // Each half is judged on its own: a call with 5 and 60 keeps the old back value and still sets
    // forward to 60.
    SetSearchBack(back);
    SetSearchForward(forward);
}

// The default 40 becomes "0040"; the upper limit of 180 keeps the text at exactly four characters.
std::string TMemorySettings::SearchBackText() const { return fmt::format("{:04d}", GetSearchBack()); }

std::string TMemorySettings::SearchForwardText() const { return fmt::format("{:04d}", GetSearchForward()); }

bool TMemorySettings::SetRestTime(std::int32_t seconds)
{
    TMXLock lock(memoryMutex_);
    // Clamping comes before the narrowing cast. Cast first, -1 would turn into 65535 and end up as
    // 30 instead of 5.
    restTime_ = static_cast<std::uint16_t>(std::clamp<std::int32_t>(seconds, MinRestTime, MaxRestTime));
    return true;
}

bool TMemorySettings::SetMaxRestReadings(std::int32_t n)
{
    // A negative count has no meaning for the tool: refused like one above 99.
    if (n < 0 || n > MaxRestReadings) return false;
    TMXLock lock(memoryMutex_);
    maxRestReadings_ = static_cast<std::uint16_t>(n);
    return true;
}

bool TMemorySettings::SetMaxRestReadingsText(const std::string& text)
{
    std::int64_t n = 0;
    // The range check on the 64-bit number makes the cast below lossless; text that fails it
    // leaves the stored count unchanged.
    if (!TryParseIntInRange(text, 0, MaxRestReadings, n)) return false;
    return SetMaxRestReadings(static_cast<std::int32_t>(n));
}

std::uint16_t TMemorySettings::GetRestTime() const { return ReadLocked(memoryMutex_, restTime_); }

std::uint16_t TMemorySettings::GetMaxRestReadings() const { return ReadLocked(memoryMutex_, maxRestReadings_); }

bool TMemorySettings::GetIgnoreTimeDepthLog() const { return ReadLocked(memoryMutex_, ignoreTimeDepthLog_); }

void TMemorySettings::SetIgnoreTimeDepthLog(bool ignore) { WriteLocked(memoryMutex_, ignoreTimeDepthLog_, ignore); }

std::int32_t TMemorySettings::GetSearchBack() const { return ReadLocked(memoryMutex_, searchBack_); }

std::int32_t TMemorySettings::GetSearchForward() const { return ReadLocked(memoryMutex_, searchForward_); }
