/*
 * Keeps one log entry's duration and search result beside the base station's data, and turns them
 * into texts and a colour for display. The entry's lock guards the fields added here and is also
 * held while the timestamp and index change, so a copy gets a matching set. A search first calls
 * MarkNotFound and then AddFoundStation for each hit; the state follows from the number of hits.
 * Operations on two entries copy the other one first, so they do not hold both entry locks at
 * once.
 */
#include "core/DataModels/MemoryStation.h"

#include <ctime>

#include "core/common/JsonText.h"

namespace {

constexpr std::size_t TimeTextBufferSize = 50;

const std::string& StateText(TMemoryStation::ESearchState state)
{
    // Indexed by the enum's value, so the order has to follow ESearchState, 0 to 3.
    static const std::string texts[] = {"NOT SEARCHED", "FOUND ONE", "FOUND MANY", "NOT FOUND"};
    return texts[state];
}

// The broken-down UTC time of `seconds` in the strftime `format`; "" when it
// does not fit the buffer or the time cannot be broken down.
std::string UtcText(std::int64_t seconds, const std::string& format)
{
    if (format.empty())
        return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return {};
    char buffer[TimeTextBufferSize];
    // strftime returns 0 when the text and its terminating null do not fit, so up to 49 characters
    // come through and a longer text becomes "".
    const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
    return std::string(buffer, n);
}

}  // namespace

TMemoryStation::TMemoryStation() = default;

TMemoryStation::TMemoryStation(std::int32_t timestamp, std::int32_t duration, std::int32_t stationNumber)
    : TBaseStation(static_cast<std::uint32_t>(timestamp), stationNumber, timestamp), duration_(duration)
{
}

TMemoryStation::TMemoryStation(const TJson& element, std::int32_t stationNumber, std::uint32_t index)
    : TBaseStation(element, stationNumber, index), duration_(JsonReadTruncatedInt("Duration", &element))
{
}

// The temporary lock lives until the delegated constructor has finished, so the base and all
// fields are read under it.
TMemoryStation::TMemoryStation(const TMemoryStation& other) : TMemoryStation(other, TMXLock(other.entryLock_)) {}

TMemoryStation::TMemoryStation(const TMemoryStation& other, const TMXLock&)
    : TBaseStation(other),
      duration_(other.duration_),
      searchState_(other.searchState_),
      foundStations_(other.foundStations_)
{
}

TMemoryStation& TMemoryStation::operator=(const TMemoryStation& other)
{
    if (this == &other)
        return *this;
    // The source's lock is released again before this entry's is taken; otherwise two threads
    // assigning a to b and b to a could block each other for good.
    const TMemoryStation copy(other);
    TMXLock guard(entryLock_);
    TBaseStation::operator=(copy);
    duration_ = copy.duration_;
    searchState_ = copy.searchState_;
    foundStations_ = copy.foundStations_;
    return *this;
}

TMemoryStation::~TMemoryStation() = default;

void TMemoryStation::WriteJson(TJson& object) const
{
    TBaseStation::WriteJson(object);
    object["Duration"] = JsonIntText(GetDuration());
}

std::int32_t TMemoryStation::GetDuration() const { return ReadLocked(entryLock_, duration_); }

void TMemoryStation::SetDuration(std::int32_t seconds) { WriteLocked(entryLock_, duration_, seconds); }

void TMemoryStation::SetTimestamp(std::int32_t timestamp)
{
    TMXLock guard(entryLock_);
    // Setting the same timestamp again keeps the finds; they belong to the measurement time that
    // was searched for.
    if (timestamp != GetTimestamp()) {
        searchState_ = NotSearched;
        foundStations_.clear();
    }
    TBaseStation::SetTimestamp(timestamp);
    SetIndex(static_cast<std::uint32_t>(timestamp));
}

bool TMemoryStation::AddFoundStation(std::int32_t rawStationNumber)
{
    TMXLock guard(entryLock_);
    foundStations_.push_back(rawStationNumber);
    // After MarkNotFound, adding 7 gives FoundOne and then adding 9 gives FoundMany. Numbers are
    // not compared, so the same one added twice also gives FoundMany.
    searchState_ = foundStations_.size() == 1 ? FoundOne : FoundMany;
    return true;
}

void TMemoryStation::MarkNotFound()
{
    TMXLock guard(entryLock_);
    foundStations_.clear();
    searchState_ = NotFound;
}

TMemoryStation::ESearchState TMemoryStation::GetSearchState() const { return ReadLocked(entryLock_, searchState_); }

std::vector<std::int32_t> TMemoryStation::GetFoundStations() const { return ReadLocked(entryLock_, foundStations_); }

// The duration is formatted as a time of day counted from midnight: 3725 seconds give "01:02:05".
// This holds below 86400 seconds, where the clock starts over.
std::string TMemoryStation::GetDurationText() const { return UtcText(GetDuration(), "%H:%M:%S"); }

std::string TMemoryStation::GetTimeText() const
{
    // The offset is subtracted, so it is negative where local time is ahead of UTC: timestamp 1000
    // with offset -3600 gives 4600, "01:16:40". Widening to 64 bits first keeps the subtraction
    // from overflowing.
    return UtcText(static_cast<std::int64_t>(GetTimestamp()) - GetTimeOffset(), "%H:%M:%S");
}

std::string TMemoryStation::GetDateText(const std::string& format) const
{
    return UtcText(static_cast<std::int64_t>(GetTimestamp()) - GetTimeOffset(), format);
}

std::string TMemoryStation::GetQueryTimeText() const { return UtcText(GetTimestamp(), "%y%m%d%H%M%S"); }

std::string TMemoryStation::GetSearchStateText() const { return StateText(GetSearchState()); }

TColourRef TMemoryStation::GetSearchStateColour() const
{
    // 0x00BBGGRR
    switch (GetSearchState()) {
    // Read as blue 41, green D9, red 00, this is a green; the next two are a yellow and a red.
    case FoundOne: return 0x41D900u;
    case FoundMany: return 0x41D9D9u;
    case NotFound: return 0x4100D9u;
    case NotSearched: break;
    }
    return NoColour;
}

std::string TMemoryStation::GetFoundStationsText() const
{
    std::string text;
    for (const std::int32_t number : GetFoundStations()) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(number);
    }
    return text;
}

bool TMemoryStation::operator==(const TMemoryStation& other) const
{
    if (!(static_cast<const TBaseStation&>(*this) == static_cast<const TBaseStation&>(other)))
        return false;
    // Copied before this entry's lock is taken, for the same reason as in the assignment.
    const TMemoryStation copy(other);
    TMXLock guard(entryLock_);
    return duration_ == copy.duration_ && searchState_ == copy.searchState_ && foundStations_ == copy.foundStations_;
}
