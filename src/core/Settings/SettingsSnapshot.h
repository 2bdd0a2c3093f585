#pragma once
// The values a settings dialog may change, taken when it opens, so that
// Cancel can put back whatever a Save that stopped half-way had stored.
// Groups given as null are neither taken nor restored.
#include <array>
#include <cstdint>
#include <string>

class TDisplaySettingsEx;
class TSurveySettings;
class TOptionSettings;
class TTimerSettings;
class TOffsetSettings;

class TSettingsSnapshot {
public:
    struct TGroups {
        TDisplaySettingsEx* Display = nullptr;
        TSurveySettings* Survey = nullptr;
        TOptionSettings* Options = nullptr;
        TTimerSettings* Timers = nullptr;
        TOffsetSettings* Offsets = nullptr;
    };

    explicit TSettingsSnapshot(TGroups groups);

    void Take();
    void Restore() const;
    // The groups hold what was taken.
    bool Matches() const;

private:
    struct TValues {
        // display
        std::int32_t Precision = 0;
        bool OilGas = true, PositiveDown = false, Metric = true;
        bool EqualNSEW = false, EqualTVDVS = false, EqualMDLR = false, GraphStations = false;
        // survey, its measurement parameters, thresholds and memory survey
        std::uint16_t Bin0 = 0, Bin1 = 0, Bin2 = 0, Optimal = 0, Flips = 0, Filter = 0, FlipPlane = 0;
        bool Horizontal = false;
        double Latitude = 0, StartingAzimuth = 0;
        std::array<std::int32_t, 8> Thresholds{};
        std::uint16_t RestTime = 0, MaxRestReadings = 0;
        bool IgnoreTimeDepthLog = false;
        std::int32_t SearchBack = 0, SearchForward = 0;
        // options
        std::string SurveyName, SurveyDataDirectory;
        bool OverwriteAccepted = false;
        // timers
        std::int32_t AccelTimer = 0, GyroTimer = 0;
        bool AccelEnabled = false, GyroEnabled = false, Continuous = false;
        // offsets: the azimuth's typed and applied values and both choices
        double AzimuthTyped = 0, AzimuthApplied = 0;
        bool UseOffsetInclination = false, UseGridAzimuth = false;

        bool operator==(const TValues&) const = default;
    };
    TValues Read() const;

    TGroups groups_;
    TValues taken_;
};
