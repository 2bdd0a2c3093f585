#pragma once
// One station of a survey log: its computed position, the raw quality-control
// vectors, the texts it carries and its anti-collision distances.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "core/Stations/DistanceComponents.h"
#include "core/Stations/QualityControl.h"
#include "core/Stations/StationDistance.h"
#include "core/Stations/StationPosition.h"

class TStationIndex;

class TSurveyLogStation : public TStationPosition, public TQualityControl {
public:
    // Calculation methods by number; any other number is minimum curvature.
    static constexpr std::uint16_t MinimumCurvature = 0;
    static constexpr std::uint16_t RadiusOfCurvature = 1;
    static constexpr std::uint16_t BalancedTangential = 2;
    static constexpr std::uint16_t AverageAngle = 3;
    using TDistanceMap = std::multimap<int, TStationDistance>;
    static SurveyCourse::EMethod MethodOf(std::uint16_t method);

    TSurveyLogStation();
    // A measured station copied into a log, keyed by its depth.
    TSurveyLogStation(const TStationOrientation& orientation, const TBaseStation& base, const std::string& rawData,
                      const TQualityControl& quality);
    TSurveyLogStation(const TJson& object, const std::string& surveyName, std::int32_t stationNumber,
                      std::uint32_t index);
    // Every value a survey file stores for a log's station, read from its
    // text (DataModels/SurveyFileElements.h).
    struct TStored {
        double depth = 0;
        double courseLength = 0;
        std::int32_t timestamp = 0;
        std::int32_t timeOffset = 0;
        double northSouth = 0;
        double eastWest = 0;
        double trueVerticalDepth = 0;
        double closureDistance = 0;
        double closureDirection = 0;
        double leftRight = 0;
        double dogLeg = 0;
        double verticalSection = 0;
        TStationOrientation::TStored angles;
        // "Raw Gyro" holds x, y and the total.
        TQualityControl::TVector accel{};
        TQualityControl::TVector gyro{};
        std::string rawData;
        std::string comment;
    };
    // The station those values make, as the element's constructor makes it.
    TSurveyLogStation(const TStored& stored, const std::string& surveyName, std::int32_t stationNumber,
                      std::uint32_t index);
    // An imported or typed station; the log sets the index.
    TSurveyLogStation(double depth, double inclination, double azimuth);
    // The distance entries are not copied: they belong to the log's last update.
    TSurveyLogStation(const TSurveyLogStation& other);
    TSurveyLogStation& operator=(const TSurveyLogStation& other);

    std::string GetSurveyName() const;
    void SetSurveyName(const std::string& name);
    std::string GetComment() const;
    void SetComment(const std::string& comment);
    std::string GetRawData() const;
    void SetDepth(double depth);

    bool operator==(const TSurveyLogStation& other) const;

    void WriteJson(TJson& object) const;
    // std::hash of what WriteJson writes into an empty object, without writing it.
    std::size_t JsonHash() const;
    // Depth, azimuth and inclination in degrees separated by ", ", ended by CR.
    void WriteExportLine(std::ostream& out, bool metric) const;

    // Stores the course length from `previous`, then runs the method.
    bool CalculatePosition(double verticalSectionPlane, const TSurveyLogStation& previous, std::uint16_t method);
    TDistanceComponents GetDistanceTo(const TSurveyLogStation& other) const;

    // Records the nearest station of a collision-detect log (its stations in
    // key order, then its tie-in): the nearest in whole millimetres, the
    // earlier one on a tie.
    void AddNearestCollisionDistance(const std::string& logName, const std::map<int, TSurveyLogStation>& stations,
                                     const TSurveyLogStation& tieIn, double thresholdTotal);
    // Records this station (of the log `ownLogName`) in the plan map of its
    // nearest station of a proposed-plan log. Returns the key of the plan
    // station that took the entry, INT_MAX for the tie-in; empty when none did.
    std::optional<int> AddNearestPlanDistance(const std::string& ownLogName, const std::string& logName,
                                              std::map<int, TSurveyLogStation>& stations, TSurveyLogStation& tieIn,
                                              double thresholdTotal) const;
    // The same two through an index of the other log's stations (its tie-in
    // last), with the same outcome as the plain search of every station above.
    void AddNearestCollisionDistance(const std::string& logName, const TStationIndex& index, double thresholdTotal);
    std::optional<int> AddNearestPlanDistance(const std::string& ownLogName, const std::string& logName,
                                              std::map<int, TSurveyLogStation>& stations, TSurveyLogStation& tieIn,
                                              const TStationIndex& index, double thresholdTotal) const;
    // True when there was an entry to clear.
    bool ClearDistances();
    void ClearCollisionDistances();
    // Drops the plan entries that record stations of `logName` from `fromKey`
    // down; true when there was one.
    bool RemovePlanEntries(const std::string& logName, int fromKey);
    void CopyDistancesFrom(const TSurveyLogStation& other);
    TDistanceMap GetCollisionDistances() const;
    TDistanceMap GetPlanDistances() const;
    // Calls `visit` with both maps, in place, under the station's lock.
    void VisitDistances(const std::function<void(const TDistanceMap& collisions, const TDistanceMap& plans)>& visit) const;

    // Texts and colours of the first (nearest) entry; empty text and colour 0
    // without one.
    std::string GetCollisionDistanceText(int digits, bool metric) const;
    std::string GetPlanDistanceText(int digits, bool metric) const;
    TColourRef GetCollisionDistanceColour() const;
    TColourRef GetPlanDistanceColour() const;

private:
    // The parts' members, then the log's own texts: what WriteJson writes.
    template <class TVisitor>
    void VisitJsonMembers(TVisitor& visitor) const;
    struct TNearest;
    TNearest FindNearest(const std::string& logName, const std::map<int, TSurveyLogStation>& stations,
                         const TSurveyLogStation& tieIn, double thresholdTotal) const;
    TStationDistance DistanceEntry(const std::string& logName, const TSurveyLogStation& other, bool isTieIn,
                                   const TDistanceComponents& distance, double thresholdTotal) const;
    TNearest FindNearest(const std::string& logName, const TStationIndex& index, double thresholdTotal) const;
    void RecordCollision(TNearest nearest);
    std::optional<int> RecordPlan(const std::string& ownLogName, const TNearest& nearest,
                                  std::map<int, TSurveyLogStation>& stations, TSurveyLogStation& tieIn,
                                  double thresholdTotal) const;

    mutable TMutex stationLock_;
    std::string surveyName_;
    std::string rawData_;
    std::string comment_;
    TDistanceMap collisionDistances_;
    mutable TDistanceMap planDistances_;
};
