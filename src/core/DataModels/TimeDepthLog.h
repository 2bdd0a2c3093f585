#pragma once
// The time/depth log of a memory survey: per measurement, the time it was
// taken (the key, seconds since 1970 UTC), its depth and course length, its
// duration, and which raw stations the memory download made from the data
// the tool recorded at that time. Written into the survey file and the
// "-memory.tdlg" file as "Memory Stations", newest first.
//
// Readers get copies. Lock order: the log lock, then an entry's own locks.
#include <cstdint>
#include <map>
#include <vector>

#include "core/DataModels/MemoryStation.h"
#include "core/Stations/DataChangeTracker.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TTimeDepthLog : public TDataChangeTracker {
public:
    using TEntryMap = std::map<std::int32_t, TMemoryStation>;

    TTimeDepthLog();
    ~TTimeDepthLog();
    TTimeDepthLog(const TTimeDepthLog&) = delete;
    TTimeDepthLog& operator=(const TTimeDepthLog&) = delete;

    std::int32_t GetCount() const;
    bool HasEntry(std::int32_t timestamp) const;
    // A new entry numbered by the entry counter, its course length measured
    // from the newest entry (whatever the new timestamp). Always true; an
    // entry already at `timestamp` stays as it was.
    bool AddEntry(std::int32_t timestamp, std::int32_t duration, double depth);
    // Files `entry` under `timestamp` unless that is taken. The counter
    // advances either way. Always true.
    bool InsertEntry(std::int32_t timestamp, const TMemoryStation& entry);
    bool RemoveEntry(std::int32_t timestamp);
    bool GetEntry(std::int32_t timestamp, TMemoryStation& entry) const;
    // Course length from the entry before; the entry after keeps its own.
    bool SetEntryDepth(std::int32_t timestamp, double depth);
    // Moves the entry to `newTimestamp`, forgetting its search. False, with
    // nothing changed, when there is no entry at `oldTimestamp` or another
    // entry already holds `newTimestamp` (it is never overwritten).
    bool ChangeEntryTimestamp(std::int32_t oldTimestamp, std::int32_t newTimestamp);
    bool SetEntryDuration(std::int32_t timestamp, std::int32_t duration);
    bool AddFoundStation(std::int32_t timestamp, std::int32_t rawStationNumber);
    // Before a memory search: every entry NOT FOUND. Not counted as a change.
    void MarkAllNotFound();
    // Appends the timestamps, oldest first; false on an empty log.
    bool GetTimestamps(std::vector<std::int32_t>& timestamps) const;
    void CopyEntries(TEntryMap& entries) const;
    // No entries, and the counter back to 1.
    void Clear();

    bool WriteJson(TJson& document) const;
    // Adds the entries of "Memory Stations" whose timestamps are not taken
    // yet, numbered in file order; `added` (may be null) hears their
    // timestamps. False when the member is missing or not an array.
    bool ReadJson(const TJson& document, std::vector<std::int32_t>* added = nullptr);
    // The timestamps of the entries of "Memory Stations", each once, in file
    // order: those ReadJson would add now, and those the log holds already
    // (it keeps its own).
    struct TFileEntries {
        std::vector<std::int32_t> fresh, held;
    };
    TFileEntries EntriesOf(const TJson& document) const;

private:
    // Runs `edit` on the entry's place under the lock and marks the change;
    // false, changing nothing, when there is no entry at `timestamp`.
    template <class F>
    bool EditEntry(std::int32_t timestamp, F edit);

    mutable TMutex logLock_;
    TEntryMap entries_;
    std::int32_t entryCounter_ = 1;
};
