#pragma once
// One gyro measurement as the survey document keeps it: the decoded packet,
// its depth and time, the orientation solved from it with the operator's
// offsets and overrides, the calibrated vectors for quality control, the
// tool temperature, the measurement time, the flips it was set up for and
// the residual of the solve. Copies are deep and get locks of their own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PacketModels/GyroDataModel.h"
#include "core/Stations/BaseStation.h"
#include "core/Stations/QualityControl.h"
#include "core/Stations/StationOrientation.h"
#include "core/common/JsonHelper.h"
#include "core/common/MXLock.h"

class TRawStation : public TBaseStation, public TStationOrientation, public TQualityControl {
public:
    TRawStation();
    // A new measurement: number and index `stationNumber`, the packet's time
    // stamp, no depth yet.
    TRawStation(std::int32_t stationNumber, const TGyroDataModel& model);
    // A station of a survey file, numbered `stationNumber`. A packet text that
    // does not decode leaves an empty packet and the stored time stamp.
    TRawStation(const TJson& element, std::int32_t stationNumber);
    // Every value a survey file stores for a station, read from its text
    // (SurveyFileElements.h).
    struct TStored {
        TStationOrientation::TStored angles;
        double depth = 0;
        double courseLength = 0;
        std::int32_t timestamp = 0;
        std::int32_t timeOffset = 0;
        // "Raw Gyro" holds x, y and the total.
        TQualityControl::TVector accel{};
        TQualityControl::TVector gyro{};
        double temperature = 0;
        std::int32_t measurementTime = 0;
        std::int32_t maxFlipCount = 0;
        double resultFit = 0;
        std::string packet;
    };
    // The station those values make, as the element's constructor makes it.
    TRawStation(const TStored& stored, std::int32_t stationNumber);
    TRawStation(const TRawStation& other);
    TRawStation& operator=(const TRawStation& other);
    ~TRawStation();

    void SetTemperatureAndFit(double temperature, double resultFit);
    void SetMeasurementTime(std::int32_t seconds);
    void SetMaxFlipCount(std::int32_t flips);

    TGyroDataModel GetGyroDataModel() const;
    std::string GetRawPacketString() const;
    // Made from the same reading of the tool as `model`: station number, time
    // stamp, kind (intermediate or final) and flips done all equal. The
    // packets of one measurement share its number and time stamp.
    bool IsReadingOf(const TGyroDataModel& model) const;
    bool HasResult() const;
    double GetTemperature() const;
    double GetResultFit() const;
    std::int32_t GetMeasurementTime() const;
    std::int32_t GetMaxFlipCount() const;
    // -log10 of the residual; 0 without one.
    double GetResultFitLog() const;

    std::string GetStatusText() const;
    std::string GetPercentCompleteText() const;
    std::string GetResultFitText() const;
    std::string GetMeasurementTimeText() const;
    std::string GetTemperatureText(bool metric, bool withUnit) const;
    std::string GetTrueAzimuthText(int digits) const;
    std::string GetGridAzimuthText(int digits) const;
    std::string GetGyroToolFaceText(int digits) const;
    std::string GetCorrectedGyroToolFaceText(int digits) const;
    // Depth, the quality-control figures, inclination and azimuth, comma
    // separated, no line end.
    std::string GetCsvRow(bool metric, bool dipConvention, bool positiveDown, double expectedGt,
                          double horizontalEarthRate, int digits) const;

    void WriteJson(TJson& object) const;
    // std::hash of what WriteJson writes into an empty object, without
    // writing it: what a load hashes of the element the save wrote.
    std::size_t JsonHash() const;

private:
    // The parts' members, then the station's own: what WriteJson writes.
    template <class TVisitor>
    void VisitJsonMembers(TVisitor& visitor) const;
    void ReadPacket(const std::string& text);

    mutable TMutex stationLock_;
    TGyroDataModel packet_;
    double temperature_ = 0.0;
    std::int32_t measurementTime_ = 0;
    std::int32_t maxFlipCount_ = 0;
    double resultFit_ = 0.0;
};
