#pragma once
// The survey document's raw stations: every gyro measurement the tool
// delivered, numbered in order of arrival (numbers are never reused until the
// set is cleared), each processed with the active calibration. Keeps course
// lengths consistent, shows stations on the live compass, writes and reads
// the survey file's "Raw Stations" and the quality-control and packet exports.
//
// Readers get copies; no reference into the set leaves its lock.
// Lock order: the processing lock, then the model lock, then a station's
// lock, then the compass or a settings group; never the reverse.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/DataModels/RawStation.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Stations/DataChangeTracker.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class IStationSettings;
class TQVCalibration;
class TQVDataProcessor;

class TRawStations : public TDataChangeTracker {
public:
    using TStationMap = std::map<std::int32_t, TRawStation>;
    // Stations written to the survey file per hold of the lock.
    static constexpr std::size_t WriteRunLength = 256;

    TRawStations(IStationSettings& settings, TQVCalibration& calibration,
                 TLogFile& log = TLogManager::Instance().SoftwareLog());
    ~TRawStations();
    TRawStations(const TRawStations&) = delete;
    TRawStations& operator=(const TRawStations&) = delete;

    // A measured station: processed, numbered, its course length from the
    // previous station, the current offsets, shown on the compass.
    void AddStation(const TGyroDataModel& model, std::int32_t measurementTime, double depth);
    std::int32_t GetNextStationNumber() const;
    // Orientation, temperature, fit and quality-control vectors of `station`
    // from the packet. False only without a valid active calibration (the
    // station is then untouched); a failed solve gives zeros and true.
    bool ProcessStation(const TGyroDataModel& model, TRawStation& station);
    // True when the solve is to be given a preferred azimuth (radians).
    bool GetPreferredAzimuth(double& azimuth);
    void InsertStation(TRawStation station);
    // Every station again from its packet, with the current offsets; the
    // solves spread over the processing threads.
    bool ReprocessAll();
    // Threads for the solves of ReprocessAll; 0, the default, is one per CPU
    // this process may run on.
    void SetProcessingThreads(unsigned threads);
    // One station again; false when it is absent or no calibration is active.
    bool ReprocessStation(std::int32_t number);

    // The next station's course length is then measured from the one
    // before the removed one (from the surface when none is).
    bool RemoveStation(std::int32_t number);
    // Repairs the course lengths of this station and the next.
    bool SetStationDepth(std::int32_t number, double depth);
    void Clear();

    std::int32_t GetCount() const;
    // The number of a station made from the same reading of the tool as
    // `model` (TRawStation::IsReadingOf), or 0 when there is none.
    std::int32_t FindReadingOf(const TGyroDataModel& model) const;
    bool GetStation(std::int32_t number, TRawStation& station) const;
    bool GetLastStation(TRawStation& station) const;
    bool GetLastStationWithResult(TRawStation& station) const;
    void CopyStations(TStationMap& stations) const;
    // The stations numbered above `number`, with the size and edit count of
    // the whole set at the same moment. The edit count moves on with every
    // change to the set but a station added after all the others: a view
    // that showed the set at one edit count and sees it again needs only the
    // stations added since.
    void CopyStationsAfter(std::int32_t number, TStationMap& stations, std::int32_t& count,
                           std::uint64_t& edits) const;
    // The numbers alone, in order, as CopyStationsAfter counts them: a view
    // that writes its rows when read needs no copy of a long survey.
    void StationNumbersAfter(std::int32_t number, std::vector<std::int32_t>& numbers, std::int32_t& count,
                             std::uint64_t& edits) const;
    void ShowStationOnCompass(std::int32_t number);

    bool WriteJson(TJson& document) const;
    // Each station's element of "Raw Stations", in number order, one at a
    // time, for a file written as it is made.
    void WriteJsonElements(const std::function<void(const TJson& element)>& each) const;
    // The std::hash of each of those elements, in the same order, without
    // writing them: the set as it stands, hashed on every usable CPU.
    void HashJsonElements(const std::function<void(std::size_t element)>& each) const;
    // Stations as stored. Read into an empty set, each keeps its stored
    // number where that is above the numbers given before it; otherwise, and
    // in a set that holds stations, it is appended under the next free
    // number. A station that `take` answers false for is left out and uses
    // no number. With `readApart`, the list's stations read apart from the
    // document (see TSurveyFileContents) stand for the document's list, which
    // is empty: they are moved in, not copied, and `readApart` is left empty.
    bool ReadJson(const TJson& document, const std::function<bool(const TRawStation&)>& take = {},
                  std::vector<TStationMap>* readApart = nullptr);
    // Stations rebuilt from their stored packets and processed again with the
    // active calibration; elements that cannot be read are skipped.
    bool ReprocessFromJson(const TJson& document);
    // `keepNumber`: under its stored number where ReadJson would keep it.
    void AddStationFromJson(const TGyroDataModel& model, const TJson& element, bool keepNumber = false);

    // Throw std::runtime_error when the file cannot be written; an existing
    // file is then left as it was.
    void ExportQualityControlCsv(const std::string& path) const;
    void ExportPacketsLog(const std::string& path) const;

private:
    // Stations a thread hashes at a time, at least: fewer hash sooner on the
    // calling thread alone than helpers start on a busy machine.
    static constexpr std::size_t HashRun = 16384;

    static void Solve(const TQVDataProcessor& processor, const TGyroDataModel& model, TRawStation& station,
                      double latitude, bool usePreferred, double preferredAzimuth);
    // Under the processing and model locks: the stations of the range solved
    // on the processing threads, each with the preferred azimuth as it stands
    // before the range.
    void SolveTogether(TStationMap::iterator first, TStationMap::iterator last);
    // Under the model lock: the first free number from the next one on.
    std::int32_t TakeNextFreeNumber();
    // Under the model lock: the number a station read from a file takes, its
    // stored one when the set's numbers are kept and that one is free and
    // above those given before.
    std::int32_t NumberForRead(std::int32_t stored, bool keepNumbers);
    // `depth` minus the depth of the highest-numbered station below `number`;
    // `depth` itself when there is none.
    double CourseLengthFrom(double depth, std::int32_t number) const;
    void ApplyCurrentOffsets(TStationOrientation& orientation) const;
    // A change other than a station added after the others.
    void MarkEdited();
    void WriteLines(const std::string& path, const std::string& text) const;

    TStationMap stations_;
    mutable TMutex modelLock_;
    std::int32_t nextStationNumber_ = 1;
    std::uint64_t edits_ = 0;
    unsigned processingThreads_ = 0;
    TLogFile& log_;
    IStationSettings& settings_;
    TQVCalibration& calibration_;
};
