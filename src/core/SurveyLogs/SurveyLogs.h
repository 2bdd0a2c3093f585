#pragma once
// The survey's named logs: the active survey, neighbouring wells and plans,
// and the distances between the active survey and the others.
//
// No pointer into a log leaves the collection: readers get copies, and code
// that must work on a log in place runs inside EditSurveyLog under the lock,
// so a rename, delete or re-key on another thread can never leave a reader
// with a freed log or station.
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Stations/DataChangeTracker.h"
#include "core/SurveyLogs/SurveyLog.h"
#include "core/SurveyLogs/SurveyLogsSnapshot.h"

// Colour of the n-th log added (n from 0).
TColourRef DefaultSurveyColour(int n);

class TSurveyLogs : public TDataChangeTracker {
public:
    static constexpr const char* DefaultName = "SurveyLog";

    TSurveyLogs() = default;
    TSurveyLogs(const TSurveyLogs&) = delete;
    TSurveyLogs& operator=(const TSurveyLogs&) = delete;

    // "" becomes "SurveyLog"; false when the name exists. The first log becomes active.
    bool AddSurveyLog(const std::string& name);
    bool DeleteSurveyLog(const std::string& name);
    bool RenameSurveyLog(const std::string& oldName, const std::string& newName);
    bool SetActiveSurveyLog(const std::string& name);
    std::string GetActiveSurveyLogName() const;
    bool HasSurveyLog(const std::string& name) const;
    bool CopySurveyLog(const std::string& name, TSurveyLog& log) const;
    bool CopyActiveSurveyLog(TSurveyLog& log) const;
    // The active log as a copy that shares its stations: every taker gets
    // the same copy while the log is unchanged, and a changed log's new copy
    // shares its blocks above the first change. False, with `copy` emptied,
    // when there is no active log.
    bool CopyActiveSurveyLog(TSurveyLogCopy& copy) const;
    // Every log (settings, tie-in, stations with their distance entries) and
    // the active name in one step, stamped; a later change makes
    // ChangedSinceStamp(snapshot.stamp) true. What the snapshot held before
    // is the starting point: a log's copy there is shared as far as the log
    // has not changed since.
    void CopySurveyLogs(TSurveyLogsSnapshot& snapshot) const;
    // Runs `edit` on the named log in place, under the collection's lock.
    bool EditSurveyLog(const std::string& name, const std::function<void(TSurveyLog&)>& edit);
    void GetSurveyLogNames(std::vector<std::string>& names) const;
    TColourRef GetSurveyColour(const std::string& name) const;
    // False for a name no log has.
    bool IsCollisionDetectSurvey(const std::string& name) const;
    bool IsProposedPlan(const std::string& name) const;
    // Copy of the named log's settings, else the first log's; on an empty
    // collection a "SurveyLog" is added first.
    TSurveyLogSettings GetSurveyLog(const std::string& name);
    bool IsEmpty() const;
    // Leaves the change time as it was; the change stamp moves, so views
    // drawn from a snapshot do not keep showing the removed logs.
    void Clear();
    bool ChangedSince(std::int32_t time) const;
    // The collection or any of its logs changed after the stamp.
    bool ChangedSinceStamp(std::uint64_t stamp) const;
    // The collection was emptied (a new document begins) after the stamp.
    bool ClearedSinceStamp(std::uint64_t stamp) const;

    bool WriteJson(TJson& parent) const;
    // Each log by name, in the order WriteJson writes them, under the lock.
    void ForEachLog(const std::function<void(const std::string& name, const TSurveyLog& log)>& each) const;
    // `readApart`: each log's "Selected Stations" read apart from the
    // document, by the log's name (see TSurveyLog::ReadJson).
    bool ReadJson(const TJson* parent, std::int32_t firstFreeNumber,
                  std::map<std::string, std::vector<TSurveyLog::TStationMap>>* readApart = nullptr);

    bool AddStationToActiveLog(const TStationOrientation& orientation, const TBaseStation& base,
                               const TQualityControl& quality, const std::string& rawData);
    bool RemoveStation(const std::string& name, int key);
    bool RemoveStationFromActiveLog(int key);
    bool SetStationDepth(int key, double depth);
    bool SetManualAzimuth(int key, double azimuth);
    bool SetManualInclination(int key, double inclination);
    bool SetComment(int key, const std::string& comment);
    int GetActiveStationCount() const;
    double GetFirstStationDepth() const;
    double GetNextStationDepth(double depth) const;
    double GetPreviousStationDepth(double depth) const;
    // For each log in name order, a copy of its station (tie-in included)
    // nearest the depth when within the tolerance, named after the log that
    // holds it now.
    void GetStationsNearDepth(double depth, double tolerance, std::vector<TSurveyLogStation>& stations) const;

    bool UpdateSurveyLog(const std::string& name);
    bool UpdateActiveLog();
    bool UpdateDistances();

private:
    bool AnyChanged(const std::function<bool(const TDataChangeTracker&)>& changed) const;
    TSurveyLog* Find(const std::string& name);
    const TSurveyLog* Find(const std::string& name) const;
    // Recomputes the named log from `fromKey` down and the distances that
    // depend on those stations.
    bool UpdateFrom(const std::string& name, int fromKey);
    bool UpdateDistancesOf(const std::string& activeName, int fromKey);

    mutable TMutex logsLock_;
    std::string activeName_;
    std::uint64_t clearStamp_ = 0;
    std::map<std::string, TSurveyLog> logs_;
    // The last copy of the active log handed out, to grids and snapshots.
    mutable TSurveyLogCopy activeCopy_;
};
