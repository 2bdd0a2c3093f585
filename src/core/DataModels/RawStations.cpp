#include "core/DataModels/RawStations.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/Calibration/ActiveCalibration.h"
#include "core/DataModels/CompassStation.h"
#include "core/DataModels/QVCalibration.h"
#include "core/DataModels/StationSettings.h"
#include "core/Processing/QVDataProcessor.h"
#include "core/Processing/ResultType.h"
#include "core/Settings/DisplaySettingsEx.h"
#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/SurveySettings.h"
#include "core/common/Convert.h"
#include "core/common/JsonText.h"
#include "core/common/ParallelRuns.h"
#include "platform/ReplaceFile.h"

namespace {

constexpr const char* RawStationsListKey = "Raw Stations";
constexpr const char* RawStationsLogSource = "DataModels\\RawStationsModel";
constexpr const char* LineEnd = "\r\n";
// A stored number above this is not kept: numbering goes on from the
// largest kept number and must stay far from the end of its type.
constexpr std::int32_t MaxKeptStationNumber = 1'000'000'000;

}  // namespace

TRawStations::TRawStations(IStationSettings& settings, TQVCalibration& calibration, TLogFile& log)
    : log_(log), settings_(settings), calibration_(calibration)
{
}

TRawStations::~TRawStations() = default;

std::int32_t TRawStations::TakeNextFreeNumber()
{
    TMXLock lock(modelLock_);
    while (stations_.count(nextStationNumber_) != 0)
        ++nextStationNumber_;
    return nextStationNumber_;
}

std::int32_t TRawStations::NumberForRead(std::int32_t stored, bool keepNumbers)
{
    const std::int32_t next = TakeNextFreeNumber();
    if (keepNumbers && stored > next && stored <= MaxKeptStationNumber && stations_.count(stored) == 0)
        return stored;
    return next;
}

double TRawStations::CourseLengthFrom(double depth, std::int32_t number) const
{
    TMXLock lock(modelLock_);
    const auto above = stations_.lower_bound(number);
    if (above == stations_.begin())
        return depth;
    // An unset depth counts as 0 on either side.
    const double ownDepth = TBaseStation::IsLengthSet(depth) ? depth : 0.0;
    return ownDepth - std::prev(above)->second.GetDepth();
}

void TRawStations::ApplyCurrentOffsets(TStationOrientation& orientation) const
{
    orientation.SetOffsets(settings_.GetInclinationOffset(), settings_.GetAzimuthOffset(),
                           settings_.GetToolFaceOffset());
}

void TRawStations::AddStation(const TGyroDataModel& model, std::int32_t measurementTime, double depth)
{
    TRawStation station(GetNextStationNumber(), model);
    // Not in the set yet: processed without the model lock, so readers do not
    // wait for the solve.
    ProcessStation(model, station);

    TMXLock lock(modelLock_);
    // Numbered, measured from its predecessor and inserted in one step, so
    // two threads adding at once cannot share a number or a predecessor.
    const std::int32_t number = TakeNextFreeNumber();
    station.SetStationNumber(number);
    station.SetIndex(static_cast<std::uint32_t>(number));
    station.SetDepthAndCourseLength(depth, CourseLengthFrom(depth, number));
    ApplyCurrentOffsets(station);
    station.SetMeasurementTime(measurementTime);
    station.SetMaxFlipCount(settings_.GetSurveySettings().GetMeasurementSettings().GetFlipCount());
    InsertStation(station);
}

std::int32_t TRawStations::GetNextStationNumber() const { return ReadLocked(modelLock_, nextStationNumber_); }

bool TRawStations::ProcessStation(const TGyroDataModel& model, TRawStation& station)
{
    // The check and the solve see one calibration: a swap waits for both.
    TMXLock processing(ProcessingMutex());
    if (!calibration_.IsActiveValid())
        return false;

    double preferredAzimuth = 0.0;
    const bool usePreferred = GetPreferredAzimuth(preferredAzimuth);
    const double latitude = settings_.GetSurveySettings().GetLatitude();
    const TQVDataProcessor processor(calibration_.GetActiveRecord());
    Solve(processor, model, station, latitude, usePreferred, preferredAzimuth);
    return true;
}

void TRawStations::Solve(const TQVDataProcessor& processor, const TGyroDataModel& model, TRawStation& station,
                         double latitude, bool usePreferred, double preferredAzimuth)
{
    TResultType result;
    if (processor.Process(model, result, latitude, usePreferred, preferredAzimuth)) {
        station.SetAngles(result.GetInclination(), result.GetGravityToolFace(), result.GetAzimuth(),
                          result.GetGyroToolFace());
        station.SetTemperatureAndFit(result.GetTemperature(), result.GetSolutionResidual());
        TQualityControl::TVector vector;
        result.GetGravityVector(vector);
        station.SetAccel(vector);
        result.GetEarthRateVector(vector);
        station.SetGyro(vector);
    } else {
        station.SetAngles(0.0, 0.0, 0.0, 0.0);
        station.SetTemperatureAndFit(0.0, 0.0);
        station.SetAccel({0.0, 0.0, 0.0});
        station.SetGyro({0.0, 0.0, 0.0});
    }
}

bool TRawStations::GetPreferredAzimuth(double& azimuth)
{
    if (!settings_.UsePreferredAzimuth()) {
        log_.Info("Not Using Preferred Azimuth", RawStationsLogSource, __LINE__);
        return false;
    }
    const double startingAzimuth = settings_.GetSurveySettings().GetStartingAzimuth();
    azimuth = startingAzimuth;
    TRawStation last;
    if (GetLastStationWithResult(last)) {
        if (settings_.PreferredAzimuthFromLastStation()) {
            azimuth = last.GetAzimuth();
        } else {
            log_.Info("Preferred Azimuth Override", RawStationsLogSource, __LINE__);
        }
    }
    log_.Info("Using " + FloatFixedText(azimuth, 2, 8) + " As Preferred Azimuth", RawStationsLogSource, __LINE__);
    return true;
}

void TRawStations::InsertStation(TRawStation station)
{
    TMXLock lock(modelLock_);
    std::int32_t key = nextStationNumber_;
    auto placed = stations_.try_emplace(key, std::move(station));
    while (!placed.second) {
        key = ++nextStationNumber_;
        placed = stations_.try_emplace(key, std::move(station));
    }
    ++nextStationNumber_;
    if (std::next(placed.first) != stations_.end())
        ++edits_;
    ShowStationOnCompass(key);
    MarkChanged();
}

bool TRawStations::ReprocessStation(std::int32_t number)
{
    TMXLock processing(ProcessingMutex());
    TMXLock lock(modelLock_);
    const auto it = stations_.find(number);
    if (it == stations_.end())
        return false;
    TRawStation& station = it->second;
    const TGyroDataModel model = station.GetGyroDataModel();
    const bool processed = ProcessStation(model, station);
    if (processed) {
        ApplyCurrentOffsets(station);
        ++edits_;
    }
    return processed;
}

void TRawStations::SetProcessingThreads(unsigned threads)
{
    TMXLock lock(modelLock_);
    processingThreads_ = threads;
}

bool TRawStations::ReprocessAll()
{
    TMXLock processing(ProcessingMutex());
    TMXLock lock(modelLock_);
    if (calibration_.IsActiveValid()) {
        // Station by station, every station takes its preferred azimuth from
        // the highest-numbered one whose packet has a result: as it was before
        // the pass up to that station, as it is afterwards beyond it. So the
        // stations up to it are solved together first, the rest after.
        auto split = stations_.end();
        for (auto it = stations_.rbegin(); it != stations_.rend(); ++it) {
            if (it->second.HasResult()) {
                split = it.base();
                break;
            }
        }
        SolveTogether(stations_.begin(), split);
        SolveTogether(split, stations_.end());
        for (auto& entry : stations_)
            ApplyCurrentOffsets(entry.second);
    }
    MarkEdited();
    return true;
}

void TRawStations::SolveTogether(TStationMap::iterator first, TStationMap::iterator last)
{
    struct TJob {
        TRawStation* station;
        bool usePreferred;
        double preferredAzimuth;
    };
    // Only what needs this thread's model lock is done here; the helpers copy
    // each station's packet themselves (under the station's own lock).
    std::vector<TJob> jobs;
    jobs.reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (auto it = first; it != last; ++it) {
        TJob job{&it->second, false, 0.0};
        job.usePreferred = GetPreferredAzimuth(job.preferredAzimuth);
        jobs.push_back(job);
    }
    if (jobs.empty())
        return;
    const double latitude = settings_.GetSurveySettings().GetLatitude();
    // The helpers cannot take the processing lock this thread holds; they
    // read a copy made under it.
    const CalibrationRecord calibration = calibration_.GetActiveRecord();
    const TQVDataProcessor processor(calibration, TQVDataProcessor::TPrivateCopy{});
    // Each solve depends on its own station alone, so the order of the
    // solves changes no result.
    RunInParallel(
        jobs.size(), 1,
        [&](std::size_t firstJob, std::size_t lastJob) {
            for (std::size_t k = firstJob; k < lastJob; ++k) {
                TRawStation& station = *jobs[k].station;
                Solve(processor, station.GetGyroDataModel(), station, latitude, jobs[k].usePreferred,
                      jobs[k].preferredAzimuth);
            }
        },
        processingThreads_);
}

bool TRawStations::RemoveStation(std::int32_t number)
{
    TMXLock lock(modelLock_);
    const auto it = stations_.find(number);
    if (it == stations_.end())
        return false;
    // The next station now follows the one before the removed one.
    const auto next = stations_.erase(it);
    if (next != stations_.end())
        next->second.SetCourseLength(CourseLengthFrom(next->second.GetDepth(), next->first));
    MarkEdited();
    return true;
}

bool TRawStations::SetStationDepth(std::int32_t number, double depth)
{
    TMXLock lock(modelLock_);
    const auto it = stations_.find(number);
    if (it == stations_.end())
        return false;
    TRawStation& station = it->second;
    station.SetDepthAndCourseLength(depth, CourseLengthFrom(depth, number));
    const double ownDepth = station.GetDepth();
    const auto next = std::next(it);
    if (next != stations_.end())
        next->second.SetCourseLength(next->second.GetDepth() - ownDepth);
    MarkEdited();
    return true;
}

void TRawStations::Clear()
{
    TMXLock lock(modelLock_);
    stations_.clear();
    nextStationNumber_ = 1;
    MarkEdited();
    ResetCompassStation();
}

void TRawStations::MarkEdited()
{
    {
        TMXLock lock(modelLock_);
        ++edits_;
    }
    MarkChanged();
}

void TRawStations::CopyStationsAfter(std::int32_t number, TStationMap& stations, std::int32_t& count,
                                     std::uint64_t& edits) const
{
    TMXLock lock(modelLock_);
    stations.clear();
    stations.insert(stations_.upper_bound(number), stations_.end());
    count = static_cast<std::int32_t>(stations_.size());
    edits = edits_;
}

void TRawStations::StationNumbersAfter(std::int32_t number, std::vector<std::int32_t>& numbers, std::int32_t& count,
                                       std::uint64_t& edits) const
{
    TMXLock lock(modelLock_);
    numbers.clear();
    const auto first = stations_.upper_bound(number);
    numbers.reserve(static_cast<std::size_t>(std::distance(first, stations_.end())));
    for (auto it = first; it != stations_.end(); ++it) numbers.push_back(it->first);
    count = static_cast<std::int32_t>(stations_.size());
    edits = edits_;
}

std::int32_t TRawStations::GetCount() const
{
    TMXLock lock(modelLock_);
    return static_cast<std::int32_t>(stations_.size());
}

std::int32_t TRawStations::FindReadingOf(const TGyroDataModel& model) const
{
    TMXLock lock(modelLock_);
    // Newest first: a packet asked for again is most likely the last one taken.
    for (auto it = stations_.rbegin(); it != stations_.rend(); ++it)
        if (it->second.IsReadingOf(model)) return it->first;
    return 0;
}

bool TRawStations::GetStation(std::int32_t number, TRawStation& station) const
{
    TMXLock lock(modelLock_);
    const auto it = stations_.find(number);
    if (it == stations_.end())
        return false;
    station = it->second;
    return true;
}

bool TRawStations::GetLastStation(TRawStation& station) const
{
    TMXLock lock(modelLock_);
    if (stations_.empty())
        return false;
    station = stations_.rbegin()->second;
    return true;
}

bool TRawStations::GetLastStationWithResult(TRawStation& station) const
{
    TMXLock lock(modelLock_);
    for (auto it = stations_.rbegin(); it != stations_.rend(); ++it) {
        if (it->second.HasResult()) {
            station = it->second;
            return true;
        }
    }
    return false;
}

void TRawStations::CopyStations(TStationMap& stations) const
{
    if (&stations == &stations_)
        return;
    TMXLock lock(modelLock_);
    stations = stations_;
}

void TRawStations::ShowStationOnCompass(std::int32_t number)
{
    TRawStation station;
    if (!GetStation(number, station))
        return;
    TCompassStation::Instance().ShowStation(station, settings_.GetInclinationOffset(), settings_.GetToolFaceOffset(),
                                            station.GetTemperature());
}

bool TRawStations::WriteJson(TJson& document) const
{
    TJson array = TJson::array();
    WriteJsonElements([&array](const TJson& element) { array.push_back(element); });
    document[RawStationsListKey] = std::move(array);
    return true;
}

void TRawStations::WriteJsonElements(const std::function<void(const TJson& element)>& each) const
{
    // The stations are copied in runs under the lock and written without it:
    // writing a long survey under the lock would keep the views (and the
    // tool thread) waiting for the save. Each station is written as it is
    // when its run is copied, in number order.
    std::vector<TRawStation> run;
    run.reserve(WriteRunLength);
    std::optional<std::int32_t> last;
    for (bool more = true; more;) {
        run.clear();
        {
            TMXLock lock(modelLock_);
            auto entry = last ? stations_.upper_bound(*last) : stations_.begin();
            for (; entry != stations_.end() && run.size() < WriteRunLength; ++entry) {
                run.push_back(entry->second);
                last = entry->first;
            }
            more = entry != stations_.end();
        }
        for (const TRawStation& station : run) {
            TJson element = TJson::object();
            station.WriteJson(element);
            each(element);
        }
    }
}

void TRawStations::HashJsonElements(const std::function<void(std::size_t element)>& each) const
{
    // Hashing is quick enough to take the whole set under one hold of the
    // lock, so the hashes are of one moment's set.
    std::vector<std::size_t> hashes;
    {
        TMXLock lock(modelLock_);
        std::vector<const TRawStation*> stations;
        stations.reserve(stations_.size());
        for (const auto& entry : stations_) stations.push_back(&entry.second);
        hashes.resize(stations.size());
        RunInParallel(stations.size(), HashRun, [&](std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last; ++k) hashes[k] = stations[k]->JsonHash();
        });
    }
    for (const std::size_t hash : hashes) each(hash);
}

bool TRawStations::ReadJson(const TJson& document, const std::function<bool(const TRawStation&)>& take,
                            std::vector<TStationMap>* readApart)
{
    const TJson* array = JsonFindMember(RawStationsListKey, &document);
    if (!array)
        return false;
    if (array->is_array()) {
        TMXLock lock(modelLock_);
        // A file read into an empty set is the whole survey: its stations keep
        // the numbers they were taken under, as its survey logs keep theirs,
        // so a station deleted before the save leaves its gap and a number
        // names the same measurement in the raw data and in the survey logs.
        // Stations added to a set that holds some follow them.
        const bool keepNumbers = stations_.empty();
        std::optional<std::int32_t> last;
        // Each station's node moves from its block to its free number.
        std::vector<TStationMap> none;
        for (TStationMap& block : readApart ? *readApart : none) {
            while (!block.empty()) {
                auto node = block.extract(block.begin());
                TRawStation& station = node.mapped();
                // Read apart, a station carries its stored number until here.
                const std::int32_t number = NumberForRead(station.GetStationNumber(), keepNumbers);
                station.SetStationNumber(number);
                station.SetIndex(static_cast<std::uint32_t>(number));
                if (take && !take(station))
                    continue;
                node.key() = number;
                stations_.insert(stations_.end(), std::move(node));
                nextStationNumber_ = number + 1;
                last = number;
            }
        }
        if (readApart)
            readApart->clear();
        for (const TJson& element : *array) {
            if (!element.is_object()) {
                log_.Warn("Raw Station Not An Object: Skipped", RawStationsLogSource, __LINE__);
                continue;
            }
            // Built in place at its number: a station is too large to copy
            // thousands of times.
            const std::int32_t number = NumberForRead(JsonReadInt("Station Number", &element), keepNumbers);
            const auto placed = stations_.try_emplace(number, element, number).first;
            if (take && !take(placed->second)) {
                stations_.erase(placed);
                continue;
            }
            nextStationNumber_ = number + 1;
            last = number;
        }
        // Each station shown would replace the one before: the compass ends
        // showing the last.
        if (last)
            ShowStationOnCompass(*last);
    } else {
        log_.Warn("Raw Stations Not An Array: Nothing Read", RawStationsLogSource, __LINE__);
    }
    MarkEdited();
    return true;
}

bool TRawStations::ReprocessFromJson(const TJson& document)
{
    const TJson* array = JsonFindMember(RawStationsListKey, &document);
    if (!array)
        return false;
    if (array->is_array()) {
        TMXLock processing(ProcessingMutex());
        TMXLock lock(modelLock_);
        // As ReadJson: the stations of a file read into an empty set keep their numbers.
        const bool keepNumbers = stations_.empty();
        for (const TJson& element : *array) {
            try {
                if (!element.is_object())
                    continue;
                const TGyroDataModel model(JsonReadText("Raw Packet String", &element));
                AddStationFromJson(model, element, keepNumbers);
            } catch (const std::exception&) {
                // An element that cannot be read is left out; the rest still counts.
            }
        }
    }
    MarkEdited();
    return true;
}

void TRawStations::AddStationFromJson(const TGyroDataModel& model, const TJson& element, bool keepNumber)
{
    TMXLock processing(ProcessingMutex());
    TMXLock lock(modelLock_);
    const std::int32_t number = NumberForRead(JsonReadInt("Station Number", &element), keepNumber);
    // InsertStation places the station at the next number.
    nextStationNumber_ = number;
    TRawStation station(element, number);
    ProcessStation(model, station);
    station.SetCourseLength(CourseLengthFrom(station.GetDepth(), number));
    InsertStation(station);
}

void TRawStations::WriteLines(const std::string& path, const std::string& text) const
{
    const qvp::EReplaceFile written = qvp::ReplaceFile(path, text);
    if (written == qvp::EReplaceFile::Done) return;
    const int reason = errno;
    throw std::runtime_error(qvp::UnableToWriteText(path, written, reason));
}

void TRawStations::ExportQualityControlCsv(const std::string& path) const
{
    TSurveySettings& survey = settings_.GetSurveySettings();
    const TDisplaySettingsEx& display = settings_.GetDisplaySettings();
    std::string text;
    text += "Gt," + settings_.ExpectedGtText() + ",g m/s2" + LineEnd;
    text += "Horizontal Earth Rotation," + survey.HorizontalEarthRateText(2) + ",Deg./Hr" + LineEnd;
    text += "Earth Rotation," + TSurveySettings::EarthRateText(2) + ",Deg./Hr" + LineEnd;
    // Under a dip convention the angle is headed as the dip it is, with its sign.
    const std::string dipSign = display.DipSignText();
    text += "Depth,Accel X,Accel Y,Accel Z,Gyro X,Gyro Y,Gyro Z,Gt,HER,Delta Gt,Delta HER,";
    text += (dipSign.empty() ? "Inc" : "Dip" + dipSign) + ",Azi";
    text += LineEnd;

    const bool metric = display.IsMetric();
    const bool dip = display.IsDipConvention();
    const bool positiveDown = display.IsPositiveDown();
    const double expectedGt = settings_.GetExpectedGt();
    const double horizontalEarthRate = survey.HorizontalEarthRate();
    const int digits = display.GetPrecision();
    {
        TMXLock lock(modelLock_);
        for (const auto& entry : stations_)
            text += entry.second.GetCsvRow(metric, dip, positiveDown, expectedGt, horizontalEarthRate, digits) +
                    LineEnd;
    }
    WriteLines(path, text);
}

void TRawStations::ExportPacketsLog(const std::string& path) const
{
    std::string text;
    {
        TMXLock lock(modelLock_);
        for (const auto& entry : stations_)
            text += entry.second.GetRawPacketString() + LineEnd;
    }
    WriteLines(path, text);
}
