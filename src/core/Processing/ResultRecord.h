#pragma once
// The record that carries one sample through the processing: the raw
// channels in, the corrected orientation and the north-seeking outputs out.
#include <array>

struct TResultRecord {
    static constexpr int RawSlots = 7;
    static constexpr int RawTemperatureSlot = 6;

    // Accelerometer x, y, z (volts), magnetometer x, y, z (zero here),
    // temperature sensor (volts).
    std::array<double, RawSlots> Raw{};
    std::array<double, 3> Gravity{};  // unit length
    double Inclination = 0.0;         // radians
    double Temperature = 0.0;         // degrees
    double GravityToolFace = 0.0;     // radians
    double Azimuth = 0.0;             // radians, tool axis
    double SolutionResidual = 0.0;    // minimum of the north-seeking objective
    std::array<double, 3> EarthRate{};  // horizontal earth rate in the tool frame, rad/s
    double GyroToolFace = 0.0;        // radians
};
