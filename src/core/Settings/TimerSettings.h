/*
 * Declares the durations, enabled flags and tick counter that decide when periodic work is due.
 * Set derives the accelerometer period, the Due queries compare it and the system info count with
 * the counter, and AdvanceTick and ResetTicks move that counter.
 */
#pragma once
// The automatic timers, counted in ticks of the tool-thread presenter's
// 100 ms timer.
#include <cstdint>

#include "core/common/MXLock.h"

class TIniFile;

class TTimerSettings {
public:
    static constexpr const char* Section = "Timers";
    static constexpr std::int32_t MinSystemInfoCount = 600;    // 1 minute of ticks
    static constexpr std::int32_t MaxSystemInfoCount = 36000;  // 1 hour of ticks

    TTimerSettings();
    TTimerSettings(const TTimerSettings&) = delete;
    TTimerSettings& operator=(const TTimerSettings&) = delete;

    void ResetDefaults();
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);

    void Set(std::int32_t accelSeconds, bool accelEnabled, std::int32_t gyroSeconds, bool gyroEnabled,
             bool continuous);
    // True for the whole of a matching tick, including tick 0 right after ResetTicks; asking does
    // not consume it.
    bool IsAccelDue() const;
    bool IsSystemInfoDue() const;
    // Interval of the measurement timer; saturates rather than overflow.
    std::int32_t GyroTimerMs() const;
    void AdvanceTick();
    void ResetTicks();

    std::int32_t GetAccelTimer() const;
    std::int32_t GetGyroTimer() const;
    std::int32_t GetSystemInfoCount() const;
    std::int32_t GetAccelPeriod() const;
    bool IsAccelEnabled() const;
    bool IsGyroEnabled() const;
    bool IsContinuous() const;

private:
    mutable TMutex mutex_;
    std::int32_t accelTimer_ = 1;
    bool accelEnabled_ = false;
    std::int32_t gyroTimer_ = 75;
    bool gyroEnabled_ = false;
    bool continuous_ = false;
    // In ticks, derived by Set from accelTimer_; 0 means the timer is off.
    std::int32_t accelPeriod_ = 0;
    // In ticks: 3000 * 100 ms is 5 minutes.
    std::int32_t systemInfoCount_ = 3000;
    std::int32_t ticks_ = 0;
};
