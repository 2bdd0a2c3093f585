/*
 * Holds the survey logs by name, with one of them selected as active, and carries each station
 * edit through to positions and distances. An edit finds the selected log, changes it, and has
 * UpdateFrom recalculate from the highest station affected before the distances between logs are
 * renewed. logsLock_ guards the map, the selected name and the kept copy; methods call one another
 * while holding it, so it has to be re-entrant. Snapshots are taken under the same lock and reuse
 * earlier copies, so an unchanged part of a log need not be copied again.
 */
#include "core/SurveyLogs/SurveyLogs.h"

#include <cmath>

#include "core/Stations/DepthKey.h"
#include "core/common/ChangeStamp.h"

// Three sines 2 radians apart give the channels, each between 1 and 255, so the colour is never 0,
// which the settings' ReadJson takes as no colour. For n = 0, x is 2.4 and the channels are 213, 7
// and 142, lowest byte first.
TColourRef DefaultSurveyColour(int n)
{
    const double x = (n + 1) * 2.4;
    const auto channel = [x](double phase) {
        return static_cast<TColourRef>(std::trunc(std::sin(x + phase) * 127 + 128));
    };
    return channel(0) + channel(2) * 256u + channel(4) * 65536u;
}

// Takes no lock: the caller holds logsLock_ for as long as it uses the pointer. Adding other logs
// does not move this one, but erasing it ends the pointer.
TSurveyLog* TSurveyLogs::Find(const std::string& name)
{
    const auto it = logs_.find(name);
    return it == logs_.end() ? nullptr : &it->second;
}

const TSurveyLog* TSurveyLogs::Find(const std::string& name) const
{
    const auto it = logs_.find(name);
    return it == logs_.end() ? nullptr : &it->second;
}

bool TSurveyLogs::AddSurveyLog(const std::string& name)
{
    const std::string key = name.empty() ? DefaultName : name;
    TMXLock guard(logsLock_);
    if (logs_.count(key)) return false;
    // The count before the insertion picks the colour, so the first log gets number 0.
    logs_.emplace(key, TSurveyLog(DefaultSurveyColour(static_cast<int>(logs_.size())), key));
    // Only a log added to an empty collection becomes the active one by itself.
    if (logs_.size() == 1) activeName_ = key;
    MarkChanged();
    return true;
}

bool TSurveyLogs::DeleteSurveyLog(const std::string& name)
{
    TMXLock guard(logsLock_);
    if (logs_.erase(name) == 0) return false;
    // No other log takes its place; until one is selected, edits of the active log return false.
    if (activeName_ == name) activeName_.clear();
    MarkChanged();
    return true;
}

// A map key cannot be changed in place, so the log is copied under the new name and the old entry
// erased. A name already in use is refused, the log's own included.
bool TSurveyLogs::RenameSurveyLog(const std::string& oldName, const std::string& newName)
{
    TMXLock guard(logsLock_);
    if (logs_.count(newName)) return false;
    const auto it = logs_.find(oldName);
    if (it == logs_.end()) return false;
    TSurveyLog copy(it->second);
    copy.SetSurveyName(newName);
    logs_.emplace(newName, std::move(copy));
    logs_.erase(oldName);
    if (activeName_ == oldName) activeName_ = newName;
    MarkChanged();
    return true;
}

bool TSurveyLogs::SetActiveSurveyLog(const std::string& name)
{
    TMXLock guard(logsLock_);
    if (!logs_.count(name)) return false;
    activeName_ = name;
    MarkChanged();
    return true;
}

std::string TSurveyLogs::GetActiveSurveyLogName() const
{
    TMXLock guard(logsLock_);
    return activeName_;
}

bool TSurveyLogs::HasSurveyLog(const std::string& name) const
{
    TMXLock guard(logsLock_);
    return Find(name) != nullptr;
}

bool TSurveyLogs::CopySurveyLog(const std::string& name, TSurveyLog& log) const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* found = Find(name);
    if (!found) return false;
    log = *found;
    return true;
}

bool TSurveyLogs::CopyActiveSurveyLog(TSurveyLog& log) const
{
    TMXLock guard(logsLock_);
    // Holding the lock across the call keeps activeName_, passed by reference, from changing
    // before it is looked up.
    return CopySurveyLog(activeName_, log);
}

bool TSurveyLogs::CopyActiveSurveyLog(TSurveyLogCopy& copy) const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(activeName_);
    if (!log) {
        // Emptied so that the caller does not go on showing an earlier log.
        copy = TSurveyLogCopy();
        return false;
    }
    // The last copy goes in so that its unchanged blocks can be shared, and the result replaces it
    // for the next call.
    activeCopy_ = log->Copy(&activeCopy_);
    copy = activeCopy_;
    return true;
}

// `snapshot` is input as well as output: the copies it holds from last time are offered for
// sharing to the logs that are not active.
void TSurveyLogs::CopySurveyLogs(TSurveyLogsSnapshot& snapshot) const
{
    TMXLock guard(logsLock_);
    // Every change marks its stamp under this lock, so one taken here is
    // later than all the copy holds and earlier than anything it misses.
    snapshot.stamp = NextChangeStamp();
    snapshot.activeName = activeName_;
    // Built apart from snapshot.logs, because snapshot.Find still needs the earlier copies in the
    // loop. Logs deleted since then drop out when the map is replaced.
    std::map<std::string, TSurveyLogCopy> copies;
    for (const auto& [name, log] : logs_) {
        if (name == activeName_) {
            // The plots and the grids share the copy of the active log.
            activeCopy_ = log.Copy(&activeCopy_);
            copies.emplace_hint(copies.end(), name, activeCopy_);
        } else {
            copies.emplace_hint(copies.end(), name, log.Copy(snapshot.Find(name)));
        }
    }
    snapshot.logs = std::move(copies);
}

// `edit` runs under the lock, and its reference must not be kept. Nothing is recalculated here,
// and true means the log was found, not that it changed.
bool TSurveyLogs::EditSurveyLog(const std::string& name, const std::function<void(TSurveyLog&)>& edit)
{
    TMXLock guard(logsLock_);
    TSurveyLog* log = Find(name);
    if (!log) return false;
    edit(*log);
    return true;
}

void TSurveyLogs::GetSurveyLogNames(std::vector<std::string>& names) const
{
    TMXLock guard(logsLock_);
    // Appends; names already in the vector stay.
    for (const auto& [name, log] : logs_) names.push_back(name);
}

TColourRef TSurveyLogs::GetSurveyColour(const std::string& name) const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(name);
    return log ? log->GetSurveyColour() : 0;
}

bool TSurveyLogs::IsCollisionDetectSurvey(const std::string& name) const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(name);
    return log && log->IsCollisionDetectSurvey();
}

bool TSurveyLogs::IsProposedPlan(const std::string& name) const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(name);
    return log && log->IsProposedPlan();
}

// Always gives some settings: an empty collection first gets a default log, and an unknown name
// falls back to the first log in name order. The caller cannot tell a fallback from a match by the
// return alone.
TSurveyLogSettings TSurveyLogs::GetSurveyLog(const std::string& name)
{
    TMXLock guard(logsLock_);
    if (logs_.empty()) AddSurveyLog(DefaultName);
    const TSurveyLog* log = Find(name);
    if (!log) log = &logs_.begin()->second;
    return log->CopySettings();
}

bool TSurveyLogs::IsEmpty() const
{
    TMXLock guard(logsLock_);
    return logs_.empty();
}

void TSurveyLogs::Clear()
{
    TMXLock guard(logsLock_);
    logs_.clear();
    activeName_.clear();
    // Lets go of the blocks the kept copy holds.
    activeCopy_ = TSurveyLogCopy();
    // The cleared logs take their own change stamps with them, so the clearing is recorded in a
    // stamp of its own.
    clearStamp_ = NextChangeStamp();
}

bool TSurveyLogs::ChangedSince(std::int32_t time) const
{
    return AnyChanged([time](const TDataChangeTracker& t) { return t.ChangedSince(time); });
}

bool TSurveyLogs::ChangedSinceStamp(std::uint64_t stamp) const
{
    {
        TMXLock guard(logsLock_);
        if (clearStamp_ > stamp) return true;
    }
    return AnyChanged([stamp](const TDataChangeTracker& t) { return t.ChangedSinceStamp(stamp); });
}

bool TSurveyLogs::ClearedSinceStamp(std::uint64_t stamp) const
{
    TMXLock guard(logsLock_);
    return clearStamp_ > stamp;
}

// Each log tracks its own changes besides the collection, so both are asked. `changed` runs under
// the lock for the logs.
bool TSurveyLogs::AnyChanged(const std::function<bool(const TDataChangeTracker&)>& changed) const
{
    if (changed(*this)) return true;
    TMXLock guard(logsLock_);
    for (const auto& [name, log] : logs_)
        if (changed(log)) return true;
    return false;
}

bool TSurveyLogs::WriteJson(TJson& parent) const
{
    TJson logs = TJson::object();
    TMXLock guard(logsLock_);
    for (const auto& [name, log] : logs_) {
        TJson object = TJson::object();
        log.WriteJson(object);
        logs[name] = std::move(object);
    }
    parent["Survey Logs"] = std::move(logs);
    return true;
}

void TSurveyLogs::ForEachLog(const std::function<void(const std::string& name, const TSurveyLog& log)>& each) const
{
    TMXLock guard(logsLock_);
    for (const auto& [name, log] : logs_) each(name, log);
}

// Merges by name: a log already present is read into, and others stay. False means only that
// `parent` is no object; without "Survey Logs" nothing is read and the result is still true.
// Distances are not worked out here.
bool TSurveyLogs::ReadJson(const TJson* parent, std::int32_t firstFreeNumber,
                           std::map<std::string, std::vector<TSurveyLog::TStationMap>>* readApart)
{
    if (!parent || !parent->is_object()) return false;
    TMXLock guard(logsLock_);
    const auto logs = parent->find("Survey Logs");
    if (logs != parent->end() && logs->is_object()) {
        for (const auto& [name, object] : logs->items()) {
            // The result is ignored on purpose: false just means that the log exists already.
            AddSurveyLog(name);
            TSurveyLog* log = Find(name);
            if (!log || !object.is_object()) continue;
            std::vector<TSurveyLog::TStationMap>* stations = nullptr;
            if (readApart) {
                const auto found = readApart->find(name);
                // Stays null for a log that has no stations read apart.
                if (found != readApart->end()) stations = &found->second;
            }
            log->ReadJson(object, firstFreeNumber, stations);
            // The key wins over the name inside the object, so a log's name agrees with its place
            // in the map.
            log->SetSurveyName(name);
        }
    }
    MarkChanged();
    return true;
}

bool TSurveyLogs::AddStationToActiveLog(const TStationOrientation& orientation, const TBaseStation& base,
                                        const TQualityControl& quality, const std::string& rawData)
{
    TMXLock guard(logsLock_);
    TSurveyLog* log = Find(activeName_);
    if (!log) return false;
    const TSurveyLogStation station(orientation, base, rawData, quality);
    log->AddStation(station);
    // Starting at the new station's key also covers one put between others: the stations below it
    // now follow it.
    return UpdateFrom(activeName_, DepthKey(base.GetDepth()));
}

bool TSurveyLogs::RemoveStation(const std::string& name, int key)
{
    TMXLock guard(logsLock_);
    TSurveyLog* log = Find(name);
    if (!log || !log->RemoveStation(key)) return false;
    // The stations below the removed one now follow the one above it.
    return name == activeName_ ? UpdateFrom(activeName_, key) : UpdateFrom(name, INT_MIN);
}

bool TSurveyLogs::RemoveStationFromActiveLog(int key)
{
    TMXLock guard(logsLock_);
    // The lock also guards activeName_ itself, which is passed on by reference.
    return RemoveStation(activeName_, key);
}

bool TSurveyLogs::SetStationDepth(int key, double depth)
{
    TMXLock guard(logsLock_);
    TSurveyLog* log = Find(activeName_);
    if (!log || !log->SetStationDepth(key, depth)) return false;
    // Both the old and the new place matter, so the higher of the two is the start. Moving key
    // 3000 to 1000 recalculates from 1000; moving it to 5000 recalculates from 3000, where the
    // next station has lost the one above it.
    return UpdateFrom(activeName_, std::min(key, DepthKey(depth)));
}

bool TSurveyLogs::SetManualAzimuth(int key, double azimuth)
{
    TMXLock guard(logsLock_);
    TSurveyLog* log = Find(activeName_);
    if (!log || !log->SetManualAzimuth(key, azimuth)) return false;
    // A station's angles shape the course that ends at it and, through its position, everything
    // below; the stations above keep their results.
    return UpdateFrom(activeName_, key);
}

bool TSurveyLogs::SetManualInclination(int key, double inclination)
{
    TMXLock guard(logsLock_);
    TSurveyLog* log = Find(activeName_);
    if (!log || !log->SetManualInclination(key, inclination)) return false;
    return UpdateFrom(activeName_, key);
}

bool TSurveyLogs::SetComment(int key, const std::string& comment)
{
    TMXLock guard(logsLock_);
    TSurveyLog* log = Find(activeName_);
    if (!log || !log->SetComment(key, comment)) return false;
    // A comment moves nothing; only the change stamp needs to move.
    return true;
}

int TSurveyLogs::GetActiveStationCount() const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(activeName_);
    return log ? log->GetStationCount() : 0;
}

double TSurveyLogs::GetFirstStationDepth() const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(activeName_);
    // Without an active log the depth is 0, here and in the two methods below.
    return log ? log->GetFirstStationDepth() : 0;
}

double TSurveyLogs::GetNextStationDepth(double depth) const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(activeName_);
    return log ? log->GetNextStationDepth(depth) : 0;
}

double TSurveyLogs::GetPreviousStationDepth(double depth) const
{
    TMXLock guard(logsLock_);
    const TSurveyLog* log = Find(activeName_);
    return log ? log->GetPreviousStationDepth(depth) : 0;
}

// At most one station from each log, in order of log name; what the vector held before is dropped.
void TSurveyLogs::GetStationsNearDepth(double depth, double tolerance, std::vector<TSurveyLogStation>& stations) const
{
    stations.clear();
    TMXLock guard(logsLock_);
    for (const auto& [name, log] : logs_) {
        TSurveyLogStation station;
        if (!log.GetStationNearDepth(depth, tolerance, station)) continue;
        // Stations keep the name they were measured under; a renamed log's
        // station must still lead the views to its log.
        station.SetSurveyName(name);
        stations.push_back(station);
    }
}

bool TSurveyLogs::UpdateSurveyLog(const std::string& name)
{
    {
        TMXLock guard(logsLock_);
        TSurveyLog* log = Find(name);
        if (!log) return false;
        // Positions come before distances, which are measured between them.
        log->Recalculate();
    }
    return UpdateDistances();
}

bool TSurveyLogs::UpdateActiveLog()
{
    TMXLock guard(logsLock_);
    return UpdateSurveyLog(activeName_);
}

// The caller holds logsLock_. `fromKey` must not lie below the first station affected, or those
// above it keep old results.
bool TSurveyLogs::UpdateFrom(const std::string& name, int fromKey)
{
    TSurveyLog* log = Find(name);
    if (!log) return false;
    log->Recalculate(fromKey);
    // This asks for the log's role, not whether it is the selected one. A collision log or plan is
    // measured against by every log with the active role, so a change in it renews all distances.
    if (!log->IsActiveSurvey()) return UpdateDistances();
    return UpdateDistancesOf(name, fromKey);
}

bool TSurveyLogs::UpdateDistances()
{
    TMXLock guard(logsLock_);
    // All logs are cleared before any distance is computed: plans hold entries too, so clearing
    // inside the loop below would lose those an earlier active log had caused.
    for (auto& [name, log] : logs_) log.ClearDistances();
    for (auto& [activeName, active] : logs_) {
        if (!active.IsActiveSurvey()) continue;
        // Each log with the active role is paired with each collision log and plan: two active
        // logs, three collision logs and one plan make 2 * 4 = 8 computations. Active logs are not
        // measured against each other.
        for (auto& [name, other] : logs_) {
            if (other.IsCollisionDetectSurvey()) active.ComputeCollisionDistances(other);
            else if (other.IsProposedPlan()) active.ComputePlanDistances(other);
        }
    }
    return true;
}

// The caller holds the lock, and `activeName` must be in the map, as at() throws otherwise. Above
// `fromKey` the entries stay as they are.
bool TSurveyLogs::UpdateDistancesOf(const std::string& activeName, int fromKey)
{
    // Plan entries of several active logs interleave by log name; only a
    // full update keeps that order.
    int activeLogs = 0;
    for (const auto& [name, log] : logs_) activeLogs += log.IsActiveSurvey() ? 1 : 0;
    if (activeLogs > 1) return UpdateDistances();

    TSurveyLog& active = logs_.at(activeName);
    active.ClearDistancesFrom(fromKey);
    for (auto& [name, other] : logs_) {
        if (other.IsCollisionDetectSurvey()) {
            active.ComputeCollisionDistances(other, fromKey);
        } else if (other.IsProposedPlan()) {
            // The plan's entries for this log go before the new ones are computed, or those of a
            // moved or removed station would remain beside them.
            other.RemovePlanEntriesOf(activeName, fromKey);
            active.ComputePlanDistances(other, fromKey);
        }
    }
    return true;
}
