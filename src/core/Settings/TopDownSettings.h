#pragma once
// Options of the top-down view: the selected station depth, the depth
// tolerance of each survey log's nearest station, and centring.
#include <string>

#include "core/common/MXLock.h"

class TIniFile;

class TTopDownSettings {
public:
    static constexpr const char* Section = "DisplaySettings";
    static constexpr double NoStationDepth = 999999.0;

    TTopDownSettings();
    TTopDownSettings(const TTopDownSettings&) = delete;
    TTopDownSettings& operator=(const TTopDownSettings&) = delete;

    void ResetDefaults();
    void WriteIni(TIniFile& ini);
    void ReadIni(const TIniFile& ini);

    void SetStationDepth(double depth);
    double GetStationDepth() const;
    bool HasStationDepth() const;
    // Metres, precision 7; "-" when no station is selected.
    std::string StationDepthText(int digits) const;
    void SetCenterOnStation(bool centre);
    bool GetCenterOnStation() const;
    double GetMaxDepthDistance() const;

private:
    mutable TMutex topDownMutex_;
    double stationDepth_ = NoStationDepth;
    double maxDepthDistance_ = 30.0;
    bool centerOnStation_ = false;
};
