/*
 * Adds the calculated place in the well to a station's orientation and base data. A calculation
 * takes the previous station's coordinates, both stations' depths and survey angles, runs them
 * through SurveyCourse as a single course and stores the result here. Stations therefore have to
 * be calculated in order, and a change to one makes those after it out of date. The position
 * fields have their own lock, apart from the orientation's, so each group is consistent in itself
 * but the two are not read as one state.
 */
#include "core/Stations/StationPosition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/common/Convert.h"
#include "core/common/JsonMembers.h"

namespace {

// One tolerance for every position field, whatever its unit: coordinates, closure direction and
// dog leg alike.
constexpr double PositionTolerance = 0.00001;

bool NearPosition(double a, double b) { return std::fabs(a - b) <= PositionTolerance; }

}  // namespace

TStationPosition::TStationPosition() = default;

TStationPosition::TStationPosition(const TJson& object, std::int32_t stationNumber, std::uint32_t index)
    : TStationOrientation(object), TBaseStation(object, stationNumber, index)
{
    // Not ReadJson, which would read the orientation a second time after the base constructor has
    // done so.
    ReadPositionJson(object);
}

// Copies the two bases and calculates nothing; the position has to be set or calculated
// afterwards.
TStationPosition::TStationPosition(const TStationOrientation& orientation, const TBaseStation& base)
    : TStationOrientation(orientation), TBaseStation(base)
{
}

TStationPosition::TStationPosition(const TStationPosition& other)
    : TStationOrientation(other), TBaseStation(other)
{
    // The bases have been copied by now, under locks already released. An update that lands in
    // between can leave the copy with earlier angles and a later position.
    TMXLock guard(other.positionLock_);
    northSouth_ = other.northSouth_;
    eastWest_ = other.eastWest_;
    trueVerticalDepth_ = other.trueVerticalDepth_;
    closureDistance_ = other.closureDistance_;
    closureDirection_ = other.closureDirection_;
    verticalSection_ = other.verticalSection_;
    leftRight_ = other.leftRight_;
    dogLeg_ = other.dogLeg_;
}

TStationPosition& TStationPosition::operator=(const TStationPosition& other)
{
    if (this == &other) return *this;
    TStationOrientation::operator=(other);
    TBaseStation::operator=(other);
    // A full copy taken only for its position fields. It lets go of the other station's lock
    // before this one's is taken, so two stations assigned to each other on two threads do not
    // wait on one another.
    const TStationPosition copy(other);
    TMXLock guard(positionLock_);
    northSouth_ = copy.northSouth_;
    eastWest_ = copy.eastWest_;
    trueVerticalDepth_ = copy.trueVerticalDepth_;
    closureDistance_ = copy.closureDistance_;
    closureDirection_ = copy.closureDirection_;
    verticalSection_ = copy.verticalSection_;
    leftRight_ = copy.leftRight_;
    dogLeg_ = copy.dogLeg_;
    return *this;
}

#define QV_POSITION_GETTER(Name, field)     \
    double TStationPosition::Name() const   \
    {                                       \
        TMXLock guard(positionLock_);       \
        return field;                       \
    }
QV_POSITION_GETTER(GetNorthSouth, northSouth_)
QV_POSITION_GETTER(GetEastWest, eastWest_)
QV_POSITION_GETTER(GetTrueVerticalDepth, trueVerticalDepth_)
QV_POSITION_GETTER(GetClosureDistance, closureDistance_)
QV_POSITION_GETTER(GetClosureDirection, closureDirection_)
QV_POSITION_GETTER(GetVerticalSection, verticalSection_)
QV_POSITION_GETTER(GetLeftRight, leftRight_)
QV_POSITION_GETTER(GetDogLeg, dogLeg_)
#undef QV_POSITION_GETTER

std::array<double, 3> TStationPosition::GetCoordinates() const
{
    // One lock for all three, so the point never mixes two calculations, as three separate getter
    // calls could.
    TMXLock guard(positionLock_);
    return {northSouth_, eastWest_, trueVerticalDepth_};
}

std::array<double, TStationPosition::PlotValueCount> TStationPosition::GetValues() const
{
    // Zero-filled first, so a slot that gets no value below reads as 0. PlotValueIndex decides the
    // slot, which keeps callers independent of the order of the assignments.
    std::array<double, PlotValueCount> values{};
    const auto at = [&values](EValue value) -> double& { return values[PlotValueIndex(value)]; };
    {
        TMXLock guard(positionLock_);
        at(EValue::NorthSouth) = northSouth_;
        at(EValue::EastWest) = eastWest_;
        at(EValue::TrueVerticalDepth) = trueVerticalDepth_;
        at(EValue::VerticalSection) = verticalSection_;
        at(EValue::LeftRight) = leftRight_;
        at(EValue::ClosureDirection) = closureDirection_;
    }
    // Outside the block on purpose: these getters belong to the bases, and the position lock is
    // not held while they run. Inclination and azimuth are the effective angles without offsets,
    // whereas the coordinates were calculated from the corrected ones.
    at(EValue::Depth) = GetDepth();
    at(EValue::Inclination) = GetInclination();
    at(EValue::Azimuth) = GetAzimuth();
    return values;
}

// Hides the orientation's Reset and clears the position alone. Angles, offsets, overrides and
// depth stay as they are.
void TStationPosition::Reset()
{
    TMXLock guard(positionLock_);
    northSouth_ = eastWest_ = trueVerticalDepth_ = 0;
    closureDistance_ = closureDirection_ = verticalSection_ = leftRight_ = dogLeg_ = 0;
}

// Leaves closure, vertical section, left/right and dog leg at their former values. Use SetPosition
// when those should follow the new coordinates.
void TStationPosition::SetCoordinates(double northSouth, double eastWest, double trueVerticalDepth)
{
    TMXLock guard(positionLock_);
    northSouth_ = northSouth;
    eastWest_ = eastWest;
    trueVerticalDepth_ = trueVerticalDepth;
}

void TStationPosition::SetPosition(double northSouth, double eastWest, double trueVerticalDepth, double dogLeg,
                                   double verticalSectionPlane)
{
    // The closure values are worked out from north, east and the section plane before the lock is
    // taken.
    SetCalculated(northSouth, eastWest, trueVerticalDepth, dogLeg,
                  SurveyCourse::Closure(northSouth, eastWest, verticalSectionPlane));
}

void TStationPosition::SetCalculated(double northSouth, double eastWest, double trueVerticalDepth, double dogLeg,
                                     const SurveyCourse::TClosure& closure)
{
    // Coordinates, dog leg and closure go in together, so a reader cannot pair new coordinates
    // with an old closure.
    TMXLock guard(positionLock_);
    StoreCalculated(northSouth, eastWest, trueVerticalDepth, dogLeg, closure);
}

// GetSurveyAngles returns inclination at 0 and azimuth at 1. Code that needs both should call it
// once, as Calculate does, to get a matching pair.
double TStationPosition::GetSurveyAzimuth() const { return GetSurveyAngles()[1]; }

double TStationPosition::GetSurveyInclination() const { return GetSurveyAngles()[0]; }

bool TStationPosition::Calculate(SurveyCourse::EMethod method, double verticalSectionPlane,
                                 const TStationPosition& previous)
{
    // A run of one course, so a station calculated on its own gets the bits
    // the whole-log pass gives it.
    const std::array<double, 2> before = previous.GetSurveyAngles();
    const std::array<double, 2> here = GetSurveyAngles();
    // The previous station must already hold its own result, because the course starts from these
    // coordinates. With it at north 100, east 20 and vertical 1500, the run begins there and
    // returns full coordinates, not increments.
    const std::array<double, 3> from = previous.GetCoordinates();
    // Slot 0 is the previous station and slot 1 this one, in all three input arrays. Swapping them
    // would run the course backwards.
    double depth[2] = {previous.GetDepth(), GetDepth()};
    double inclination[2] = {before[0], here[0]};
    double azimuth[2] = {before[1], here[1]};
    // Working arrays need a value for each of the two stations, result arrays one for the single
    // course between them. Both buffers are locals that the run points into, so they must outlive
    // CalculateRun.
    double working[SurveyCourse::TCourseArrays::WorkingArrays * 2];
    double result[SurveyCourse::TCourseArrays::ResultArrays];
    SurveyCourse::TCourseArrays run;
    run.stations = 2;
    run.depth = depth;
    run.inclination = inclination;
    run.azimuth = azimuth;
    run.startNorth = from[0];
    run.startEast = from[1];
    run.startVertical = from[2];
    run.plane = verticalSectionPlane;
    run.Place(working, result, 2);
    SurveyCourse::CalculateRun(method, run);
    // With one course, the index is simply the number of the result array. Entries 1 to 4 are
    // north, east, vertical and dog leg, and 5 to 8 fill TClosure in the order its members are
    // declared; entry 0 is not stored. A change to the array order in SurveyCourse has to be
    // followed here.
    SetCalculated(result[1], result[2], result[3], result[4], {result[5], result[6], result[7], result[8]});
    return true;
}

// This and the next three differ only in the method they pass. Each continues from the coordinates
// in `previous`, whichever method produced them, so a log meant to follow one method needs the
// same call for each station.
bool TStationPosition::CalcMinimumCurvature(double verticalSectionPlane, const TStationPosition& previous)
{
    return Calculate(SurveyCourse::EMethod::MinimumCurvature, verticalSectionPlane, previous);
}

bool TStationPosition::CalcRadiusOfCurvature(double verticalSectionPlane, const TStationPosition& previous)
{
    return Calculate(SurveyCourse::EMethod::RadiusOfCurvature, verticalSectionPlane, previous);
}

bool TStationPosition::CalcBalancedTangential(double verticalSectionPlane, const TStationPosition& previous)
{
    return Calculate(SurveyCourse::EMethod::BalancedTangential, verticalSectionPlane, previous);
}

bool TStationPosition::CalcAverageAngle(double verticalSectionPlane, const TStationPosition& previous)
{
    return Calculate(SurveyCourse::EMethod::AverageAngle, verticalSectionPlane, previous);
}

// Depth and the other base data are not compared: two stations at different depths are equal if
// their angles and positions agree. The orientation is checked first, and its lock is free again
// before the position lock is taken.
bool TStationPosition::operator==(const TStationPosition& other) const
{
    if (!TStationOrientation::operator==(other)) return false;
    TMXLock guard(positionLock_);
    return NearPosition(northSouth_, other.GetNorthSouth()) && NearPosition(eastWest_, other.GetEastWest()) &&
           NearPosition(trueVerticalDepth_, other.GetTrueVerticalDepth()) &&
           NearPosition(closureDistance_, other.GetClosureDistance()) &&
           NearPosition(closureDirection_, other.GetClosureDirection()) && NearPosition(leftRight_, other.GetLeftRight()) &&
           NearPosition(dogLeg_, other.GetDogLeg()) && NearPosition(verticalSection_, other.GetVerticalSection());
}

void TStationPosition::WriteJson(TJson& object) const
{
    TJsonMemberWriter writer(object);
    VisitJsonMembers(writer);
}

template <class TVisitor>
void TStationPosition::VisitJsonMembers(TVisitor& visitor) const
{
    {
        // Released at the end of this block, before the orientation's members are visited under
        // their own lock.
        TMXLock guard(positionLock_);
        visitor.Double("North South", northSouth_);
        visitor.Double("East West", eastWest_);
        visitor.Double("True Vertical Depth", trueVerticalDepth_);
        visitor.Double("Closure Distance", closureDistance_);
        visitor.Double("Closure Direction", closureDirection_);
        visitor.Double("Left/Right", leftRight_);
        visitor.Double("Dog Leg", dogLeg_);
        visitor.Double("Vertical Section", verticalSection_);
    }
    // The class name is required: this function hides the base's, and an unqualified call would
    // call itself without end.
    TStationOrientation::VisitJsonMembers(visitor);
}
QV_JSON_MEMBER_VISITORS(TStationPosition);

// Takes the derived values as stored and recalculates nothing, so closure and section are those of
// the file even if its coordinates were edited.
void TStationPosition::ReadPositionJson(const TJson& object)
{
    TMXLock guard(positionLock_);
    northSouth_ = JsonReadDouble("North South", &object);
    eastWest_ = JsonReadDouble("East West", &object);
    trueVerticalDepth_ = JsonReadDouble("True Vertical Depth", &object);
    closureDistance_ = JsonReadDouble("Closure Distance", &object);
    closureDirection_ = JsonReadDouble("Closure Direction", &object);
    leftRight_ = JsonReadDouble("Left/Right", &object);
    dogLeg_ = JsonReadDouble("Dog Leg", &object);
    verticalSection_ = JsonReadDouble("Vertical Section", &object);
}

// Refreshes position and orientation only. Depth, station number and index keep the values they
// had.
void TStationPosition::ReadJson(const TJson& object)
{
    ReadPositionJson(object);
    TStationOrientation::ReadJson(object);
}

// Like the other length texts below, it reads the value through its getter, so the lock is free
// again before formatting starts.
std::string TStationPosition::GetNorthSouthText(int digits, bool metric, bool withUnit) const
{
    return LengthText(GetNorthSouth(), digits, metric, withUnit, 8);
}

std::string TStationPosition::GetEastWestText(int digits, bool metric, bool withUnit) const
{
    return LengthText(GetEastWest(), digits, metric, withUnit, 8);
}

std::string TStationPosition::GetTrueVerticalDepthText(int digits, bool metric, bool withUnit) const
{
    return LengthText(GetTrueVerticalDepth(), digits, metric, withUnit, 8);
}

std::string TStationPosition::GetClosureDistanceText(int digits, bool metric, bool withUnit) const
{
    return LengthText(GetClosureDistance(), digits, metric, withUnit, 8);
}

std::string TStationPosition::GetLeftRightText(int digits, bool metric, bool withUnit) const
{
    return LengthText(GetLeftRight(), digits, metric, withUnit, 8);
}

std::string TStationPosition::GetVerticalSectionText(int digits, bool metric, bool withUnit) const
{
    return LengthText(GetVerticalSection(), digits, metric, withUnit, 8);
}

// Needs no metric flag, since the stored radians become degrees in either unit system.
std::string TStationPosition::GetClosureDirectionText(int digits) const
{
    return RadToDegText(GetClosureDirection(), digits, 8);
}

std::string TStationPosition::GetDogLegText(int digits, bool metric, bool withUnit) const
{
    return DogLegText(GetDogLeg(), digits, metric, withUnit, 8);
}
