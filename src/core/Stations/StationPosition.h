#pragma once
// A station with its computed position: north-south, east-west, true vertical
// depth, closure, vertical section, left/right and the dog leg of the course
// from the previous station, by one of four survey calculation methods.
#include <array>
#include <cstddef>
#include <string>

#include "core/Stations/BaseStation.h"
#include "core/Stations/StationOrientation.h"
#include "core/Stations/SurveyCourse.h"

class TStationPosition : public TStationOrientation, public TBaseStation {
public:
    // Positions, closures and sections closer than this count as one point.
    static constexpr double MinimumClosure = SurveyCourse::MinimumClosure;
    // Dog leg stored for a course shorter than MinimumCourse.
    static constexpr double MinimumCourse = SurveyCourse::MinimumCourse;

    // The values a plot reads, by name; GetValues lists them in this order.
    enum class EValue : int {
        NorthSouth,
        EastWest,
        TrueVerticalDepth,
        VerticalSection,
        LeftRight,
        Depth,
        Inclination,
        Azimuth,
        ClosureDirection,
    };
    static constexpr std::size_t PlotValueCount = 9;
    static constexpr std::size_t PlotValueIndex(EValue value) { return static_cast<std::size_t>(value); }

    TStationPosition();
    TStationPosition(const TJson& object, std::int32_t stationNumber, std::uint32_t index);
    TStationPosition(const TStationOrientation& orientation, const TBaseStation& base);
    TStationPosition(const TStationPosition& other);
    TStationPosition& operator=(const TStationPosition& other);

    double GetNorthSouth() const;
    double GetEastWest() const;
    double GetTrueVerticalDepth() const;
    double GetClosureDistance() const;
    double GetClosureDirection() const;
    double GetVerticalSection() const;
    double GetLeftRight() const;
    double GetDogLeg() const;  // radians per 30 m
    // North-south, east-west and true vertical depth read together.
    std::array<double, 3> GetCoordinates() const;
    // Every value of EValue, each as its own getter reads it.
    std::array<double, PlotValueCount> GetValues() const;

    void Reset();
    void SetCoordinates(double northSouth, double eastWest, double trueVerticalDepth);
    void SetPosition(double northSouth, double eastWest, double trueVerticalDepth, double dogLeg,
                     double verticalSectionPlane);
    // The eight values of a calculation done elsewhere, under one lock.
    void SetCalculated(double northSouth, double eastWest, double trueVerticalDepth, double dogLeg,
                       const SurveyCourse::TClosure& closure);
    // The same and the course length, without the station's locks: only
    // for the holder of a lock that every other user of the station holds
    // first (a survey log writing its own stations under its lock, which its
    // readers take). Locking each station of a long log cost more than its
    // whole calculation.
    void SetCalculatedUnlocked(double courseLength, double northSouth, double eastWest, double trueVerticalDepth,
                               double dogLeg, const SurveyCourse::TClosure& closure)
    {
        SetCourseLengthUnlocked(courseLength);
        StoreCalculated(northSouth, eastWest, trueVerticalDepth, dogLeg, closure);
    }
    // Asks for the memory SetCalculatedUnlocked writes, ahead of the write.
    void PrefetchCalculated() const
    {
        PrefetchCourseLength();
        __builtin_prefetch(&dogLeg_, 1);
    }
    // The vertical section and left/right alone, as SetCalculatedUnlocked:
    // a new plane moves nothing else.
    void SetSectionUnlocked(double verticalSection, double leftRight)
    {
        verticalSection_ = verticalSection;
        leftRight_ = leftRight;
    }
    void PrefetchSection() const { __builtin_prefetch(&verticalSection_, 1); }

    // Corrected angles where the operator's offset counts, else the effective ones.
    double GetSurveyAzimuth() const;
    double GetSurveyInclination() const;

    bool CalcMinimumCurvature(double verticalSectionPlane, const TStationPosition& previous);
    bool CalcRadiusOfCurvature(double verticalSectionPlane, const TStationPosition& previous);
    bool CalcBalancedTangential(double verticalSectionPlane, const TStationPosition& previous);
    bool CalcAverageAngle(double verticalSectionPlane, const TStationPosition& previous);

    bool operator==(const TStationPosition& other) const;

    // The position's keys, then the orientation's.
    void WriteJson(TJson& object) const;
    // Each member WriteJson writes, in its order, as a call on a visitor of
    // core/common/JsonMembers.h.
    template <class TVisitor>
    void VisitJsonMembers(TVisitor& visitor) const;
    void ReadJson(const TJson& object);

    std::string GetNorthSouthText(int digits, bool metric, bool withUnit) const;
    std::string GetEastWestText(int digits, bool metric, bool withUnit) const;
    std::string GetTrueVerticalDepthText(int digits, bool metric, bool withUnit) const;
    std::string GetClosureDistanceText(int digits, bool metric, bool withUnit) const;
    std::string GetLeftRightText(int digits, bool metric, bool withUnit) const;
    std::string GetVerticalSectionText(int digits, bool metric, bool withUnit) const;
    std::string GetClosureDirectionText(int digits) const;
    std::string GetDogLegText(int digits, bool metric, bool withUnit) const;

private:
    bool Calculate(SurveyCourse::EMethod method, double verticalSectionPlane, const TStationPosition& previous);
    void StoreCalculated(double northSouth, double eastWest, double trueVerticalDepth, double dogLeg,
                         const SurveyCourse::TClosure& closure)
    {
        northSouth_ = northSouth;
        eastWest_ = eastWest;
        trueVerticalDepth_ = trueVerticalDepth;
        dogLeg_ = dogLeg;
        closureDirection_ = closure.direction;
        closureDistance_ = closure.distance;
        verticalSection_ = closure.section;
        leftRight_ = closure.leftRight;
    }
    void ReadPositionJson(const TJson& object);

    // First, next to the course length (see TBaseStation); the lock after them.
    double northSouth_ = 0;
    double eastWest_ = 0;
    double trueVerticalDepth_ = 0;
    double closureDistance_ = 0;
    double closureDirection_ = 0;
    double verticalSection_ = 0;
    double leftRight_ = 0;
    double dogLeg_ = 0;
    mutable TMutex positionLock_;
};
