/*
 * Adds to a calculated station its survey name, raw data, comment and quality values, and two maps
 * of distances to stations of other logs. A distance search finds the nearest station of another
 * log, either by walking its stations or through an index, and describes it in an entry keyed by
 * the distance in whole millimetres. A collision is recorded on the searching station itself, a
 * plan distance on the plan station that was found. stationLock_ guards the texts and both maps,
 * and the copying and recording code holds one station's stationLock_ at a time.
 */
#include "core/Stations/SurveyLogStation.h"

#include <climits>
#include <cmath>

#include <fmt/format.h>

#include "core/Stations/DepthKey.h"
#include "core/Stations/RatioColours.h"
#include "core/Stations/StationIndex.h"
#include "core/common/Convert.h"
#include "core/common/JsonMembers.h"
#include "core/common/JsonText.h"
#include "platform/Regional.h"

// Result of a search: the distance as a map key, and the entry describing the station found.
// RecordCollision and RecordPlan both take it, so the two kinds of search share their recording.
struct TSurveyLogStation::TNearest {
    bool found = false;
    int key = 0;
    TStationDistance entry;
};

TSurveyLogStation::TSurveyLogStation() = default;

TSurveyLogStation::TSurveyLogStation(const TStationOrientation& orientation, const TBaseStation& base,
                                     const std::string& rawData, const TQualityControl& quality)
    : TStationPosition(orientation, base), TQualityControl(quality), rawData_(rawData)
{
    // The index is derived from the depth here, whatever index the base carried.
    SetIndex(static_cast<std::uint32_t>(DepthKey(base.GetDepth())));
}

// Each base reads its own keys from the same object. The survey name is not among the members this
// class writes, so the caller has to supply it.
TSurveyLogStation::TSurveyLogStation(const TJson& object, const std::string& surveyName, std::int32_t stationNumber,
                                     std::uint32_t index)
    : TStationPosition(object, stationNumber, index), TQualityControl(object), surveyName_(surveyName),
      rawData_(JsonReadText("Raw Data", &object)), comment_(JsonReadText("Comment", &object))
{
}

// Restores a station from plain stored values. The position and closure are taken as they were
// saved and no survey calculation runs, so they match the stored angles and depth only if they
// were saved together.
TSurveyLogStation::TSurveyLogStation(const TStored& stored, const std::string& surveyName, std::int32_t stationNumber,
                                     std::uint32_t index)
    : surveyName_(surveyName), rawData_(stored.rawData), comment_(stored.comment)
{
    SetDepthAndCourseLength(stored.depth, stored.courseLength);
    SetTimestamp(stored.timestamp);
    SetTimeOffset(stored.timeOffset);
    SetStationNumber(stationNumber);
    SetIndex(index);
    SetStored(stored.angles);
    SurveyCourse::TClosure closure;
    closure.distance = stored.closureDistance;
    closure.direction = stored.closureDirection;
    closure.section = stored.verticalSection;
    closure.leftRight = stored.leftRight;
    SetCalculated(stored.northSouth, stored.eastWest, stored.trueVerticalDepth, stored.dogLeg, closure);
    SetAccelComponents(stored.accel[0], stored.accel[1], stored.accel[2]);
    SetGyroFromTotal(stored.gyro[0], stored.gyro[1], stored.gyro[2]);
}

// Sets just the measured depth and angles; the coordinates wait for CalculatePosition or
// SetCalculated, and the index is not derived from the depth.
TSurveyLogStation::TSurveyLogStation(double depth, double inclination, double azimuth)
{
    SetAzimuth(azimuth);
    SetInclination(inclination);
    TBaseStation::SetDepth(depth);
}

TSurveyLogStation::TSurveyLogStation(const TSurveyLogStation& other)
    : TStationPosition(other), TQualityControl(other)
{
    // Only the source needs locking, as no other thread can know the new station yet. The distance
    // maps are not copied and start empty; CopyDistancesFrom carries them over where they are
    // wanted.
    TMXLock guard(other.stationLock_);
    surveyName_ = other.surveyName_;
    rawData_ = other.rawData_;
    comment_ = other.comment_;
}

TSurveyLogStation& TSurveyLogStation::operator=(const TSurveyLogStation& other)
{
    // Without this test, assigning a station to itself would clear its distances below.
    if (this == &other) return *this;
    TStationPosition::operator=(other);
    TQualityControl::operator=(other);
    // The texts go through locals so that the two stationLock_ mutexes are not held together;
    // otherwise a = b on one thread and b = a on another could each wait for the other. The bases
    // are assigned before this lock is taken, so a reader in between can see the new position with
    // the old texts.
    std::string name, raw, comment;
    {
        TMXLock guard(other.stationLock_);
        name = other.surveyName_;
        raw = other.rawData_;
        comment = other.comment_;
    }
    TMXLock guard(stationLock_);
    surveyName_ = std::move(name);
    rawData_ = std::move(raw);
    comment_ = std::move(comment);
    // The distances were measured from the position just replaced, so they no longer apply.
    collisionDistances_.clear();
    planDistances_.clear();
    return *this;
}

std::string TSurveyLogStation::GetSurveyName() const
{
    // The copy is made while the lock is held, so the caller's string stays valid when another
    // thread sets a new name. The other text getters work the same way.
    TMXLock guard(stationLock_);
    return surveyName_;
}

void TSurveyLogStation::SetSurveyName(const std::string& name)
{
    TMXLock guard(stationLock_);
    surveyName_ = name;
}

std::string TSurveyLogStation::GetComment() const
{
    TMXLock guard(stationLock_);
    return comment_;
}

void TSurveyLogStation::SetComment(const std::string& comment)
{
    TMXLock guard(stationLock_);
    comment_ = comment;
}

std::string TSurveyLogStation::GetRawData() const
{
    TMXLock guard(stationLock_);
    return rawData_;
}

void TSurveyLogStation::SetDepth(double depth) { TBaseStation::SetDepth(depth); }

// The survey name, the raw data and the distances do not count: two stations that differ in these
// alone are equal. Each cast selects a base's own comparison; comparing without the casts would
// call this operator again.
bool TSurveyLogStation::operator==(const TSurveyLogStation& other) const
{
    TMXLock guard(stationLock_);
    return comment_ == other.GetComment() &&
           static_cast<const TBaseStation&>(*this) == static_cast<const TBaseStation&>(other) &&
           static_cast<const TQualityControl&>(*this) == static_cast<const TQualityControl&>(other) &&
           static_cast<const TStationPosition&>(*this) == static_cast<const TStationPosition&>(other);
}

// Writing, counting and hashing all go through this one list, so a member added here reaches the
// JSON and the hash together. The order of the calls is the order in which the visitor sees the
// members. TBaseStation is visited on its own because TStationPosition covers just the position
// and the orientation.
template <class TVisitor>
void TSurveyLogStation::VisitJsonMembers(TVisitor& visitor) const
{
    TBaseStation::VisitJsonMembers(visitor);
    TStationPosition::VisitJsonMembers(visitor);
    TQualityControl::VisitJsonMembers(visitor);
    TMXLock guard(stationLock_);
    visitor.Text("Raw Data", rawData_);
    visitor.Text("Comment", comment_);
}

void TSurveyLogStation::WriteJson(TJson& object) const
{
    TJsonMemberWriter writer(object);
    VisitJsonMembers(writer);
}

// Feeds the members straight to a hasher, so no JSON object has to be built for it.
std::size_t TSurveyLogStation::JsonHash() const
{
    // Every member is written whatever its value, so any station's count is
    // every station's.
    static const std::size_t members = [] {
        // Runs once, on the first call, with a default station; the language makes this
        // initialisation safe between threads.
        TJsonMemberCounter counter;
        TSurveyLogStation().VisitJsonMembers(counter);
        return counter.Count();
    }();
    // The hash starts from the number of members, which is why the count must be known before the
    // first one is visited.
    TJsonMemberHasher hasher(JsonObjectHashStart(members));
    VisitJsonMembers(hasher);
    return hasher.Seed();
}

// Writes depth, azimuth and inclination, the angles in degrees with up to three decimals, and ends
// the line with a carriage return alone. The format {:g} ignores the locale and keeps six
// significant digits, just enough for an angle such as 123.456.
void TSurveyLogStation::WriteExportLine(std::ostream& out, bool metric) const
{
    // The fields are separated by commas, so the depth keeps '.' whatever the
    // regional separator.
    std::string depth = LengthText(GetDepth(), 3, metric, false, 8);
    // With a comma as separator, 1234,500 would read as two fields; it becomes 1234.500.
    const char separator = qvp::DecimalSeparator();
    if (separator != '.') {
        for (char& c : depth)
            if (c == separator) c = '.';
    }
    // Adding 0 turns the -0 that rounding gives for 0 into 0.
    out << depth << ", " << fmt::format("{:g}", RadToDegRounded(TStationOrientation::GetAzimuth(), 3) + 0.0) << ", "
        << fmt::format("{:g}", RadToDegRounded(TStationOrientation::GetInclination(), 3) + 0.0) << '\r';
}

// A number that matches no case falls back to minimum curvature, so an unknown setting still gives
// a position.
SurveyCourse::EMethod TSurveyLogStation::MethodOf(std::uint16_t method)
{
    switch (method) {
    case RadiusOfCurvature: return SurveyCourse::EMethod::RadiusOfCurvature;
    case BalancedTangential: return SurveyCourse::EMethod::BalancedTangential;
    case AverageAngle: return SurveyCourse::EMethod::AverageAngle;
    default: return SurveyCourse::EMethod::MinimumCurvature;
    }
}

bool TSurveyLogStation::CalculatePosition(double verticalSectionPlane, const TSurveyLogStation& previous,
                                          std::uint16_t method)
{
    // The Calc methods take no course length, so it is stored on the station before they are
    // called: depth 1030 after 1000 gives 30. The previous station must already have its position,
    // because this one is built on it.
    SetCourseLength(GetDepth() - previous.GetDepth());
    switch (MethodOf(method)) {
    case SurveyCourse::EMethod::RadiusOfCurvature: return CalcRadiusOfCurvature(verticalSectionPlane, previous);
    case SurveyCourse::EMethod::BalancedTangential: return CalcBalancedTangential(verticalSectionPlane, previous);
    case SurveyCourse::EMethod::AverageAngle: return CalcAverageAngle(verticalSectionPlane, previous);
    case SurveyCourse::EMethod::MinimumCurvature: break;
    }
    return CalcMinimumCurvature(verticalSectionPlane, previous);
}

TDistanceComponents TSurveyLogStation::GetDistanceTo(const TSurveyLogStation& other) const
{
    TMXLock guard(stationLock_);
    // The differences run from this station to the other: east 10 here and 13 there gives +3. East
    // comes first in this constructor, whereas GetCoordinates puts north first.
    return TDistanceComponents(other.GetEastWest() - GetEastWest(), other.GetNorthSouth() - GetNorthSouth(),
                               other.GetTrueVerticalDepth() - GetTrueVerticalDepth());
}

// Describes the other station as seen from this one. The threshold is a divisor and must not be
// zero; a distance of 5 with a threshold of 10 gives the ratio 0.5, and a ratio below 1 means
// closer than the threshold.
TStationDistance TSurveyLogStation::DistanceEntry(const std::string& logName, const TSurveyLogStation& other,
                                                  bool isTieIn, const TDistanceComponents& distance,
                                                  double thresholdTotal) const
{
    TStationDistance entry;
    entry.surveyName = logName;
    // RecordPlan looks this value up in the station map, so a station's index has to equal its map
    // key.
    entry.stationKey = static_cast<std::int32_t>(other.GetIndex());
    entry.isTieIn = isTieIn;
    entry.depth = other.GetDepth();
    entry.northSouth = other.GetNorthSouth();
    entry.eastWest = other.GetEastWest();
    entry.trueVerticalDepth = other.GetTrueVerticalDepth();
    entry.components = distance;
    entry.ratio = distance.totalDistance / thresholdTotal;
    return entry;
}

// Looks at every station in key order and compares squared distances, taking a root only when a
// station is closer than the best so far.
TSurveyLogStation::TNearest TSurveyLogStation::FindNearest(const std::string& logName,
                                                           const std::map<int, TSurveyLogStation>& stations,
                                                           const TSurveyLogStation& tieIn,
                                                           double thresholdTotal) const
{
    const std::array<double, 3> here = GetCoordinates();
    TNearest nearest;
    const TSurveyLogStation* best = nullptr;
    bool bestIsTieIn = false;
    double bestSquare = 0;
    const auto consider = [&](const TSurveyLogStation& other, bool isTieIn) {
        const std::array<double, 3> there = other.GetCoordinates();
        const double dn = there[0] - here[0], de = there[1] - here[1], dv = there[2] - here[2];
        const double square = dn * dn + de * de + dv * dv;
        // The key grows with the distance, so a distance no shorter than the
        // best cannot have a smaller key; only shorter ones need their key.
        if (best && !(square < bestSquare)) return;
        // If the best lies at 5.0004 and this station at 5.0003, both keys are 5000 and the
        // earlier one stays, although this one is a little closer.
        const int key = DepthKey(std::sqrt(square));
        // Strictly nearer in whole millimetres only: the earlier station keeps a tie.
        if (best && key >= nearest.key) return;
        best = &other;
        bestIsTieIn = isTieIn;
        bestSquare = square;
        nearest.key = key;
    };
    for (const auto& [key, other] : stations) consider(other, false);
    // The tie-in comes last, so it loses a tie against a station. It also makes sure that best is
    // set when the map is empty.
    consider(tieIn, true);
    nearest.found = true;
    nearest.entry = DistanceEntry(logName, *best, bestIsTieIn, GetDistanceTo(*best), thresholdTotal);
    return nearest;
}

// Same result type as the search above, but the index does the looking. It must hold at least one
// point, and the stations it was built from must still be in place, because the point's station is
// read here.
TSurveyLogStation::TNearest TSurveyLogStation::FindNearest(const std::string& logName, const TStationIndex& index,
                                                           double thresholdTotal) const
{
    const TStationIndex::TNearest found = index.Nearest(GetCoordinates());
    const TStationIndex::TPoint& point = index.Point(found.order);
    TNearest nearest;
    nearest.found = true;
    nearest.key = found.key;
    nearest.entry = DistanceEntry(logName, *point.station, point.isTieIn, GetDistanceTo(*point.station), thresholdTotal);
    return nearest;
}

void TSurveyLogStation::AddNearestCollisionDistance(const std::string& logName,
                                                    const std::map<int, TSurveyLogStation>& stations,
                                                    const TSurveyLogStation& tieIn, double thresholdTotal)
{
    RecordCollision(FindNearest(logName, stations, tieIn, thresholdTotal));
}

void TSurveyLogStation::AddNearestCollisionDistance(const std::string& logName, const TStationIndex& index,
                                                    double thresholdTotal)
{
    RecordCollision(FindNearest(logName, index, thresholdTotal));
}

void TSurveyLogStation::RecordCollision(TNearest nearest)
{
    TMXLock guard(stationLock_);
    // A station that records a collision drops its plan distances; RecordPlan does the same to the
    // searching station.
    planDistances_.clear();
    collisionDistances_.emplace(nearest.key, std::move(nearest.entry));
}

std::optional<int> TSurveyLogStation::AddNearestPlanDistance(const std::string& ownLogName,
                                                             const std::string& logName,
                                                             std::map<int, TSurveyLogStation>& stations,
                                                             TSurveyLogStation& tieIn, double thresholdTotal) const
{
    return RecordPlan(ownLogName, FindNearest(logName, stations, tieIn, thresholdTotal), stations, tieIn, thresholdTotal);
}

// The index serves just the search. The map and the tie-in are still needed because the entry is
// written into one of their stations, so the index must have been built from these same stations.
std::optional<int> TSurveyLogStation::AddNearestPlanDistance(const std::string& ownLogName,
                                                             const std::string& logName,
                                                             std::map<int, TSurveyLogStation>& stations,
                                                             TSurveyLogStation& tieIn, const TStationIndex& index,
                                                             double thresholdTotal) const
{
    return RecordPlan(ownLogName, FindNearest(logName, index, thresholdTotal), stations, tieIn, thresholdTotal);
}

// Returns the map key of the plan station that received the entry, INT_MAX when it was the tie-in,
// which has no key in the map, or nothing when the key is not found.
std::optional<int> TSurveyLogStation::RecordPlan(const std::string& ownLogName, const TNearest& nearest,
                                                 std::map<int, TSurveyLogStation>& stations, TSurveyLogStation& tieIn,
                                                 double thresholdTotal) const
{
    {
        // The braces release this lock before the target's is taken below, so two stations
        // recording on each other cannot block.
        TMXLock guard(stationLock_);
        planDistances_.clear();
    }
    TSurveyLogStation* target = &tieIn;
    int targetKey = INT_MAX;
    if (!nearest.entry.isTieIn) {
        const auto it = stations.find(nearest.entry.stationKey);
        // Nothing is recorded in this case, but this station's own plan distances are already
        // cleared.
        if (it == stations.end()) return std::nullopt;
        target = &it->second;
        targetKey = it->first;
    }
    // The plan station records this active station, seen from here.
    TStationDistance entry = DistanceEntry(ownLogName, *this, false, nearest.entry.components, thresholdTotal);
    // Both sides carry the same ratio and the same key. The components are not reversed: they
    // still point from this station to the plan station.
    entry.ratio = nearest.entry.ratio;
    TMXLock guard(target->stationLock_);
    target->planDistances_.emplace(nearest.key, std::move(entry));
    return targetKey;
}

bool TSurveyLogStation::ClearDistances()
{
    TMXLock guard(stationLock_);
    // Has to be read before the maps are cleared; it tells the caller whether there was anything
    // to remove.
    const bool had = !collisionDistances_.empty() || !planDistances_.empty();
    collisionDistances_.clear();
    planDistances_.clear();
    return had;
}

void TSurveyLogStation::ClearCollisionDistances()
{
    TMXLock guard(stationLock_);
    collisionDistances_.clear();
}

// Drops the entries that a log's stations left here, from a given station key on: with fromKey
// 5000, keys 5000 and 7000 go and 4000 stays. The test uses the recording station's key, not the
// distance that keys the map, and entries of other logs are kept. Returns whether any entry went.
bool TSurveyLogStation::RemovePlanEntries(const std::string& logName, int fromKey)
{
    TMXLock guard(stationLock_);
    return std::erase_if(planDistances_, [&](const auto& item) {
               return item.second.surveyName == logName && item.second.stationKey >= fromKey;
           }) > 0;
}

// Replaces both maps. After an assignment it has to come second, because operator= clears them.
void TSurveyLogStation::CopyDistancesFrom(const TSurveyLogStation& other)
{
    if (this == &other) return;
    // The getters copy under the other station's lock, which is released again before this
    // station's is taken.
    TDistanceMap collision = other.GetCollisionDistances();
    TDistanceMap plan = other.GetPlanDistances();
    TMXLock guard(stationLock_);
    collisionDistances_ = std::move(collision);
    planDistances_ = std::move(plan);
}

TSurveyLogStation::TDistanceMap TSurveyLogStation::GetCollisionDistances() const
{
    TMXLock guard(stationLock_);
    return collisionDistances_;
}

TSurveyLogStation::TDistanceMap TSurveyLogStation::GetPlanDistances() const
{
    TMXLock guard(stationLock_);
    return planDistances_;
}

// Spares the copies that the two getters make. The callback runs with the lock held, so it should
// be short, and it must not keep the references after it returns.
void TSurveyLogStation::VisitDistances(
    const std::function<void(const TDistanceMap& collisions, const TDistanceMap& plans)>& visit) const
{
    TMXLock guard(stationLock_);
    visit(collisionDistances_, planDistances_);
}

std::string TSurveyLogStation::GetCollisionDistanceText(int digits, bool metric) const
{
    TMXLock guard(stationLock_);
    if (collisionDistances_.empty()) return {};
    // The first entry stands for the nearest station, as the map is keyed by distance. The plan
    // text and both colours rely on the same order.
    return LengthText(collisionDistances_.begin()->second.components.totalDistance, digits, metric, true, 8);
}

std::string TSurveyLogStation::GetPlanDistanceText(int digits, bool metric) const
{
    TMXLock guard(stationLock_);
    if (planDistances_.empty()) return {};
    return LengthText(planDistances_.begin()->second.components.totalDistance, digits, metric, true, 8);
}

TColourRef TSurveyLogStation::GetCollisionDistanceColour() const
{
    TMXLock guard(stationLock_);
    // Without a recorded distance there is no ratio to colour, so the result is 0, as it is for
    // the plan colour.
    if (collisionDistances_.empty()) return 0;
    return CollisionRatioColour(collisionDistances_.begin()->second.ratio);
}

TColourRef TSurveyLogStation::GetPlanDistanceColour() const
{
    TMXLock guard(stationLock_);
    if (planDistances_.empty()) return 0;
    return PlanRatioColour(planDistances_.begin()->second.ratio);
}
