#pragma once
// The north-seeking solve: from the gravity direction, the latitude, the
// calibration and the two cross-axial gyro sums of one measurement, the unit
// vector of true north that best explains the measured earth rate while
// staying perpendicular to gravity. Found by downhill-simplex minimisation;
// the best start wins. The starts are small simplices around the
// least-squares answer of the objective's quadratic terms (and, when the
// preferred azimuth takes part, around its mirror), or the seven fixed
// starting simplices, which also serve when that answer cannot be formed.
//
// Frames: the sensor frame is the tool frame turned by the indexer angle
// about the tool axis; the solve works in the sensor frame taken as
// (z, y, -x).
#include <array>
#include <cstdint>
#include <string>

#include "core/Calibration/CalibrationRecord.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Processing/ResultRecord.h"
#include "core/Processing/SensorCorrection.h"

class TZD4KProcess {
public:
    // Results of Solve.
    static constexpr std::int16_t Solved = 0;
    static constexpr std::int16_t NoSamples = 1;      // result flip count 0
    static constexpr std::int16_t NoUsableStart = 3;  // no start gave a finite value
    static constexpr std::int16_t UnusableInput = 4;  // zero sample count, unusable calibration or gravity

    static constexpr double EarthRotationRate = 7.292115146706979e-5;  // rad/s
    static constexpr int NumberOfStarts = 7;
    static constexpr int NumberOfVariants = 4;
    static constexpr int MeasurementIndexUsed = 2;
    static constexpr std::int16_t RestartFromStartOne = 1;
    static constexpr std::int16_t RestartCyclic = 0;

    using TStart = std::array<TVector3, 4>;
    static const std::array<TStart, NumberOfStarts> DefaultStarts;
    // Distance of the estimate's simplex vertices from their centre.
    static constexpr double EstimateSimplexRadius = 0.01;

    enum class TStartSearch {
        // Around the least-squares estimate: a few hundred objective calls.
        FromEstimate,
        // The seven fixed starting simplices: some two and a half thousand.
        FixedStarts,
    };

    TZD4KProcess() = default;

    // Row of the weight table, 0 to 3; throws std::invalid_argument otherwise.
    void SetObjectiveVariant(std::int16_t variant);
    std::int16_t GetObjectiveVariant() const { return Variant; }
    // 1: every restart takes the negated vertices of start 1; any other value:
    // restart k of start s takes the vertices of start (s + k) mod 7.
    // Around the estimate a restart keeps the lowest point so far as vertex 3
    // and takes the same vertices, shrunk to the estimate's simplex, about it.
    void SetRestartMode(std::int16_t mode) { RestartMode = mode; }
    void SetStartSearch(TStartSearch search) { Search = search; }

    // Reads the gravity vector of `result` and writes azimuth, gyro tool face,
    // residual and earth-rate vector into it when the result is Solved; on any
    // other result those stay as they were and GetFailureReason says why.
    std::int16_t Solve(TResultRecord& result, const CalibrationRecord& cal, double latitude,
                       const TGyroDataModel::TRecord& gyro, int measurementIndex, bool usePreferredAzimuth,
                       double preferredAzimuth);

    const std::string& GetFailureReason() const { return FailureReason; }

    // The objective at x (solve frame), with the state Solve set up.
    double Objective(const double* x) const;

    // measured / (scale factor x earth rate) + (gravity . axis) sin(latitude):
    // for an exact measurement, cos(latitude) times the north component of
    // the sensor axis.
    static double ModelRate(double measured, double latitude, double scaleFactor, const TVector3& gravity,
                            const TVector3& axis);
    static double Dot(const TVector3& a, const TVector3& b);
    static TVector3 Cross(const TVector3& a, const TVector3& b);
    // Divides by the length, floored at 1e-20; returns the length after the floor.
    static double Normalise(TVector3& v);

    // Bookkeeping of the last Solve, for tests and the benchmark. The best
    // start is 0 to 6 for the fixed starts, 0 (the estimate) or 1 (its
    // mirror) for the estimate's; the search is the one that ran.
    int GetBestStart() const { return BestStart; }
    TStartSearch GetSearchUsed() const { return SearchUsed; }
    int GetEvaluations() const { return Evaluations; }

private:
    std::int16_t Refuse(std::int16_t code, std::string reason);
    // Takes the variant's weights and cos latitude into the axes and targets
    // of terms 2 to 4 (gravity, sensor A, sensor B).
    void WeighTerms();
    // Minimises from the table's start `start`, scaled by `scale` about
    // `centre` (the fixed starts: 1 about the origin); restarts are centred
    // on the lowest point so far unless `fixed`.
    void SolveStart(int start, const TVector3& centre, double scale, bool fixed, TVector3& point, double& value);
    // Fills the starts' points and values; false when the estimate cannot be formed.
    bool SolveFromEstimate(std::array<TVector3, NumberOfStarts>& points, std::array<double, NumberOfStarts>& values);

    double RateA = 0.0;
    double RateB = 0.0;
    double CosLatitude = 1.0;
    TVector3 Gravity{};
    TVector3 SensorA{};
    TVector3 SensorB{};
    std::array<TVector3, 3> WeightedAxes{};
    std::array<double, 3> WeightedTargets{};
    bool UsePreferredAzimuth = false;
    double PreferredAzimuth = 0.0;
    double CosPreferred = 1.0;
    double SinPreferred = 0.0;
    std::int16_t RestartMode = RestartCyclic;
    std::int16_t Variant = 0;
    TStartSearch Search = TStartSearch::FromEstimate;
    TStartSearch SearchUsed = TStartSearch::FromEstimate;
    const std::array<TStart, NumberOfStarts>* Starts = &DefaultStarts;

    std::string FailureReason;
    int BestStart = -1;
    int Evaluations = 0;
};
