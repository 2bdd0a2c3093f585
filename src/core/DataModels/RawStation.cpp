/*
 * Joins a decoded tool packet with the three base parts (depth, time and number; orientation;
 * quality-control vectors) and the figures of the solve. A station starts from a live packet, a
 * JSON element or stored values; the last two decode the packet text through ReadPacket. The
 * station's own members are shared between threads under stationLock_, and the text getters turn
 * them into display strings. Saving and hashing both walk VisitJsonMembers, so they cover the same
 * members.
 */
#include "core/DataModels/RawStation.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "core/common/Convert.h"
#include "core/common/JsonMembers.h"
#include "core/common/JsonText.h"

namespace {

constexpr std::int32_t SecondsPerDay = 24 * 60 * 60;

}  // namespace

TRawStation::TRawStation() = default;

// The solve's figures, measurement time and flip limit stay 0 here; TRawStations::AddStation fills
// them in afterwards.
TRawStation::TRawStation(std::int32_t stationNumber, const TGyroDataModel& model)
    : TBaseStation(static_cast<std::uint32_t>(stationNumber), stationNumber,
                   static_cast<std::int32_t>(model.GetTimestamp())),
      packet_(model)
{
}

TRawStation::TRawStation(const TJson& element, std::int32_t stationNumber)
    : TBaseStation(element, stationNumber, static_cast<std::uint32_t>(stationNumber)),
      TStationOrientation(element),
      TQualityControl(element)
{
    // Runs after the bases have read the element, so the time of a packet that decodes replaces
    // the stored one.
    ReadPacket(JsonReadText("Raw Packet String", &element));
    temperature_ = JsonReadDouble("Temperature", &element);
    measurementTime_ = JsonReadInt("Measurement Time", &element);
    maxFlipCount_ = JsonReadInt("Max Flip Count", &element);
    resultFit_ = JsonReadDouble("Result Fit", &element);
}

TRawStation::TRawStation(const TStored& stored, std::int32_t stationNumber)
{
    SetDepthAndCourseLength(stored.depth, stored.courseLength);
    // Has to come before ReadPacket below: set later, the stored time would overwrite the packet's
    // own.
    SetTimestamp(stored.timestamp);
    SetTimeOffset(stored.timeOffset);
    SetStationNumber(stationNumber);
    SetIndex(static_cast<std::uint32_t>(stationNumber));
    SetStored(stored.angles);
    SetAccelComponents(stored.accel[0], stored.accel[1], stored.accel[2]);
    // The third gyro value is the total, not z, so it cannot go through a plain component setter
    // as the accelerations do.
    SetGyroFromTotal(stored.gyro[0], stored.gyro[1], stored.gyro[2]);
    ReadPacket(stored.packet);
    temperature_ = stored.temperature;
    measurementTime_ = stored.measurementTime;
    maxFlipCount_ = stored.maxFlipCount;
    resultFit_ = stored.resultFit;
}

// Takes no lock because only constructors call it, before another thread can reach the station.
void TRawStation::ReadPacket(const std::string& text)
{
    try {
        // When decoding throws, the next line is skipped and the time stamp set earlier stays.
        packet_ = TGyroDataModel(text);
        SetTimestamp(static_cast<std::int32_t>(packet_.GetTimestamp()));
    } catch (const std::exception&) {
        // Kept with an empty packet; the stored time stamp is all there is.
        packet_ = TGyroDataModel();
    }
}

TRawStation::TRawStation(const TRawStation& other)
    : TBaseStation(other), TStationOrientation(other), TQualityControl(other)
{
    // Only the source is locked; the station being built is not yet visible to others.
    TMXLock lock(other.stationLock_);
    packet_ = other.packet_;
    temperature_ = other.temperature_;
    measurementTime_ = other.measurementTime_;
    maxFlipCount_ = other.maxFlipCount_;
    resultFit_ = other.resultFit_;
}

TRawStation& TRawStation::operator=(const TRawStation& other)
{
    if (&other == this)
        return *this;
    TBaseStation::operator=(other);
    TStationOrientation::operator=(other);
    TQualityControl::operator=(other);
    // Taken one after the other, never together: two threads copying two
    // stations into each other cannot deadlock.
    TGyroDataModel packet;
    double temperature, resultFit;
    std::int32_t measurementTime, maxFlipCount;
    {
        TMXLock lock(other.stationLock_);
        packet = other.packet_;
        temperature = other.temperature_;
        measurementTime = other.measurementTime_;
        maxFlipCount = other.maxFlipCount_;
        resultFit = other.resultFit_;
    }
    // All five members change under one hold, so a reader such as GetPercentCompleteText cannot
    // pair the new packet with the old flip limit.
    TMXLock lock(stationLock_);
    packet_ = std::move(packet);
    temperature_ = temperature;
    measurementTime_ = measurementTime;
    maxFlipCount_ = maxFlipCount;
    resultFit_ = resultFit;
    return *this;
}

TRawStation::~TRawStation() = default;

// Both values come from one solve and change together. TRawStations::Solve passes 0 for both when
// the solve fails.
void TRawStation::SetTemperatureAndFit(double temperature, double resultFit)
{
    TMXLock lock(stationLock_);
    temperature_ = temperature;
    resultFit_ = resultFit;
}

void TRawStation::SetMeasurementTime(std::int32_t seconds) { WriteLocked(stationLock_, measurementTime_, seconds); }

void TRawStation::SetMaxFlipCount(std::int32_t flips) { WriteLocked(stationLock_, maxFlipCount_, flips); }

// Hands out a copy, so a solve can work on the packet without holding the station's lock.
TGyroDataModel TRawStation::GetGyroDataModel() const { return ReadLocked(stationLock_, packet_); }

std::string TRawStation::GetRawPacketString() const { return ReadLocked(stationLock_, packet_.GetPacketText()); }

bool TRawStation::IsReadingOf(const TGyroDataModel& model) const
{
    TMXLock lock(stationLock_);
    // A station without packet text matches nothing, not even an empty model. An intermediate
    // packet and the final one of the same measurement differ in kind, so neither is taken for the
    // other.
    return !packet_.GetPacketText().empty() && packet_.GetStationNumber() == model.GetStationNumber() &&
           packet_.GetTimestamp() == model.GetTimestamp() && packet_.IsIntermediate() == model.IsIntermediate() &&
           packet_.GetFlipCount() == model.GetFlipCount();
}

// Depends on the packet alone, not on whether the solve succeeded. Reprocessing therefore never
// changes the answer, which TRawStations::ReprocessAll relies on when it splits the set once
// before solving.
bool TRawStation::HasResult() const
{
    TMXLock lock(stationLock_);
    return packet_.GetFlipCount() >= 1 && packet_.HasResult();
}

double TRawStation::GetTemperature() const { return ReadLocked(stationLock_, temperature_); }

double TRawStation::GetResultFit() const { return ReadLocked(stationLock_, resultFit_); }

std::int32_t TRawStation::GetMeasurementTime() const { return ReadLocked(stationLock_, measurementTime_); }

std::int32_t TRawStation::GetMaxFlipCount() const { return ReadLocked(stationLock_, maxFlipCount_); }

double TRawStation::GetResultFitLog() const
{
    const double fit = GetResultFit();
    // The logarithm needs a positive residual; zero, negative and NaN all give 0. A residual of
    // 0.001 gives 3.
    return fit > 0.0 ? -std::log10(fit) : 0.0;
}

// The first match wins, so the order is the ranking: an intermediate packet reads UNFINISHED even
// if it carries a fatal error, and a fatal error outranks a motion abort.
std::string TRawStation::GetStatusText() const
{
    TMXLock lock(stationLock_);
    if (packet_.GetPacketText().empty())
        return "TESTING";
    if (packet_.IsIntermediate())
        return "UNFINISHED";
    if (packet_.HasFatalError())
        return "FAILED: " + packet_.GetErrorText() + " - " + packet_.GetErrorCodeText();
    if (packet_.IsMotionAbort())
        return "MOVEMENT ABORT";
    if (packet_.IsFinishedEarly())
        return "FINISHED EARLY";
    return "FINISHED";
}

std::string TRawStation::GetPercentCompleteText() const
{
    TMXLock lock(stationLock_);
    const std::int32_t flips = packet_.GetFlipCount();
    // Also keeps a limit of 0 out of the division below, and caps a packet with more flips than
    // planned.
    if (maxFlipCount_ == 0 || flips >= maxFlipCount_)
        return "100.0";
    // Multiplying by 100.0 first keeps the fraction: 3 of 8 flips gives 37.5, where integer
    // division would give 37.
    return FloatFixedText(flips * 100.0 / maxFlipCount_, 1, 8);
}

std::string TRawStation::GetResultFitText() const { return FloatFixedText(GetResultFitLog(), 3, 8); }

std::string TRawStation::GetMeasurementTimeText() const
{
    const std::int32_t seconds = GetMeasurementTime();
    // Whole days wrap; a negative time counts back from midnight.
    const std::int32_t inDay = ((seconds % SecondsPerDay) + SecondsPerDay) % SecondsPerDay;
    // For example, 90061 seconds leaves 3661 and prints 01:01:01; -1 becomes 86399 and prints
    // 23:59:59.
    return fmt::format("{:02d}:{:02d}:{:02d}", inDay / 3600, inDay / 60 % 60, inDay % 60);
}

std::string TRawStation::GetTemperatureText(bool metric, bool withUnit) const
{
    return TemperatureText(GetTemperature(), metric, withUnit, 1, 8);
}

std::string TRawStation::GetTrueAzimuthText(int digits) const
{
    // The base does the formatting; the flag tells it that the packet has no result.
    return TStationOrientation::GetAzimuthText(digits, !HasResult());
}

std::string TRawStation::GetGridAzimuthText(int digits) const
{
    return TStationOrientation::GetCorrectedAzimuthText(digits, !HasResult());
}

std::string TRawStation::GetGyroToolFaceText(int digits) const
{
    // This method hides the base's of the same name, so the call must be qualified.
    return TStationOrientation::GetGyroToolFaceText(digits, !HasResult());
}

std::string TRawStation::GetCorrectedGyroToolFaceText(int digits) const
{
    return TStationOrientation::GetCorrectedGyroToolFaceText(digits, !HasResult());
}

// The column order must match the heading written by TRawStations::ExportQualityControlCsv, which
// leaves ten columns between depth and inclination for the quality-control part.
std::string TRawStation::GetCsvRow(bool metric, bool dipConvention, bool positiveDown, double expectedGt,
                                   double horizontalEarthRate, int digits) const
{
    std::string row = GetDepthText(digits, metric, false);
    row += ',';
    row += TQualityControl::GetCsvRow(expectedGt, horizontalEarthRate, digits);
    row += ',';
    row += GetInclinationText(digits, dipConvention, positiveDown, false);
    row += ',';
    row += GetTrueAzimuthText(digits);
    return row;
}

// The single list of saved members: one added here reaches the writer, the counter and the hasher
// alike. The constructor from JSON must read it back under the same name.
template <class TVisitor>
void TRawStation::VisitJsonMembers(TVisitor& visitor) const
{
    TStationOrientation::VisitJsonMembers(visitor);
    TBaseStation::VisitJsonMembers(visitor);
    TQualityControl::VisitJsonMembers(visitor);
    TMXLock lock(stationLock_);
    visitor.Double("Temperature", temperature_);
    visitor.Int("Measurement Time", measurementTime_);
    visitor.Int("Max Flip Count", static_cast<std::uint32_t>(maxFlipCount_));
    visitor.Double("Result Fit", resultFit_);
    visitor.Text("Raw Packet String", packet_.GetPacketText());
}

void TRawStation::WriteJson(TJson& object) const
{
    TJsonMemberWriter writer(object);
    VisitJsonMembers(writer);
}

std::size_t TRawStation::JsonHash() const
{
    // Every member is written whatever its value, so any station's count is
    // every station's.
    static const std::size_t members = [] {
        // Counted once, on the first call; initialisation of a local static is thread-safe, which
        // matters because HashJsonElements hashes stations in parallel.
        TJsonMemberCounter counter;
        TRawStation().VisitJsonMembers(counter);
        return counter.Count();
    }();
    // The hash starts from the member count, so the count must be known before the first member is
    // visited.
    TJsonMemberHasher hasher(JsonObjectHashStart(members));
    VisitJsonMembers(hasher);
    return hasher.Seed();
}
