// Also built as test_processing_tsan (ThreadSanitizer) in the default preset.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Processing/CalItem.h"
#include "core/Processing/QVDataProcessor.h"
#include "tests/core/Processing/ProcessingFixture.h"

using namespace proctest;

namespace {

// The readable values of one result, copied out so that two runs can be compared. The defaulted ==
// compares the doubles exactly, with no tolerance, so a NaN in a field would make an outcome
// differ even from itself.
struct TOutcome {
    double azimuth, inclination, gravityToolFace, gyroToolFace, residual, temperature;
    std::array<double, 3> earthRate;
    bool solved;
    bool operator==(const TOutcome&) const = default;
};

TOutcome OutcomeOf(const TResultType& r)
{
    TOutcome o{r.GetAzimuth(),        r.GetInclination(), r.GetGravityToolFace(), r.GetGyroToolFace(),
               r.GetSolutionResidual(), r.GetTemperature(), {},                     r.IsSolved()};
    r.GetEarthRateVector(o.earthRate);
    return o;
}

qvsim::TSynthCalibration SecondCalibration()
{
    qvsim::TSynthCalibration cal;
    cal.serial = "QV7310";
    cal.matrix = {{{0.9712, -0.0062, 0.0011}, {0.0044, 1.0301, -0.0029}, {-0.0015, 0.0037, 0.9893}}};
    cal.offsets = {0.9874, 1.0125, 0.9933};
    cal.temperatureScale = 101.3;
    cal.temperatureOffset = -52.1;
    cal.gyroScale = {0.8e7, 1.1e7};
    return cal;
}

std::vector<TGyroDataModel> Stations(const qvsim::TSynthCalibration& cal, int count, int salt)
{
    std::vector<TGyroDataModel> models;
    for (int i = 0; i < count; ++i) {
        // The values are given by position, so they depend on the member order of TSynthPose. The
        // first stays within 5 to 84, and the second is folded below 360 by integer division: for
        // i = 5 and salt = 3 they are 5 + 88 % 80 = 13 and 368 - 360 * 1 = 8.
        qvsim::TSynthPose pose{5.0 + (i * 17 + salt) % 80, (i * 73.0 + salt) - 360.0 * ((i * 73 + salt) / 360),
                               (i * 41.0), 48, 60, (i * 977) % 14400 - 7200, 8, 200, 0};
        models.push_back(ToModel(qvsim::MakeSyntheticStation(cal, pose)));
    }
    return models;
}

std::vector<TOutcome> ProcessAll(const TQVDataProcessor& processor, const std::vector<TGyroDataModel>& models)
{
    std::vector<TOutcome> out;
    for (const auto& m : models) {
        // A fresh result for each model keeps one station's values out of the next. The output
        // follows the order of the models, so outcomes can be compared by index.
        TResultType r;
        processor.Process(m, r, 48 * Deg, false, 0.0);
        out.push_back(OutcomeOf(r));
    }
    return out;
}

}  // namespace

TEST(ProcessingThreads, TwoCalibrationsAtOnceGiveTheSingleThreadResults)
{
    const auto calA = RealisticCalibration();
    const auto calB = SecondCalibration();
    const CalibrationRecord recordA = ToRecord(calA);
    const CalibrationRecord recordB = ToRecord(calB);
    const auto stationsA = Stations(calA, 40, 3);
    const auto stationsB = Stations(calB, 40, 11);

    const auto aloneA = ProcessAll(TQVDataProcessor(recordA), stationsA);
    const auto aloneB = ProcessAll(TQVDataProcessor(recordB), stationsB);
    // Without this, results that failed the same way in both runs would count as agreement.
    for (const auto& o : aloneA)
        ASSERT_TRUE(o.solved);

    std::vector<TOutcome> togetherA, togetherB;
    // Each thread builds its own processor and fills its own vector. The vectors are read only
    // after both joins, which order the writes before the reads.
    std::thread a([&] { togetherA = ProcessAll(TQVDataProcessor(recordA), stationsA); });
    std::thread b([&] { togetherB = ProcessAll(TQVDataProcessor(recordB), stationsB); });
    a.join();
    b.join();
    ASSERT_EQ(togetherA.size(), aloneA.size());
    for (std::size_t i = 0; i < aloneA.size(); ++i) {
        EXPECT_EQ(togetherA[i], aloneA[i]) << "station " << i << " of calibration A";
        EXPECT_EQ(togetherB[i], aloneB[i]) << "station " << i << " of calibration B";
    }
}

// One thread keeps replacing the active calibration (as the calibration
// holder does after a load) while another processes with it: every sample
// sees one whole calibration, never parts of two.
TEST(ProcessingThreads, ReplacingTheActiveCalibrationNeverMixesTwo)
{
    const auto calA = RealisticCalibration();
    const auto calB = SecondCalibration();
    TCalItem itemA, itemB, active;
    LoadItem(itemA, calA);
    LoadItem(itemB, calB);
    active.Assign(itemA);
    active.MakeActive();

    const auto stations = Stations(calA, 12, 5);
    // Both baselines use the stations made for calA. The B values need not be sensible; they only
    // have to be what calibration B yields.
    const auto withA = ProcessAll(TQVDataProcessor(ToRecord(calA)), stations);
    const auto withB = ProcessAll(TQVDataProcessor(ToRecord(calB)), stations);

    std::atomic<bool> done{false};
    std::thread replacer([&] {
        // Starts with itemB, since the active item already holds A, then alternates until told to
        // stop.
        for (int i = 0; !done.load(); ++i)
            active.Assign(i % 2 ? itemA : itemB);
    });
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 6; ++round) {
        // Odd rounds build the processor from the item's record, even rounds let it find the
        // active calibration itself. A swap may fall between two stations, so each one is matched
        // on its own.
        const auto got = round % 2 ? ProcessAll(TQVDataProcessor(active.GetRecord()), stations)
                                   : ProcessAll(TQVDataProcessor(), stations);
        for (std::size_t i = 0; i < got.size(); ++i) {
            const bool isA = got[i] == withA[i];
            const bool isB = got[i] == withB[i];
            // An ASSERT here would return while replacer is still joinable, and its destructor
            // would then end the program.
            EXPECT_TRUE(isA || isB) << "round " << round << ", station " << i;
            sawA += isA;
            sawB += isB;
        }
    }
    done = true;
    replacer.join();
    EXPECT_GT(sawA + sawB, 0);
}
