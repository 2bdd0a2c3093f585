#include "Stations/StationPosition.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/Convert.h"
#include "common/JsonText.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double FourPi = 4.0 * std::numbers::pi;
constexpr double EqualTolerance = 0.00001;
constexpr double MinimumCurvatureStraight = 0.0001;
constexpr double RadiusOfCurvatureStraight = 0.00001;
constexpr double SmallestDogLegAngle = 1e-10;
constexpr double DogLegCourse = 30.0;

bool Near(double a, double b) { return std::fabs(a - b) <= EqualTolerance; }

// sin(x)/x, 1 at 0.
double Sinc(double x) { return std::fabs(x) < 1e-8 ? 1.0 - x * x / 6.0 : std::sin(x) / x; }

// Azimuth change the short way round, in (-pi, pi]: a course from 359 deg to
// 1 deg turns 2 deg through north, not 358 deg the other way.
double AzimuthChange(double a1, double a2)
{
    double d = std::fmod(a2 - a1, TwoPi);
    if (d > Pi) d -= TwoPi;
    if (d <= -Pi) d += TwoPi;
    return d;
}

}  // namespace

struct TStationPosition::TCourse {
    double md = 0;  // course length
    double i1 = 0, i2 = 0, a1 = 0, a2 = 0;
    double n1 = 0, e1 = 0, v1 = 0;
    double beta = 0;  // dog-leg angle of the course

    double DogLeg() const { return md < MinimumCourse ? MinimumCourse : beta * DogLegCourse / md; }
};

TStationPosition::TStationPosition() = default;

TStationPosition::TStationPosition(const TJson& object, std::int32_t stationNumber, std::uint32_t index)
    : TStationOrientation(object), TBaseStation(object, stationNumber, index)
{
    ReadPositionJson(object);
}

TStationPosition::TStationPosition(const TStationOrientation& orientation, const TBaseStation& base)
    : TStationOrientation(orientation), TBaseStation(base)
{
}

TStationPosition::TStationPosition(const TStationPosition& other)
    : TStationOrientation(other), TBaseStation(other)
{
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
    TMXLock guard(positionLock_);
    return {northSouth_, eastWest_, trueVerticalDepth_};
}

void TStationPosition::Reset()
{
    TMXLock guard(positionLock_);
    northSouth_ = eastWest_ = trueVerticalDepth_ = 0;
    closureDistance_ = closureDirection_ = verticalSection_ = leftRight_ = dogLeg_ = 0;
}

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
    TMXLock guard(positionLock_);
    SetCoordinates(northSouth, eastWest, trueVerticalDepth);
    dogLeg_ = dogLeg;
    // A point on the axis still gets a direction: north, just off the origin.
    const double north = std::fabs(northSouth) < MinimumClosure ? MinimumClosure : northSouth;
    closureDirection_ = std::fmod(std::atan2(eastWest, north) + FourPi, TwoPi);
    closureDistance_ = std::sqrt(north * north + eastWest * eastWest);
    verticalSection_ = std::cos(verticalSectionPlane - closureDirection_) * closureDistance_;
    leftRight_ = -std::sin(verticalSectionPlane - closureDirection_) * closureDistance_;
}

double TStationPosition::GetSurveyAzimuth() const
{
    return HasAzimuthOffset() ? GetCorrectedAzimuth() : TStationOrientation::GetAzimuth();
}

double TStationPosition::GetSurveyInclination() const
{
    return HasInclinationOffset() ? GetCorrectedInclination() : TStationOrientation::GetInclination();
}

TStationPosition::TCourse TStationPosition::ReadCourse(const TStationPosition& previous) const
{
    TCourse c;
    c.md = GetDepth() - previous.GetDepth();
    c.i1 = previous.GetSurveyInclination();
    c.i2 = GetSurveyInclination();
    c.a1 = previous.GetSurveyAzimuth();
    c.a2 = GetSurveyAzimuth();
    c.n1 = previous.GetNorthSouth();
    c.e1 = previous.GetEastWest();
    c.v1 = previous.GetTrueVerticalDepth();
    // Rounding can push the cosine just past 1 for nearly parallel stations.
    const double cosBeta =
        std::cos(c.i2 - c.i1) - std::sin(c.i1) * std::sin(c.i2) * (1.0 - std::cos(c.a2 - c.a1));
    c.beta = std::acos(std::clamp(cosBeta, -1.0, 1.0));
    return c;
}

void TStationPosition::Finish(const TCourse& course, double dNorth, double dEast, double dVertical, double plane)
{
    SetPosition(course.n1 + dNorth, course.e1 + dEast, course.v1 + dVertical, course.DogLeg(), plane);
}

bool TStationPosition::CalcMinimumCurvature(double verticalSectionPlane, const TStationPosition& previous)
{
    TCourse c = ReadCourse(previous);
    if (std::fabs(c.i2 - c.i1) <= MinimumCurvatureStraight && std::fabs(c.a2 - c.a1) <= MinimumCurvatureStraight)
        return CalcBalancedTangential(verticalSectionPlane, previous);
    if (std::fabs(c.beta) <= SmallestDogLegAngle) c.beta = SmallestDogLegAngle;
    const double rf = std::tan(c.beta / 2.0) * (2.0 / c.beta);
    const double half = c.md / 2.0 * rf;
    Finish(c, (std::sin(c.i1) * std::cos(c.a1) + std::sin(c.i2) * std::cos(c.a2)) * half,
           (std::sin(c.i1) * std::sin(c.a1) + std::sin(c.i2) * std::sin(c.a2)) * half,
           (std::cos(c.i1) + std::cos(c.i2)) * half, verticalSectionPlane);
    return true;
}

bool TStationPosition::CalcRadiusOfCurvature(double verticalSectionPlane, const TStationPosition& previous)
{
    const TCourse c = ReadCourse(previous);
    if (std::fabs(c.i2 - c.i1) <= RadiusOfCurvatureStraight && std::fabs(c.a2 - c.a1) <= RadiusOfCurvatureStraight)
        return CalcBalancedTangential(verticalSectionPlane, previous);
    // The arc formulas (cos I1 - cos I2)(sin A2 - sin A1)/(dI dA) and so on,
    // rewritten with half-angle products so they stay exact as dI or dA
    // tends to 0 (a hold or a pure build) instead of dividing 0 by 0.
    const double dI = c.i2 - c.i1;
    const double dA = AzimuthChange(c.a1, c.a2);
    const double meanI = c.i1 + dI / 2.0;
    const double meanA = c.a1 + dA / 2.0;
    const double horizontal = c.md * std::sin(meanI) * Sinc(dI / 2.0);  // md (cos I1 - cos I2) / dI
    const double turn = Sinc(dA / 2.0);
    Finish(c, horizontal * std::cos(meanA) * turn, horizontal * std::sin(meanA) * turn,
           c.md * std::cos(meanI) * Sinc(dI / 2.0), verticalSectionPlane);
    return true;
}

bool TStationPosition::CalcBalancedTangential(double verticalSectionPlane, const TStationPosition& previous)
{
    const TCourse c = ReadCourse(previous);
    const double half = c.md / 2.0;
    Finish(c, (std::sin(c.i1) * std::cos(c.a1) + std::sin(c.i2) * std::cos(c.a2)) * half,
           (std::sin(c.i1) * std::sin(c.a1) + std::sin(c.i2) * std::sin(c.a2)) * half,
           (std::cos(c.i1) + std::cos(c.i2)) * half, verticalSectionPlane);
    return true;
}

bool TStationPosition::CalcAverageAngle(double verticalSectionPlane, const TStationPosition& previous)
{
    const TCourse c = ReadCourse(previous);
    const double meanI = (c.i1 + c.i2) / 2.0;
    // Mean direction the short way round: 359 deg and 1 deg average to north.
    const double meanA = c.a1 + AzimuthChange(c.a1, c.a2) / 2.0;
    Finish(c, std::sin(meanI) * c.md * std::cos(meanA), std::sin(meanI) * c.md * std::sin(meanA),
           std::cos(meanI) * c.md, verticalSectionPlane);
    return true;
}

bool TStationPosition::operator==(const TStationPosition& other) const
{
    if (!TStationOrientation::operator==(other)) return false;
    TMXLock guard(positionLock_);
    return Near(northSouth_, other.GetNorthSouth()) && Near(eastWest_, other.GetEastWest()) &&
           Near(trueVerticalDepth_, other.GetTrueVerticalDepth()) &&
           Near(closureDistance_, other.GetClosureDistance()) &&
           Near(closureDirection_, other.GetClosureDirection()) && Near(leftRight_, other.GetLeftRight()) &&
           Near(dogLeg_, other.GetDogLeg()) && Near(verticalSection_, other.GetVerticalSection());
}

void TStationPosition::WriteJson(TJson& object) const
{
    {
        TMXLock guard(positionLock_);
        object["North South"] = JsonDoubleText(northSouth_);
        object["East West"] = JsonDoubleText(eastWest_);
        object["True Vertical Depth"] = JsonDoubleText(trueVerticalDepth_);
        object["Closure Distance"] = JsonDoubleText(closureDistance_);
        object["Closure Direction"] = JsonDoubleText(closureDirection_);
        object["Left/Right"] = JsonDoubleText(leftRight_);
        object["Dog Leg"] = JsonDoubleText(dogLeg_);
        object["Vertical Section"] = JsonDoubleText(verticalSection_);
    }
    TStationOrientation::WriteJson(object);
}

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

void TStationPosition::ReadJson(const TJson& object)
{
    ReadPositionJson(object);
    TStationOrientation::ReadJson(object);
}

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

std::string TStationPosition::GetClosureDirectionText(int digits) const
{
    return RadToDegText(GetClosureDirection(), digits, 8);
}

std::string TStationPosition::GetDogLegText(int digits, bool metric, bool withUnit) const
{
    return DogLegText(GetDogLeg(), digits, metric, withUnit, 8);
}
