/*
 * Corrects one accelerometer and temperature sample with a calibration and then solves the gyro
 * measurement for the azimuth. Process takes one copy of the calibration and uses it for both
 * steps, so a change of the active calibration in between cannot mix two records. Gravity outputs
 * come first and stay in the result when only the solve is refused; solve outputs are cleared at
 * the start and after a failed solve. CalibrateSample does the first step alone.
 */
#include "core/Processing/QVDataProcessor.h"

#include <cmath>
#include <exception>
#include <numbers>

#include "core/Calibration/ActiveCalibration.h"
#include "core/Logging/LogManager.h"
#include "core/Processing/SensorCorrection.h"
#include "core/Processing/ZD4KProcess.h"

namespace {

bool IsFinite(const std::array<double, 3>& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void ClearSampleOutputs(TResultRecord& r)
{
    r.Gravity = {0.0, 0.0, 0.0};
    r.Inclination = 0.0;
    r.Temperature = 0.0;
    r.GravityToolFace = 0.0;
}

void ClearSolveOutputs(TResultRecord& r)
{
    r.Azimuth = 0.0;
    r.GyroToolFace = 0.0;
    r.SolutionResidual = 0.0;
    r.EarthRate = {0.0, 0.0, 0.0};
}

bool Refuse(TResultType& result, std::string reason)
{
    result.SetFailureReason(std::move(reason));
    return false;
}

}  // namespace

// Order of choice: the processor's private copy, then a calibration it refers to, then the active
// one. Only the private copy is read directly; the other two go through the snapshot functions.
bool TQVDataProcessor::TakeCalibration(CalibrationRecord& copy, TResultType& result) const
{
    if (Calibration && PrivateCopy) {
        copy = *Calibration;
        return true;
    }
    if (Calibration) {
        SnapshotCalibration(*Calibration, copy);
        return true;
    }
    if (SnapshotActiveCalibration(copy))
        return true;
    ClearSampleOutputs(result.GetRecord());
    return Refuse(result, "No Active Calibration");
}

bool TQVDataProcessor::CalibrateWith(const CalibrationRecord& cal, const std::array<std::int32_t, 3>& counts,
                                     std::int16_t temperature, TResultType& result) const
{
    TResultRecord& r = result.GetRecord();
    // The counts are taken as unsigned bit patterns: -1 becomes 4294967295 before the division.
    // The temperature below goes the same way in 16 bits, -1 becoming 65535.
    for (std::size_t i = 0; i < 3; ++i)
        r.Raw[i] = static_cast<std::uint32_t>(counts[i]) / AccelCountsPerVolt;
    r.Raw[3] = r.Raw[4] = r.Raw[5] = 0.0;
    r.Raw[TResultRecord::RawTemperatureSlot] = static_cast<std::uint16_t>(temperature) * TemperatureVoltsPerCount;

    if (!ProcessSample(r, cal)) {
        ClearSampleOutputs(r);
        return Refuse(result, "Accelerometer Sample Not Corrected");
    }
    const double g2 = r.Gravity[0] * r.Gravity[0] + r.Gravity[1] * r.Gravity[1] + r.Gravity[2] * r.Gravity[2];
    // Zero gravity is refused as well, since it has no direction to take angles from. Raw keeps
    // its values after a refusal.
    if (!IsFinite(r.Gravity) || g2 == 0.0 || !std::isfinite(r.Inclination) || !std::isfinite(r.GravityToolFace) ||
        !std::isfinite(r.Temperature)) {
        // An unloaded or damaged calibration: show nothing rather than NaN.
        ClearSampleOutputs(r);
        return Refuse(result, "Calibration Gives No Gravity Direction");
    }
    // Wipes the reason left by an earlier sample.
    result.SetFailureReason({});
    return true;
}

bool TQVDataProcessor::CalibrateSample(const std::array<std::int32_t, 3>& counts, std::int16_t temperature,
                                       TResultType& result) const
{
    CalibrationRecord cal;
    if (!TakeCalibration(cal, result))
        return false;
    return CalibrateWith(cal, counts, temperature, result);
}

bool TQVDataProcessor::Process(const TGyroDataModel& model, TResultType& result, double latitude,
                               bool usePreferredAzimuth, double preferredAzimuth) const
{
    TResultRecord& r = result.GetRecord();
    ClearSolveOutputs(r);
    result.SetSolved(false);

    // The lambda gives the many refusals one exit, where the solved flag is set and the warning
    // logged.
    const bool solved = [&] {
        CalibrationRecord cal;
        if (!TakeCalibration(cal, result))
            return false;
        std::array<std::int32_t, 3> counts{};
        std::int16_t temperature = 0;
        model.GetAccelSums(counts, temperature);
        if (!CalibrateWith(cal, counts, temperature, result))
            return false;

        if (latitude == NotSet)
            return Refuse(result, "Latitude Not Set");
        // Radians, poles excluded. Written as a negated less-than so that NaN is refused too; 45
        // given in degrees also fails, being above 1.5708.
        if (!(std::fabs(latitude) < std::numbers::pi / 2.0))
            return Refuse(result, "Latitude Out Of Range");
        if (usePreferredAzimuth && (preferredAzimuth == NotSet || !std::isfinite(preferredAzimuth)))
            return Refuse(result, "Starting Azimuth Not Set");

        TGyroDataModel::TRecord gyro{};
        model.GetRecord(gyro);
        try {
            TZD4KProcess solve;
            solve.SetObjectiveVariant(SolveVariant);
            const std::int16_t code = solve.Solve(r, cal, latitude, gyro, TZD4KProcess::MeasurementIndexUsed,
                                                  usePreferredAzimuth, preferredAzimuth);
            if (code != TZD4KProcess::Solved) {
                // The solver is handed r itself, so values from a failed run must not stay there
                // as if they were a solution.
                ClearSolveOutputs(r);
                return Refuse(result, solve.GetFailureReason());
            }
        } catch (const std::exception& e) {
            ClearSolveOutputs(r);
            return Refuse(result, std::string("Solve Failed: ") + e.what());
        }
        return true;
    }();

    result.SetSolved(solved);
    if (!solved) {
        TLogManager::Instance().SoftwareLog().Warn("Gyro Sample Not Processed: " + result.GetFailureReason(),
                                                   __FILE__, __LINE__);
    }
    return solved;
}
