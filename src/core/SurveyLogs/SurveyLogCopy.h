#pragma once
// One survey log as it stood when a snapshot took it: its settings with the
// tie-in, and its stations (distance entries included) in key order. Nothing
// in it changes after it is made, so views on any thread read it freely.
//
// The stations lie in blocks of BlockSize (only the last one shorter), each
// with its stations' plotted values side by side and its distance entries
// that break a threshold. A later copy of the same log shares every block
// above the first station changed since this one: a station measured at the
// bottom of a long log copies one block, not the log.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Stations/StationDistance.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/SurveyLogs/SurveyLogSettings.h"

class TSurveyLogCopy {
public:
    static constexpr std::size_t BlockSize = 256;
    // Fewer new blocks than two runs of this many are made on the calling thread alone.
    static constexpr std::size_t ParallelBlocks = 8;

    // A distance entry of a station of the block that breaks its threshold:
    // a collision entry within the log's minimum distance (ratio at most 1),
    // or a plan entry at least the plan's threshold away (ratio at least 1).
    struct TThresholdEntry {
        std::uint32_t station = 0;  // within the block
        bool plan = false;
        TStationDistance entry;
    };
    struct TBlock {
        std::vector<int> keys;
        std::vector<TSurveyLogStation> stations;
        // Each value of the stations, one array per TStationPosition::EValue.
        std::array<std::vector<double>, TStationPosition::PlotValueCount> values;
        // The smallest and largest of each value; NaN left out (+inf and
        // -inf when every one is NaN).
        std::array<double, TStationPosition::PlotValueCount> minimum{};
        std::array<double, TStationPosition::PlotValueCount> maximum{};

        const std::vector<double>& Values(TStationPosition::EValue value) const
        {
            return values[TStationPosition::PlotValueIndex(value)];
        }
        double Minimum(TStationPosition::EValue value) const { return minimum[TStationPosition::PlotValueIndex(value)]; }
        double Maximum(TStationPosition::EValue value) const { return maximum[TStationPosition::PlotValueIndex(value)]; }
        // By station, its collision entries (nearest first), then its plan entries.
        std::vector<TThresholdEntry> thresholdEntries;
    };
    using TBlocks = std::vector<std::shared_ptr<const TBlock>>;
    using TStationMap = std::map<int, TSurveyLogStation>;

    // An empty log with default settings.
    TSurveyLogCopy();
    // The log with these settings and stations: blocks of `previous` whose
    // stations all lie above `changedFrom` are shared, the rest copied
    // (`previous` may be null). Run under the log's lock.
    TSurveyLogCopy(std::uint64_t origin, std::uint64_t stamp, const TSurveyLogSettings& settings,
                   const TStationMap& stations, const TSurveyLogCopy* previous, int changedFrom);

    // The live log it was taken from, and that log's change stamp then.
    std::uint64_t GetOrigin() const { return origin_; }
    std::uint64_t GetLastChangeStamp() const { return stamp_; }

    TSurveyLogSettings CopySettings() const { return *settings_; }
    std::string GetSurveyName() const { return settings_->GetSurveyName(); }
    std::uint16_t GetSurveyLogType() const { return settings_->GetSurveyLogType(); }
    TColourRef GetSurveyColour() const { return settings_->GetSurveyColour(); }
    const TSurveyLogStation& TieIn() const { return settings_->TieIn(); }

    int GetStationCount() const { return static_cast<int>(count_); }
    std::size_t StationCount() const { return count_; }
    // The n-th station in key order (n below StationCount()) and its key.
    const TSurveyLogStation& Station(std::size_t n) const
    {
        return blocks_[n / BlockSize]->stations[n % BlockSize];
    }
    int Key(std::size_t n) const { return blocks_[n / BlockSize]->keys[n % BlockSize]; }
    double Value(std::size_t n, TStationPosition::EValue value) const
    {
        return blocks_[n / BlockSize]->Values(value)[n % BlockSize];
    }
    // The station with the key (never the tie-in); null when there is none.
    const TSurveyLogStation* FindStation(int key) const;
    // Its place n in key order; StationCount() when there is none.
    std::size_t Find(int key) const;
    const TBlocks& Blocks() const { return blocks_; }

    // Calls `visit` for the tie-in (key 0), then for each station in key
    // order, as TSurveyLog::VisitStations does.
    void VisitStations(const std::function<void(const TSurveyLogStation& station, int key, bool isTieIn)>& visit) const;

private:
    static std::shared_ptr<const TBlock> MakeBlock(TStationMap::const_iterator first, std::size_t count);

    std::uint64_t origin_ = 0;
    std::uint64_t stamp_ = 0;
    std::shared_ptr<const TSurveyLogSettings> settings_;
    TBlocks blocks_;
    std::size_t count_ = 0;
};
