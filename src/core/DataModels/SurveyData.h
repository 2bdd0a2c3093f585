#pragma once
// The open survey: its raw stations, time/depth log and survey logs, saved
// with the survey settings and the tool calibration as one JSON survey file
// (".qvd"; ".zdpr" files open the same way), imported and processed again
// from a raw survey file (".zdrw"), and the time/depth log written on its
// own as "<survey name>-memory.tdlg".
//
// The document lock covers the operations that touch more than one
// collection; the file operations rely on each collection's own lock. Lock
// order: the document, then a collection, then an element.
//
// File-system failures of saving (a folder or file that cannot be created or
// written) are thrown as ESurveyFileError; loading says them as it says any
// other reason a file is refused.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/DataModels/DocumentDigest.h"
#include "core/DataModels/HeldSurveys.h"
#include "core/DataModels/MemoryStation.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Settings/SurveyFileOwnership.h"
#include "core/Stations/DataChangeTracker.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"
#include "platform/SeenFiles.h"

class ILoadProgress;
class TBackgroundSave;
class TQVCalibration;
class TRawStation;
class TRawStations;
class TSettingsManager;
class TStationSettingsAdapter;
class TSurveyFileContents;
class TSurveyLogs;
class TTimeDepthLog;

class TSurveyData : public TDataChangeTracker {
public:
    // Caption of the import's messages, as the program's plain messages have it.
    static constexpr const char* MessageCaption = "QVClientSoftware";
    static constexpr const char* TimeDepthLogSuffix = "-memory.tdlg";

    // `calibration` is the tool's calibration holder.
    TSurveyData(TSettingsManager& settings, TQVCalibration& calibration,
                TLogFile& log = TLogManager::Instance().SoftwareLog());
    ~TSurveyData();
    TSurveyData(const TSurveyData&) = delete;
    TSurveyData& operator=(const TSurveyData&) = delete;

    // Valid as long as the document.
    TRawStations* GetRawStations() const { return rawStations_.get(); }
    TTimeDepthLog* GetTimeDepthLog() const { return timeDepthLog_.get(); }
    TSurveyLogs* GetSurveyLogs() const { return surveyLogs_.get(); }

    // The whole document: raw stations, survey logs, memory stations,
    // settings and calibration, in that order.
    void WriteJson(TJson& document) const;
    // Writes the survey file at `path`, creating its folders; an existing
    // file is replaced only once the new one is complete on disk. The file's
    // lock is held while it is written (qvp::TSurveyFileLock): a file another
    // running program writes throws ESurveyFileError naming that program.
    // It carries the live settings, unless `settings` is HeldSurvey and they
    // name another survey than the one the document last took stations
    // under: then it carries that survey's settings as they were, and its
    // raw stations computed with them (the save offered before the next
    // survey starts, whose settings are already saved). THeldSurveys decides.
    // The file written, like a file loaded, is one the document holds all of
    // (TSurveyFileOwnership): no other survey's file.
    // A file at `path` that is not as this program last loaded or wrote it
    // (another program wrote it since, or this program never read it) is
    // replaced only when the operator agrees (Ask: else ESurveyFileKept; a
    // file changed again after the question is not replaced either);
    // with Refuse, one this program saw and another changed since is not
    // replaced (ESurveyFileKept, saying why and what the operator can do).
    using EFileSettings = THeldSurveys::EFileSettings;
    enum class EChangedFile { Ask, Refuse };
    bool SaveToFile(const std::string& path, EFileSettings settings = EFileSettings::Live,
                    EChangedFile changed = EChangedFile::Ask);
    // The survey a file saved with HeldSurvey is written as: the last one
    // held, or the live one while none is.
    std::string HeldSurveyWrittenAs() const;
    // The working survey file: the survey name with ".qvd" in the survey
    // data folder, taken for this process. False, writing nothing, while no
    // survey name is set, another running program writes it, or the file
    // holds what the document does not and the survey's start did not agree
    // to replace it (TSurveyFileOwnership, SurveySave); `refusal` then says why.
    bool SaveToSurveyFile();
    bool SaveToSurveyFile(std::string& refusal);
    // What a write of the document into `path` may do: whether the document
    // holds all of the file there, where each part it holds came from, and
    // whether the write may go unasked. Every write of survey data asks it.
    using EWrite = TSurveyFileOwnership::EWrite;
    TSurveyFileOwnership::TVerdict JudgeWrite(EWrite write, const std::string& path) const;
    // The record JudgeWrite answers from: where each part came from.
    TSurveyFileOwnership& FileOwnership() { return ownership_; }
    // Removes the raw stations, time/depth entries and survey logs that did
    // not come from the file at `path` nor were measured into it (nor agreed
    // to go there): what a clear before its survey or download removes. The
    // settings stay; so do, for a download (`download`), the time/depth
    // entries of the survey, whichever file they came from: the download
    // matches them. Returns what was removed, by its sources ("" for none).
    std::string RemoveWhatIsNotOf(const std::string& path, bool download = false);
    // The working survey file again, on the saving thread: returns at once.
    // Requests made while a save runs become one more save of the document
    // as it is then. A failure goes to the save-failure handler (else to the
    // log).
    void RequestSurveySave();
    // Returns once every save requested before the call has ended.
    void WaitForSaves();
    // Hears, on the saving thread, why a requested save failed. Setting it
    // waits for a report under way, so the old handler is not called after.
    void SetSaveFailureHandler(std::function<void(const std::string&)> handler);
    // Why the requested saves began to fail, once per run of failures: the
    // first failure since the start or since a requested save succeeded; ""
    // once taken, and while none failed. Any thread.
    std::string TakeUntoldSaveFailure();
    // Reads a survey file into the document, adding to what it holds; the
    // file's settings replace the live ones. False, with the document and
    // the settings untouched and LoadError saying why, when the file cannot
    // be read (not a regular file, too large, unreadable), is not JSON, not
    // an object, or has members of the wrong type or numbers that are not
    // finite. Raw stations the document already holds (the same packet;
    // without a packet the same stored values) are not added again. Clears
    // what saves of the file cut short left beside it. `progress` (may be
    // absent) hears the steps and can stop the load while the file is read:
    // nothing of the file is taken then.
    bool LoadFromFile(const std::string& path, ILoadProgress* progress = nullptr);
    // The same for a file's bytes.
    bool LoadFromBytes(const std::string& bytes, ILoadProgress* progress = nullptr);
    std::string LoadError() const;
    // The raw stations the last load or import left out because the document
    // held them already; 0 before any.
    std::size_t RawStationsSkippedByLoad() const { return loadSkipped_; }
    // Takes the settings (a latitude is required) and the calibration of a
    // raw survey file and adds its raw stations computed again with them;
    // the calibration in use before is in use again afterwards. Tells the
    // user through a message box when it cannot, a file it cannot read
    // included; LoadError then says the same.
    // With `replace`, what the document held is dropped once the file has
    // been read and its settings taken, and the file's survey logs and
    // time/depth log come with its stations: the file, computed again, is
    // the survey. Read into an empty set, the stations keep their stored
    // numbers, as a load keeps them. A file refused, for whatever reason,
    // leaves the document, the settings and the surveys held as they were.
    bool ImportFromFile(const std::string& path, bool replace = false);
    // The time/depth log file: "Memory Stations", the survey settings and "Name".
    bool ExportTimeDepthLog(const std::string& path);
    // "<survey data folder>/<survey name>-memory.tdlg".
    std::string TimeDepthLogPath() const;

    // The number given to the new station.
    std::int32_t AddRawStation(const TGyroDataModel& model, std::int32_t measurementTime, double depth);
    // Copies the raw station into the active survey log, first creating a log
    // named after the survey when there is none.
    bool AddStationToSurveyLog(std::int32_t rawStationNumber);
    // What Add All did: depths filled, unfinished stations replaced by a
    // finished reading, stations the log holds left in place of another reading.
    struct TAddAllOutcome {
        int Added = 0;
        int Upgraded = 0;
        int Kept = 0;
    };
    // Fills the depths the active survey log (created as above) does not hold,
    // each with that depth's most complete raw reading with a result: the
    // newest finished one, else the newest. A station the log holds stays,
    // unless it is an unfinished reading and that depth has a finished one:
    // then the finished one takes its place with its comment and manual values.
    TAddAllOutcome AddAllStationsToSurveyLog();
    bool AddTimeDepthEntry(std::int32_t timestamp, std::int32_t duration, double depth);
    bool GetMemoryStation(std::int32_t timestamp, TMemoryStation& entry) const;
    // True when the memory download should dump the whole memory rather than
    // query it entry by entry.
    bool UseFullDataDump() const;
    void ShowStationOnCompass(std::int32_t rawStationNumber);
    void UpdateSurveyLogDistances();
    // Holds no file's data afterwards (TSurveyFileOwnership::DroppedAll).
    bool ClearAll();
    bool HasData() const;
    // The raw stations computed again with the settings the operator just
    // saved. Settings saved while they still name the survey last taken are
    // that survey's own: its file carries them once the next survey is named.
    void ReapplySettings();
    // Whether the document holds raw stations or time/depth entries none of
    // whose sources (TSurveyFileOwnership) is of the survey `surveyName`.
    // `held` names every survey whose stations it holds, in the order they
    // were first taken (an empty name for stations taken without one).
    bool HoldsAnotherSurvey(const std::string& surveyName, std::vector<std::string>& held) const;
    // The parts of the document ("raw stations", "survey logs",
    // "time/depth log") that hold what no survey file has: changed since the
    // document was last written to a survey file or read into an empty
    // document, or never written. Empty when nothing would be lost, an empty
    // document included. Compares what the parts hold, so a change that
    // leaves them as they were (another active log, distances computed
    // again) counts for nothing.
    std::vector<std::string> UnsavedParts() const;
    // UnsavedParts, and when there are none, every part the document holds
    // if the survey file it was last written to or read whole from is gone
    // or was changed by another program since: what it holds may then be in
    // no file. `inNoFileBecause` says which ("" otherwise).
    std::vector<std::string> UnsavedParts(std::string& inNoFileBecause) const;
    bool HasUnsavedChanges() const { return !UnsavedParts().empty(); }

    // Runs between writing a survey file and putting it in place of the old one.
    void SetBeforeReplaceHook(std::function<void()> hook);

    static constexpr const char* TakingLogsText = "Taking the settings and the survey logs.";
    static constexpr const char* TakingStationsText = "Taking the raw stations.";

private:
    // `digest` is on disk; `stamp` was taken before it was read from the parts.
    // `digest` is what the file at `path` ("" for bytes) holds.
    void SetOnDisk(const TDocumentDigest& digest, std::uint64_t stamp, const std::string& path);
    // The parts of the document that hold anything, as UnsavedParts names them.
    std::vector<std::string> HeldParts() const;
    // Before a load or an import: no error, nothing skipped.
    void ClearLoadError();
    // The live "Settings" block, as a survey file holds it.
    TJson LiveSettingsBlock() const;
    // Tells the file ownership whether the last survey's held settings are
    // still the live ones `live` (under the document lock, after held_ changed).
    void HeldSettingsFollow(const TJson& live);
    // Whether the document holds raw stations or time/depth entries, what
    // the held surveys are named for.
    bool HoldsStations() const;
    // Takes what a file read from `path` ("" for bytes) holds; its stations
    // are moved out of it. False when something of the file was shadowed by
    // what the document held (an entry at the same time, a log of the same
    // name from elsewhere): the document then does not hold all of it.
    bool TakeContents(TSurveyFileContents& contents, ILoadProgress* progress, const std::string& path);
    // False when the file's settings were not taken.
    bool TakeFileContents(TSurveyFileContents& contents, ILoadProgress* progress, std::vector<std::int32_t>* matched);
    // Where what is taken now comes from: the survey measuring into its file.
    TSurveyFileOwnership::TSource MeasuredSource() const;
    // What the document holds, as the ownership record names its parts.
    std::set<TSurveyFileOwnership::TPart> PresentParts(bool withRawStations = true) const;
    // The lowest number a raw station read or imported now can have.
    std::int32_t FirstNewStationNumber() const;
    // Records each raw station numbered at or above `first` as taken from `source`.
    void TookRawStationsFrom(std::int32_t first, const TSurveyFileOwnership::TSource& source);
    // A survey log named after the survey, made for its stations (under documentLock_).
    void TookNewSurveyLog();
    // After reading survey logs into an empty collection: the log the
    // measured stations go to is the survey's own (named after it, else the
    // first log that is neither a neighbouring well nor a plan).
    void ActivateSurveysOwnLog();
    // `document`, or, when the set already holds some of its raw stations,
    // `storage` filled with its "Raw Stations" less those; `skipped` counts them.
    // `matched` (may be absent) hears the numbers of the stations held that
    // the file holds too.
    const TJson& RawStationsToAdd(const TJson& document, TJson& storage, std::size_t& skipped,
                                  std::vector<std::int32_t>* matched = nullptr) const;
    // Reads the file's raw stations (those read apart from the document
    // too), leaving out those the set already holds, each element read once.
    bool ReadRawStations(const TJson& document, std::vector<std::map<std::int32_t, TRawStation>>* readApart,
                         std::vector<std::int32_t>* matched);
    bool Refuse(const std::string& why);
    void RemoveStaleTemporaries(const std::string& path);
    // Message box and error line of a failed import; false.
    bool ImportFailed(const std::string& message, const std::string& logText);
    void Write(const std::string& path, const TJson& document) const;
    struct TStationsForFile;
    // The raw stations computed again with the `written` "Settings" block.
    std::unique_ptr<TStationsForFile> StationsForFile(const TJson& written) const;
    // What SaveToFile answers a file at `path` that is not as this program
    // last saw it: "" to replace it. The operator's question names `others`,
    // what would replace it that did not come from it, and, for a file never
    // read, `written`: what the save would write.
    static std::string MayReplaceText(const std::string& path, qvp::TSeenFiles::ESeen seen, EChangedFile changed,
                                      const std::vector<TSurveyFileOwnership::TOther>& others = {},
                                      const std::string& written = {});
    // Every member of the document but the raw stations, `settings` as its "Settings".
    void WriteJsonBesideRawStations(TJson& document, TJson settings) const;
    std::function<void()> BeforeReplaceHook() const;
    std::string SaveRequested();
    void ReportSaveFailure(const std::string& why);

    mutable TMutex documentLock_;
    // Taken before the document is copied for saving and held until the file
    // is in place, so the last file on disk is always the newest copy.
    TMutex saveLock_;
    // The survey file the log last named as saved (under saveLock_).
    std::string loggedSurveyFile_;
    TQVCalibration& calibration_;
    TLogFile& log_;
    TSettingsManager& settings_;
    std::unique_ptr<TStationSettingsAdapter> stationSettings_;
    std::unique_ptr<TRawStations> rawStations_;
    std::unique_ptr<TTimeDepthLog> timeDepthLog_;
    std::unique_ptr<TSurveyLogs> surveyLogs_;
    std::string loadError_;
    std::atomic<std::size_t> loadSkipped_{0};
    // The last survey's settings, which the save before the next survey
    // writes (under documentLock_).
    THeldSurveys held_;
    // Where each part of the document came from; its own lock.
    TSurveyFileOwnership ownership_;
    std::function<void()> beforeReplace_;
    // What the last survey file written or read whole holds; none before.
    std::optional<TDocumentDigest> onDisk_;
    std::uint64_t onDiskStamp_ = 0;
    // The file onDisk_ describes; "" for bytes.
    std::string onDiskPath_;
    // Held while a failure is reported, so a handler being replaced is not running.
    TMutex reportLock_;
    std::function<void(const std::string&)> saveFailed_;
    // Whether the last requested save failed, and the failure that began the run.
    TMutex failureLock_;
    bool saveFailing_ = false;
    std::string untoldSaveFailure_;
    // Last member, ended first in the destructor: its saves use all the others.
    std::unique_ptr<TBackgroundSave> background_;
};
