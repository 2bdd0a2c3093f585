#pragma once
// One named survey log: its settings and its stations keyed by depth, each
// station's position computed from the tie-in downwards.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/Stations/DataChangeTracker.h"
#include "core/Stations/StationIndex.h"
#include "core/Stations/SurveyLogStation.h"
#include "core/SurveyLogs/SurveyLogColumns.h"
#include "core/SurveyLogs/SurveyLogCopy.h"
#include "core/SurveyLogs/SurveyLogSettings.h"
#include "core/common/MXLock.h"

class TImportColumns;
struct TImportDepthsWritten;

class TSurveyLog : public TDataChangeTracker {
public:
    using TStationMap = std::map<int, TSurveyLogStation>;

    // Default settings with the colour and name; the tie-in at depth 0.
    TSurveyLog(TColourRef colour, const std::string& name);
    // Settings, stations and their distance entries, and the change stamp,
    // all read under the source's lock: the stamp is the stations' own.
    TSurveyLog(const TSurveyLog& other);
    TSurveyLog& operator=(const TSurveyLog& other);

    // `firstFreeNumber` numbers the stations whose stored number is below it.
    // With `readApart`, the stations of "Selected Stations" read apart from
    // the object (in blocks in the order of the file, each station keyed by
    // its depth in its index and numbered as stored) stand for the object's
    // list, which is empty: they are moved in, not copied, and `readApart`
    // is left empty.
    bool ReadJson(const TJson& object, std::int32_t firstFreeNumber, std::vector<TStationMap>* readApart = nullptr);
    void WriteJson(TJson& object) const;
    // What WriteJson writes, never its list whole: each station's element of
    // "Selected Stations" in turn, then the members after the list into `rest`.
    void WriteJsonPieces(const std::function<void(TJson&& element)>& station, TJson& rest) const;
    // The same with each station's element as its std::hash, not written.
    void HashJsonPieces(const std::function<void(std::size_t element)>& station, TJson& rest) const;
    // The largest measured depth an import takes, in the file's unit (metres
    // or feet): far beyond any borehole (the deepest are some 12 km), and
    // well inside the millimetre depth keys.
    static constexpr double ImportDepthLimit = 100000;

    // The unit a file's plain depths are read in: metres or feet, and
    // whether the file itself gave it (its heading or a units row). A depth
    // written with its own unit ("300 ft", "91.44 m") is read in that unit,
    // unless the file gave the other. `UnitsLine` is the line (from 0) of
    // the file's units row, read by the caller; -1 without one. Dips are
    // read from the horizontal, -90 straight down, or 90 with
    // `DipPositiveDown`. `Columns` is what the caller read of the lines'
    // heading (TImportColumns of the same lines), so that the heading is
    // read once however often the lines are; without it the lines' own.
    // `Written`, where given, counts the units the depths of the lines carry,
    // taken or refused for their values.
    struct TImportUnit {
        bool Metric = true;
        bool FromFile = false;
        int UnitsLine = -1;
        bool DipPositiveDown = false;
        const TImportColumns* Columns = nullptr;
        TImportDepthsWritten* Written = nullptr;
    };
    // Counts the unit a depth field carries ("1000ft", "300 m", none); a
    // field that is no depth is not counted.
    static void CountWrittenDepth(const std::string& field, TImportDepthsWritten& written);
    // Comma-separated lines with the depth, azimuth and inclination in the
    // given 0-based columns. Inserted stations are counted into `count`;
    // each refused line adds "Line N skipped: why" to `refused` when given.
    // A line is refused when a value is missing, is no number or lies
    // outside its range: depth within +-ImportDepthLimit, azimuth 0 to 360
    // degrees, inclination from 0 to below 180 from the vertical (a dip from
    // -90 to below 90 from the horizontal, above -90 to 90 when positive
    // downward); when its depth carries a unit
    // other than m or ft, or one that contradicts the file's (named with the
    // line that gave it); when its depth has a ',' that may separate
    // thousands ("1,500"); when it has more fields than the column titles
    // (empty fields at its end aside); or when its
    // depth is taken: by the tie-in, a station of the log or an earlier
    // line (the message says whether the log's angles are the line's). The
    // heading TImportColumns finds is column titles where its three values
    // are no numbers, in whatever words or script; without one, a first
    // line that is not blank (the units row and the lines passed over
    // aside) whose three values are all words is. Titles are passed over
    // without a message; so are the units row at `unit.UnitsLine` and the
    // titles, comments, rules and blank lines above the stations that
    // TImportColumns passes over; a line from TImportColumns::StopLine on is
    // refused. The depths are read in `unit`: the
    // unit this file's depths are in, whatever the program shows.
    bool ImportStations(const std::vector<std::string>& lines, int& count, int depthColumn, int azimuthColumn,
                        int inclinationColumn, TImportUnit unit, bool dipConvention,
                        std::vector<std::string>* refused = nullptr);
    // The kinds of a line's values, counted as TImportColumns::TPicks counts its picks.
    static constexpr int DepthKind = 0, InclinationKind = 1, AzimuthKind = 2;
    // A refused line whose value of the kind is a number outside the kind's
    // range (an inclination straight up included): a hint that the column
    // holds another kind. The line is from 0.
    struct TOutsideValue {
        std::size_t Line = 0;
        int Kind = DepthKind;
    };
    // What ImportStations would do now with the same lines, changing
    // nothing: the number of stations it would add, and its refusals; with
    // `upward`, how many of those would point above the horizontal; with
    // `outside`, the refused lines that have a value outside its range.
    int CheckImport(const std::vector<std::string>& lines, int depthColumn, int azimuthColumn, int inclinationColumn,
                    TImportUnit unit, bool dipConvention, std::vector<std::string>& refused, int* upward = nullptr,
                    std::vector<TOutsideValue>* outside = nullptr) const;
    void ExportStations(std::ostream& out, bool metric) const;

    // Replaces a station of the same depth key; the station gets the log's name.
    bool AddStation(const TSurveyLogStation& station);
    bool RemoveStation(int key);
    // A key names a station; key 0 is the station at depth 0, never the
    // tie-in, which changes only through EditTieIn.
    bool SetStationDepth(int key, double depth);
    bool SetManualAzimuth(int key, double azimuth);
    bool SetManualInclination(int key, double inclination);
    bool SetComment(int key, const std::string& comment);
    int GetStationCount() const;
    bool GetStationNearDepth(double depth, double tolerance, TSurveyLogStation& station) const;
    // Copy of the station with the key; false when absent.
    bool CopyStation(int key, TSurveyLogStation& station) const;
    // Runs `edit` on the tie-in under the log's lock and marks the log changed.
    void EditTieIn(const std::function<void(TSurveyLogTieIn& tieIn)>& edit);
    std::vector<TSurveyLogStation> CopyStations() const;
    // Calls `visit` for the tie-in (key 0), then for each station in key
    // order, distance entries included, all under the log's lock; meant for
    // a snapshot's copy, which no other thread holds.
    void VisitStations(const std::function<void(const TSurveyLogStation& station, int key, bool isTieIn)>& visit) const;
    // The log as it stands, for a snapshot. `previous`, an earlier copy of
    // this same log, lends what has not changed since: all of it when
    // nothing has, else the stations above the first one changed.
    TSurveyLogCopy Copy(const TSurveyLogCopy* previous) const;

    void SetSettings(const TSurveyLogStation& tieInSource, double verticalSectionPlane, std::uint16_t method,
                     std::uint16_t logType, double minimumDistanceThreshold, double holeRadius, TColourRef colour);
    TSurveyLogSettings CopySettings() const;
    void SetSurveyName(const std::string& name);
    // Recomputes the stations from `fromKey` down (all of them by default);
    // the ones above keep their positions, which do not depend on it.
    bool Recalculate(int fromKey = INT_MIN);
    // Stations a thread computes the collision distances or the hashes of at a time, at least.
    static constexpr std::size_t ParallelRun = 1024;
    // Distances of this log's stations from `fromKey` down.
    void ComputeCollisionDistances(const TSurveyLog& other, int fromKey = INT_MIN);
    void ComputePlanDistances(TSurveyLog& other, int fromKey = INT_MIN);
    // Also empties the plan entries the tie-in received.
    void ClearDistances();
    void ClearDistancesFrom(int fromKey);
    void RemovePlanEntriesOf(const std::string& logName, int fromKey);

    std::string GetSurveyName() const;
    std::string GetCalculationMethodName() const;
    std::uint16_t GetSurveyLogType() const;
    std::uint16_t GetLogType() const;
    bool IsActiveSurvey() const;
    bool IsCollisionDetectSurvey() const;
    bool IsProposedPlan() const;
    double GetHoleRadius() const;
    TColourRef GetSurveyColour() const;
    double GetMinDistanceThreshold() const;
    TSurveyLogTieIn CopyTieInStation() const;
    double GetFirstStationDepth() const;
    double GetNextStationDepth(double depth) const;
    double GetPreviousStationDepth(double depth) const;
    std::string GetStartDepthText(bool metric, int digits) const;
    std::string GetEndDepthText(bool metric, int digits) const;

    // Also drops the station index, which no longer matches the stations.
    void MarkChanged();

private:
    // Marks a change to the stations from `fromKey` down, or (INT_MAX) to
    // the settings or tie-in alone. A change of distance entries only keeps
    // the station index.
    void MarkChangedFrom(int fromKey);
    void MarkDistancesChangedFrom(int fromKey);
    void RecordChange(int fromKey);
    // The first key any change after the stamp may have touched: INT_MAX
    // when none touched a station, INT_MIN when that is not known.
    int ChangedFromSince(std::uint64_t stamp) const;

    TSurveyLog(const TSurveyLog& other, const TMXLock& held);
    // Index of the stations and the tie-in, built when first asked for after
    // a change; under the log's lock.
    const TStationIndex& StationIndex() const;
    // The stations the lines make with their keys, each checked against the
    // log and the lines before it; under the log's lock.
    std::vector<std::pair<int, TSurveyLogStation>> ReadImportLines(const std::vector<std::string>& lines,
                                                                   int depthColumn, int azimuthColumn,
                                                                   int inclinationColumn, TImportUnit unit,
                                                                   bool dipConvention,
                                                                   std::vector<std::string>* refused,
                                                                   std::vector<TOutsideValue>* outside) const;
    // Inserts unless the key is taken; false when it is.
    bool InsertNew(int key, TSurveyLogStation station);
    TSurveyLogStation* FindStation(int key);

    mutable TMutex logLock_;
    TSurveyLogSettings settings_;
    TStationMap stations_;
    // Told of every change to the stations' keys, depths and angles.
    TSurveyLogColumns columns_;
    mutable std::shared_ptr<const TStationIndex> index_;

    // Names this log apart from every other one, copies included: a copy
    // of another log may be shared only with copies of that same log.
    std::uint64_t origin_;
    // The latest changes with their stamps and first keys, oldest first;
    // they cover every change after `changesSince_`.
    struct TChange {
        std::uint64_t stamp;
        int fromKey;
    };
    static constexpr std::size_t KeptChanges = 64;
    std::vector<TChange> changes_;
    std::uint64_t changesSince_;
};
