#include <numbers>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DataModels/CompassStation.h"

namespace {

constexpr double Pi = std::numbers::pi;

class CompassStation : public ::testing::Test {
protected:
    void SetUp() override { ResetCompassStation(); }
    void TearDown() override { ResetCompassStation(); }
    TCompassStation& compass = TCompassStation::Instance();
};

}  // namespace

TEST_F(CompassStation, StartsAndResetsWithoutData)
{
    EXPECT_FALSE(compass.HasData());
    compass.SetAccelResult(0.3, 0.01, 1.0, 0.02, 40.0);
    compass.SetGyroResult(2.0, 0.05, 1.5);
    EXPECT_TRUE(compass.HasData());
    ResetCompassStation();
    EXPECT_FALSE(compass.HasData());
    EXPECT_FALSE(compass.IsFromGyro());
    EXPECT_EQ(compass.GetAzimuth(), 0.0);
    EXPECT_EQ(compass.GetInclinationOffset(), 0.0);
    EXPECT_FALSE(compass.IsManualAzimuthSet());
    // The temperature outlives a reset.
    EXPECT_EQ(compass.GetTemperature(), 40.0);
}

TEST_F(CompassStation, AccelerometerResultKeepsTheGyroAnglesAndClearsTheGyroFlag)
{
    compass.SetGyroResult(2.0, 0.05, 1.5);
    EXPECT_TRUE(compass.IsFromGyro());
    compass.SetAccelResult(0.3, 0.01, 1.0, 0.02, 55.5);
    EXPECT_FALSE(compass.IsFromGyro());
    EXPECT_TRUE(compass.HasData());
    EXPECT_DOUBLE_EQ(compass.GetAzimuth(), 2.0);
    EXPECT_DOUBLE_EQ(compass.GetGyroToolFace(), 1.5);
    EXPECT_DOUBLE_EQ(compass.GetAzimuthOffset(), 0.05);
    EXPECT_NEAR(compass.GetInclination(), 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(compass.GetGravityToolFace(), 1.0);
    EXPECT_DOUBLE_EQ(compass.GetTemperature(), 55.5);
}

TEST_F(CompassStation, GyroResultReplacesOnlyTheAzimuthOffset)
{
    compass.SetAccelResult(0.3, 0.01, 1.0, 0.02, 20.0);
    compass.SetGyroResult(2.0, 0.05, 1.5);
    EXPECT_DOUBLE_EQ(compass.GetInclinationOffset(), 0.01);
    EXPECT_DOUBLE_EQ(compass.GetToolFaceOffset(), 0.02);
    EXPECT_DOUBLE_EQ(compass.GetAzimuthOffset(), 0.05);
    EXPECT_NEAR(compass.GetInclination(), 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(compass.GetGravityToolFace(), 1.0);
    EXPECT_TRUE(compass.IsFromGyro());
}

TEST_F(CompassStation, AnglesAreWrapped)
{
    compass.SetGyroResult(-0.5, 0.0, 2 * Pi + 0.25);
    EXPECT_NEAR(compass.GetAzimuth(), 2 * Pi - 0.5, 1e-12);
    EXPECT_NEAR(compass.GetGyroToolFace(), 0.25, 1e-12);
    compass.SetAccelResult(Pi + 0.1, 0.0, -1.0, 0.0, 0.0);
    EXPECT_NEAR(compass.GetInclination(), 0.1, 1e-12);
    EXPECT_NEAR(compass.GetGravityToolFace(), 2 * Pi - 1.0, 1e-12);
}

TEST_F(CompassStation, OneInstanceForEveryThread)
{
    std::vector<TCompassStation*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &TCompassStation::Instance(); });
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(p, &compass);
}
