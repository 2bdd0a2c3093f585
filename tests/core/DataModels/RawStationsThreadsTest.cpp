#include <atomic>
#include <cstring>
#include <iterator>
#include <thread>

#include "tests/core/DataModels/RawStationsFixture.h"

using namespace dmtest;

// A station measured while a survey file's calibration stands in waits for
// the swap to end and is processed with the tool's own calibration.
TEST_F(RawStations, LiveStationDuringATemporarySwapGetsTheToolsCalibration)
{
    holder.Activate(ItemOf(calA));
    for (int i = 0; i < 4; ++i)
        set.AddStation(ModelOf(MakeStation(Poses[i])), 0, 100.0 + i);
    const TGyroDataModel live = ModelOf(MakeStation(Poses[4]));

    std::atomic<bool> added{false};
    std::thread measuring;
    {
        const TQVCalibration::TTemporaryScope swap(holder, DocumentWithCalibration(CalHex(calB), "QV2077"));
        EXPECT_TRUE(swap.Taken());
        measuring = std::thread([&] {
            set.AddStation(live, 7, 300.0);
            added = true;
        });
        EXPECT_TRUE(set.ReprocessAll());
        EXPECT_FALSE(added);
    }
    measuring.join();

    TRawStation s;
    ASSERT_TRUE(set.GetStation(5, s));
    EXPECT_TRUE(s.HasResult());
    EXPECT_NEAR(s.GetAzimuth(), DirectAzimuth(live, calA), 1e-12);
    EXPECT_DOUBLE_EQ(s.GetCourseLength(), 197.0);
}

// The tool thread and the download worker add at once while a view copies:
// every station gets its own number and its course length from the station
// numbered just below it.
TEST_F(RawStations, StationsAddedFromTwoThreadsStayConsistent)
{
    constexpr int PerThread = 40;
    std::atomic<bool> stop{false};
    std::thread viewer([&] {
        TRawStations::TStationMap copy;
        while (!stop) {
            set.CopyStations(copy);
            TRawStation last;
            set.GetLastStationWithResult(last);
        }
    });
    auto adder = [&](double firstDepth) {
        for (int i = 0; i < PerThread; ++i)
            set.AddStation(Packet(), i, firstDepth + 2.0 * i);
    };
    std::thread tool(adder, 100.0);
    std::thread download(adder, 101.0);
    tool.join();
    download.join();
    stop = true;
    viewer.join();

    TRawStations::TStationMap stations;
    set.CopyStations(stations);
    ASSERT_EQ(stations.size(), 2u * PerThread);
    double previousDepth = 0.0;
    int expected = 1;
    for (const auto& [number, station] : stations) {
        EXPECT_EQ(number, expected++);
        EXPECT_EQ(station.GetStationNumber(), number);
        EXPECT_NEAR(station.GetCourseLength(), station.GetDepth() - previousDepth, 1e-9) << number;
        previousDepth = station.GetDepth();
    }
    EXPECT_EQ(set.GetNextStationNumber(), 2 * PerThread + 1);
}

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameBits(const TRawStation& got, const TRawStation& want)
{
    const double gotValues[] = {got.GetMeasuredAzimuth(), got.GetMeasuredInclination(), got.GetGyroToolFace(),
                                got.GetGravityToolFace(), got.GetTemperature(), got.GetResultFit(),
                                got.GetAzimuthOffset()};
    const double wantValues[] = {want.GetMeasuredAzimuth(), want.GetMeasuredInclination(), want.GetGyroToolFace(),
                                 want.GetGravityToolFace(), want.GetTemperature(), want.GetResultFit(),
                                 want.GetAzimuthOffset()};
    for (std::size_t k = 0; k < std::size(gotValues); ++k)
        EXPECT_TRUE(SameBits(gotValues[k], wantValues[k])) << k << ": " << gotValues[k] << " vs " << wantValues[k];
    const TQualityControl::TVector ga = got.GetAccel(), wa = want.GetAccel(), gg = got.GetGyro(), wg = want.GetGyro();
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(SameBits(ga[k], wa[k])) << k;
        EXPECT_TRUE(SameBits(gg[k], wg[k])) << k;
    }
}

}  // namespace

// The solves of a reprocess run on every core and give the bits of one
// station after the other, with the preferred azimuth taken from the last
// station with a result as it stood before it and after it.
TEST_F(RawStations, ReprocessingOnManyThreadsEqualsStationByStation)
{
    holder.Activate(ItemOf(calA));
    settings.AlwaysUsePreferredAzimuth = true;
    settings.FromLastStation = true;
    TCapturedLog otherLog;
    TRawStations serial(settings, holder, otherLog.Log());
    serial.SetProcessingThreads(1);
    set.SetProcessingThreads(8);
    qvsim::TSynthRandom rng(31);
    for (int i = 0; i < 40; ++i) {
        // Packets that never solve; the last ones hold no result at all, so
        // the last station with a result lies inside the set.
        qvsim::TSimGyro unsolvable;
        unsolvable.station = static_cast<std::uint16_t>(i + 1);
        unsolvable.flipCount = i < 36 ? 4 : 0;
        const bool solvable = i % 9 != 4 && i < 36;
        const TGyroDataModel model =
            solvable ? ModelOf(MakeStation({80 * rng.Uniform(), 360 * rng.Uniform(), 360 * rng.Uniform()}),
                               static_cast<std::uint16_t>(i + 1))
                     : ModelOf(unsolvable);
        serial.AddStation(model, i, 100.0 + 3 * i);
        set.AddStation(model, i, 100.0 + 3 * i);
    }
    TRawStation last;
    ASSERT_TRUE(set.GetLastStationWithResult(last));
    EXPECT_LT(last.GetStationNumber(), 40);
    EXPECT_GT(last.GetStationNumber(), 20);
    settings.AzimuthOffset = 0.03;
    holder.Activate(ItemOf(calB));
    for (std::int32_t n = 1; n <= serial.GetCount(); ++n)
        ASSERT_TRUE(serial.ReprocessStation(n));
    ASSERT_TRUE(set.ReprocessAll());

    TRawStations::TStationMap one, many;
    serial.CopyStations(one);
    set.CopyStations(many);
    ASSERT_EQ(one.size(), 40u);
    ASSERT_EQ(many.size(), 40u);
    int solved = 0;
    for (const auto& [number, station] : one) {
        SCOPED_TRACE(number);
        ExpectSameBits(many.at(number), station);
        solved += station.HasResult() && station.GetResultFit() != 0 ? 1 : 0;
    }
    EXPECT_GT(solved, 25);
}
