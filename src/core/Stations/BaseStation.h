#pragma once
// Identity and depth of a station: measured depth, course length, time of the
// measurement with the recording computer's UTC offset, number and key.
#include <cstdint>
#include <string>

#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TBaseStation {
public:
    // Marker of a depth or course length that has not been set.
    static constexpr double NotSetLength = 3535.5353;
    static bool IsLengthSet(double value);

    TBaseStation();
    // A newly measured station: no depth yet, the computer's current UTC offset.
    TBaseStation(std::uint32_t index, std::int32_t stationNumber, std::int32_t timestamp);
    // A stored station; number and index come from the collection, not the object.
    TBaseStation(const TJson& object, std::int32_t stationNumber, std::uint32_t index);
    TBaseStation(const TBaseStation& other);
    TBaseStation& operator=(const TBaseStation& other);

    // 0 when the depth is not set.
    double GetDepth() const;
    double GetRawDepth() const;
    bool IsDepthSet() const;
    void SetDepth(double depth);
    double GetCourseLength() const;
    bool IsCourseLengthSet() const;
    void SetCourseLength(double courseLength);
    // Stores the course from a station at `previousDepth` down to this one
    // and answers this station's depth, both under one lock.
    double SetCourseFrom(double previousDepth);
    void SetDepthAndCourseLength(double depth, double courseLength);
    std::int32_t GetTimestamp() const;
    void SetTimestamp(std::int32_t timestamp);
    std::int32_t GetTimeOffset() const;
    void SetTimeOffset(std::int32_t offset);
    std::int32_t GetStationNumber() const;
    void SetStationNumber(std::int32_t number);
    std::uint32_t GetIndex() const;
    void SetIndex(std::uint32_t index);

    bool operator==(const TBaseStation& other) const;

    void WriteJson(TJson& object) const;
    // Each member WriteJson writes, in its order, as a call on a visitor of
    // core/common/JsonMembers.h.
    template <class TVisitor>
    void VisitJsonMembers(TVisitor& visitor) const;
    void ReadJson(const TJson& object, std::int32_t stationNumber, std::uint32_t index);

    // Empty when not set.
    std::string GetDepthText(int digits, bool metric, bool withUnit) const;
    std::string GetCourseLengthText(int digits, bool metric, bool withUnit) const;
    // Local date and time of the measurement: `dateFormat` (strftime) and
    // " %H:%M:%S", at most 24 characters; empty for timestamps up to 20000.
    std::string GetDateTimeText(const std::string& dateFormat) const;

protected:
    // Without the lock: see TStationPosition::SetCalculatedUnlocked.
    void SetCourseLengthUnlocked(double courseLength) { courseLength_ = courseLength; }
    void PrefetchCourseLength() const { __builtin_prefetch(&courseLength_, 1); }

private:
    mutable TMutex baseLock_;
    double depth_ = NotSetLength;
    std::int32_t timestamp_ = 0;
    std::int32_t timeOffset_ = 0;
    std::int32_t stationNumber_ = 0;
    std::uint32_t index_ = 0;
    // Last, next to a derived station's calculated position: a whole-log
    // calculation writes both, and they share two cache lines.
    double courseLength_ = NotSetLength;
};
