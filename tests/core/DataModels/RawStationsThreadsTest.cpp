#include <atomic>
#include <thread>

#include "RawStationsFixture.h"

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
