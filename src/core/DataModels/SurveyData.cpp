#include "core/DataModels/SurveyData.h"

#include <functional>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/DataModels/BackgroundSave.h"
#include "core/DataModels/LoadProgress.h"
#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/StationSettingsAdapter.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/ChangeStamp.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyFileLock.h"

namespace {

constexpr const char* LogSource = "DataModels\\SurveyDataModel";
constexpr const char* RawStationsKey = "Raw Stations";
constexpr const char* DocumentSurveyLogsKey = "Survey Logs";
constexpr const char* DocumentMemoryStationsKey = "Memory Stations";
constexpr const char* SelectedStationsKey = "Selected Stations";

// Order matters: the same elements in another order are another file.
void MixIntoDocumentDigest(std::size_t& digest, std::size_t value)
{
    digest ^= value + 0x9e3779b97f4a7c15ULL + (digest << 6) + (digest >> 2);
}

std::size_t DocumentMemberDigest(const TJson& document, const char* key)
{
    const TJson* member = JsonFindMember(key, &document);
    return member ? std::hash<TJson>{}(*member) : 0;
}

// Each log's stations count element by element, so the logs can be
// digested a station at a time (below) as well as written whole.
std::size_t SurveyLogsDigest(const TJson& document)
{
    const TJson* logs = JsonFindMember(DocumentSurveyLogsKey, &document);
    if (!logs) return 0;
    if (!logs->is_object()) return std::hash<TJson>{}(*logs);
    std::size_t digest = 0;
    for (auto log = logs->begin(); log != logs->end(); ++log) {
        MixIntoDocumentDigest(digest, std::hash<std::string>{}(log.key()));
        if (!log->is_object()) {
            MixIntoDocumentDigest(digest, std::hash<TJson>{}(*log));
            continue;
        }
        for (auto member = log->begin(); member != log->end(); ++member) {
            MixIntoDocumentDigest(digest, std::hash<std::string>{}(member.key()));
            if (member.key() != SelectedStationsKey || !member->is_array()) {
                MixIntoDocumentDigest(digest, std::hash<TJson>{}(*member));
                continue;
            }
            std::size_t stations = 0;
            for (const TJson& element : *member) MixIntoDocumentDigest(stations, std::hash<TJson>{}(element));
            MixIntoDocumentDigest(digest, stations);
        }
    }
    return digest;
}

// The same of the document's logs, never written whole: a long survey's own
// log is nearly as large as its raw stations.
std::size_t SurveyLogsDigest(const TSurveyLogs& logs)
{
    std::size_t digest = 0;
    logs.ForEachLog([&digest](const std::string& name, const TSurveyLog& log) {
        MixIntoDocumentDigest(digest, std::hash<std::string>{}(name));
        std::size_t stations = 0;
        TJson rest = TJson::object();
        log.HashJsonPieces([&stations](std::size_t element) { MixIntoDocumentDigest(stations, element); }, rest);
        // The list first, as TSurveyLog::WriteJson writes it.
        MixIntoDocumentDigest(digest, std::hash<std::string>{}(SelectedStationsKey));
        MixIntoDocumentDigest(digest, stations);
        for (auto member = rest.begin(); member != rest.end(); ++member) {
            MixIntoDocumentDigest(digest, std::hash<std::string>{}(member.key()));
            MixIntoDocumentDigest(digest, std::hash<TJson>{}(*member));
        }
    });
    return digest;
}

// What makes two raw stations the same measurement: the tool's packet, which
// carries its own station number and time; without one, every stored value
// but the numbering the set gives on reading.
std::string StationKey(const TRawStation& station)
{
    const std::string packet = station.GetRawPacketString();
    if (!packet.empty())
        return "P" + packet;
    TJson stored = TJson::object();
    station.WriteJson(stored);
    stored.erase("Station Number");
    stored.erase("Index");
    return "S" + stored.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

std::unordered_set<std::string> StationKeys(const TRawStations& set)
{
    TRawStations::TStationMap held;
    set.CopyStations(held);
    std::unordered_set<std::string> keys;
    for (const auto& entry : held)
        keys.insert(StationKey(entry.second));
    return keys;
}

// How complete a reading is: a final packet that ran to its end (finished
// early included) above every other, then the flips done. A station without
// a packet (typed, imported) ranks lowest.
std::pair<int, int> Completeness(const std::string& packetText)
{
    if (packetText.empty()) return {-1, 0};
    const TGyroDataModel packet(packetText);
    const bool finished = packet.IsFinal() && !packet.HasFatalError() && !packet.IsMotionAbort();
    return {finished ? 1 : 0, packet.GetFlipCount()};
}

}  // namespace

TSurveyData::TSurveyData(TSettingsManager& settings, TQVCalibration& calibration, TLogFile& log)
    : calibration_(calibration), log_(log), settings_(settings)
{
    stationSettings_ = std::make_unique<TStationSettingsAdapter>(settings_);
    rawStations_ = std::make_unique<TRawStations>(*stationSettings_, calibration_, log_);
    timeDepthLog_ = std::make_unique<TTimeDepthLog>();
    surveyLogs_ = std::make_unique<TSurveyLogs>();
    background_ = std::make_unique<TBackgroundSave>([this] { return SaveRequested(); },
                                                    [this](const std::string& why) { ReportSaveFailure(why); });
}

TSurveyData::~TSurveyData()
{
    // A station's save asked for before still reaches the disk.
    background_.reset();
    surveyLogs_.reset();
    timeDepthLog_.reset();
    rawStations_.reset();
}

void TSurveyData::WriteJson(TJson& document) const
{
    rawStations_->WriteJson(document);
    WriteJsonBesideRawStations(document);
}

void TSurveyData::WriteJsonBesideRawStations(TJson& document) const
{
    surveyLogs_->WriteJson(document);
    timeDepthLog_->WriteJson(document);
    settings_.WriteJson(document);
    calibration_.WriteJson(document);
}

std::function<void()> TSurveyData::BeforeReplaceHook() const
{
    TMXLock lock(documentLock_);
    return beforeReplace_;
}

void TSurveyData::Write(const std::string& path, const TJson& document) const
{
    TSurveyFile::Write(path, document, BeforeReplaceHook());
}

bool TSurveyData::SaveToFile(const std::string& path)
{
    TMXLock saving(saveLock_);
    // Any change from here on is one the file may not have.
    const std::uint64_t stamp = NextChangeStamp();
    // The raw stations, nearly all of a long survey, go to the file one by
    // one as they are written; the rest of the document is small.
    TJson rest = TJson::object();
    WriteJsonBesideRawStations(rest);
    TContentDigest written;
    TSurveyFile::Write(
        path, RawStationsKey,
        [this, &written](const TSurveyFile::TElementSink& sink) {
            rawStations_->WriteJsonElements([&](const TJson& element) {
                MixIntoDocumentDigest(written.rawStations, std::hash<TJson>{}(element));
                sink(element);
            });
        },
        rest, BeforeReplaceHook());
    written.surveyLogs = SurveyLogsDigest(rest);
    written.timeDepthLog = DocumentMemberDigest(rest, DocumentMemoryStationsKey);
    SetOnDisk(written, stamp);
    return true;
}

TSurveyData::TContentDigest TSurveyData::Digest() const
{
    TContentDigest digest;
    rawStations_->WriteJsonElements(
        [&digest](const TJson& element) { MixIntoDocumentDigest(digest.rawStations, std::hash<TJson>{}(element)); });
    DigestBesideRawStations(digest);
    return digest;
}

void TSurveyData::DigestBesideRawStations(TContentDigest& digest) const
{
    digest.surveyLogs = SurveyLogsDigest(*surveyLogs_);
    TJson rest = TJson::object();
    timeDepthLog_->WriteJson(rest);
    digest.timeDepthLog = DocumentMemberDigest(rest, DocumentMemoryStationsKey);
}

std::size_t TSurveyData::RawStationsDigest(const TSurveyFileContents& contents)
{
    std::size_t digest = 0;
    if (contents.rawStations) {
        for (const std::size_t hash : contents.rawStationHashes) MixIntoDocumentDigest(digest, hash);
    } else if (const TJson* list = JsonFindMember(RawStationsKey, &contents.rest); list && list->is_array()) {
        for (const TJson& element : *list) MixIntoDocumentDigest(digest, std::hash<TJson>{}(element));
    }
    return digest;
}

void TSurveyData::SetOnDisk(const TContentDigest& digest, std::uint64_t stamp)
{
    TMXLock lock(documentLock_);
    onDisk_ = digest;
    onDiskStamp_ = stamp;
}

std::vector<std::string> TSurveyData::UnsavedParts() const
{
    if (!HasData())
        return {};
    std::optional<TContentDigest> onDisk;
    std::uint64_t stamp = 0;
    {
        TMXLock lock(documentLock_);
        onDisk = onDisk_;
        stamp = onDiskStamp_;
    }
    if (onDisk && !rawStations_->ChangedSinceStamp(stamp) && !surveyLogs_->ChangedSinceStamp(stamp) &&
        !timeDepthLog_->ChangedSinceStamp(stamp))
        return {};
    std::vector<std::string> parts;
    if (!onDisk) {
        // Never written: whatever it holds.
        if (rawStations_->GetCount() > 0)
            parts.push_back("raw stations");
        if (!surveyLogs_->IsEmpty())
            parts.push_back("survey logs");
        if (timeDepthLog_->GetCount() > 0)
            parts.push_back("time/depth log");
        return parts;
    }
    const TContentDigest now = Digest();
    if (now.rawStations != onDisk->rawStations)
        parts.push_back("raw stations");
    if (now.surveyLogs != onDisk->surveyLogs)
        parts.push_back("survey logs");
    if (now.timeDepthLog != onDisk->timeDepthLog)
        parts.push_back("time/depth log");
    return parts;
}

bool TSurveyData::SaveToSurveyFile()
{
    const TOptionSettings& options = settings_.GetOptionSettings();
    if (options.GetSurveyName().empty() || options.GetSurveyDataDirectory().empty()) {
        // Never a nameless ".qvd": the stations stay in the document until a name is set.
        log_.Error("Survey File Not Saved: No Survey Name", LogSource, __LINE__);
        return false;
    }
    const std::string path = options.SurveyFilePath();
    std::string holder, reason;
    if (qvp::TSurveyFileLock::Process().Claim(path, holder, reason) == qvp::TSurveyFileLock::EClaim::HeldElsewhere) {
        log_.Error("Survey File Not Saved: " + path + " is being written by " + holder, LogSource, __LINE__);
        return false;
    }
    return SaveToFile(path);
}

void TSurveyData::RequestSurveySave() { background_->Request(); }

void TSurveyData::WaitForSaves() { background_->WaitForSaves(); }

void TSurveyData::SetSaveFailureHandler(std::function<void(const std::string&)> handler)
{
    TMXLock lock(reportLock_);
    saveFailed_ = std::move(handler);
}

std::string TSurveyData::SaveRequested()
{
    try {
        (void)SaveToSurveyFile();
    } catch (const std::exception& e) {
        return e.what();
    }
    TMXLock lock(failureLock_);
    saveFailing_ = false;
    return {};
}

std::string TSurveyData::TakeUntoldSaveFailure()
{
    TMXLock lock(failureLock_);
    return std::exchange(untoldSaveFailure_, std::string());
}

void TSurveyData::ReportSaveFailure(const std::string& why)
{
    {
        TMXLock lock(failureLock_);
        if (!saveFailing_) untoldSaveFailure_ = why;
        saveFailing_ = true;
    }
    TMXLock lock(reportLock_);
    if (saveFailed_) saveFailed_(why);
    else log_.Error("Survey File Not Saved: " + why, LogSource, __LINE__);
}

bool TSurveyData::Refuse(const std::string& why)
{
    {
        TMXLock lock(documentLock_);
        loadError_ = why;
    }
    log_.Warn("File Refused: " + why, LogSource, __LINE__);
    return false;
}

std::string TSurveyData::LoadError() const
{
    TMXLock lock(documentLock_);
    return loadError_;
}

bool TSurveyData::LoadFromFile(const std::string& path, ILoadProgress* progress)
{
    log_.Info("Loading File: " + path, LogSource, __LINE__);
    ClearLoadError();
    // Read and checked whole before anything is taken, so a refused file
    // leaves the document and the settings as they were.
    TSurveyFileContents contents;
    std::string error;
    TSurveyFile::EParse read = TSurveyFile::EParse::NotJson;
    try {
        read = TSurveyFileReader::ReadFile(path, contents, error, progress);
    } catch (const ESurveyFileError& e) {
        return Refuse(e.what());
    }
    RemoveStaleTemporaries(path);
    if (read != TSurveyFile::EParse::Done)
        return Refuse(error);
    TakeContents(contents, progress);
    return true;
}

void TSurveyData::TakeContents(TSurveyFileContents& contents, ILoadProgress* progress)
{
    // Read into an empty document, the document is the file: nothing to save.
    // The raw stations, most of a long survey, are digested as the file
    // holds them, which is what they write again, so they are not written
    // again after the load. The survey logs and the time/depth log, which a
    // read computes again in part (positions, entry numbers), count as they
    // then stand.
    const bool whole = !HasData();
    const std::size_t readRawStations = whole ? RawStationsDigest(contents) : 0;
    TakeFileContents(contents, progress);
    if (whole) {
        const std::uint64_t stamp = NextChangeStamp();
        TContentDigest digest;
        digest.rawStations = readRawStations;
        DigestBesideRawStations(digest);
        SetOnDisk(digest, stamp);
    }
}

void TSurveyData::RemoveStaleTemporaries(const std::string& path)
{
    if (const int removed = TSurveyFile::RemoveStaleTemporaries(path); removed > 0)
        log_.Info("Unfinished Saves Removed: " + std::to_string(removed) + " beside " + path, LogSource, __LINE__);
}

void TSurveyData::ClearLoadError()
{
    TMXLock lock(documentLock_);
    loadError_.clear();
}

bool TSurveyData::LoadFromBytes(const std::string& bytes, ILoadProgress* progress)
{
    ClearLoadError();
    TSurveyFileContents contents;
    std::string error;
    if (TSurveyFileReader::Read(bytes, contents, error, progress) != TSurveyFile::EParse::Done)
        return Refuse(error);
    TakeContents(contents, progress);
    return true;
}

const TJson& TSurveyData::RawStationsToAdd(const TJson& document, TJson& storage, std::size_t& skipped) const
{
    skipped = 0;
    const TJson* stored = JsonFindMember(RawStationsKey, &document);
    if (!stored || rawStations_->GetCount() == 0)
        return document;

    const std::unordered_set<std::string> keys = StationKeys(*rawStations_);

    storage = TJson::object();
    TJson& array = storage[RawStationsKey] = TJson::array();
    for (const TJson& element : *stored) {
        if (element.is_object() && keys.count(StationKey(TRawStation(element, 0))) != 0)
            ++skipped;
        else
            array.push_back(element);
    }
    if (skipped > 0)
        log_.Info("Raw Stations Already Loaded: " + std::to_string(skipped) + " Skipped", LogSource, __LINE__);
    return storage;
}

bool TSurveyData::ReadRawStations(const TJson& document,
                                  std::vector<std::map<std::int32_t, TRawStation>>* readApart)
{
    if (!JsonFindMember(RawStationsKey, &document) || rawStations_->GetCount() == 0)
        return rawStations_->ReadJson(document, {}, readApart);

    const std::unordered_set<std::string> keys = StationKeys(*rawStations_);
    std::size_t skipped = 0;
    const auto take = [&](const TRawStation& station) {
        if (keys.count(StationKey(station)) == 0)
            return true;
        ++skipped;
        return false;
    };
    const bool read = rawStations_->ReadJson(document, take, readApart);
    if (skipped > 0)
        log_.Info("Raw Stations Already Loaded: " + std::to_string(skipped) + " Skipped", LogSource, __LINE__);
    return read;
}

void TSurveyData::TakeFileContents(TSurveyFileContents& contents, ILoadProgress* progress)
{
    // A station's save asked for before goes to the file it was meant for,
    // before the file's settings (the survey name among them) come in.
    WaitForSaves();
    const TJson& document = contents.rest;
    if (progress)
        progress->Step(TakingLogsText, -1);
    if (!settings_.ReadJson(document)) {
        log_.Warn("Could Not Load Settings", LogSource, __LINE__);
        log_.Info(settings_.ReadJsonError(), LogSource, __LINE__);
    }

    const bool hadSurveyLogs = !surveyLogs_->IsEmpty();
    if (!surveyLogs_->ReadJson(&document, rawStations_->GetNextStationNumber(), &contents.logStations))
        log_.Warn("Could Not Load Survey Logs", LogSource, __LINE__);
    if (!hadSurveyLogs)
        ActivateSurveysOwnLog();
    UpdateSurveyLogDistances();

    {
        const TQVCalibration::TTemporaryScope swap(calibration_, document);
        if (!swap.Taken())
            log_.Warn("Could Not Load Calibration", LogSource, __LINE__);
    }

    // Loading a file twice must not list its measurements twice.
    if (progress)
        progress->Step(TakingStationsText, -1);
    if (!ReadRawStations(document, contents.rawStations ? &*contents.rawStations : nullptr))
        log_.Warn("Could Not Load Raw Stations", LogSource, __LINE__);

    if (!timeDepthLog_->ReadJson(document))
        log_.Warn("Could Not Load Memory Stations", LogSource, __LINE__);
}

void TSurveyData::ActivateSurveysOwnLog()
{
    // The file does not say which log was active; reading makes the first by
    // name active, which may be a neighbouring well's or a plan.
    const auto measured = [this](const std::string& name) {
        return surveyLogs_->HasSurveyLog(name) && !surveyLogs_->IsCollisionDetectSurvey(name) &&
               !surveyLogs_->IsProposedPlan(name);
    };
    const std::string surveyName = settings_.GetOptionSettings().GetSurveyName();
    if (measured(surveyName)) {
        surveyLogs_->SetActiveSurveyLog(surveyName);
        return;
    }
    std::vector<std::string> names;
    surveyLogs_->GetSurveyLogNames(names);
    for (const std::string& name : names) {
        if (measured(name)) {
            surveyLogs_->SetActiveSurveyLog(name);
            return;
        }
    }
}

bool TSurveyData::ImportFailed(const std::string& message, const std::string& logText)
{
    {
        TMXLock lock(documentLock_);
        loadError_ = message;
    }
    TUserResponse(MessageCaption, message, qvp::mb::Ok);
    log_.Error(logText, LogSource, __LINE__);
    return false;
}

bool TSurveyData::ImportFromFile(const std::string& path, bool replace)
{
    log_.Info("Importing File: " + path, LogSource, __LINE__);
    ClearLoadError();
    std::string bytes;
    try {
        bytes = TSurveyFile::ReadBytes(path);
    } catch (const ESurveyFileError& e) {
        return ImportFailed(e.what(), "Unable To Read Import File");
    }
    RemoveStaleTemporaries(path);
    TJson document;
    std::string error;
    const TSurveyFile::EParse parsed = TSurveyFile::Parse(bytes, document, error);
    if (parsed != TSurveyFile::EParse::Done) {
        return ImportFailed(parsed == TSurveyFile::EParse::NotJson
                                ? "Could not parse import file. Check file content is json."
                                : error,
                            "Unable To Parse Import File");
    }

    WaitForSaves();
    if (!settings_.ReadJson(document) || !settings_.GetSurveySettings().IsLatitudeSet())
        return ImportFailed("Error reading imported settings. You may need to set a latitude value.",
                            "Failed To Load Settings");

    bool calibrationTaken = false;
    bool reprocessed = false;
    std::size_t skipped = 0;
    bool allSkipped = false;
    // Replacing is reading the file into an emptied document: what it holds
    // is on disk, and the stations computed again count against the file's
    // (the stamp comes first, so their computing is not taken as saved).
    const std::uint64_t replaceStamp = NextChangeStamp();
    std::size_t fileRawStations = 0;
    if (replace) {
        TSurveyFileContents read;
        read.rest = std::move(document);
        fileRawStations = RawStationsDigest(read);
        document = std::move(read.rest);
    }
    {
        const TQVCalibration::TTemporaryScope swap(calibration_, document);
        calibrationTaken = swap.Taken();
        if (calibrationTaken) {
            // Dropped only now: a file refused above leaves the document as it was.
            if (replace) {
                log_.Info("Survey Data Replaced By " + path, LogSource, __LINE__);
                // Not ClearAll: the document lock comes before the processing lock held here.
                rawStations_->Clear();
                surveyLogs_->Clear();
                timeDepthLog_->Clear();
                if (!surveyLogs_->ReadJson(&document, rawStations_->GetNextStationNumber()))
                    log_.Warn("Could Not Load Survey Logs", LogSource, __LINE__);
                ActivateSurveysOwnLog();
                if (!timeDepthLog_->ReadJson(document))
                    log_.Warn("Could Not Load Memory Stations", LogSource, __LINE__);
            }
            TJson storage;
            const TJson& rawStations = RawStationsToAdd(document, storage, skipped);
            const TJson* left = JsonFindMember(RawStationsKey, &rawStations);
            allSkipped = skipped > 0 && left && left->empty();
            if (!allSkipped)
                reprocessed = rawStations_->ReprocessFromJson(rawStations);
        }
    }
    if (replace && calibrationTaken)
        UpdateSurveyLogDistances();
    if (!calibrationTaken)
        return ImportFailed("Could not load calibration.", "Could Not Load Calibration");
    if (skipped > 0) {
        // Stations already in the survey are not listed twice, and they keep
        // the values they have: say so, since an import is asked for to see
        // them computed again.
        const std::string message = std::to_string(skipped) +
                                    " raw stations of the import file are already in this survey and were not "
                                    "imported again. Clear the survey data to reprocess them.";
        if (allSkipped)
            return ImportFailed(message, "Raw Stations Already In Survey");
        TUserResponse(MessageCaption, message, qvp::mb::Ok);
        log_.Warn("Raw Stations Already In Survey: " + std::to_string(skipped), LogSource, __LINE__);
    }
    if (!reprocessed)
        return ImportFailed("Could not reprocess all raw stations.", "Could Not Reprocess Stations");
    if (replace) {
        TContentDigest digest;
        digest.rawStations = fileRawStations;
        DigestBesideRawStations(digest);
        SetOnDisk(digest, replaceStamp);
    }
    return true;
}

std::string TSurveyData::TimeDepthLogPath() const
{
    return settings_.GetOptionSettings().SurveyFilePathWithExtension(TimeDepthLogSuffix);
}

bool TSurveyData::ExportTimeDepthLog(const std::string& path)
{
    TJson document = TJson::object();
    timeDepthLog_->WriteJson(document);
    settings_.GetSurveySettings().WriteJson(document);
    settings_.GetOptionSettings().WriteJson(document);
    Write(path, document);
    return true;
}

std::int32_t TSurveyData::AddRawStation(const TGyroDataModel& model, std::int32_t measurementTime, double depth)
{
    TMXLock lock(documentLock_);
    rawStations_->AddStation(model, measurementTime, depth);
    return rawStations_->GetNextStationNumber() - 1;
}

bool TSurveyData::AddStationToSurveyLog(std::int32_t rawStationNumber)
{
    TRawStation station;
    if (!rawStations_->GetStation(rawStationNumber, station))
        return false;
    TMXLock lock(documentLock_);
    if (surveyLogs_->IsEmpty())
        surveyLogs_->AddSurveyLog(settings_.GetOptionSettings().GetSurveyName());
    return surveyLogs_->AddStationToActiveLog(station, station, station, station.GetRawPacketString());
}

int TSurveyData::AddAllStationsToSurveyLog()
{
    TRawStations::TStationMap stations;
    rawStations_->CopyStations(stations);
    // Per depth, walking up the numbers: a later finished reading takes the
    // place of an earlier one; an unfinished one only of another unfinished.
    std::map<int, const TRawStation*> chosen;
    for (const auto& [number, station] : stations) {
        if (!station.HasResult()) continue;
        const TRawStation*& best = chosen[DepthKey(station.GetDepth())];
        if (!best || Completeness(station.GetRawPacketString()).first >=
                         Completeness(best->GetRawPacketString()).first)
            best = &station;
    }
    TMXLock lock(documentLock_);
    if (surveyLogs_->IsEmpty())
        surveyLogs_->AddSurveyLog(settings_.GetOptionSettings().GetSurveyName());
    TSurveyLog held(0, "");
    surveyLogs_->CopyActiveSurveyLog(held);
    int added = 0;
    for (const auto& [key, station] : chosen) {
        const std::string packet = station->GetRawPacketString();
        TSurveyLogStation there;
        if (held.CopyStation(key, there) && !there.GetRawData().empty()) {
            // The reading already there (with its comment and overrides) stays,
            // and so does one more complete than this.
            if (there.GetRawData() == packet || Completeness(there.GetRawData()) > Completeness(packet)) continue;
        }
        if (surveyLogs_->AddStationToActiveLog(*station, *station, *station, packet)) ++added;
    }
    return added;
}

bool TSurveyData::AddTimeDepthEntry(std::int32_t timestamp, std::int32_t duration, double depth)
{
    TMXLock lock(documentLock_);
    return timeDepthLog_->AddEntry(timestamp, duration, depth);
}

bool TSurveyData::GetMemoryStation(std::int32_t timestamp, TMemoryStation& entry) const
{
    TMXLock lock(documentLock_);
    return timeDepthLog_->GetEntry(timestamp, entry);
}

bool TSurveyData::UseFullDataDump() const
{
    return settings_.GetSurveySettings().GetIgnoreTimeDepthLog() || timeDepthLog_->GetCount() < 1;
}

void TSurveyData::ShowStationOnCompass(std::int32_t rawStationNumber)
{
    rawStations_->ShowStationOnCompass(rawStationNumber);
}

void TSurveyData::UpdateSurveyLogDistances()
{
    TMXLock lock(documentLock_);
    surveyLogs_->UpdateDistances();
}

bool TSurveyData::ClearAll()
{
    // The stations saved as asked before the clear, not an empty survey in their place.
    WaitForSaves();
    TMXLock lock(documentLock_);
    rawStations_->Clear();
    surveyLogs_->Clear();
    timeDepthLog_->Clear();
    return true;
}

bool TSurveyData::HasData() const
{
    TMXLock lock(documentLock_);
    return rawStations_->GetCount() > 0 || !surveyLogs_->IsEmpty() || timeDepthLog_->GetCount() > 0;
}

void TSurveyData::SetBeforeReplaceHook(std::function<void()> hook)
{
    TMXLock lock(documentLock_);
    beforeReplace_ = std::move(hook);
}
