#include "core/DataModels/SurveyData.h"

#include <functional>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/DataModels/BackgroundSave.h"
#include "core/DataModels/DocumentDigest.h"
#include "core/DataModels/LoadProgress.h"
#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/RawStations.h"
#include "core/DataModels/StationSettingsAdapter.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TestingSettings.h"
#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/SurveyLogs.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/ChangeStamp.h"
#include "core/common/JsonText.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyFileLock.h"

namespace {

constexpr const char* LogSource = "DataModels\\SurveyDataModel";
constexpr const char* RawStationsKey = "Raw Stations";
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

// Each station's key, with its number.
std::unordered_map<std::string, std::int32_t> StationKeys(const TRawStations& set)
{
    TRawStations::TStationMap held;
    set.CopyStations(held);
    std::unordered_map<std::string, std::int32_t> keys;
    for (const auto& entry : held) keys.emplace(StationKey(entry.second), entry.first);
    return keys;
}

// A final packet that ran to its end (finished early included); a station
// without a packet (typed, imported) is no finished reading.
bool IsFinished(const std::string& packetText)
{
    if (packetText.empty()) return false;
    const TGyroDataModel packet(packetText);
    return packet.IsFinal() && !packet.HasFatalError() && !packet.IsMotionAbort();
}

// The settings a survey's file carries, as its raw stations are computed
// with them; the expert choices and the display are the program's.
class TWrittenStationSettings : public IStationSettings {
public:
    TWrittenStationSettings(const TJson& block, TSettingsManager& live) : live_(live)
    {
        survey_.ReadJson(&block);
        offsets_.ReadJson(&block);
    }
    TSurveySettings& GetSurveySettings() const override { return survey_; }
    TDisplaySettingsEx& GetDisplaySettings() const override { return live_.GetDisplaySettings(); }
    double GetInclinationOffset() const override { return offsets_.GetInclination().GetOffset(); }
    double GetAzimuthOffset() const override { return offsets_.GetAzimuth().GetOffset(); }
    double GetToolFaceOffset() const override { return offsets_.GetToolFace().GetOffset(); }
    bool UsePreferredAzimuth() const override
    {
        return live_.GetTestingSettings().AlwaysUsePreferredAzimuth() || survey_.IsHorizontal();
    }
    bool PreferredAzimuthFromLastStation() const override { return live_.PreferredAzimuthFromLastStation(); }
    double GetExpectedGt() const override { return live_.GetTestingSettings().GetExpectedGt(); }
    std::string ExpectedGtText() const override { return live_.GetTestingSettings().ExpectedGtText(); }

private:
    TSettingsManager& live_;
    mutable TSurveySettings survey_;
    mutable TOffsetSettings offsets_;
};

std::string Counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "the survey \"Well 7\" (1 raw station, 0 time/depth entries)"
std::string SurveyCounted(const std::string& name, std::size_t raw, std::size_t entries)
{
    return "the survey " + (name.empty() ? std::string("without a name") : "\"" + name + "\"") + " (" +
           Counted(raw, "raw station", "raw stations") + ", " +
           Counted(entries, "time/depth entry", "time/depth entries") + ")";
}

// What the survey file at `path` holds, as the question before replacing it names it.
std::string WhatTheFileHolds(const std::string& path)
{
    TSurveyFileContents contents;
    std::string error;
    TSurveyFile::EParse read = TSurveyFile::EParse::NotJson;
    try {
        read = TSurveyFileReader::ReadFile(path, contents, error);
    } catch (const ESurveyFileError& e) {
        error = e.what();
    }
    if (read != TSurveyFile::EParse::Done)
        return "It cannot be read as a survey file (" + error + "), so what it holds is not known.";
    std::size_t raw = 0;
    if (contents.rawStations) {
        for (const auto& block : *contents.rawStations) raw += block.size();
    } else if (const TJson* list = JsonFindMember(RawStationsKey, &contents.rest); list && list->is_array()) {
        raw = list->size();
    }
    const TJson* entries = JsonFindMember("Memory Stations", &contents.rest);
    return "It holds " +
           SurveyCounted(JsonReadString("Name", JsonFindMember("Settings", &contents.rest)), raw,
                         entries && entries->is_array() ? entries->size() : 0) +
           ", which this program did not read.";
}

}  // namespace

// The document's raw stations computed again with the settings a survey's
// file carries, when those are not the live settings they were computed with.
struct TSurveyData::TStationsForFile {
    TStationsForFile(const TJson& block, TSettingsManager& live, TQVCalibration& calibration, TLogFile& log)
        : settings(block, live), stations(settings, calibration, log)
    {
    }
    TWrittenStationSettings settings;
    TRawStations stations;
};

TSurveyData::TSurveyData(TSettingsManager& settings, TQVCalibration& calibration, TLogFile& log)
    : calibration_(calibration), log_(log), settings_(settings)
{
    stationSettings_ = std::make_unique<TStationSettingsAdapter>(settings_);
    rawStations_ = std::make_unique<TRawStations>(*stationSettings_, calibration_, log_);
    timeDepthLog_ = std::make_unique<TTimeDepthLog>();
    surveyLogs_ = std::make_unique<TSurveyLogs>();
    background_ = std::make_unique<TBackgroundSave>([this] { return SaveRequested(); },
                                                    [this](const std::string& why) { ReportSaveFailure(why); });
    settings_.GetOptionSettings().SetFileOwnership(&ownership_);
    ownership_.SetPresentParts([this] { return PresentParts(); });
}

TSurveyData::~TSurveyData()
{
    settings_.GetOptionSettings().SetFileOwnership(nullptr);
    ownership_.SetPresentParts({});
    // A station's save asked for before still reaches the disk.
    background_.reset();
    surveyLogs_.reset();
    timeDepthLog_.reset();
    rawStations_.reset();
}

void TSurveyData::WriteJson(TJson& document) const
{
    rawStations_->WriteJson(document);
    WriteJsonBesideRawStations(document, LiveSettingsBlock());
}

void TSurveyData::WriteJsonBesideRawStations(TJson& document, TJson settings) const
{
    surveyLogs_->WriteJson(document);
    timeDepthLog_->WriteJson(document);
    document["Settings"] = std::move(settings);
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

bool TSurveyData::SaveToFile(const std::string& path, EFileSettings settings, EChangedFile changed)
{
    // The operator is asked before any lock is taken (a question waits for
    // as long as the operator takes), about the file there then; the write
    // replaces only that file.
    std::optional<qvp::TSeenFiles::TIdentity> agreed;
    qvp::TSurveyFileLock::TClaim asking;
    if (changed == EChangedFile::Ask) {
        // The file as it was when asked about (taken first: a change after it is not agreed to).
        const std::optional<qvp::TSeenFiles::TIdentity> askedAbout = qvp::TSeenFiles::IdentityAt(path);
        const qvp::TSeenFiles::ESeen seen = qvp::TSeenFiles::Compare(path);
        if (seen == qvp::TSeenFiles::ESeen::Changed || seen == qvp::TSeenFiles::ESeen::NeverSeen) {
            // Held while asked: a file no save could write is refused before
            // any question, and no other save of it starts meanwhile.
            TSurveyFile::Claim(path, TSurveyFile::EShare::WithThisProcess, asking);
            // What would replace it is named when it came from elsewhere.
            const std::vector<TSurveyFileOwnership::TOther> others =
                ownership_.Judge(EWrite::OperatorSave, {path, {}, false}).others;
            const std::string name = settings == EFileSettings::HeldSurvey
                                         ? HeldSurveyWrittenAs()
                                         : settings_.GetOptionSettings().GetSurveyName();
            const std::string written = SurveyCounted(name, static_cast<std::size_t>(rawStations_->GetCount()),
                                                      static_cast<std::size_t>(timeDepthLog_->GetCount()));
            if (const std::string refusal = MayReplaceText(path, seen, changed, others, written); !refusal.empty())
                throw ESurveyFileKept(refusal);
            agreed = askedAbout;
        }
    }
    TMXLock saving(saveLock_);
    // Any change from here on is one the file may not have.
    const std::uint64_t stamp = NextChangeStamp();
    const std::uint64_t mark = ownership_.Mark();
    // The operator's own logs among them, which no record names yet.
    const std::set<TSurveyFileOwnership::TPart> present = PresentParts(false);
    // The raw stations, nearly all of a long survey, go to the file one by
    // one as they are written; the rest of the document is small.
    TJson live = LiveSettingsBlock();
    THeldSurveys::TFile file;
    bool liveSettings = true;
    {
        TMXLock lock(documentLock_);
        file = held_.FileFor(live, settings);
        HeldSettingsFollow(live);
        liveSettings = file.settings == live;
    }
    TJson rest = TJson::object();
    WriteJsonBesideRawStations(rest, std::move(file.settings));
    const std::string writtenAs = JsonReadString("Name", &rest["Settings"]);
    const std::unique_ptr<TStationsForFile> recomputed =
        file.recomputeStations ? StationsForFile(rest["Settings"]) : nullptr;
    const TRawStations& stations = recomputed ? recomputed->stations : *rawStations_;
    TDocumentDigest written;
    // Under the file's lock: the survey's saves leave a file another program
    // changed; the operator's replace only the file agreed to above.
    const TSurveyFile::TMayReplace mayReplace = [&path, &agreed, changed](qvp::TSeenFiles::ESeen seen) {
        if (changed == EChangedFile::Refuse) return MayReplaceText(path, seen, changed);
        if (agreed && qvp::TSeenFiles::IdentityAt(path) == agreed) return std::string();
        return "Not replaced: " + path + " was changed by another program while this program was saving it.";
    };
    TSurveyFile::Write(
        path, RawStationsKey,
        [&stations, &written](const TSurveyFile::TElementSink& sink) {
            stations.WriteJsonElements([&](const TJson& element) {
                written.AddWrittenRawStation(element);
                sink(element);
            });
        },
        // The survey's own file too: this program's survey shares its lock with its saves.
        rest, BeforeReplaceHook(), TSurveyFile::EShare::WithThisProcess, mayReplace);
    written.TakeWrittenRest(rest);
    SetOnDisk(written, stamp, path);
    ownership_.Wrote(path, mark, liveSettings, present, writtenAs);
    return true;
}

std::string TSurveyData::MayReplaceText(const std::string& path, qvp::TSeenFiles::ESeen seen, EChangedFile changed,
                                        const std::vector<TSurveyFileOwnership::TOther>& others,
                                        const std::string& written)
{
    const bool never = seen == qvp::TSeenFiles::ESeen::NeverSeen;
    if (changed == EChangedFile::Refuse) {
        // A file the survey never read: its start asked before it was replaced.
        if (never) return {};
        return TSurveyFileOwnership::ChangedElsewhereText(path);
    }
    const std::string what = never ? path + " already exists, and this program did not load or save it."
                                   : path +
                                         " was changed by another program since this program last loaded or "
                                         "saved it.";
    // Another survey's file, as like as not: what the save would lose and write is named.
    // What would replace it is said once: with where it came from, when that is elsewhere.
    const std::string from = others.empty() ? std::string() : TSurveyFileOwnership::OthersText(others);
    const std::string replacing =
        never && !written.empty()
            ? " " + WhatTheFileHolds(path) + " Saving replaces it with " + written + (from.empty() ? "" : ", from " + from) + "."
            : from.empty() ? std::string() : " It would be replaced by " + from + ".";
    if (TUserResponse().Ask(MessageCaption, what + replacing + "\n\nDo you want to replace it?",
                            qvp::mb::YesNo | qvp::mb::IconWarning | qvp::mb::DefaultButton2) == qvp::answer::Yes)
        return {};
    return "Not replaced: " + what;
}

std::unique_ptr<TSurveyData::TStationsForFile> TSurveyData::StationsForFile(const TJson& written) const
{
    // The settings were changed for the next survey since these stations were
    // computed: the file's stations agree with the settings it carries.
    auto recomputed = std::make_unique<TStationsForFile>(written, settings_, calibration_, log_);
    TJson held = TJson::object();
    rawStations_->WriteJson(held);
    if (!recomputed->stations.ReadJson(held) || !recomputed->stations.ReprocessAll())
        throw ESurveyFileError("The stations could not be computed again with the survey's own settings.");
    log_.Info("Raw Stations Computed With The Survey's Own Settings For Its File", LogSource, __LINE__);
    return recomputed;
}

void TSurveyData::SetOnDisk(const TDocumentDigest& digest, std::uint64_t stamp, const std::string& path)
{
    TMXLock lock(documentLock_);
    onDisk_ = digest;
    onDiskStamp_ = stamp;
    onDiskPath_ = path;
}

std::vector<std::string> TSurveyData::UnsavedParts() const
{
    if (!HasData())
        return {};
    std::optional<TDocumentDigest> onDisk;
    std::uint64_t stamp = 0;
    {
        TMXLock lock(documentLock_);
        onDisk = onDisk_;
        stamp = onDiskStamp_;
    }
    // Never written: whatever it holds.
    if (!onDisk) return HeldParts();
    return onDisk->UpdatedSince(stamp, *rawStations_, *surveyLogs_, *timeDepthLog_).PartsDifferentFrom(*onDisk);
}

std::vector<std::string> TSurveyData::HeldParts() const
{
    std::vector<std::string> parts;
    if (rawStations_->GetCount() > 0) parts.push_back(TDocumentDigest::RawStationsPart);
    if (!surveyLogs_->IsEmpty()) parts.push_back(TDocumentDigest::SurveyLogsPart);
    if (timeDepthLog_->GetCount() > 0) parts.push_back(TDocumentDigest::TimeDepthLogPart);
    return parts;
}

std::vector<std::string> TSurveyData::UnsavedParts(std::string& inNoFileBecause) const
{
    inNoFileBecause.clear();
    std::vector<std::string> unsaved = UnsavedParts();
    if (!unsaved.empty() || !HasData()) return unsaved;
    std::string path;
    {
        TMXLock lock(documentLock_);
        if (onDisk_) path = onDiskPath_;
    }
    if (path.empty()) return unsaved;
    // Saved is no comfort once the file it was saved into or read from is
    // gone or another program put something else there.
    switch (qvp::TSeenFiles::Compare(path)) {
        case qvp::TSeenFiles::ESeen::Missing: inNoFileBecause = path + " is not there any more"; break;
        case qvp::TSeenFiles::ESeen::Changed:
            inNoFileBecause = path + " was changed by another program since this program last loaded or saved it";
            break;
        case qvp::TSeenFiles::ESeen::AsSeen:
        case qvp::TSeenFiles::ESeen::NeverSeen: return unsaved;
    }
    return HeldParts();
}

bool TSurveyData::SaveToSurveyFile()
{
    std::string refusal;
    return SaveToSurveyFile(refusal);
}

bool TSurveyData::SaveToSurveyFile(std::string& refusal)
{
    const TOptionSettings& options = settings_.GetOptionSettings();
    if (options.GetSurveyName().empty() || options.GetSurveyDataDirectory().empty()) {
        // Never a nameless ".qvd": the stations stay in the document until a name is set.
        log_.Error("Survey File Not Saved: No Survey Name", LogSource, __LINE__);
        refusal = "No survey name is set.";
        return false;
    }
    const std::string path = options.SurveyFilePath();
    // The lock file goes beside the survey file.
    TSurveyFile::CreateFolderOf(path);
    std::string holder, reason;
    switch (qvp::TSurveyFileLock::Process().Claim(path, holder, reason)) {
    case qvp::TSurveyFileLock::EClaim::Held: break;
    case qvp::TSurveyFileLock::EClaim::HeldElsewhere:
    case qvp::TSurveyFileLock::EClaim::HeldHere:
    case qvp::TSurveyFileLock::EClaim::SavingHere:
        log_.Error("Survey File Not Saved: " + path + " is being written by " + holder, LogSource, __LINE__);
        refusal = path + " is being written by " + holder + ".";
        return false;
    case qvp::TSurveyFileLock::EClaim::Failed:
        log_.Error("Survey File Not Saved: " + path + " cannot be locked: " + reason, LogSource, __LINE__);
        refusal = path + " cannot be locked for writing: " + reason + ".";
        return false;
    }
    if (const TSurveyFileOwnership::TVerdict verdict = JudgeWrite(EWrite::SurveySave, path);
        !verdict.leftBecause.empty()) {
        log_.Error("Survey File Not Saved: " + verdict.leftBecause, LogSource, __LINE__);
        refusal = verdict.leftBecause;
        return false;
    }
    if (!SaveToFile(path, EFileSettings::Live, EChangedFile::Refuse)) return false;
    ownership_.SurveySaved(path);
    // Saved at every change: the log names each file once, where it really is.
    TMXLock saving(saveLock_);
    if (loggedSurveyFile_ != path) {
        loggedSurveyFile_ = path;
        log_.Info("Survey File Saved: " + path, LogSource, __LINE__);
    }
    return true;
}

std::string TSurveyData::HeldSurveyWrittenAs() const
{
    std::string name = settings_.GetOptionSettings().GetSurveyName();
    TMXLock lock(documentLock_);
    return held_.Names().empty() ? name : held_.Names().back();
}

void TSurveyData::HeldSettingsFollow(const TJson& live) { ownership_.HeldSettingsLive(held_.Settings() == live); }

TSurveyFileOwnership::TVerdict TSurveyData::JudgeWrite(EWrite write, const std::string& path) const
{
    TSurveyFileOwnership::TTarget target;
    target.path = path;
    target.lockedForSurvey = !path.empty() && qvp::TSurveyFileLock::Process().Holds(path);
    target.surveyWritten = settings_.GetOptionSettings().GetSurveyName();
    if (write == EWrite::SaveBeforeNextSurvey) {
        const TJson live = LiveSettingsBlock();
        // The save before the next survey writes the last survey held under its own name.
        TMXLock lock(documentLock_);
        if (!held_.Names().empty()) {
            target.surveyWritten = held_.Names().back();
            // With that survey's own settings, as THeldSurveys::FileFor gives them.
            target.heldSettings = JsonReadString("Name", &live) != target.surveyWritten &&
                                  held_.Settings().is_object() && held_.Settings() != live;
        }
    }
    return ownership_.Judge(write, target);
}

std::string TSurveyData::RemoveWhatIsNotOf(const std::string& path, bool download)
{
    using EPart = TSurveyFileOwnership::EPart;
    WaitForSaves();
    const std::string survey = settings_.GetOptionSettings().GetSurveyName();
    const TSurveyFileOwnership::TVerdict verdict = ownership_.Judge(EWrite::SurveySave, {path, survey, false});
    std::vector<TSurveyFileOwnership::TPart> parts = ownership_.NotOf(path, survey);
    if (download && !survey.empty()) {
        // Without them the download would store its readings at depths of its own making.
        std::erase_if(parts, [&](const TSurveyFileOwnership::TPart& part) {
            return part.first == EPart::TimeDepthEntry && ownership_.HasSourceOfSurvey(part.first, part.second, survey);
        });
    }
    if (parts.empty()) return {};
    const std::string removed = TSurveyFileOwnership::OthersText(
        TSurveyFileOwnership::Removable(verdict.others, download ? survey : std::string()));
    std::size_t held = 0;
    for (const auto& part : PresentParts()) held += part.first != EPart::Settings ? 1 : 0;
    if (parts.size() >= held) {
        // All of it: cleared as Clear All clears, the numbers starting again.
        ClearAll();
        log_.Info("Survey Data Removed: " + removed, LogSource, __LINE__);
        return removed;
    }
    {
        TMXLock lock(documentLock_);
        for (const auto& [part, key] : parts) {
            switch (part) {
                case TSurveyFileOwnership::EPart::RawStation: rawStations_->RemoveStation(std::stoi(key)); break;
                case TSurveyFileOwnership::EPart::TimeDepthEntry: timeDepthLog_->RemoveEntry(std::stoi(key)); break;
                case TSurveyFileOwnership::EPart::SurveyLog: surveyLogs_->DeleteSurveyLog(key); break;
                case TSurveyFileOwnership::EPart::Settings: break;
            }
            ownership_.Dropped(part, key);
        }
        if (!HoldsStations()) held_.Clear();
    }
    // What the files removed from hold is not all of them any more.
    ownership_.NoneWholeBut(path);
    UpdateSurveyLogDistances();
    log_.Info("Survey Data Removed: " + removed, LogSource, __LINE__);
    return removed;
}

TSurveyFileOwnership::TSource TSurveyData::MeasuredSource() const
{
    const TOptionSettings& options = settings_.GetOptionSettings();
    const std::string name = options.GetSurveyName();
    return {TSurveyFileOwnership::TSource::EKind::Measured, name.empty() ? std::string() : options.SurveyFilePath(),
            name};
}

std::set<TSurveyFileOwnership::TPart> TSurveyData::PresentParts(bool withRawStations) const
{
    using EPart = TSurveyFileOwnership::EPart;
    std::set<TSurveyFileOwnership::TPart> parts;
    std::vector<std::int32_t> numbers;
    std::int32_t count = 0;
    std::uint64_t edits = 0;
    if (withRawStations) rawStations_->StationNumbersAfter(0, numbers, count, edits);
    for (std::int32_t number : numbers) parts.emplace(EPart::RawStation, std::to_string(number));
    std::vector<std::int32_t> timestamps;
    timeDepthLog_->GetTimestamps(timestamps);
    for (std::int32_t timestamp : timestamps) parts.emplace(EPart::TimeDepthEntry, std::to_string(timestamp));
    std::vector<std::string> names;
    surveyLogs_->GetSurveyLogNames(names);
    for (const std::string& name : names) parts.emplace(EPart::SurveyLog, name);
    return parts;
}

std::int32_t TSurveyData::FirstNewStationNumber() const
{
    // Read into an empty set, stations keep the numbers stored, whatever they are.
    return rawStations_->GetCount() == 0 ? std::numeric_limits<std::int32_t>::min() + 1
                                         : rawStations_->GetNextStationNumber();
}

void TSurveyData::TookRawStationsFrom(std::int32_t first, const TSurveyFileOwnership::TSource& source)
{
    std::vector<std::int32_t> numbers;
    std::int32_t count = 0;
    std::uint64_t edits = 0;
    rawStations_->StationNumbersAfter(first - 1, numbers, count, edits);
    for (std::int32_t number : numbers)
        ownership_.TookNew(TSurveyFileOwnership::EPart::RawStation, std::to_string(number), source);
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
        // A refused save is a failed one: the operator hears of it.
        if (std::string refusal; !SaveToSurveyFile(refusal)) return refusal;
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
    const std::optional<qvp::TSeenFiles::TIdentity> opened = qvp::TSeenFiles::IdentityAt(path);
    try {
        read = TSurveyFileReader::ReadFile(path, contents, error, progress);
    } catch (const ESurveyFileError& e) {
        return Refuse(e.what());
    }
    RemoveStaleTemporaries(path);
    if (read != TSurveyFile::EParse::Done)
        return Refuse(error);
    const bool whole = TakeContents(contents, progress, path);
    // The file read, unless it changed while it was read: a save asks before it replaces another.
    if (opened && qvp::TSeenFiles::IdentityAt(path) == opened) {
        qvp::TSeenFiles::Note(path, opened);
        if (whole) ownership_.TookWholeFile(path);
        else ownership_.NotWhole(path);
    } else {
        ownership_.NotWhole(path);
    }
    return true;
}

bool TSurveyData::TakeContents(TSurveyFileContents& contents, ILoadProgress* progress, const std::string& path)
{
    // Read into an empty document, the document is the file: nothing to save.
    // The raw stations, most of a long survey, are digested as the file
    // holds them, which is what they write again, so they are not written
    // again after the load. The survey logs and the time/depth log, which a
    // read computes again in part (positions, entry numbers), count as they
    // then stand.
    const bool whole = !HasData();
    const bool alone = !HoldsStations();
    TDocumentDigest read;
    if (whole) read.TakeReadRawStations(contents);
    using EPart = TSurveyFileOwnership::EPart;
    const TJson* fileSettings = JsonFindMember("Settings", &contents.rest);
    const TSurveyFileOwnership::TSource source{TSurveyFileOwnership::TSource::EKind::Read, path,
                                               fileSettings ? JsonReadString("Name", fileSettings) : std::string()};
    // What of the file the document held already: the same part, or one it shadows.
    bool shadowed = false;
    // An entry held keeps its own; a log of the same name takes the file's stations too.
    const auto heldBefore = [&](EPart part, const std::string& key, bool held) {
        if (!held) return ownership_.TookNew(part, key, source);
        const bool same = ownership_.IsOf(part, key, path);
        shadowed = shadowed || !same;
        if (same || part == EPart::SurveyLog) ownership_.Took(part, key, source);
    };
    std::set<std::string> entriesBefore, logsBefore;
    for (const auto& [part, key] : PresentParts()) {
        if (part == EPart::TimeDepthEntry) entriesBefore.insert(key);
        if (part == EPart::SurveyLog) logsBefore.insert(key);
    }
    std::vector<std::string> fileEntries, fileLogs;
    if (const TJson* entries = JsonFindMember("Memory Stations", &contents.rest); entries && entries->is_array())
        for (const TJson& entry : *entries)
            if (entry.is_object()) fileEntries.push_back(std::to_string(JsonReadTruncatedInt("Timestamp", &entry)));
    if (const TJson* logs = JsonFindMember("Survey Logs", &contents.rest); logs && logs->is_object())
        for (const auto& item : logs->items()) fileLogs.push_back(item.key());
    const std::int32_t firstNew = FirstNewStationNumber();
    std::vector<std::int32_t> matched;
    const bool settingsTaken = TakeFileContents(contents, progress, &matched);
    TookRawStationsFrom(firstNew, source);
    for (std::int32_t number : matched) ownership_.Took(EPart::RawStation, std::to_string(number), source);
    for (const std::string& key : fileEntries) heldBefore(EPart::TimeDepthEntry, key, entriesBefore.count(key) > 0);
    for (const std::string& name : fileLogs) heldBefore(EPart::SurveyLog, name, logsBefore.count(name) > 0);
    // The file's settings came with it, its survey name among them.
    if (settingsTaken) ownership_.SettingsFrom(source);
    else shadowed = true;
    {
        TJson settings = LiveSettingsBlock();
        TMXLock lock(documentLock_);
        held_.TookStations(settings, alone);
        HeldSettingsFollow(settings);
    }
    if (whole) {
        const std::uint64_t stamp = NextChangeStamp();
        read.TakeBesideRawStations(*surveyLogs_, *timeDepthLog_);
        SetOnDisk(read, stamp, path);
    }
    return !shadowed;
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
    loadSkipped_ = 0;
}

bool TSurveyData::LoadFromBytes(const std::string& bytes, ILoadProgress* progress)
{
    ClearLoadError();
    TSurveyFileContents contents;
    std::string error;
    if (TSurveyFileReader::Read(bytes, contents, error, progress) != TSurveyFile::EParse::Done)
        return Refuse(error);
    (void)TakeContents(contents, progress, "");
    return true;
}

const TJson& TSurveyData::RawStationsToAdd(const TJson& document, TJson& storage, std::size_t& skipped,
                                           std::vector<std::int32_t>* matched) const
{
    skipped = 0;
    const TJson* stored = JsonFindMember(RawStationsKey, &document);
    if (!stored || rawStations_->GetCount() == 0)
        return document;

    const std::unordered_map<std::string, std::int32_t> keys = StationKeys(*rawStations_);

    storage = TJson::object();
    TJson& array = storage[RawStationsKey] = TJson::array();
    for (const TJson& element : *stored) {
        if (const auto found = element.is_object() ? keys.find(StationKey(TRawStation(element, 0))) : keys.end();
            found != keys.end()) {
            ++skipped;
            if (matched) matched->push_back(found->second);
        } else array.push_back(element);
    }
    if (skipped > 0)
        log_.Info("Raw Stations Already Loaded: " + std::to_string(skipped) + " Skipped", LogSource, __LINE__);
    return storage;
}

bool TSurveyData::ReadRawStations(const TJson& document, std::vector<std::map<std::int32_t, TRawStation>>* readApart,
                                  std::vector<std::int32_t>* matched)
{
    if (!JsonFindMember(RawStationsKey, &document) || rawStations_->GetCount() == 0)
        return rawStations_->ReadJson(document, {}, readApart);

    const std::unordered_map<std::string, std::int32_t> keys = StationKeys(*rawStations_);
    std::size_t skipped = 0;
    const auto take = [&](const TRawStation& station) {
        const auto found = keys.find(StationKey(station));
        if (found == keys.end()) return true;
        ++skipped;
        if (matched) matched->push_back(found->second);
        return false;
    };
    const bool read = rawStations_->ReadJson(document, take, readApart);
    loadSkipped_ = skipped;
    if (skipped > 0)
        log_.Info("Raw Stations Already Loaded: " + std::to_string(skipped) + " Skipped", LogSource, __LINE__);
    return read;
}

bool TSurveyData::TakeFileContents(TSurveyFileContents& contents, ILoadProgress* progress,
                                   std::vector<std::int32_t>* matched)
{
    // A station's save asked for before goes to the file it was meant for,
    // before the file's settings (the survey name among them) come in.
    WaitForSaves();
    const TJson& document = contents.rest;
    if (progress)
        progress->Step(TakingLogsText, -1);
    const bool settingsTaken = settings_.ReadJson(document);
    if (!settingsTaken) {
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
    if (!ReadRawStations(document, contents.rawStations ? &*contents.rawStations : nullptr, matched))
        log_.Warn("Could Not Load Raw Stations", LogSource, __LINE__);

    if (!timeDepthLog_->ReadJson(document))
        log_.Warn("Could Not Load Memory Stations", LogSource, __LINE__);
    return settingsTaken;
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
    const std::optional<qvp::TSeenFiles::TIdentity> opened = qvp::TSeenFiles::IdentityAt(path);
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
    // Whatever refuses the file is found before anything is taken: a file
    // refused leaves the settings, the document and the surveys held as they
    // were, and the save offered before the next survey writes that survey.
    constexpr const char* SettingsRefused = "Error reading imported settings. You may need to set a latitude value.";
    if (!settings_.ReadJsonRefusal(document, true).empty())
        return ImportFailed(SettingsRefused, "Failed To Load Settings");

    enum class ERefused { Nothing, Settings, Calibration, NoRawStations, AllHeld };
    ERefused refused = ERefused::Nothing;
    std::size_t skipped = 0;
    // Replacing is reading the file into an emptied document: what it holds
    // is on disk, and the stations computed again count against the file's
    // (the stamp comes first, so their computing is not taken as saved).
    const std::uint64_t replaceStamp = NextChangeStamp();
    const bool alone = replace || !HoldsStations();
    const std::int32_t firstNew = FirstNewStationNumber();
    TDocumentDigest fileDigest;
    if (replace) {
        TSurveyFileContents read;
        read.rest = std::move(document);
        fileDigest.TakeReadRawStations(read);
        document = std::move(read.rest);
    }
    {
        const TQVCalibration::TTemporaryScope swap(calibration_, document);
        TJson storage;
        // Replacing, nothing held is left to skip.
        const TJson& rawStations = replace || !swap.Taken() ? document : RawStationsToAdd(document, storage, skipped);
        const TJson* left = JsonFindMember(RawStationsKey, &rawStations);
        refused = [&] {
            if (!swap.Taken()) return ERefused::Calibration;
            if (skipped > 0 && left && left->empty()) return ERefused::AllHeld;
            // The one reason ReprocessFromJson fails.
            if (!left) return ERefused::NoRawStations;
            // Taken last: the settings are read only into a survey that takes the file.
            return settings_.ReadJson(document) ? ERefused::Nothing : ERefused::Settings;
        }();
        if (refused == ERefused::Nothing) {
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
            rawStations_->ReprocessFromJson(rawStations);
        }
    }
    // Stations already in the survey are not listed twice, and they keep
    // the values they have: say so, since an import is asked for to see
    // them computed again.
    const std::string alreadyHeld = std::to_string(skipped) +
                                    " raw stations of the import file are already in this survey and were not "
                                    "imported again. Clear the survey data to reprocess them.";
    switch (refused) {
        case ERefused::Nothing: break;
        case ERefused::Settings: return ImportFailed(SettingsRefused, "Failed To Load Settings");
        case ERefused::Calibration: return ImportFailed("Could not load calibration.", "Could Not Load Calibration");
        case ERefused::NoRawStations:
            return ImportFailed("Could not reprocess all raw stations.", "Could Not Reprocess Stations");
        case ERefused::AllHeld: return ImportFailed(alreadyHeld, "Raw Stations Already In Survey");
    }
    if (replace) UpdateSurveyLogDistances();
    loadSkipped_ = skipped;
    if (skipped > 0) {
        TUserResponse(MessageCaption, alreadyHeld, qvp::mb::Ok);
        log_.Warn("Raw Stations Already In Survey: " + std::to_string(skipped), LogSource, __LINE__);
    }
    // Replaced by the whole file, unchanged while it was read: what the data
    // holds is that file's, as a load into empty data reads it.
    const bool readWhole = replace && opened && qvp::TSeenFiles::IdentityAt(path) == opened;
    const TSurveyFileOwnership::TSource source{
        readWhole ? TSurveyFileOwnership::TSource::EKind::Read : TSurveyFileOwnership::TSource::EKind::Imported, path,
        settings_.GetOptionSettings().GetSurveyName()};
    if (replace) {
        fileDigest.TakeBesideRawStations(*surveyLogs_, *timeDepthLog_);
        SetOnDisk(fileDigest, replaceStamp, path);
        // Everything held now came from the file, computed again.
        ownership_.DroppedAll();
        for (const auto& [part, key] : PresentParts())
            if (part != TSurveyFileOwnership::EPart::RawStation) ownership_.TookNew(part, key, source);
        TookRawStationsFrom(std::numeric_limits<std::int32_t>::min() + 1, source);
        // The whole file read, as a load reads it: saving it back is not
        // replacing a file this program never saw.
        if (readWhole) {
            qvp::TSeenFiles::Note(path, opened);
            ownership_.TookWholeFile(path);
        }
    } else {
        TookRawStationsFrom(firstNew, source);
    }
    ownership_.SettingsFrom(source);
    TJson settings = LiveSettingsBlock();
    TMXLock lock(documentLock_);
    held_.TookStations(settings, alone);
    HeldSettingsFollow(settings);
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
    // The survey's memory log carries its own entries only: another survey's,
    // loaded beside them, stay in its own file.
    const TOptionSettings& options = settings_.GetOptionSettings();
    const std::string survey = options.GetSurveyName();
    const std::string surveyPath = survey.empty() ? std::string() : options.SurveyFilePath();
    TJson own = TJson::array();
    for (TJson& entry : document["Memory Stations"])
        if (ownership_.IsOfSurvey(TSurveyFileOwnership::EPart::TimeDepthEntry,
                                  std::to_string(JsonReadTruncatedInt("Timestamp", &entry)), surveyPath, survey))
            own.push_back(std::move(entry));
    document["Memory Stations"] = std::move(own);
    settings_.GetSurveySettings().WriteJson(document);
    settings_.GetOptionSettings().WriteJson(document);
    Write(path, document);
    return true;
}

std::int32_t TSurveyData::AddRawStation(const TGyroDataModel& model, std::int32_t measurementTime, double depth)
{
    TJson settings = LiveSettingsBlock();
    const TSurveyFileOwnership::TSource source = MeasuredSource();
    std::int32_t number = 0;
    {
        TMXLock lock(documentLock_);
        held_.TookStations(settings, !HoldsStations());
        HeldSettingsFollow(settings);
        rawStations_->AddStation(model, measurementTime, depth);
        number = rawStations_->GetNextStationNumber() - 1;
    }
    // Computed with the live settings: the survey measuring takes them as its own.
    ownership_.TookNew(TSurveyFileOwnership::EPart::RawStation, std::to_string(number), source);
    ownership_.Took(TSurveyFileOwnership::EPart::Settings, "", source);
    return number;
}

bool TSurveyData::AddStationToSurveyLog(std::int32_t rawStationNumber)
{
    TRawStation station;
    if (!rawStations_->GetStation(rawStationNumber, station))
        return false;
    TMXLock lock(documentLock_);
    if (surveyLogs_->IsEmpty()) TookNewSurveyLog();
    return surveyLogs_->AddStationToActiveLog(station, station, station, station.GetRawPacketString());
}

void TSurveyData::TookNewSurveyLog()
{
    const std::string name = settings_.GetOptionSettings().GetSurveyName();
    surveyLogs_->AddSurveyLog(name);
    ownership_.TookNew(TSurveyFileOwnership::EPart::SurveyLog, name, MeasuredSource());
}

TSurveyData::TAddAllOutcome TSurveyData::AddAllStationsToSurveyLog()
{
    TRawStations::TStationMap stations;
    rawStations_->CopyStations(stations);
    // Per depth, walking up the numbers: a finished reading above an
    // unfinished one, and of two alike the newer.
    std::map<int, const TRawStation*> chosen;
    for (const auto& [number, station] : stations) {
        if (!station.HasResult()) continue;
        const TRawStation*& best = chosen[DepthKey(station.GetDepth())];
        if (!best || IsFinished(station.GetRawPacketString()) >= IsFinished(best->GetRawPacketString()))
            best = &station;
    }
    TMXLock lock(documentLock_);
    if (surveyLogs_->IsEmpty()) TookNewSurveyLog();
    TSurveyLog held(0, "");
    surveyLogs_->CopyActiveSurveyLog(held);
    TAddAllOutcome outcome;
    for (const auto& [key, station] : chosen) {
        const std::string packet = station->GetRawPacketString();
        TStationOrientation orientation(*station);
        std::string comment;
        TSurveyLogStation there;
        const bool holds = held.CopyStation(key, there);
        const bool upgrade =
            holds && !there.GetRawData().empty() && !IsFinished(there.GetRawData()) && IsFinished(packet);
        if (holds && !upgrade) {
            // What the operator put there stays: a reading they chose, a typed
            // or imported station, an unfinished reading no finished one beats.
            if (there.GetRawData() != packet) ++outcome.Kept;
            continue;
        }
        if (upgrade) {
            comment = there.GetComment();
            if (there.IsManualAzimuthSet()) orientation.SetManualAzimuth(there.GetManualAzimuth());
            if (there.IsManualInclinationSet()) orientation.SetManualInclination(there.GetManualInclination());
        }
        if (!surveyLogs_->AddStationToActiveLog(orientation, *station, *station, packet)) continue;
        if (!comment.empty()) surveyLogs_->SetComment(key, comment);
        ++(upgrade ? outcome.Upgraded : outcome.Added);
    }
    return outcome;
}

bool TSurveyData::AddTimeDepthEntry(std::int32_t timestamp, std::int32_t duration, double depth)
{
    TJson settings = LiveSettingsBlock();
    const TSurveyFileOwnership::TSource source = MeasuredSource();
    {
        TMXLock lock(documentLock_);
        held_.TookStations(settings, !HoldsStations());
        HeldSettingsFollow(settings);
        if (!timeDepthLog_->AddEntry(timestamp, duration, depth)) return false;
    }
    ownership_.TookNew(TSurveyFileOwnership::EPart::TimeDepthEntry, std::to_string(timestamp), source);
    ownership_.Took(TSurveyFileOwnership::EPart::Settings, "", source);
    return true;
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
    held_.Clear();
    ownership_.DroppedAll();
    return true;
}

bool TSurveyData::HasData() const
{
    TMXLock lock(documentLock_);
    return rawStations_->GetCount() > 0 || !surveyLogs_->IsEmpty() || timeDepthLog_->GetCount() > 0;
}

bool TSurveyData::HoldsAnotherSurvey(const std::string& surveyName, std::vector<std::string>& held) const
{
    const TSurveyFileOwnership::TVerdict verdict = ownership_.Judge(EWrite::SurveySave, {"", surveyName, false});
    held = verdict.surveys;
    return verdict.holdsOtherSurveys;
}

void TSurveyData::ReapplySettings()
{
    rawStations_->ReprocessAll();
    TJson settings = LiveSettingsBlock();
    TMXLock lock(documentLock_);
    held_.SettingsSet(settings);
    HeldSettingsFollow(settings);
}

TJson TSurveyData::LiveSettingsBlock() const
{
    TJson document = TJson::object();
    settings_.WriteJson(document);
    return std::move(document["Settings"]);
}

bool TSurveyData::HoldsStations() const
{
    TMXLock lock(documentLock_);
    return rawStations_->GetCount() > 0 || timeDepthLog_->GetCount() > 0;
}

void TSurveyData::SetBeforeReplaceHook(std::function<void()> hook)
{
    TMXLock lock(documentLock_);
    beforeReplace_ = std::move(hook);
}
