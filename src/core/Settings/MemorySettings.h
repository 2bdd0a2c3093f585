#pragma once
// Settings of a memory survey: rest time and readings at rest sent to the
// tool, and how a download is matched to the time/depth log.
#include <cstdint>
#include <string>

#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TIniFile;

class TMemorySettings {
public:
    static constexpr const char* Section = "DataDump";
    static constexpr std::uint16_t MinRestTime = 5;
    static constexpr std::uint16_t MaxRestTime = 30;
    static constexpr std::int32_t MaxRestReadings = 99;
    static constexpr std::int32_t MinSearchSeconds = 10;
    static constexpr std::int32_t MaxSearchSeconds = 180;

    TMemorySettings();
    TMemorySettings(const TMemorySettings&) = delete;
    TMemorySettings& operator=(const TMemorySettings&) = delete;

    void ResetDefaults();
    // Section DataDump; a search window outside 10..180 in the file is ignored.
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);
    void WriteJson(TJson& object);
    bool ReadJson(const TJson* value);

    // Values outside 10..180 are ignored.
    void SetSearchBack(std::int32_t seconds);
    void SetSearchForward(std::int32_t seconds);
    void SetSearchWindow(std::int32_t back, std::int32_t forward);
    // Zero-filled to 4 digits, as the download command takes them.
    std::string SearchBackText() const;
    std::string SearchForwardText() const;

    // Clamped to 5..30.
    bool SetRestTime(std::int32_t seconds);
    // 0..99; anything else is refused.
    bool SetMaxRestReadings(std::int32_t n);
    bool SetMaxRestReadingsText(const std::string& text);

    std::uint16_t GetRestTime() const;
    std::uint16_t GetMaxRestReadings() const;
    bool GetIgnoreTimeDepthLog() const;
    void SetIgnoreTimeDepthLog(bool ignore);
    std::int32_t GetSearchBack() const;
    std::int32_t GetSearchForward() const;

private:
    mutable TMutex memoryMutex_;
    std::uint16_t restTime_ = 5;
    std::uint16_t maxRestReadings_ = 2;
    bool ignoreTimeDepthLog_ = false;
    std::int32_t searchBack_ = 40;
    std::int32_t searchForward_ = 40;
};
