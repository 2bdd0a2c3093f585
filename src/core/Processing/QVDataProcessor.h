#pragma once
// Entry point of the processing: accelerometer counts to a calibrated
// orientation (CalibrateSample), and one finished gyro measurement to a full
// station result with true north (Process).
//
// The calibration is copied under the processing lock at the start of each
// call and the solve keeps its state to itself, so samples may be processed
// on several threads at once, each with its own calibration, and a
// calibration may be replaced meanwhile without a sample seeing half of it.
#include <array>
#include <cstdint>

#include "core/Calibration/CalibrationRecord.h"
#include "core/PacketModels/GyroDataModel.h"
#include "core/Processing/ResultType.h"

class TQVDataProcessor {
public:
    static constexpr double AccelCountsPerVolt = 5084004.8;
    static constexpr double TemperatureVoltsPerCount = 0.0008056640625;  // 3.3 / 4096
    // Latitude and starting azimuth hold this while the operator has not set them.
    static constexpr double NotSet = 9999.0;
    static constexpr std::int16_t SolveVariant = 3;

    // Reads the process-wide active calibration at each call.
    TQVDataProcessor() = default;
    // Reads `calibration` (usually the holder's active record) at each call;
    // it must outlive the processor.
    explicit TQVDataProcessor(const CalibrationRecord& calibration) : Calibration(&calibration) {}
    // Reads `snapshot`, a copy no one changes while the processor lives, so
    // without the processing lock: for solves on helper threads while the
    // thread that made the copy holds that lock.
    struct TPrivateCopy {};
    TQVDataProcessor(const CalibrationRecord& snapshot, TPrivateCopy) : Calibration(&snapshot), PrivateCopy(true) {}

    // Counts are taken as unsigned 32-bit, the temperature word as unsigned
    // 16-bit. False, with the reason in the result and its outputs at 0, when
    // there is no calibration or it gives no usable gravity direction.
    bool CalibrateSample(const std::array<std::int32_t, 3>& counts, std::int16_t temperature,
                         TResultType& result) const;

    // Corrects the model's accelerometer sums and solves for north at the
    // latitude (radians). True when solved. An unset latitude, an unset
    // preferred azimuth (when used) or a sample that cannot be solved leaves
    // the solve outputs at 0, gives false, and the reason goes into the result
    // and the software log.
    bool Process(const TGyroDataModel& model, TResultType& result, double latitude, bool usePreferredAzimuth,
                 double preferredAzimuth) const;

private:
    bool TakeCalibration(CalibrationRecord& copy, TResultType& result) const;
    bool CalibrateWith(const CalibrationRecord& cal, const std::array<std::int32_t, 3>& counts,
                       std::int16_t temperature, TResultType& result) const;

    const CalibrationRecord* Calibration = nullptr;
    bool PrivateCopy = false;
};
