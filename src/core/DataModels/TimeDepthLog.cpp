/*
 * Keeps one entry per timestamp in an ordered map, so the first entry is the oldest and the last
 * the newest; course lengths, the timestamp list and the order in the file rest on that. The map
 * is read and edited under the log lock, and AddEntry calls InsertEntry while holding it, so the
 * mutex has to let its owner lock it again. SetEntryDepth, SetEntryDuration and AddFoundStation go
 * through EditEntry, which marks the change for the tracker. The entry counter moves on even when
 * a timestamp is taken, so entry numbers can have gaps.
 */
#include "core/DataModels/TimeDepthLog.h"

#include <set>

#include "core/common/JsonText.h"

namespace {

constexpr const char* MemoryStationsKey = "Memory Stations";

// Calls `take` with each entry of the document's "Memory Stations" and its
// key, as ReadJson reads them; false when there is no such array.
template <class F>
bool ForEachFileEntry(const TJson& document, F take)
{
    const TJson* array = JsonFindMember(MemoryStationsKey, &document);
    if (!array || !array->is_array()) return false;
    // Elements that are not objects are skipped without failing the read, and an empty array still
    // counts as read.
    for (const TJson& element : *array)
        if (element.is_object()) take(element, JsonReadTruncatedInt("Timestamp", &element));
    return true;
}

}  // namespace

TTimeDepthLog::TTimeDepthLog() = default;

TTimeDepthLog::~TTimeDepthLog() = default;

std::int32_t TTimeDepthLog::GetCount() const
{
    TMXLock lock(logLock_);
    return static_cast<std::int32_t>(entries_.size());
}

bool TTimeDepthLog::HasEntry(std::int32_t timestamp) const
{
    TMXLock lock(logLock_);
    return entries_.count(timestamp) != 0;
}

bool TTimeDepthLog::AddEntry(std::int32_t timestamp, std::int32_t duration, double depth)
{
    TMXLock lock(logLock_);
    double courseLength = depth;
    // The first entry is measured from zero. With the newest entry at depth 100, a new depth of
    // 130 gives a course length of 30; in an empty log it gives 130.
    if (!entries_.empty())
        courseLength = depth - entries_.rbegin()->second.GetDepth();
    TMemoryStation entry(timestamp, duration, entryCounter_);
    entry.SetDepthAndCourseLength(depth, courseLength);
    return InsertEntry(timestamp, entry);
}

bool TTimeDepthLog::InsertEntry(std::int32_t timestamp, const TMemoryStation& entry)
{
    TMXLock lock(logLock_);
    entries_.try_emplace(timestamp, entry);
    ++entryCounter_;
    MarkChanged();
    return true;
}

bool TTimeDepthLog::RemoveEntry(std::int32_t timestamp)
{
    TMXLock lock(logLock_);
    if (entries_.erase(timestamp) == 0)
        return false;
    MarkChanged();
    return true;
}

bool TTimeDepthLog::GetEntry(std::int32_t timestamp, TMemoryStation& entry) const
{
    TMXLock lock(logLock_);
    const auto it = entries_.find(timestamp);
    if (it == entries_.end())
        return false;
    entry = it->second;
    return true;
}

template <class F>
bool TTimeDepthLog::EditEntry(std::int32_t timestamp, F edit)
{
    TMXLock lock(logLock_);
    const auto it = entries_.find(timestamp);
    if (it == entries_.end())
        return false;
    edit(it);
    MarkChanged();
    return true;
}

bool TTimeDepthLog::SetEntryDepth(std::int32_t timestamp, double depth)
{
    return EditEntry(timestamp, [&](TEntryMap::iterator it) {
        double courseLength = depth;
        // The distance is from the neighbour just before in time, not from the newest entry as in
        // AddEntry: with depths 100, 130 and 170, setting the middle one to 140 gives it a course
        // length of 40.
        if (it != entries_.begin())
            courseLength = depth - std::prev(it)->second.GetDepth();
        it->second.SetDepthAndCourseLength(depth, courseLength);
    });
}

bool TTimeDepthLog::ChangeEntryTimestamp(std::int32_t oldTimestamp, std::int32_t newTimestamp)
{
    TMXLock lock(logLock_);
    const auto it = entries_.find(oldTimestamp);
    if (it == entries_.end())
        return false;
    if (newTimestamp != oldTimestamp) {
        // Checked before the entry is taken out: a node inserted under a taken key would stay
        // outside the map and be lost.
        if (entries_.count(newTimestamp) != 0)
            return false;
        // A key can change only on a node taken out of the map, and the entry's own timestamp has
        // to change with it.
        auto node = entries_.extract(it);
        node.key() = newTimestamp;
        node.mapped().SetTimestamp(newTimestamp);
        entries_.insert(std::move(node));
    }
    // Reached for an unchanged timestamp too, which counts as a change.
    MarkChanged();
    return true;
}

bool TTimeDepthLog::SetEntryDuration(std::int32_t timestamp, std::int32_t duration)
{
    return EditEntry(timestamp, [&](TEntryMap::iterator it) { it->second.SetDuration(duration); });
}

bool TTimeDepthLog::AddFoundStation(std::int32_t timestamp, std::int32_t rawStationNumber)
{
    return EditEntry(timestamp, [&](TEntryMap::iterator it) { it->second.AddFoundStation(rawStationNumber); });
}

void TTimeDepthLog::MarkAllNotFound()
{
    TMXLock lock(logLock_);
    for (auto& entry : entries_)
        entry.second.MarkNotFound();
}

bool TTimeDepthLog::GetTimestamps(std::vector<std::int32_t>& timestamps) const
{
    TMXLock lock(logLock_);
    if (entries_.empty())
        return false;
    for (const auto& entry : entries_)
        timestamps.push_back(entry.first);
    return true;
}

void TTimeDepthLog::CopyEntries(TEntryMap& entries) const
{
    if (&entries == &entries_)
        return;
    TMXLock lock(logLock_);
    // Replaces what the caller's map held, where GetTimestamps appends.
    entries = entries_;
}

void TTimeDepthLog::Clear()
{
    TMXLock lock(logLock_);
    entries_.clear();
    entryCounter_ = 1;
    MarkChanged();
}

bool TTimeDepthLog::WriteJson(TJson& document) const
{
    TJson array = TJson::array();
    {
        TMXLock lock(logLock_);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            TJson element = TJson::object();
            it->second.WriteJson(element);
            array.push_back(std::move(element));
        }
    }
    document[MemoryStationsKey] = std::move(array);
    return true;
}

bool TTimeDepthLog::ReadJson(const TJson& document, std::vector<std::int32_t>* added)
{
    const bool read = ForEachFileEntry(document, [&](const TJson& element, std::int32_t key) {
        // Locked for one entry at a time, so another thread can see the log with only part of the
        // file read.
        TMXLock lock(logLock_);
        // A taken timestamp keeps its entry but uses up a number: with the counter at 5 and 20
        // already taken, reading 30, 20, 10 numbers 30 as 5 and 10 as 7. Of two equal timestamps
        // in the file, the first wins.
        if (entries_.try_emplace(key, element, entryCounter_, static_cast<std::uint32_t>(key)).second && added)
            added->push_back(key);
        ++entryCounter_;
    });
    // Marked even when no entry was added.
    if (read) MarkChanged();
    return read;
}

TTimeDepthLog::TFileEntries TTimeDepthLog::EntriesOf(const TJson& document) const
{
    TFileEntries found;
    std::set<std::int32_t> seen;
    // Held over the whole pass, unlike in ReadJson, so both lists describe one state of the log.
    // Without the array both stay empty.
    TMXLock lock(logLock_);
    ForEachFileEntry(document, [&](const TJson&, std::int32_t key) {
        if (seen.insert(key).second) (entries_.count(key) != 0 ? found.held : found.fresh).push_back(key);
    });
    return found;
}
