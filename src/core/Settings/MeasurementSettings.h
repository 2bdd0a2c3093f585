#pragma once
// The parameters with which the tool takes one gyro station, and the
// arithmetic that turns them into measurement durations.
#include <cstdint>
#include <string>

#include "core/common/MXLock.h"

class TIniFile;

// Rate in samples per second of filter index 0..10; 1.0 for any other index.
double FilterSampleRate(int index);
// The tool's two-digit code of filter index 0..10; "" for any other index.
std::string FilterCodeText(int index);
double SamplesToSeconds(int count, int index);
double BinsToSeconds(int bin0, int bin1, int bin2, int index);
// Whole seconds (truncated) of one gyro measurement; saturates at INT32_MAX.
std::int32_t GyroMeasurementSeconds(int bin0, int bin1, int bin2, int flips, int index);
// Whole seconds (truncated) of the accelerometer part of a measurement.
std::int32_t AccelSeconds(int optimal, int index);

class TMeasurementSettings {
public:
    static constexpr std::uint16_t MaxFilter = 10;
    static constexpr std::int32_t UnknownToolCode = 9999;

    TMeasurementSettings();
    TMeasurementSettings(const TMeasurementSettings&) = delete;
    TMeasurementSettings& operator=(const TMeasurementSettings&) = delete;

    void ResetDefaults();
    // Not kept in the settings file: both only take the lock.
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);

    bool SetBinCounts(std::uint16_t bin0, std::uint16_t bin1, std::uint16_t bin2, std::uint16_t optimal);
    void SetShortBins();
    void SetMediumBins();
    void SetLongBins();
    // Decimal integers 0..65535 each; nothing is stored unless all four are.
    bool SetBinCountsText(const std::string& bin0, const std::string& bin1, const std::string& bin2,
                          const std::string& optimal);
    void SetFlipCount(std::uint16_t flips);
    bool SetFlipCountText(const std::string& text);
    bool SetFilter(std::uint16_t index);
    bool SetFlipPlane(std::uint16_t plane);

    std::uint16_t GetBin0Count() const;
    std::uint16_t GetBin1Count() const;
    std::uint16_t GetBin2Count() const;
    std::uint16_t GetOptimalBin() const;
    std::uint16_t GetFlipCount() const;
    std::uint16_t GetFilter() const;
    std::uint16_t GetFlipPlane() const;

    std::string FilterCodeText() const;
    // Filter index of a code the tool reports; UnknownToolCode for any other.
    static std::int32_t FilterFromToolCode(std::int32_t code);
    std::int32_t MeasurementSeconds() const;

private:
    mutable TMutex mutex_;
    std::uint16_t bin0_ = 0;
    std::uint16_t bin1_ = 0;
    std::uint16_t bin2_ = 0;
    std::uint16_t optimal_ = 0;
    std::uint16_t flips_ = 1;
    std::uint16_t filter_ = 8;
    std::uint16_t flipPlane_ = 1;
};
