#pragma once
// Shared by the processing tests: the generator's calibration as a program
// record, and its stations as decoded gyro packets.
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include <filesystem>
#include <string>

#include "core/Calibration/CalibrationRecord.h"
#include "core/Logging/LogManager.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Processing/CalItem.h"
#include "core/Processing/QVDataProcessor.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/support/TempDir.h"

namespace proctest {

inline constexpr double Deg = std::numbers::pi / 180.0;

inline CalibrationRecord ToRecord(const qvsim::TSynthCalibration& cal)
{
    const auto bytes = cal.RecordBytes();
    CalibrationRecord record;
    std::memcpy(record.Bytes.data(), bytes.data(), CalibrationRecord::Size);
    return record;
}

inline TGyroDataModel ToModel(const qvsim::TSynthStation& station, std::uint16_t number = 7)
{
    const auto packet = qvsim::SyntheticGyroPacket(station, number, 1700000000u);
    return TGyroDataModel(packet.data(), packet.size());
}

// Signed difference a - b folded into (-pi, pi].
inline double AngleDiff(double a, double b)
{
    double d = std::fmod(a - b, 2.0 * std::numbers::pi);
    if (d > std::numbers::pi)
        d -= 2.0 * std::numbers::pi;
    if (d <= -std::numbers::pi)
        d += 2.0 * std::numbers::pi;
    return d;
}

// A calibration far from the identity: cross-axis terms, offsets, a
// temperature polynomial, square and cube terms, inverted operation and
// gyro sensors slightly off their axes.
inline qvsim::TSynthCalibration RealisticCalibration()
{
    qvsim::TSynthCalibration cal;
    cal.serial = "QV2041";
    cal.matrix = {{{1.0213, 0.0041, -0.0027}, {-0.0033, 0.9871, 0.0052}, {0.0019, -0.0046, 1.0112}}};
    cal.square = {{{0.0011, -0.0004, 0.0002}, {0.0003, -0.0008, 0.0001}, {-0.0002, 0.0005, 0.0009}}};
    cal.cube = {{{-0.0021, 0.0001, 0.0003}, {0.0002, 0.0017, -0.0001}, {0.0004, -0.0003, -0.0012}}};
    cal.linearOnly = false;
    cal.inverted = true;
    cal.offsets = {1.5031, 1.4962, 1.5108};
    cal.polynomials = {{{0.0003, -0.0011, 0.0042, -0.0017}, {-0.0002, 0.0009, -0.0031, 0.0024},
                        {0.0001, 0.0004, 0.0027, -0.0009}}};
    cal.temperatureScale = 98.7;
    cal.temperatureOffset = -47.3;
    cal.gyroScale = {1.213e7, 0.987e7};
    const double e = 0.0123;  // a small misalignment of each sensor
    cal.gyroCosines = {{{std::cos(e), std::sin(e), 0.0021}, {-std::sin(0.0087), std::cos(0.0087), -0.0034}}};
    return cal;
}

// A calibration item loaded the way the tool delivers it (plain hex answer).
inline void LoadItem(TCalItem& item, const qvsim::TSynthCalibration& cal)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const std::uint8_t b : cal.RecordBytes()) {
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    if (!item.LoadFromToolResponse(hex, cal.serial))
        throw std::runtime_error("synthetic calibration refused: " + item.GetStatus());
}

inline TResultType ProcessStation(const CalibrationRecord& record, const qvsim::TSynthStation& station,
                                  double latitudeDeg, bool usePreferred = false, double preferred = 0.0)
{
    TResultType result;
    TQVDataProcessor(record).Process(ToModel(station), result, latitudeDeg * Deg, usePreferred, preferred);
    return result;
}

// Runs `body` with the software log writing into a fresh folder and returns
// what it wrote.
template <class F>
std::string CaptureSoftwareLog(F&& body)
{
    TTempDir dir;
    TLogManager::Instance().StartLogs(dir.Path().string(), true, false, false);
    body();
    TLogManager::Instance().StopLogs();
    std::string log;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        if (e.path().string().find("#Software.txt") != std::string::npos)
            log += ReadFileBytes(e.path());
    return log;
}

}  // namespace proctest
