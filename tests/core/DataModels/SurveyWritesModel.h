#pragma once
// A model of what an operator does with survey data and survey files, run
// against the program through TSurveyWritesDriver, with an oracle that does
// not ask the program what a file should hold.
//
// Every station, time/depth entry, imported survey-log station and settings
// block the model makes carries an id a file read back shows (a station's
// packet time, an entry's timestamp, a depth, a latitude), and the oracle
// records which survey files each belongs to: the file of the survey that
// measured or set it, the file another program wrote it into, and each file
// a write put it into as it may. It also records how each part came into
// the survey data: loaded from a file, or taken under a survey. After every
// operation it reads every file that changed and the survey data with its
// own small reader, and finds:
// - a write that leaves a file holding parts of more than one source (its
//   own, another survey's measurements, another file's parts), unless a
//   question answered before named each other part's survey (and the file
//   it was loaded from) and the file written (its path, or the survey being
//   started). The operator's own edits are no source: survey-log stations
//   they imported, and settings they gave for the survey written (or wrote
//   with Data > Save and the close's Yes);
// - a write that dropped a part from a file, unless a question the operator
//   said Yes to named that file while it held the part;
// - a write that renamed the survey a file with parts holds, with settings
//   from another file and no such question;
// - a part the survey data lost that no file holds, unless the operator said
//   Yes to a clear or to a reprocess replacing the data;
// - a station at a depth other than the one it was measured at (or, for a
//   downloaded station, its time/depth entry's, where the data held it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/core/DataModels/SurveyWritesDriver.h"

namespace swmodel {

// ---------------------------------------------------------------- operations

enum class EOp : std::uint8_t {
    LoadOwn,    // Data > Load of the file of the survey last started (else of the name set)
    LoadCopy,   // of an older copy of a survey's file
    LoadOther,  // of any other survey file there is
    Reprocess,  // Data > Reprocess of a survey file
    ClearAll,   // Clear All Survey Data
    CsvImport,  // two stations imported into the survey's log
    Settings,   // Survey Settings: a survey name and a new latitude
    StartWireline,
    StartMemory,
    Station,  // a wireline station, or a memory station's time/depth entry
    Stop,
    Download,      // Memory Mode > Download Data
    OperatorSave,  // Data > Save Survey Data into a file the operator picks
    Close,         // the window's close and its question
    SignalClose,
    Backup,             // an older copy of the survey's file kept aside
    OtherReplaces,      // another program writes the survey's file anew
    OtherEditsInPlace,  // another program changes it, same size, same time: in place (an even
                        // argument) or as a new file put in its place (odd)
    Count
};

struct TOp {
    EOp kind = EOp::Stop;
    std::uint8_t arg = 0;
    // Two bits a question: Yes, No, Cancel, the default button.
    std::uint8_t answers = 0;
};

constexpr std::size_t MaxOps = 48;

// Three bytes an operation.
inline std::vector<TOp> DecodeOps(const std::uint8_t* data, std::size_t size)
{
    std::vector<TOp> ops;
    for (std::size_t i = 0; i + 3 <= size && ops.size() < MaxOps; i += 3)
        ops.push_back({static_cast<EOp>(data[i] % static_cast<std::uint8_t>(EOp::Count)), data[i + 1], data[i + 2]});
    return ops;
}

inline std::vector<std::uint8_t> EncodeOps(const std::vector<TOp>& ops)
{
    std::vector<std::uint8_t> bytes;
    for (const TOp& op : ops) {
        bytes.push_back(static_cast<std::uint8_t>(op.kind));
        bytes.push_back(op.arg);
        bytes.push_back(op.answers);
    }
    return bytes;
}

// A seeded operator's day, as the bytes the fuzz target decodes: the
// operations a day is made of most come most often.
inline std::vector<TOp> RandomOps(std::uint32_t seed)
{
    static const int weights[] = {3, 1, 3, 1, 1, 1, 2, 2, 2, 5, 2, 1, 2, 1, 2, 1, 1, 1};
    static_assert(sizeof weights / sizeof weights[0] == static_cast<std::size_t>(EOp::Count));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(3, 30), byte(0, 255);
    std::discrete_distribution<int> kind(std::begin(weights), std::end(weights));
    std::vector<std::uint8_t> bytes;
    for (int n = length(random); n > 0; --n) {
        bytes.push_back(static_cast<std::uint8_t>(kind(random)));
        bytes.push_back(static_cast<std::uint8_t>(byte(random)));
        bytes.push_back(static_cast<std::uint8_t>(byte(random)));
    }
    return DecodeOps(bytes.data(), bytes.size());
}

inline const char* OpName(EOp kind)
{
    static const char* const names[] = {"Load own file",
                                        "Load older copy",
                                        "Load other file",
                                        "Reprocess",
                                        "Clear All",
                                        "CSV import",
                                        "Survey Settings",
                                        "Start wireline survey",
                                        "Start memory survey",
                                        "Station",
                                        "Stop survey",
                                        "Download",
                                        "Data > Save",
                                        "Close",
                                        "Signal close",
                                        "Copy kept aside",
                                        "Other program replaces file",
                                        "Other program changes file, same size and time"};
    return names[static_cast<int>(kind)];
}

// ------------------------------------------------------------ file contents

// What a survey file (or the survey data) holds, by the model's ids:
// "R<id>" a raw station (with its depth), "E<id>" a time/depth entry,
// "L<id>" an imported survey-log station, and the settings block's id.
struct TContent {
    bool there = false;
    bool readable = true;
    std::string name;
    int settings = -1;
    std::map<std::string, double> items;
};

constexpr std::uint32_t StationTimeBase = 1'700'000'000u;
constexpr std::int32_t EntryTimeBase = 1'800'000'000;
constexpr double LogDepthBase = 20000.0;

inline double StationDepth(std::uint32_t id) { return 100.0 + 7.25 * id; }
inline double EntryDepth(std::uint32_t id) { return 50.0 + 3.5 * id; }
inline double LogDepth(std::uint32_t id) { return LogDepthBase + 1.5 * id; }
inline double Latitude(int id) { return 0.1 + 0.001 * id; }

inline double Number(const nlohmann::json& value)
{
    try {
        if (value.is_number()) return value.get<double>();
        if (value.is_string()) return std::stod(value.get<std::string>());
    } catch (const std::exception&) {
    }
    return std::nan("");
}

inline TContent ReadContent(const std::string& bytes)
{
    TContent content;
    content.there = true;
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        content.readable = false;
        return content;
    }
    if (const auto raw = document.find("Raw Stations"); raw != document.end() && raw->is_array()) {
        for (const nlohmann::json& station : *raw) {
            const std::string packet = station.value("Raw Packet String", std::string());
            std::uint32_t time = 0;
            for (int i = 3; i >= 0 && packet.size() >= 20; --i)
                time = (time << 8) | static_cast<std::uint32_t>(std::stoul(packet.substr(12 + 2 * i, 2), nullptr, 16));
            content.items["R" + std::to_string(time - StationTimeBase)] =
                Number(station.value("Depth", nlohmann::json()));
        }
    }
    if (const auto entries = document.find("Memory Stations"); entries != document.end() && entries->is_array()) {
        for (const nlohmann::json& entry : *entries) {
            const double time = Number(entry.value("Timestamp", nlohmann::json()));
            content.items["E" + std::to_string(std::llround(time) - EntryTimeBase)] =
                Number(entry.value("Depth", nlohmann::json()));
        }
    }
    if (const auto logs = document.find("Survey Logs"); logs != document.end() && logs->is_object()) {
        for (const auto& log : logs->items()) {
            const auto stations = log.value().find("Selected Stations");
            if (stations == log.value().end() || !stations->is_array()) continue;
            for (const nlohmann::json& station : *stations) {
                const double depth = Number(station.value("Depth", nlohmann::json()));
                if (depth >= LogDepthBase && depth < LogDepthBase + 10000)
                    content.items["L" + std::to_string(std::llround((depth - LogDepthBase) / 1.5))] = depth;
            }
        }
    }
    if (const auto settings = document.find("Settings"); settings != document.end() && settings->is_object()) {
        content.name = settings->value("Name", std::string());
        const double latitude = Number(settings->value("Latitude", nlohmann::json()));
        if (std::isfinite(latitude)) content.settings = static_cast<int>(std::lround((latitude - 0.1) / 0.001));
    }
    return content;
}

inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The hexadecimal packet text of a model station.
inline std::string PacketHex(std::uint32_t id) { return PacketFor(id).GetPacketText(); }

// ------------------------------------------------------------------ findings

struct TFinding {
    std::size_t op = 0;
    // What kind of fault, for grouping: "<operation>: <what>".
    std::string kind;
    std::string text;
};

// How a part came into the survey data: loaded from `file` (of `survey`),
// or measured, imported or set under `survey` (no file).
struct TCarrier {
    std::string survey;
    std::string file;
};

struct TAskedAt {
    TAsked asked;
    std::string liveName;
};

// ------------------------------------------------------------------- the run

class TSurveyWritesRun {
public:
    explicit TSurveyWritesRun(const std::string& root)
            : root_(root), surveys_(root + "/Surveys"), copies_(root + "/Copies")
    {
        for (const std::string& folder : {surveys_, copies_, root_ + "/Other", root_ + "/Elsewhere"})
            std::filesystem::create_directories(folder);
        // Another survey's file, and another file of the survey's own name.
        WriteSetupFile(root_ + "/Other/Well 7.qvd", "Well 7", 2, 900);
        WriteSetupFile(root_ + "/Elsewhere/KT.qvd", "KT", 3, 901);
        driver_ = std::make_unique<TSurveyWritesDriver>(root_, surveys_);
        SetSettings("KT");
        for (const std::string& path : Files()) Record(path);
        data_ = ReadContent(driver_->DataJson());
        data_.items.clear();
    }

    // Runs `ops` until the first finding; `trace` (may be null) gets each
    // operation and the questions it asked.
    std::optional<TFinding> Run(const std::vector<TOp>& ops, std::string* trace)
    {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            bool ended = false;
            std::optional<TFinding> finding = Step(i, ops[i], trace, ended);
            if (finding || ended) return finding;
        }
        return std::nullopt;
    }

private:
    std::string OwnPath(const std::string& name) const { return surveys_ + "/" + name + ".qvd"; }
    std::string Live() const { return driver_->SurveyName(); }

    void WriteSetupFile(const std::string& path, const std::string& name, int settings, std::uint32_t id)
    {
        nlohmann::json document;
        document["Raw Stations"] = nlohmann::json::array({{{"Depth", std::to_string(StationDepth(id))},
                                                           {"Station Number", "1"},
                                                           {"Index", "1"},
                                                           {"Measurement Time", "0"},
                                                           {"Raw Packet String", PacketHex(id)}}});
        document["Memory Stations"] = nlohmann::json::array({{{"Depth", std::to_string(EntryDepth(id))},
                                                              {"Timestamp", std::to_string(EntryTimeBase + id)},
                                                              {"Duration", "30"}}});
        document["Settings"] = {{"Velmora", "Tools"},
                                {"Zarn Dolvik", "2D"},
                                {"Name", name},
                                {"Latitude", std::to_string(Latitude(settings))},
                                {"Orientation", "Vertical"},
                                {"Starting Azimuth", "9999"}};
        std::ofstream(path, std::ios::binary) << document.dump();
        origin_["R" + std::to_string(id)] = origin_["E" + std::to_string(id)] = {path};
        origin_["S" + std::to_string(settings)] = {path};
        depth_["R" + std::to_string(id)] = StationDepth(id);
    }

    void SetSettings(const std::string& name)
    {
        const int id = nextSettings_++;
        origin_["S" + std::to_string(id)] = {OwnPath(name)};
        carriers_["S" + std::to_string(id)] = {name, ""};
        ways_["S" + std::to_string(id)] = {{name, ""}};
        driver_->SetSurveySettings(name, Latitude(id));
    }

    // Every survey file there is, by path.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
            if (entry.is_regular_file() && entry.path().extension() == ".qvd") files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    void Record(const std::string& path)
    {
        bytes_[path] = FileBytes(path);
        files_[path] = ReadContent(bytes_[path]);
        for (const auto& [key, depth] : files_[path].items) everHeld_[path].insert(key);
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    static std::string ListedText(const std::set<std::string>& items)
    {
        std::string text;
        for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
        return text;
    }
    static std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

    // Whether a question named `carrier` and the file `path` before a
    // write put the carrier's part there.
    bool Agreed(const std::string& path, const TCarrier& carrier) const
    {
        for (const TAskedAt& q : asked_) {
            if (q.asked.answer != 'Y' && q.asked.answer != 'N') continue;
            const std::string& text = q.asked.text;
            const bool target = Has(text, path) || (path == OwnPath(q.liveName) && Has(text, Quoted(q.liveName)));
            const bool source = Has(text, carrier.survey.empty() ? std::string("another") : Quoted(carrier.survey)) &&
                                (carrier.file.empty() || Has(text, carrier.file));
            if (target && source) return true;
        }
        return false;
    }

    bool SaidYesNaming(const std::string& path) const
    {
        for (const TAskedAt& q : asked_)
            if (q.asked.answer == 'Y' && Has(q.asked.text, path)) return true;
        return false;
    }

    std::string Describe(const std::string& key) const
    {
        const auto carrier = carriers_.find(key);
        std::string text = key;
        if (const auto origin = origin_.find(key); origin != origin_.end() && !origin->second.empty())
            text += " of " + *origin->second.begin();
        if (carrier != carriers_.end())
            text += carrier->second.file.empty() ? " (taken under \"" + carrier->second.survey + "\")"
                                                 : " (loaded from " + carrier->second.file + ")";
        return text;
    }

    std::optional<TFinding> Found(std::size_t op, EOp kind, const std::string& what, const std::string& text) const
    {
        return TFinding{op, std::string(OpName(kind)) + ": " + what, text};
    }

    std::optional<TFinding> CheckDepths(std::size_t i, EOp kind, const TContent& content,
                                        const std::string& where) const
    {
        for (const auto& [key, depth] : content.items) {
            if (key[0] != 'R') continue;
            const auto expected = depth_.find(key);
            if (expected != depth_.end() && std::fabs(expected->second - depth) > 1e-6)
                return Found(i, kind, "station at another depth",
                             where + " holds " + key + " at " + std::to_string(depth) + " m; it was taken at " +
                                 std::to_string(expected->second) + " m");
        }
        return std::nullopt;
    }

    // A write of the program into `path`: `before` was there.
    std::optional<TFinding> CheckWrite(std::size_t i, EOp kind, const std::string& path, const TContent& before,
                                       const TContent& after) const
    {
        if (!after.readable) return Found(i, kind, "unreadable file", path + " cannot be read back");
        // Where each part the file holds now came from: the file itself (its
        // own survey's parts, and whatever it held before), or the way the
        // part came into the survey data.
        // Survey-log stations the operator imported are their own edit of
        // whatever survey the data is: no source (those read from a file are
        // that file's).
        std::vector<std::string> parts;
        for (const auto& [key, depth] : after.items) {
            const auto carrier = carriers_.find(key);
            if (key[0] == 'L' && carrier != carriers_.end() && carrier->second.file.empty()) continue;
            parts.push_back(key);
        }
        const std::string settings = "S" + std::to_string(after.settings);
        const auto settingsCarrier = carriers_.find(settings);
        // Settings the operator gave in Survey Settings are the survey's they
        // name, and the operator's own save writes them with whatever it saves.
        const bool operatorsSettings =
            settingsCarrier != carriers_.end() && settingsCarrier->second.file.empty() &&
            (settingsCarrier->second.survey == after.name || kind == EOp::OperatorSave || kind == EOp::Close);
        if (!operatorsSettings) parts.push_back(settings);
        // What the file held at any time is its own (another program's
        // parts, and the file's own put back).
        const auto held = everHeld_.find(path);
        const auto isOwn = [&](const std::string& key) {
            if (key == settings ? before.settings == after.settings : before.items.count(key) > 0) return true;
            if (held != everHeld_.end() && held->second.count(key)) return true;
            // Survey-log stations the operator imported are the operator's
            // edit, not a part of the file of the survey named then: once a
            // file brought them into the data (a reprocess of a file they were
            // saved into) they are that file's, and the survey's own file,
            // which never held them, does not own them.
            if (key[0] == 'L') return false;
            const auto origin = origin_.find(key);
            return origin != origin_.end() && origin->second.count(path) > 0;
        };
        const auto carrierOf = [&](const std::string& key) {
            const auto carrier = carriers_.find(key);
            return carrier == carriers_.end() ? TCarrier{"?", "?"} : carrier->second;
        };
        // Whether a way the part came into the data was under the survey
        // written: loaded from a copy of it, though loaded again since from
        // a file that another survey's name was saved into with it.
        const auto ofSurveyWritten = [&](const std::string& key) {
            if (carrierOf(key).survey == after.name) return true;
            const auto ways = ways_.find(key);
            return ways != ways_.end() && std::any_of(ways->second.begin(), ways->second.end(),
                                                      [&](const TCarrier& way) { return way.survey == after.name; });
        };
        // A survey's measurements and the survey's own file are one source,
        // and so is a part of another file once written into the survey's.
        std::set<std::string> sources;
        for (const std::string& key : parts) {
            const TCarrier carrier = carrierOf(key);
            const auto origin = origin_.find(key);
            const bool adopted = origin != origin_.end() && origin->second.count(OwnPath(carrier.survey)) > 0;
            // A survey's first save may make its file of a copy of the same
            // survey loaded to go on with it: nothing is mixed into a file.
            const bool firstOfSameSurvey = before.items.empty() && ofSurveyWritten(key);
            sources.insert(isOwn(key) || firstOfSameSurvey   ? path
                           : adopted || carrier.file.empty() ? OwnPath(carrier.survey)
                                                             : carrier.file);
        }
        // A file that holds what one source gave it is that source's (a file
        // replaced is the loss rule's); several are each named first.
        for (const std::string& key : parts) {
            if (sources.size() < 2 || isOwn(key) || (before.items.empty() && ofSurveyWritten(key))) continue;
            const TCarrier carrier = carrierOf(key);
            const auto ways = ways_.find(key);
            if (ways != ways_.end() && std::any_of(ways->second.begin(), ways->second.end(),
                                                   [&](const TCarrier& way) { return Agreed(path, way); }))
                continue;
            const std::string what = carrier.file.empty()           ? "a part taken under another survey"
                                     : carrier.survey == after.name ? "a part of another file of the same survey"
                                                                    : "a part of another survey's file";
            return Found(i, kind, what + (key == settings ? " (settings)" : "") + " mixed in unasked",
                         path + " (as \"" + after.name + "\") now holds " + Describe(key) + " beside parts of " +
                             ListedText(sources) + ", and no question named its survey" +
                             (carrier.file.empty() ? "" : " and file") + " and " + path);
        }
        // A name the operator gave in Survey Settings is theirs to write; a
        // file that held no part held only a name.
        if (before.there && before.readable && !before.items.empty() && before.name != after.name &&
            !SaidYesNaming(path) && !carrierOf(settings).file.empty())
            return Found(i, kind, "survey renamed unasked",
                         path + " held \"" + before.name + "\" and now holds \"" + after.name + "\"");
        for (const auto& [key, depth] : before.items) {
            if (after.items.count(key)) continue;
            const auto agreed = agreedLoss_.find(path);
            if (agreed != agreedLoss_.end() && agreed->second.count(key)) continue;
            return Found(i, kind, "part lost from a file",
                         path + " no longer holds " + Describe(key) +
                             ", and no question the operator said Yes to "
                             "named " +
                             path + " while it held it");
        }
        return CheckDepths(i, kind, after, path);
    }

    // The operation's own effects and the parts it brings into the data.
    bool Perform(const TOp& op, TCarrier& carrier, bool& startedNow)
    {
        const std::string live = Live();
        carrier = {live, ""};
        const std::vector<std::string> files = Files();
        std::vector<std::string> copies, others;
        for (const std::string& file : files) {
            if (file.rfind(copies_ + "/", 0) == 0) copies.push_back(file);
            if (file != OwnPath(live)) others.push_back(file);
        }
        // What a load or reprocess that went through brought came from the file.
        const auto loaded = [&](const std::string& path, bool done) {
            if (done) carrier = {files_[path].name, path};
        };
        switch (op.kind) {
            case EOp::LoadOwn: {
                const std::string own = started_.empty() ? live : started_;
                if (!own.empty() && std::filesystem::exists(OwnPath(own)))
                    loaded(OwnPath(own), driver_->Load(OwnPath(own)));
                break;
            }
            case EOp::LoadCopy:
                if (!copies.empty()) {
                    const std::string& copy = copies[op.arg % copies.size()];
                    loaded(copy, driver_->Load(copy));
                }
                break;
            case EOp::LoadOther:
                if (!others.empty()) {
                    const std::string& other = others[op.arg % others.size()];
                    loaded(other, driver_->Load(other));
                }
                break;
            case EOp::Reprocess:
                if (!files.empty()) {
                    const std::string& file = files[op.arg % files.size()];
                    loaded(file, driver_->Reprocess(file));
                }
                break;
            case EOp::ClearAll: driver_->ClearAll(); break;
            case EOp::CsvImport: {
                std::vector<std::string> lines;
                for (int n = 0; n < 2; ++n) {
                    const std::uint32_t id = nextLog_++;
                    origin_["L" + std::to_string(id)] = {OwnPath(live.empty() ? "Survey" : live)};
                    lines.push_back(std::to_string(LogDepth(id)) + ",10,5");
                }
                driver_->ImportCsv(lines);
                break;
            }
            case EOp::Settings:
                if (!driver_->Running()) {
                    static const char* const names[] = {"KT", "Well 7", "Next"};
                    SetSettings(names[op.arg % 3]);
                    carrier = {Live(), ""};
                }
                break;
            case EOp::StartWireline:
            case EOp::StartMemory:
                if (driver_->StartSurvey(op.kind == EOp::StartMemory)) {
                    started_ = Live();
                    startedNow = true;
                }
                break;
            case EOp::Station:
                if (!driver_->Running()) break;
                if (driver_->Memory()) {
                    const std::uint32_t id = nextEntry_++;
                    origin_["E" + std::to_string(id)] = {OwnPath(live)};
                    readings_[live].push_back(id);
                    driver_->AddTimeDepthEntry(EntryTimeBase + static_cast<std::int32_t>(id), EntryDepth(id));
                } else {
                    const std::uint32_t id = nextStation_++;
                    origin_["R" + std::to_string(id)] = {OwnPath(live)};
                    depth_["R" + std::to_string(id)] = StationDepth(id);
                    driver_->MeasureStation(id, StationDepth(id));
                }
                break;
            case EOp::Stop: driver_->StopSurvey(); break;
            case EOp::Download: {
                std::vector<std::pair<std::int32_t, std::uint32_t>> readings;
                for (const std::uint32_t entry : readings_[live]) {
                    const std::string key = "R" + std::to_string(10000 + entry);
                    origin_[key] = origin_["E" + std::to_string(entry)];
                    // A reading whose entry the data held when the download
                    // was asked for is stored at the entry's depth; one whose
                    // entry the operator cleared before has no depth known.
                    if (data_.items.count("E" + std::to_string(entry))) depth_[key] = EntryDepth(entry);
                    else depth_.erase(key);
                    readings.emplace_back(EntryTimeBase + static_cast<std::int32_t>(entry), 10000 + entry);
                }
                driver_->Download(readings, 5000.0, 0.5);
                break;
            }
            case EOp::OperatorSave: {
                static const char* const names[] = {"KT", "Well 7", "Next"};
                std::string path;
                switch (op.arg % 4) {
                    case 0: path = OwnPath(live.empty() ? "Unnamed" : live); break;
                    case 1: path = files.empty() ? OwnPath("Saved") : files[(op.arg / 4) % files.size()]; break;
                    case 2: path = OwnPath("Saved " + std::to_string(nextSaved_++)); break;
                    default: path = OwnPath(names[(op.arg / 4) % 3]); break;
                }
                driver_->OperatorSave(path);
                break;
            }
            case EOp::Close: return driver_->Close();
            case EOp::SignalClose: driver_->SignalClose(); return true;
            case EOp::Backup:
                if (!live.empty() && std::filesystem::exists(OwnPath(live)))
                    std::filesystem::copy_file(OwnPath(live),
                                               copies_ + "/" + live + " " + std::to_string(nextCopy_++) + ".qvd");
                break;
            case EOp::OtherReplaces: OtherProgramReplaces(live); break;
            case EOp::OtherEditsInPlace: OtherProgramEditsInPlace(live, op.arg % 2 == 0); break;
            case EOp::Count: break;
        }
        return false;
    }

    // Another program writes the survey's file anew (a new file in its
    // place), with one station of its own added.
    void OtherProgramReplaces(const std::string& live)
    {
        if (live.empty()) return;
        const std::string path = OwnPath(live);
        nlohmann::json document = nlohmann::json::parse(FileBytes(path), nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            const int settings = nextSettings_++;
            origin_["S" + std::to_string(settings)] = {OtherProgram};
            document = nlohmann::json::object();
            document["Settings"] = {{"Velmora", "Tools"},
                                    {"Zarn Dolvik", "2D"},
                                    {"Name", live},
                                    {"Latitude", std::to_string(Latitude(settings))}};
        }
        const std::uint32_t id = nextOther_++;
        origin_["R" + std::to_string(id)] = {OtherProgram};
        depth_["R" + std::to_string(id)] = StationDepth(id);
        if (!document["Raw Stations"].is_array()) document["Raw Stations"] = nlohmann::json::array();
        document["Raw Stations"].push_back({{"Depth", std::to_string(StationDepth(id))},
                                            {"Station Number", "1"},
                                            {"Index", "1"},
                                            {"Measurement Time", "0"},
                                            {"Raw Packet String", PacketHex(id)}});
        const std::string temporary = path + ".other";
        std::ofstream(temporary, std::ios::binary) << document.dump();
        std::filesystem::rename(temporary, path);
    }

    // Another program changes one station of the survey's file: the same
    // size, its time of change put back (as `touch -r`, `cp -p` or `rsync -t`
    // leave it), in place or as a new file renamed over it.
    void OtherProgramEditsInPlace(const std::string& live, bool inPlace)
    {
        if (live.empty()) return;
        const std::string path = OwnPath(live);
        std::string bytes = FileBytes(path);
        const TContent content = ReadContent(bytes);
        std::string victim;
        for (const auto& [key, depth] : content.items)
            if (key[0] == 'R' && key.size() > 1) victim = key;
        if (victim.empty()) return;
        const std::uint32_t was = static_cast<std::uint32_t>(std::stoul(victim.substr(1)));
        const std::string old = PacketHex(was);
        const std::size_t at = bytes.find(old);
        if (at == std::string::npos) return;
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) return;
        const std::uint32_t id = nextOther_++;
        origin_["R" + std::to_string(id)] = {OtherProgram};
        depth_["R" + std::to_string(id)] = content.items.at(victim);
        bytes.replace(at, old.size(), PacketHex(id));
        const std::string target = inPlace ? path : path + ".other";
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), 0);
        ::close(fd);
        (void)written;
        if (!inPlace) std::filesystem::rename(target, path);
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

    std::optional<TFinding> Step(std::size_t i, const TOp& op, std::string* trace, bool& ended)
    {
        const bool world = op.kind == EOp::Backup || op.kind == EOp::OtherReplaces || op.kind == EOp::OtherEditsInPlace;
        driver_->Operator().Begin(op.answers);
        TCarrier carrier;
        bool startedNow = false;
        ended = Perform(op, carrier, startedNow);
        const std::string live = Live();
        for (const TAsked& asked : driver_->Operator().asked) asked_.push_back({asked, live});
        if (trace) {
            *trace += "  " + std::to_string(i + 1) + ". " + OpName(op.kind) + " (arg " + std::to_string(op.arg) +
                      ", answers " + std::to_string(op.answers) + ")\n";
            for (const TAsked& asked : driver_->Operator().asked)
                *trace += std::string("       asked [") + asked.answer + "]: " + asked.text + "\n";
        }
        // A Yes naming a file agrees to lose what it holds now.
        for (const TAsked& asked : driver_->Operator().asked) {
            if (asked.answer != 'Y') continue;
            for (const auto& [path, content] : files_)
                if (Has(asked.text, path))
                    for (const auto& [key, depth] : content.items) agreedLoss_[path].insert(key);
        }

        std::optional<TFinding> finding;
        for (const std::string& path : Files()) {
            const auto known = bytes_.find(path);
            const std::string bytes = FileBytes(path);
            if (known != bytes_.end() && known->second == bytes) continue;
            const TContent before = known == bytes_.end() ? TContent{} : files_[path];
            const TContent after = ReadContent(bytes);
            if (!world && !finding) {
                finding = CheckWrite(i, op.kind, path, before, after);
                // What a write put into a file as it may is that file's from now on.
                if (!finding) {
                    for (const auto& [key, depth] : after.items) origin_[key].insert(path);
                    origin_["S" + std::to_string(after.settings)].insert(path);
                }
            }
            bytes_[path] = bytes;
            files_[path] = after;
            for (const auto& [key, depth] : after.items) everHeld_[path].insert(key);
        }
        if (finding) return finding;

        const TContent data = ReadContent(driver_->DataJson());
        const std::string dataSettings = "S" + std::to_string(data.settings);
        for (const auto& [key, depth] : data_.items)
            if (!data.items.count(key)) ways_.erase(key);
        const auto took = [&](const std::string& key) {
            carriers_[key] = carrier;
            ways_[key].push_back(carrier);
        };
        for (const auto& [key, depth] : data.items)
            if (!data_.items.count(key)) took(key);
        if (data.settings != data_.settings) took(dataSettings);
        // A load brings again what the data held of the file too; a
        // reprocess brings everything anew.
        if (!carrier.file.empty()) {
            const TContent& read = files_[carrier.file];
            for (const auto& [key, depth] : read.items) {
                if (!data.items.count(key) || !data_.items.count(key)) continue;
                if (op.kind == EOp::Reprocess) ways_[key].clear();
                took(key);
            }
            if (read.settings == data.settings && data.settings == data_.settings) {
                if (op.kind == EOp::Reprocess) ways_[dataSettings].clear();
                took(dataSettings);
            }
        }
        // The settings a survey starts with are that survey's.
        if (startedNow) {
            origin_[dataSettings].insert(OwnPath(live));
            carriers_[dataSettings] = {live, ""};
            ways_[dataSettings].push_back({live, ""});
        }
        bool saidClear = false;
        for (const TAsked& asked : driver_->Operator().asked)
            saidClear = saidClear ||
                        (asked.answer == 'Y' && (Has(asked.text, "Clear") || Has(asked.text, "Remove") ||
                                                 Has(asked.text, "replaces the survey data"))) ||
                        (asked.answer == 'N' && Has(asked.text, "'No' removes"));
        for (const auto& [key, depth] : data_.items) {
            if (data.items.count(key) || saidClear) continue;
            bool onDisk = false;
            for (const auto& [path, content] : files_) onDisk = onDisk || content.items.count(key) > 0;
            if (!onDisk) {
                finding = Found(
                    i, op.kind, "part lost from the survey data",
                    "the survey data no longer holds " + Describe(key) + ", no file holds it, and no question said so");
                break;
            }
        }
        data_ = data;
        if (finding) return finding;
        return CheckDepths(i, op.kind, data, "the survey data");
    }

    static constexpr const char* OtherProgram = "<another program>";

    std::string root_, surveys_, copies_;
    std::unique_ptr<TSurveyWritesDriver> driver_;
    // Each part's survey file; each raw station's depth.
    std::map<std::string, std::set<std::string>> origin_;
    std::map<std::string, double> depth_;
    // How each part the survey data holds came into it.
    std::map<std::string, TCarrier> carriers_;
    // Every way each part came into the survey data since it last came in.
    std::map<std::string, std::vector<TCarrier>> ways_;
    std::map<std::string, std::string> bytes_;
    std::map<std::string, TContent> files_;
    // Every part each file held at any time.
    std::map<std::string, std::set<std::string>> everHeld_;
    TContent data_;
    std::vector<TAskedAt> asked_;
    std::map<std::string, std::set<std::string>> agreedLoss_;
    // The tool's memory readings, by survey name: their time/depth entries' ids.
    std::map<std::string, std::vector<std::uint32_t>> readings_;
    // The survey last started.
    std::string started_;
    std::uint32_t nextStation_ = 1, nextEntry_ = 1, nextLog_ = 1, nextOther_ = 20000;
    int nextSettings_ = 10, nextSaved_ = 1, nextCopy_ = 1;
};

// ------------------------------------------------------------------ shrinking

// Runs `ops` in a fresh world in a new folder under `root`, removed after.
// Every run has paths of its own: the program remembers each file it read
// or wrote by its path for as long as the process lives, and a run must not
// meet what an earlier one left there.
inline std::optional<TFinding> RunFresh(const std::string& root, const std::vector<TOp>& ops,
                                        std::string* trace = nullptr)
{
    static unsigned runs = 0;
    const std::string folder = root + "/" + std::to_string(++runs);
    std::optional<TFinding> finding;
    {
        TSurveyWritesRun run(folder);
        finding = run.Run(ops, trace);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return finding;
}

// The shortest list found by leaving operations out one at a time that
// still gives a finding of the same kind.
inline std::vector<TOp> Shrink(const std::string& root, std::vector<TOp> ops, const std::string& kind)
{
    if (const auto first = RunFresh(root, ops)) ops.resize(first->op + 1);
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (std::size_t i = ops.size(); i-- > 0;) {
            std::vector<TOp> fewer = ops;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            const std::optional<TFinding> finding = RunFresh(root, fewer);
            if (finding && finding->kind == kind) {
                fewer.resize(finding->op + 1);
                ops = fewer;
                shorter = true;
            }
        }
    }
    return ops;
}

}  // namespace swmodel
