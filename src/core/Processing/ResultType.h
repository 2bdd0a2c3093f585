#pragma once
// One sample's way through the processing: the raw channels, the corrected
// orientation, the north-seeking outputs, and why a step failed. Every value
// a getter returns is finite; a step that could not be done leaves its
// outputs at 0 and says so in the failure reason.
#include <array>
#include <string>

#include "core/Processing/ResultRecord.h"

class TResultType {
public:
    TResultType() = default;

    // Slot 0 to 6; throws std::out_of_range otherwise.
    void SetRawValue(int slot, double value);
    double GetRawValue(int slot) const;

    double GetInclination() const { return Record.Inclination; }
    double GetAzimuth() const { return Record.Azimuth; }
    double GetGravityToolFace() const { return Record.GravityToolFace; }
    double GetGyroToolFace() const { return Record.GyroToolFace; }
    double GetTemperature() const { return Record.Temperature; }
    double GetSolutionResidual() const { return Record.SolutionResidual; }
    double GetEarthRateX() const { return Record.EarthRate[0]; }
    double GetEarthRateY() const { return Record.EarthRate[1]; }
    double GetEarthRateZ() const { return Record.EarthRate[2]; }
    void GetGravityVector(std::array<double, 3>& v) const { v = Record.Gravity; }
    void GetEarthRateVector(std::array<double, 3>& v) const { v = Record.EarthRate; }

    // True once the north-seeking solve succeeded on this record.
    bool IsSolved() const { return Solved; }
    // Empty unless the last processing step failed.
    const std::string& GetFailureReason() const { return FailureReason; }

    // For the processing.
    TResultRecord& GetRecord() { return Record; }
    const TResultRecord& GetRecord() const { return Record; }
    void SetSolved(bool solved) { Solved = solved; }
    void SetFailureReason(std::string reason) { FailureReason = std::move(reason); }

private:
    TResultRecord Record;
    bool Solved = false;
    std::string FailureReason;
};
