/*
 * Stores the timer options and a tick counter behind one mutex and answers whether a periodic
 * action falls on the current tick. Set turns the accelerometer seconds into a period in ticks,
 * AdvanceTick moves the counter, and the two Due methods test it by remainder. A Due answer stays
 * the same until the counter moves, so test it once for each advance.
 */
#include "core/Settings/TimerSettings.h"

#include <algorithm>
#include <limits>

#include "core/common/IniFile.h"

namespace {

// Clamps to the 32-bit range before narrowing, so a product such as 3,000,000 * 1000 becomes
// 2,147,483,647 and does not wrap to a negative number.
std::int32_t Saturate(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TTimerSettings::TTimerSettings() { ResetDefaults(); }

void TTimerSettings::ResetDefaults()
{
    TMXLock lock(mutex_);
    accelTimer_ = 1;
    accelEnabled_ = false;
    gyroTimer_ = 75;
    gyroEnabled_ = false;
    continuous_ = false;
    accelPeriod_ = 0;
    systemInfoCount_ = 3000;
    ticks_ = 0;
}

void TTimerSettings::WriteIni(TIniFile& ini)
{
    TMXLock lock(mutex_);
    // The enabled flags, the continuous flag and the counter are not written; only durations reach
    // the ini file.
    ini.WriteInteger(Section, "AccelTimer", accelTimer_);
    ini.WriteInteger(Section, "GyroTimer", gyroTimer_);
    ini.WriteInteger(Section, "SystemInfoCount", systemInfoCount_);
}

void TTimerSettings::ReadIni(const TIniFile& ini)
{
    TMXLock lock(mutex_);
    accelTimer_ = ini.ReadInteger(Section, "AccelTimer", accelTimer_);
    gyroTimer_ = ini.ReadInteger(Section, "GyroTimer", gyroTimer_);
    // The clamp keeps the count at 600 to 36000 whatever number the file holds, so a stored 0
    // becomes 600.
    systemInfoCount_ = std::clamp(ini.ReadInteger(Section, "SystemInfoCount", systemInfoCount_), MinSystemInfoCount,
                                  MaxSystemInfoCount);
}

void TTimerSettings::Set(std::int32_t accelSeconds, bool accelEnabled, std::int32_t gyroSeconds, bool gyroEnabled,
                         bool continuous)
{
    TMXLock lock(mutex_);
    accelTimer_ = accelSeconds;
    accelEnabled_ = accelEnabled;
    gyroTimer_ = gyroSeconds;
    gyroEnabled_ = gyroEnabled;
    continuous_ = continuous;
    // Seconds become 100 ms ticks: 75 s gives 75 * 1000 / 100 = 750. The product is formed in 64
    // bits because large seconds would overflow 32. A disabled timer gets period 0, which
    // IsAccelDue reads as never due.
    accelPeriod_ = accelEnabled ? Saturate(std::int64_t{accelSeconds} * 1000 / 100) : 0;
}

bool TTimerSettings::IsAccelDue() const
{
    TMXLock lock(mutex_);
    // The zero test must come first, as a remainder by 0 is undefined. Tick 0 counts as due, so
    // with period 10 the due ticks are 0, 10, 20 and so on.
    return accelPeriod_ != 0 && ticks_ % accelPeriod_ == 0;
}

bool TTimerSettings::IsSystemInfoDue() const
{
    TMXLock lock(mutex_);
    return systemInfoCount_ != 0 && ticks_ % systemInfoCount_ == 0;
}

std::int32_t TTimerSettings::GyroTimerMs() const
{
    TMXLock lock(mutex_);
    return Saturate(std::int64_t{gyroTimer_} * 1000);
}

void TTimerSettings::AdvanceTick()
{
    TMXLock lock(mutex_);
    // After years of ticks the counter starts again rather than overflow.
    ticks_ = ticks_ == std::numeric_limits<std::int32_t>::max() ? 0 : ticks_ + 1;
}

void TTimerSettings::ResetTicks()
{
    TMXLock lock(mutex_);
    ticks_ = 0;
}

std::int32_t TTimerSettings::GetAccelTimer() const { return ReadLocked(mutex_, accelTimer_); }

std::int32_t TTimerSettings::GetGyroTimer() const { return ReadLocked(mutex_, gyroTimer_); }

std::int32_t TTimerSettings::GetSystemInfoCount() const { return ReadLocked(mutex_, systemInfoCount_); }

std::int32_t TTimerSettings::GetAccelPeriod() const { return ReadLocked(mutex_, accelPeriod_); }

bool TTimerSettings::IsAccelEnabled() const { return ReadLocked(mutex_, accelEnabled_); }

bool TTimerSettings::IsGyroEnabled() const { return ReadLocked(mutex_, gyroEnabled_); }

bool TTimerSettings::IsContinuous() const { return ReadLocked(mutex_, continuous_); }
