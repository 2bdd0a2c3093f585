#pragma once
// Synthetic survey stations: from a chosen orientation, latitude, temperature
// and tool calibration, the raw sums a tool would send for one gyro
// measurement. Written from first principles (gravity and the earth's
// rotation in the tool frame, the calibration's correction run backwards)
// and apart from the program's processing code, so that a mistake shared by
// both cannot pass.
//
// Frames: north-east-down for the earth. The tool frame has z along the hole
// (downwards for a vertical tool); its x axis lies at the tool face angle,
// clockwise looking down the hole, from the high side. The gyro sensors sit
// on an indexer turned about z by the indexer angle (units of pi/7200 rad).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qvsim {

inline constexpr double SynthEarthRate = 7.292115146706979e-5;  // rad/s
inline constexpr double SynthAccelCountsPerVolt = 5084004.8;
inline constexpr double SynthTemperatureVoltsPerCount = 3.3 / 4096.0;

using TSynthMatrix = std::array<std::array<double, 3>, 3>;
using TSynthVector = std::array<double, 3>;

// One tool calibration as the generator knows it.
struct TSynthCalibration {
    std::string serial = "SYN001";
    std::uint32_t timestamp = 1700000000;
    // Corrected accelerometer (in g) = M a + S a^2 + C a^3 per row, where
    // a = sensor volts - polynomial(temperature volts) - offset.
    TSynthMatrix matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    TSynthMatrix square{};
    TSynthMatrix cube{};
    bool linearOnly = true;  // square and cube terms not applied
    bool inverted = false;   // y and z of the corrected accelerometer change sign
    TSynthVector offsets{1.0, 1.0, 1.0};
    std::array<std::array<double, 4>, 3> polynomials{};  // c3, c2, c1, c0 per axis
    double temperatureScale = 100.0;   // degrees per volt
    double temperatureOffset = -50.0;  // degrees
    // Gyro sensors 0 and 1: counts per rad/s and direction cosines in the
    // sensor frame.
    std::array<double, 2> gyroScale{1.0e7, 1.0e7};
    std::array<TSynthVector, 2> gyroCosines{{{1, 0, 0}, {0, 1, 0}}};

    // The 3280-byte record the tool would carry for this calibration (binary
    // form, four gyro sensors), written from the record layout.
    std::vector<std::uint8_t> RecordBytes() const;
};

// A tool's calibration with realistic numbers, serial "QV7731"; the digest
// checksum of its record has letters in it.
TSynthCalibration ExampleToolCalibration();

struct TSynthPose {
    double inclinationDeg = 0.0;
    double azimuthDeg = 0.0;  // of the tool axis; for a vertical tool, of the high-side reference
    double toolFaceDeg = 0.0;
    double latitudeDeg = 0.0;
    double temperatureC = 60.0;
    std::int32_t indexer = 0;
    std::uint16_t flips = 8;
    std::uint16_t samples = 200;  // per bin
    double gyroNoise = 0.0;       // rad/s, standard deviation of each gyro's mean rate
};

// Deterministic normal deviates (splitmix64 and Box-Muller), the same on
// every standard library.
class TSynthRandom {
public:
    explicit TSynthRandom(std::uint64_t seed) : State(seed) {}
    double Uniform();  // in (0, 1)
    double Normal();

private:
    std::uint64_t State;
    bool HaveSpare = false;
    double Spare = 0.0;
};

struct TSynthStation {
    // What the tool sends.
    std::int32_t indexer = 0;
    std::uint16_t resultFlips = 0;
    std::array<std::uint16_t, 3> binCounts{};
    std::array<std::int32_t, 3> sumsA{};  // first gyro axis, bins 0 to 2
    std::array<std::int32_t, 3> sumsB{};
    std::array<std::int32_t, 3> accelCounts{};
    std::int16_t temperatureWord = 0;

    // The truth.
    double inclination = 0.0;      // rad
    double azimuth = 0.0;          // rad, [0, 2 pi); meaningful only when azimuthDefined
    bool azimuthDefined = false;   // false for a vertical tool
    double gravityToolFace = 0.0;  // rad, [0, 2 pi)
    double gyroToolFace = 0.0;     // rad, azimuth of the tool x axis
    double temperature = 0.0;      // degrees, as the quantised word gives it
    TSynthVector gravity{};        // unit, pointing down, tool frame
    TSynthVector horizontalEarthRate{};  // rad/s, tool frame
};

// Throws std::out_of_range when a count does not fit its field.
TSynthStation MakeSyntheticStation(const TSynthCalibration& cal, const TSynthPose& pose,
                                   TSynthRandom* noise = nullptr);

// A version-4 final gyro packet ('N', 146 bytes, CRC high byte first).
std::vector<std::uint8_t> SyntheticGyroPacket(const TSynthStation& station, std::uint16_t stationNumber,
                                              std::uint32_t timestamp);

}  // namespace qvsim
