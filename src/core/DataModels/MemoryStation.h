#pragma once
// One entry of the time/depth log of a memory survey: when a measurement was
// taken (the base station's timestamp, also its index), how long it took, at
// what depth, and what the search of the downloaded tool memory found for it
// (none, one or several raw stations, by number).
//
// Every field below the base station is guarded by the entry's own lock; the
// base station's fields by the base station's. Copies get locks of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Stations/BaseStation.h"
#include "core/Stations/QualityControl.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TMemoryStation : public TBaseStation {
public:
    enum ESearchState : std::int32_t { NotSearched = 0, FoundOne = 1, FoundMany = 2, NotFound = 3 };
    // The grids' "no colour": the cell keeps its normal colour.
    static constexpr TColourRef NoColour = 0x1FFFFFFF;

    TMemoryStation();
    // A new entry: index and timestamp `timestamp`, no depth yet, the
    // computer's current UTC offset.
    TMemoryStation(std::int32_t timestamp, std::int32_t duration, std::int32_t stationNumber);
    // An entry of a survey or time/depth log file; not searched.
    TMemoryStation(const TJson& element, std::int32_t stationNumber, std::uint32_t index);
    TMemoryStation(const TMemoryStation& other);
    TMemoryStation& operator=(const TMemoryStation& other);
    ~TMemoryStation();

    // The base station's members, then "Duration"; state and finds are not stored.
    void WriteJson(TJson& object) const;

    std::int32_t GetDuration() const;
    void SetDuration(std::int32_t seconds);
    // Another timestamp forgets the search; the index follows the timestamp.
    void SetTimestamp(std::int32_t timestamp);
    // Appends `rawStationNumber`; FOUND ONE after the first, FOUND MANY after more.
    bool AddFoundStation(std::int32_t rawStationNumber);
    // Before a search: no finds, NOT FOUND.
    void MarkNotFound();
    ESearchState GetSearchState() const;
    std::vector<std::int32_t> GetFoundStations() const;

    // "HH:MM:SS" of the duration.
    std::string GetDurationText() const;
    // Local time of day of the measurement, "HH:MM:SS".
    std::string GetTimeText() const;
    // Local date of the measurement in the strftime `format`; "" for an empty format.
    std::string GetDateText(const std::string& format) const;
    // The timestamp in UTC as "yymmddHHMMSS", the form the tool is queried with.
    std::string GetQueryTimeText() const;
    std::string GetSearchStateText() const;
    TColourRef GetSearchStateColour() const;
    // "7, 9"; "" when nothing was found.
    std::string GetFoundStationsText() const;

    // Base station, duration, search state and finds.
    bool operator==(const TMemoryStation& other) const;

private:
    // The copy itself, under the source's entry lock: a timestamp change
    // (the base's time stamp and index) is never seen half done.
    TMemoryStation(const TMemoryStation& other, const TMXLock& held);

    mutable TMutex entryLock_;
    std::int32_t duration_ = 0;
    ESearchState searchState_ = NotSearched;
    std::vector<std::int32_t> foundStations_;
};
