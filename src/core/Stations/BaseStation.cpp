/*
 * Holds one station's depth, course length, time, number and index under its own lock, and turns
 * them into JSON and display text. Lengths carry the NotSetLength marker until they are set; the
 * raw getters, the comparison and the JSON pass the marker through, while GetDepth gives 0 and the
 * length texts are empty. Methods that touch several fields do so under one lock, so a copy or a
 * JSON write never sees half an update made by one of them.
 */
#include "core/Stations/BaseStation.h"

#include <cmath>
#include <ctime>

#include "core/Stations/LocalTimeOffset.h"
#include "core/common/Convert.h"
#include "core/common/JsonMembers.h"
#include "core/common/JsonText.h"

namespace {

constexpr double NotSetTolerance = 0.000001;
constexpr double EqualTolerance = 0.00001;
constexpr std::int32_t EarliestDatedTimestamp = 20000;
constexpr std::size_t DateTimeTextLimit = 24;

std::string LengthOrEmptyText(double value, int digits, bool metric, bool withUnit)
{
    if (!TBaseStation::IsLengthSet(value)) return {};
    return LengthText(value, digits, metric, withUnit, 8);
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string CutUtf8(std::string text, std::size_t limit)
{
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
    // cut would fall inside a character, so it moves back to the lead byte. With limit 24 and a
    // two-byte character in bytes 23 and 24, the result has 23 bytes.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

// Written as a negated "within tolerance", so a NaN, for which each comparison is false, counts as
// set. 3535.5353 is not set, but 3535.5354 is, being 0.0001 away.
bool TBaseStation::IsLengthSet(double value) { return !(std::fabs(value - NotSetLength) <= NotSetTolerance); }

TBaseStation::TBaseStation() = default;

// Depth and course length keep the not-set marker from their member initialisers.
TBaseStation::TBaseStation(std::uint32_t index, std::int32_t stationNumber, std::int32_t timestamp)
    : timestamp_(timestamp), timeOffset_(GetLocalTimeOffset()), stationNumber_(stationNumber), index_(index)
{
}

TBaseStation::TBaseStation(const TJson& object, std::int32_t stationNumber, std::uint32_t index)
{
    ReadJson(object, stationNumber, index);
}

TBaseStation::TBaseStation(const TBaseStation& other)
{
    // Only the source needs locking, as no other thread can know the object under construction
    // yet.
    TMXLock guard(other.baseLock_);
    depth_ = other.depth_;
    courseLength_ = other.courseLength_;
    timestamp_ = other.timestamp_;
    timeOffset_ = other.timeOffset_;
    stationNumber_ = other.stationNumber_;
    index_ = other.index_;
}

TBaseStation& TBaseStation::operator=(const TBaseStation& other)
{
    if (this == &other) return *this;
    // Goes through a local copy so that the two locks are never held together; otherwise a = b on
    // one thread and b = a on another could wait for each other for ever.
    const TBaseStation copy(other);
    TMXLock guard(baseLock_);
    depth_ = copy.depth_;
    courseLength_ = copy.courseLength_;
    timestamp_ = copy.timestamp_;
    timeOffset_ = copy.timeOffset_;
    stationNumber_ = copy.stationNumber_;
    index_ = copy.index_;
    return *this;
}

double TBaseStation::GetDepth() const
{
    TMXLock guard(baseLock_);
    return IsLengthSet(depth_) ? depth_ : 0.0;
}

double TBaseStation::GetRawDepth() const
{
    TMXLock guard(baseLock_);
    return depth_;
}

bool TBaseStation::IsDepthSet() const
{
    TMXLock guard(baseLock_);
    return IsLengthSet(depth_);
}

void TBaseStation::SetDepth(double depth)
{
    TMXLock guard(baseLock_);
    depth_ = depth;
}

double TBaseStation::GetCourseLength() const
{
    TMXLock guard(baseLock_);
    return courseLength_;
}

bool TBaseStation::IsCourseLengthSet() const
{
    TMXLock guard(baseLock_);
    return IsLengthSet(courseLength_);
}

void TBaseStation::SetCourseLength(double courseLength)
{
    TMXLock guard(baseLock_);
    courseLength_ = courseLength;
}

double TBaseStation::SetCourseFrom(double previousDepth)
{
    TMXLock guard(baseLock_);
    // A depth that is not set counts as 0, as in GetDepth. With depth 130 and previousDepth 100
    // the course becomes 30 and 130 is returned, ready to be the previousDepth of the next station
    // down.
    const double depth = IsLengthSet(depth_) ? depth_ : 0.0;
    courseLength_ = depth - previousDepth;
    return depth;
}

void TBaseStation::SetDepthAndCourseLength(double depth, double courseLength)
{
    // One lock for both, so a copy or JSON write cannot catch the new depth with the old course
    // length.
    TMXLock guard(baseLock_);
    depth_ = depth;
    courseLength_ = courseLength;
}

std::int32_t TBaseStation::GetTimestamp() const
{
    TMXLock guard(baseLock_);
    return timestamp_;
}

void TBaseStation::SetTimestamp(std::int32_t timestamp)
{
    TMXLock guard(baseLock_);
    timestamp_ = timestamp;
}

std::int32_t TBaseStation::GetTimeOffset() const
{
    TMXLock guard(baseLock_);
    return timeOffset_;
}

void TBaseStation::SetTimeOffset(std::int32_t offset)
{
    TMXLock guard(baseLock_);
    timeOffset_ = offset;
}

std::int32_t TBaseStation::GetStationNumber() const
{
    TMXLock guard(baseLock_);
    return stationNumber_;
}

void TBaseStation::SetStationNumber(std::int32_t number)
{
    TMXLock guard(baseLock_);
    stationNumber_ = number;
}

std::uint32_t TBaseStation::GetIndex() const
{
    TMXLock guard(baseLock_);
    return index_;
}

void TBaseStation::SetIndex(std::uint32_t index)
{
    TMXLock guard(baseLock_);
    index_ = index;
}

bool TBaseStation::operator==(const TBaseStation& other) const
{
    TMXLock guard(baseLock_);
    // Raw depths are compared, so two stations without a depth match through the marker, while a
    // missing depth differs from a real 0.
    return std::fabs(depth_ - other.GetRawDepth()) <= EqualTolerance &&
           std::fabs(courseLength_ - other.GetCourseLength()) <= EqualTolerance &&
           timestamp_ == other.GetTimestamp() && timeOffset_ == other.GetTimeOffset() &&
           index_ == other.GetIndex() && stationNumber_ == other.GetStationNumber();
}

void TBaseStation::WriteJson(TJson& object) const
{
    TJsonMemberWriter writer(object);
    VisitJsonMembers(writer);
}

// The body is defined here and not in the header, so a visitor type used from another source file
// has to be instantiated here.
template <class TVisitor>
void TBaseStation::VisitJsonMembers(TVisitor& visitor) const
{
    // Held across all the calls, so the visitor gets one consistent set of values; it also runs
    // with this station locked.
    TMXLock guard(baseLock_);
    visitor.Double("Depth", depth_);
    visitor.Double("Course Length", courseLength_);
    visitor.Int("Timestamp", timestamp_);
    visitor.Int("Time Offset", timeOffset_);
    visitor.Int("Index", index_);
    visitor.Int("Station Number", stationNumber_);
}
QV_JSON_MEMBER_VISITORS(TBaseStation);

void TBaseStation::ReadJson(const TJson& object, std::int32_t stationNumber, std::uint32_t index)
{
    // All values are read into locals before the lock is taken, which keeps JSON access out of the
    // locked section and lets the fields change together.
    const double depth = JsonReadDouble("Depth", &object);
    const double courseLength = JsonReadDouble("Course Length", &object);
    const std::int32_t timestamp = JsonReadTruncatedInt("Timestamp", &object);
    const std::int32_t timeOffset = JsonReadTruncatedInt("Time Offset", &object);
    TMXLock guard(baseLock_);
    depth_ = depth;
    courseLength_ = courseLength;
    timestamp_ = timestamp;
    timeOffset_ = timeOffset;
    stationNumber_ = stationNumber;
    index_ = index;
}

std::string TBaseStation::GetDepthText(int digits, bool metric, bool withUnit) const
{
    TMXLock guard(baseLock_);
    return LengthOrEmptyText(depth_, digits, metric, withUnit);
}

std::string TBaseStation::GetCourseLengthText(int digits, bool metric, bool withUnit) const
{
    TMXLock guard(baseLock_);
    return LengthOrEmptyText(courseLength_, digits, metric, withUnit);
}

std::string TBaseStation::GetDateTimeText(const std::string& dateFormat) const
{
    std::int64_t local;
    {
        TMXLock guard(baseLock_);
        if (timestamp_ <= EarliestDatedTimestamp) return {};
        // The offset is subtracted, so a zone one hour ahead of UTC is stored as -3600: 1700000000
        // becomes 1700003600. The 64-bit type keeps the subtraction from overflowing.
        local = static_cast<std::int64_t>(timestamp_) - timeOffset_;
    }
    const std::time_t t = static_cast<std::time_t>(local);
    std::tm parts{};
    // The offset is already applied, so the UTC conversion is the right one; localtime_r would add
    // the zone of the computer showing the text.
    if (!gmtime_r(&t, &parts)) return {};
    const std::string format = dateFormat + " %H:%M:%S";
    // A generous buffer, then the 24-character limit on whole characters.
    char buffer[512];
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified; building
    // the string from n then gives empty text.
    const std::size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &parts);
    return CutUtf8(std::string(buffer, n), DateTimeTextLimit);
}
