/*
 * Lists the entries of a time/depth log in a grid, lets the operator edit them in place, and saves
 * the log to a file or loads entries from one. An entry is known by its timestamp throughout:
 * UpdateGrid copies the log, maps each row to a timestamp, and WriteRow, GetEditText and
 * ValidateCell go from the row back to the entry. Cell edits go to the log, not to the copy.
 * Saving compares the new document with the file already at the path and asks before more than a
 * log, or another survey's log, is replaced. Loading tells a plain log, whose settings may be
 * taken too, from a survey data file, which gives its entries alone and has them recorded as read
 * from it.
 */
#include "gui/Presenters/MemoryGridPresenter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <numbers>
#include <optional>
#include <vector>

#include <QBrush>

#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/TimeDepthLog.h"
#include "core/Logging/LogManager.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveyFileOwnership.h"
#include "core/Settings/SurveySettings.h"
#include "core/Stations/LocalTimeOffset.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/Convert.h"
#include "gui/QtPlatform/ActionBinding.h"
#include "gui/QtPlatform/Colours.h"
#include "platform/Clock.h"
#include "platform/MessageBoxCodes.h"
#include "platform/Regional.h"
#include "platform/SeenFiles.h"

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
constexpr const char* MessageCaption = "Time/Depth Log";
// SaveFile writes the entries under this key and LoadFile refuses a file without an array there,
// so another text here would shut out the logs saved before.
constexpr const char* MemoryStationsKey = "Memory Stations";

const std::vector<std::string>& MemoryTitles()
{
    static const std::vector<std::string> titles = {"Date",        "Time",         "Duration",
                                                    "Depth",       "Station Type", "Stations Found"};
    return titles;
}

// Division rounded down, where C++ rounds towards zero: -1 / 86400 is 0 with a remainder of -1,
// the signs differ, and the result is -1. Without this a time before 1970 would fall into the
// wrong day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Seconds since midnight, from 0 to 86399 for negative times too: -1 gives -1 + 86400 = 86399,
// which is 23:59:59.
std::int64_t TimeOfDay(std::int64_t seconds) { return seconds - FloorDiv(seconds, SecondsPerDay) * SecondsPerDay; }

// A settings pair of a ".tdlg" file as the operator reads it.
std::string AngleText(const std::string& radiansText)
{
    double radians = 0;
    // A text that is no number and a value at or above the not-set mark read the same to the
    // operator. Anything else is turned into degrees with two decimals: 1.5707963 reads as 90.00.
    if (!qvp::TryParseDouble(radiansText, radians) || radians >= NotSetAngle) return "Not Set";
    return FloatFixedText(radians * 180.0 / std::numbers::pi, 2, 8);
}

}  // namespace

TMemoryGridPresenter::TMemoryGridPresenter(TDataGrid* grid, TTimeDepthLog& log, TSettingsManager& settings,
                                           TSurveyFileOwnership& ownership, TLogFile& softwareLog)
        : TGridPresenter(grid), log_(log), settings_(settings), ownership_(ownership), softwareLog_(softwareLog)
{
    Headers = MemoryTitles();
    SetupGrid();
}

// Breaks the seconds down without any zone shift, so callers subtract the entry's offset first.
// 3661 gives "1970-01-01T01:01:01". The result is empty when the time cannot be broken down or
// written.
std::string TMemoryGridPresenter::EditText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts)) return {};
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts) ? std::string(text) : std::string();
}

// Reads back exactly the form EditText writes. On failure the caller must not use seconds, which
// may have been set already.
bool TMemoryGridPresenter::ParseEditText(const std::string& text, std::int64_t& seconds)
{
    std::tm parts{};
    // Catches anything after the seconds: a trailing character makes a seventh conversion, and the
    // count is then no longer six.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &tail) != 6)
        return false;
    // std::tm counts years from 1900 and months from 0.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    seconds = static_cast<std::int64_t>(timegm(&parts));
    // timegm carries impossible dates over, 30 February becoming a day in March, so the text
    // written back differs and is refused. Missing leading zeros are refused the same way.
    return EditText(seconds) == text;  // no 30 February
}

// The actions are kept as well as bound, because UpdateMenuItems enables and disables them as the
// log fills and empties.
void TMemoryGridPresenter::BindStationActions(QAction* add, QAction* remove, QAction* load, QAction* save)
{
    addAction_ = add;
    removeAction_ = remove;
    loadAction_ = load;
    saveAction_ = save;
    BindActionTo(add, "&Add Station", &context_, [this] { AddStation(); });
    BindActionTo(remove, "&Remove Station", &context_, [this] { RemoveStation(); });
    BindActionTo(load, "&Load Log", &context_, [this] { LoadLog(); });
    BindActionTo(save, "&Save Log", &context_, [this] { SaveLog(); });
    UpdateMenuItems();  // enabled as the log stands, before the next refresh
}

// With no depth source set, the entry goes in at a depth of 0.0.
void TMemoryGridPresenter::AddStation()
{
    // Where the tool is now, as a memory station taken by hand is.
    log_.AddEntry(static_cast<std::int32_t>(qvp::UnixNow()), 0, currentDepth_ ? currentDepth_() : 0.0);
    Refresh(false);
}

void TMemoryGridPresenter::RemoveStation()
{
    // The current item is a timestamp, not a row number, since that is what UpdateGrid puts in the
    // row map; -1 means no entry is selected.
    const int timestamp = CurrentItemIndex();
    if (timestamp != -1) log_.RemoveEntry(timestamp);
    Refresh(false);
}

void TMemoryGridPresenter::SaveLog()
{
    TUserResponse ask;
    // The dialog asks about any existing file; SaveFile asks again, in more detail, only when more
    // than this survey's own log would be lost.
    if (!ask.AskSaveFile("Save Time/Depth Log", FileFilter, "tdlg", TUserResponse::EExisting::Ask)) return;
    SaveFile(ask.FileName);
    Refresh(false);
}

// Takes the document, notes the file's identity, asks if needed, then writes. False means nothing
// was saved, either because the operator declined or because the write failed.
bool TMemoryGridPresenter::SaveFile(const std::string& path)
{
    // Built once, so that the question and the write are about the same content even if the log
    // changes while the operator decides.
    const TJson document = LogDocument();
    // The file as it was when judged: one changed after it is not replaced.
    const std::optional<qvp::TSeenFiles::TIdentity> judged = qvp::TSeenFiles::IdentityAt(path);
    // The identity above is taken before the file is read for the question, so a change made
    // during the reading, or while the box is open, is noticed as well. No is the default button.
    if (const std::string question = ReplaceQuestion(path, document); !question.empty()) {
        if (TUserResponse().Ask(MessageCaption, question,
                                qvp::mb::YesNo | qvp::mb::IconWarning | qvp::mb::DefaultButton2) != qvp::answer::Yes) {
            softwareLog_.Info("Time/Depth Log Not Saved: Not replaced: " + question.substr(0, question.find('\n')),
                              __FILE__, __LINE__);
            return false;
        }
    }
    // An empty text lets the replacement go on; any other text is the reason against it. Where no
    // file was found either time, the two empty identities are equal and the write may proceed.
    const TSurveyFile::TMayReplace mayReplace = [&path, &judged](qvp::TSeenFiles::ESeen) {
        if (qvp::TSeenFiles::IdentityAt(path) == judged) return std::string();
        return "Not replaced: " + path + " was changed by another program while the time/depth log was being saved.";
    };
    // Its entries go first, as they always stood in the file.
    const auto entries = [&document](const TSurveyFile::TElementSink& sink) {
        for (const TJson& entry : document.at(MemoryStationsKey)) sink(entry);
    };
    // A survey file error carries wording fit for the operator and is shown as it is. Any other
    // exception is shown as a general line, with its detail in the software log only.
    try {
        TSurveyFile::Write(path, MemoryStationsKey, entries, document, {}, TSurveyFile::EShare::Alone, mayReplace);
    } catch (const ESurveyFileError& e) {
        // A running survey's file, no lock beside it, a full disk: the operator hears which.
        softwareLog_.Warn(std::string("Time/Depth Log Not Saved: ") + e.what(), __FILE__, __LINE__);
        TUserResponse(MessageCaption, e.what(), qvp::mb::Ok | qvp::mb::IconError);
        return false;
    } catch (const std::exception& e) {
        softwareLog_.Warn(std::string("Time/Depth Log Not Saved: ") + e.what(), __FILE__,
                                                   __LINE__);
        TUserResponse(MessageCaption, "Unable to write to " + path + ".", qvp::mb::Ok | qvp::mb::IconError);
        return false;
    }
    softwareLog_.Info("Time/Depth Log Saved: " + path, __FILE__, __LINE__);
    return true;
}

// The log, the survey settings and the option settings write into one object, side by side at the
// top level. BeyondALog takes the keys found here as those a log's own file may hold, so a key
// added by one of the three also stops counting as something more.
TJson TMemoryGridPresenter::LogDocument() const
{
    TJson document = TJson::object();
    log_.WriteJson(document);
    settings_.GetSurveySettings().WriteJson(document);
    settings_.GetOptionSettings().WriteJson(document);
    return document;
}

// A failed read and a failed parse both come back as false with a text in error, so callers have
// one kind of failure to handle.
bool TMemoryGridPresenter::ReadDocument(const std::string& path, TJson& document, std::string& error)
{
    try {
        return TSurveyFile::Parse(TSurveyFile::ReadBytes(path), document, error) == TSurveyFile::EParse::Done;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// Names, in words for the operator, what the file holds besides a log; an empty list means a plain
// log. Only the keys of log matter, not its values. A file with 12 raw stations, a filled
// calibration and an empty text gives "12 raw stations" and "the tool calibration". Numbers and
// booleans count even when 0 or false.
std::vector<std::string> TMemoryGridPresenter::BeyondALog(const TJson& file, const TJson& log)
{
    std::vector<std::string> parts;
    for (const auto& [key, value] : file.items()) {
        // What a log's own file holds, and lists and texts holding nothing.
        if (log.contains(key) || (value.is_array() && value.empty()) || (value.is_object() && value.empty()) ||
            (value.is_string() && value.get_ref<const std::string&>().empty()))
            continue;
        // A known key whose value has an unexpected type falls through to the last branch and is
        // named by its key.
        if (key == "Raw Stations" && value.is_array()) {
            parts.push_back(std::to_string(value.size()) + (value.size() == 1 ? " raw station" : " raw stations"));
        } else if (key == "Survey Logs" && value.is_object()) {
            std::vector<std::string> names;
            for (const auto& [name, ignored] : value.items()) names.push_back("\"" + name + "\"");
            parts.push_back((names.size() == 1 ? "the survey log " : "the survey logs ") +
                            TSurveyFileOwnership::ListedInProse(names));
        } else if (&value == TSettingsManager::SettingsBlock(file)) {
            // The settings block is recognised by its address inside the file, not by its key,
            // which works because items() hands out references into the same document passed to
            // SettingsBlock.
            parts.emplace_back("the survey settings");
        } else if (key == "Calibration") {
            parts.emplace_back("the tool calibration");
        } else {
            parts.push_back("\"" + key + "\"");
        }
    }
    return parts;
}

// Where a settings block exists its name alone counts, with no second look at the top level.
// Callers take an empty name as a survey not known.
std::string TMemoryGridPresenter::SurveyNameOf(const TJson& file)
{
    // A log's own file names its survey at the top, a survey data file in its settings.
    if (const TJson* block = TSettingsManager::SettingsBlock(file)) return JsonReadString("Name", block);
    return JsonReadString("Name", &file);
}

// Returns the question to put before the file is replaced, or an empty text when none is due: the
// file is not readable as a survey file, or it holds only a log of the same survey or of an
// unnamed one.
std::string TMemoryGridPresenter::ReplaceQuestion(const std::string& path, const TJson& log) const
{
    TJson file;
    std::string error;
    // A file this program cannot read as a survey file is asked about by the dialog alone, as ever.
    if (!ReadDocument(path, file, error) || !file.is_object()) return {};
    std::vector<std::string> parts = BeyondALog(file, log);
    const std::string fileSurvey = SurveyNameOf(file);
    const std::string survey = JsonReadString("Name", &log);
    // A file without a survey name is not held to be another survey's; a named file is, even when
    // the current log has no name.
    const bool otherSurvey = !fileSurvey.empty() && fileSurvey != survey;
    if (parts.empty() && !otherSurvey) return {};

    // Entries only the file holds are lost with it too.
    TTimeDepthLog fileLog;
    std::vector<std::int32_t> fileEntries, held;
    fileLog.ReadJson(file);
    fileLog.GetTimestamps(fileEntries);
    log_.GetTimestamps(held);
    // With 100, 200 and 300 in the file and 200 in the log, two entries would be lost. Entries are
    // compared by timestamp alone.
    const auto onlyInFile =
        static_cast<std::size_t>(std::count_if(fileEntries.begin(), fileEntries.end(), [&held](std::int32_t t) {
            return std::find(held.begin(), held.end(), t) == held.end();
        }));
    // Taken before the entry count joins the parts, or a plain log with extra entries would be
    // described as holding more than a log. That count adds to a question already due and raises
    // none by itself.
    const bool beyond = !parts.empty();
    if (onlyInFile > 0)
        parts.push_back(std::to_string(onlyInFile) + (onlyInFile == 1 ? " time/depth entry" : " time/depth entries") +
                        " the log does not hold");
    const std::string whose = fileSurvey.empty() ? std::string() : " of the survey \"" + fileSurvey + "\"";
    // Three openings: a file with more than a log lists its parts, a plain log with entries of its
    // own lists their number, and a plain log without them ends after the survey's name.
    std::string question =
        beyond ? path + " holds more than a time/depth log" + whose + ": " +
                     TSurveyFileOwnership::ListedInProse(parts) + "."
               : path + " holds the time/depth log" + whose +
                     (parts.empty() ? std::string(".") : ", with " + TSurveyFileOwnership::ListedInProse(parts) + ".");
    question += " Saving this time/depth log" + (survey.empty() ? std::string() : " of \"" + survey + "\"") +
                " there replaces the whole file: " + (beyond ? "all of that" : "that log and its survey settings") +
                " would be lost.\n\nDo you want to replace it?";
    return question;
}

void TMemoryGridPresenter::LoadLog()
{
    TUserResponse ask;
    if (!ask.AskOpenFile("Open Time/Depth Log", FileFilter)) return;
    // The result is not needed here, as LoadFile tells the operator itself why a file was refused.
    LoadFile(ask.FileName);
    Refresh(false);
}

namespace {

std::string EntriesText(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

}  // namespace

// Asks before another survey's entries join the log, giving separate numbers for those that would
// be taken and those left out because the log has their times. No is the default, and a refusal is
// logged but raises no further box.
bool TMemoryGridPresenter::MayTakeAnotherSurveysEntries(const std::string& path,
                                                        const TTimeDepthLog::TFileEntries& entries,
                                                        const std::string& survey, const std::string& current)
{
    const std::size_t fresh = entries.fresh.size();
    const std::string into = current.empty() ? std::string() : " of \"" + current + "\"";
    // Only what the load would take is offered: the log keeps its own entry at a time it holds.
    const std::string held = entries.held.empty() ? std::string()
                                                  : " (" + std::to_string(entries.held.size()) + " more at " +
                                                        (entries.held.size() == 1 ? "a time" : "times") +
                                                        " the log holds already would be left: the log keeps its own.)";
    const std::string question = path + " holds the time/depth log of the survey \"" + survey + "\". Load its " +
                                 EntriesText(fresh) + " not held yet into the time/depth log" + into + "?" + held +
                                 (fresh == 1 ? " It stays" : " They stay") + " recorded as read from " + path +
                                 ": the survey data is saved with " + (fresh == 1 ? "it" : "them") +
                                 " into another file only when asked.";
    if (TUserResponse().Ask(MessageCaption, question,
                            qvp::mb::YesNo | qvp::mb::IconQuestion | qvp::mb::DefaultButton2) == qvp::answer::Yes)
        return true;
    softwareLog_.Info("Time/Depth Log Not Loaded: " + path + " holds the survey \"" + survey + "\"", __FILE__,
                      __LINE__);
    return false;
}

bool TMemoryGridPresenter::IsSurveysOwnFile(const std::string& path) const
{
    const std::string own = settings_.GetOptionSettings().SurveyFilePath();
    // Without a survey name no file counts as the survey's own, not even one at the same path.
    if (settings_.GetOptionSettings().GetSurveyName().empty()) return false;
    if (path == own) return true;
    const auto identity = qvp::TSeenFiles::IdentityAt(path);
    // The first identity must exist: two files that cannot be found give two empty values, which
    // would compare equal and pass for the same file.
    return identity && identity == qvp::TSeenFiles::IdentityAt(own);
}

// Takes only the entries of a survey data file. The refusals come first, since once ReadJson has
// run the entries are in the log. left holds the parts not taken and is used for the closing
// message alone. True is returned even when the log already held every entry and none was added.
bool TMemoryGridPresenter::LoadSurveyDataFile(const std::string& path, const TJson& document,
                                              const std::vector<std::string>& left)
{
    const std::string survey = SurveyNameOf(document);
    const bool own = IsSurveysOwnFile(path);
    // Recorded as the file's, its entries keep the running survey's saves
    // out of the survey's file until the operator saves them there.
    if (!own && surveyRunning_ && surveyRunning_())
        return RefuseFile(path, "A survey is running into " + settings_.GetOptionSettings().SurveyFilePath() +
                                    ": entries of another survey data file would keep it from being saved after "
                                    "each station. Load them once the survey is stopped.");
    // Another survey's entries are taken only when agreed; none to take, nothing to agree to.
    const TTimeDepthLog::TFileEntries entries = log_.EntriesOf(document);
    if (const std::string current = settings_.GetOptionSettings().GetSurveyName();
        !survey.empty() && survey != current && !entries.fresh.empty() &&
        !MayTakeAnotherSurveysEntries(path, entries, survey, current))
        return false;
    // Filled by ReadJson with the timestamps it really added, so that entries the log held before
    // keep the origin recorded for them.
    std::vector<std::int32_t> added;
    log_.ReadJson(document, &added);
    // As a load of the file records them: a write of them into another file asks, or is left.
    const TSurveyFileOwnership::TSource source{TSurveyFileOwnership::TSource::EKind::Read, path, survey};
    for (const std::int32_t timestamp : added)
        ownership_.TookNew(TSurveyFileOwnership::EPart::TimeDepthEntry, std::to_string(timestamp), source);
    softwareLog_.Info("Time/Depth Log Entries Loaded From Survey Data File: " + path, __FILE__, __LINE__);
    const std::size_t count = added.size();
    // Counted from the comparison made before the load; one made now would find the entries just
    // added among those held.
    const std::size_t kept = entries.held.size();
    std::string told = path + " is a survey data file" +
                       (survey.empty() ? std::string() : " of the survey \"" + survey + "\"") + ": " +
                       std::to_string(count) + (count == 1 ? " time/depth entry was" : " time/depth entries were") +
                       " added to the time/depth log.";
    if (kept > 0)
        told += " " + std::to_string(kept) + (kept == 1 ? " entry" : " entries") + " at " +
                (kept == 1 ? "a time" : "times") + " the log holds already kept the log's own.";
    // Entries from the survey's own file need no such notice, as saving them there puts them back
    // where they came from.
    if (count > 0 && !own)
        told += std::string(count == 1 ? " It stays" : " They stay") +
                " recorded as read from it: the survey "
                "data is saved with " +
                (count == 1 ? "it" : "them") + " into another file only when asked.";
    told += " Not taken: " + TSurveyFileOwnership::ListedInProse(left) +
            "; the current survey settings and survey name stay.\n\nData > Load Survey Data loads the whole file.";
    TUserResponse(MessageCaption, told, qvp::mb::Ok | qvp::mb::IconInformation);
    return true;
}

// Logs and shows the reason, and always returns false, so a caller can refuse and leave in one
// statement.
bool TMemoryGridPresenter::RefuseFile(const std::string& path, const std::string& reason)
{
    softwareLog_.Warn("Time/Depth Log Refused: " + path + ": " + reason, __FILE__, __LINE__);
    TUserResponse(MessageCaption, "The time/depth log " + path + " was not loaded.\n" + reason,
                  qvp::mb::Ok | qvp::mb::IconWarning);
    return false;
}

// Sorts the file into one of three cases: a survey data file gives its entries only, a log loaded
// during a survey gives its entries only, and a log loaded otherwise gives its entries and, if the
// operator agrees, its settings. Every refusal comes before the log is changed.
bool TMemoryGridPresenter::LoadFile(const std::string& path)
{
    TJson document;
    if (std::string error; !ReadDocument(path, document, error)) return RefuseFile(path, error);
    // contains() is false for a document that is not an object, so the lookup by key after it is
    // reached only where it is valid.
    if (!document.contains(MemoryStationsKey) || !document[MemoryStationsKey].is_array())
        return RefuseFile(path, "It holds no time/depth entries.");
    // A survey data file's settings are its survey's, with its stations:
    // the log takes its entries alone (Data > Load takes the rest).
    if (const std::vector<std::string> left = BeyondALog(document, LogDocument()); !left.empty())
        return LoadSurveyDataFile(path, document, left);
    // The name becomes part of the survey file's path.
    const std::string name = JsonReadString("Name", &document);
    // Checked before the choice about settings, so a file with an unusable name is refused even if
    // only its entries were wanted.
    if (const std::string unsafe = TOptionSettings::SurveyNameSafetyError(name); !unsafe.empty())
        return RefuseFile(path, unsafe);

    if (surveyRunning_ && surveyRunning_()) {
        // The running survey saves after every station to the file its name
        // gives: another name would send its saves over another survey's file.
        log_.ReadJson(document);
        softwareLog_.Info("Time/Depth Log Entries Loaded, Settings Kept During Survey: " + path, __FILE__,
                          __LINE__);
        TUserResponse(MessageCaption,
                      "A survey is running: the entries of the time/depth log " + path +
                          " were added; its survey settings and survey name (" + name +
                          ") were not taken. The running survey goes on being saved to " +
                          settings_.GetOptionSettings().SurveyFilePath() + ".",
                      qvp::mb::Ok | qvp::mb::IconInformation);
        return true;
    }
    // The settings are spelled out because accepting them replaces the current ones, survey name
    // included.
    const std::string question =
        "The time/depth log " + path + " was made with these survey settings:\n" +
        "Orientation: " + JsonReadString("Orientation", &document) + "\n" +
        "Latitude: " + AngleText(JsonReadString("Latitude", &document)) + "\n" +
        "Starting Azimuth: " + AngleText(JsonReadString("Starting Azimuth", &document)) + "\n" +
        "Survey Name: " + name + "\n\n" +
        "Use them in place of the current settings? No adds the entries only.";
    const bool takeSettings =
        TUserResponse().Ask(MessageCaption, question, qvp::mb::YesNo | qvp::mb::IconQuestion |
                                                          qvp::mb::DefaultButton2) == qvp::answer::Yes;
    // Both answers add the entries; only the settings depend on the choice, and No is the default.
    log_.ReadJson(document);
    if (takeSettings) {
        settings_.GetSurveySettings().ReadJson(&document);
        settings_.GetOptionSettings().ReadJson(&document);
    }
    return true;
}

// The range test relies on date, time, duration and depth being neighbouring columns. Station type
// and stations found are results and cannot be edited, nor can anything while the log is empty.
bool TMemoryGridPresenter::CanEditColumn(int column, bool& editable)
{
    if (log_.GetCount() == 0 || column < ColDate || column > ColDepth) return false;
    editable = true;
    return true;
}

void TMemoryGridPresenter::GetEditorType(TDataGrid* sender, int column, int, TDataGrid::EEditorType& editor)
{
    switch (column) {
    case ColDate:
        if (sender) sender->SetDateEditorFormat(settings_.GetDisplaySettings().GetDateTimeDateFormat());
        editor = TDataGrid::EEditorType::Date;
        break;
    case ColTime:
    // A duration is edited as a time of day, so the editor covers 00:00:00 to 23:59:59;
    // GetEditText and ValidateCell treat it the same way.
    case ColDuration:
        if (sender) sender->SetTimeEditorFormat("HH:mm:ss");
        editor = TDataGrid::EEditorType::Time;
        break;
    case ColDepth: editor = TDataGrid::EEditorType::Float; break;
    default: editor = TDataGrid::EEditorType::Text; break;
    }
}

// Gives the editor its starting text: the bare number for a depth, a full date and time for the
// date, time and duration columns, and the cell's own text for the others.
void TMemoryGridPresenter::GetEditText(TDataGrid*, int column, int row, std::string& text)
{
    if (column == ColDepth) {
        text = StripUnit(text);
        return;
    }
    if (column > ColDuration) return;
    TMemoryStation entry;
    const int timestamp = ItemIndexOfRow(row);
    if (timestamp == -1 || !log_.GetEntry(timestamp, entry)) {
        // A row without an entry starts from the present local time.
        text = EditText(qvp::UnixNow() - GetLocalTimeOffset());
        return;
    }
    // The offset is what is subtracted from the timestamp to get local time: 7200 with an offset
    // of 3600 is edited as 01:00:00. A duration has no zone, so 90 seconds simply becomes 00:01:30
    // on the first day of 1970.
    text = column == ColDuration ? EditText(entry.GetDuration())
                                 : EditText(static_cast<std::int64_t>(entry.GetTimestamp()) - entry.GetTimeOffset());
}

// Only changes to the log count here; a change of unit or precision does not show in this answer.
bool TMemoryGridPresenter::IsUpdateNeeded() { return log_.ChangedSinceStamp(GetLastUpdateStamp()); }

// Prepares the rows but writes no entry into them. It takes a copy of the log and of the display
// options, and WriteRow fills each row from these when it is asked for, so rows written at
// different moments still agree.
void TMemoryGridPresenter::UpdateGrid()
{
    TDataGrid* grid = Grid();
    if (!grid) return;
    const TDisplaySettingsEx& display = settings_.GetDisplaySettings();
    KeepDepthsWhole(ColDepth, display.GetPrecision(), display.IsMetric());
    RowMap.clear();
    shown_.clear();
    log_.CopyEntries(shown_);
    if (shown_.empty()) {
        ClearRows();
        return;
    }
    options_ = {display.GetPrecision(), display.IsMetric(), display.GetUnixDateFormat()};
    // Lives to the end of the method, so the row count, row marks and column changes below fall
    // within one bulk change.
    const TDataGrid::TBulkChange bulk(*grid);
    const int rows = static_cast<int>(shown_.size());
    // One row more than there are entries, as row 0 is the header; entry rows start at 1.
    grid->SetRowCount(rows + 1);
    // Each row is written once it is read (WriteRow).
    grid->LeaveRowsUnwritten(1, rows);
    int row = 1;
    // Walks the copy backwards to put the newest entry on top: timestamps 100, 200 and 300 give
    // row 1 to 300 and row 3 to 100. Row numbers rise, so the end of the map is the right hint
    // each time.
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it, ++row) RowMap.emplace_hint(RowMap.end(), row, it->first);
    grid->SetFixedCols(0);
    // Columns are fitted on the first filling and after a header change only, which leaves widths
    // set by the operator alone on ordinary refreshes.
    if (!fitted_) {
        grid->AutoSizeColumns(ColumnMargin);
        fitted_ = true;
    }
}

void TMemoryGridPresenter::WriteRow(int row)
{
    // Looks in the copy, not in the live log, so an entry removed since the last update can still
    // be written. A row with no entry behind it finds nothing and is left as it is.
    const auto found = shown_.find(ItemIndexOfRow(row));
    if (found == shown_.end()) return;
    TDataGrid* grid = Grid();
    const TMemoryStation& entry = found->second;
    grid->SetCell(ColDate, row, entry.GetDateText(options_.dateFormat));
    grid->SetCell(ColTime, row, entry.GetTimeText());
    grid->SetCell(ColDuration, row, entry.GetDurationText());
    // An entry without a depth shows zero at the display's precision, not an empty cell.
    grid->SetCell(ColDepth, row,
                  entry.IsDepthSet() ? entry.GetDepthText(options_.precision, options_.metric, false)
                                     : FloatFixedText(0.0, options_.precision, 8));
    grid->SetCell(ColState, row, entry.GetSearchStateText());
    const TColourRef colour = entry.GetSearchStateColour();
    // An invalid QColor stands for no colour of the cell's own.
    grid->SetCellColour(ColState, row, colour == TMemoryStation::NoColour ? QColor() : ToQColor(colour));
    grid->SetCell(ColFound, row, entry.GetFoundStationsText());
}

void TMemoryGridPresenter::UpdateHeaders()
{
    if (!SetHeaderWithUnit(ColDepth, "Depth", settings_.GetDisplaySettings().LengthUnitText())) return;
    Grid()->AutoSizeColumns(ColumnMargin);
    // Makes the next UpdateGrid fit the columns again, with the depths then in the new unit.
    fitted_ = false;
}

void TMemoryGridPresenter::UpdateMenuItems()
{
    // Removing and saving need at least one entry, while adding and loading are how an empty log
    // gets its first, so those two stay enabled.
    const bool entries = log_.GetCount() > 0;
    EnableMenuItems(entries);
    if (addAction_) addAction_->setEnabled(true);
    if (removeAction_) removeAction_->setEnabled(entries);
    if (loadAction_) loadAction_->setEnabled(true);
    if (saveAction_) saveAction_->setEnabled(entries);
}

// Writes an accepted edit straight to the log. valid is only ever set to false here, for a text
// that cannot be read or a time the log will not take; a row without an entry leaves it untouched.
void TMemoryGridPresenter::ValidateCell(TDataGrid*, int column, int row, std::string& text, bool& valid)
{
    const int timestamp = ItemIndexOfRow(row);
    TMemoryStation entry;
    if (timestamp == -1 || !log_.GetEntry(timestamp, entry)) return;
    if (column == ColDepth) {
        double value = 0;
        if (!qvp::TryParseDouble(text, value)) {
            valid = false;
            return;
        }
        // The operator types in the unit shown, while the log keeps metres.
        log_.SetEntryDepth(timestamp, settings_.GetDisplaySettings().ToMetres(value));
        return;
    }
    if (column > ColDuration) return;
    std::int64_t edited = 0;
    if (!ParseEditText(text, edited)) {
        valid = false;
        return;
    }
    if (column == ColDuration) {
        // The date part of the edited text means nothing for a duration and is dropped.
        log_.SetEntryDuration(timestamp, static_cast<std::int32_t>(TimeOfDay(edited)));
        return;
    }
    // The cell shows the entry's time under the offset it was recorded with,
    // so the edit is read back under that same offset.
    const std::int64_t offset = entry.GetTimeOffset();
    const std::int64_t local = static_cast<std::int64_t>(timestamp) - offset;
    // A date edit keeps the old time of day, and a time edit keeps the old day. Timestamp 100000
    // with offset 3600 is local 96400, 10000 seconds into its day; a time edited to 03:00:00 gives
    // 86400 + 10800 = 97200, and adding the offset back gives 100800.
    const std::int64_t newLocal = column == ColDate ? edited - TimeOfDay(edited) + TimeOfDay(local)
                                                    : local - TimeOfDay(local) + TimeOfDay(edited);
    const std::int64_t moved = newLocal + offset;
    // An edit that ends at the same second leaves the log untouched.
    if (moved == timestamp) return;
    // The timestamp is the entry's key, so this moves the entry; when the log refuses the new
    // time, the edit is refused too.
    if (!log_.ChangeEntryTimestamp(timestamp, static_cast<std::int32_t>(moved))) valid = false;
}

bool TMemoryGridPresenter::GetAlignment(int displayColumn, int, Qt::Alignment& horizontal)
{
    TDataGrid* grid = Grid();
    if (!grid) return false;
    // The column asked about is a position on screen and has to be turned into a data column
    // before it is compared with the column constants.
    const int column = grid->DataColumnAt(displayColumn);
    if (column != ColDate && column != ColTime && column != ColFound) return false;
    horizontal = Qt::AlignLeft;
    return true;
}

// Nothing to add while drawing: WriteRow already sets the colour of the station type cell.
void TMemoryGridPresenter::GetCellColor(TDataGrid*, int, int, TDataGrid::TDrawState, QBrush&, QFont&) {}
