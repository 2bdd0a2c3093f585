/*
 * Checks the one shared compass station: what each setter replaces or keeps, how angles wrap, what
 * a reset clears, and that a reading taken during writes comes from a single moment. The
 * concurrent tests write values derived from an update number. TagsOf turns a reading back into
 * such numbers, and FirstTornReading runs a writer against two readers until the test's own
 * condition refuses a reading or the writes end. Since the station outlives each test, the fixture
 * resets it before and after.
 */
#include <atomic>
#include <cmath>
#include <functional>
#include <latch>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataModels/CompassStation.h"

namespace {

constexpr double Pi = std::numbers::pi;

// Update n writes n * Step into every angle and offset it touches and n as
// the temperature, so a reading tells which update each value came from.
constexpr double Step = 1e-3;
// The largest angle is 3000 * 0.001 = 3.0, below pi at about 3.14. Inclination wraps at pi, so
// more updates would need a smaller Step.
constexpr int Updates = 3000;  // Updates * Step stays below pi: nothing wraps

// Rounds to the nearest whole number, because a product such as n * Step divided by Step can land
// just beside n.
int Tag(double radians) { return static_cast<int>(std::lround(radians / Step)); }

// The tags of a reading; -1 where the values of one update disagree.
struct TTags {
    int gyro = -1;
    int accel = -1;
};

// Splits a reading by the setter that writes each part: azimuth, gyro tool face and azimuth offset
// on the gyro side, the other angles, offsets and temperature on the accelerometer side. If the
// azimuth carries 5 but its offset 4, the gyro tag stays -1.
TTags TagsOf(const TCompassStation::TReading& r)
{
    const TStationOrientation& o = r.Orientation;
    TTags tags;
    const int azimuth = Tag(o.GetMeasuredAzimuth());
    if (Tag(o.GetGyroToolFace()) == azimuth && Tag(o.GetAzimuthOffset()) == azimuth)
        tags.gyro = azimuth;
    // The temperature holds n itself, not n * Step, so it is rounded without dividing.
    const int temperature = static_cast<int>(std::lround(r.Temperature));
    if (Tag(o.GetMeasuredInclination()) == temperature && Tag(o.GetGravityToolFace()) == temperature &&
        Tag(o.GetInclinationOffset()) == temperature && Tag(o.GetToolFaceOffset()) == temperature)
        tags.accel = temperature;
    return tags;
}

std::string Describe(const TCompassStation::TReading& r)
{
    const TTags t = TagsOf(r);
    return "gyro " + std::to_string(t.gyro) + ", accel " + std::to_string(t.accel) +
           (r.FromGyro ? ", from gyro" : ", from accelerometer") + (r.HasData ? "" : ", no data");
}

// Runs `write` for updates 1..Updates while two readers started with it take
// readings; returns the first reading `whole` refuses, or "" when none.
std::string FirstTornReading(TCompassStation& compass, const std::function<void(int)>& write,
                             const std::function<bool(const TCompassStation::TReading&)>& whole)
{
    // Counts the two readers and the writing thread, so that none starts before all three are
    // ready.
    std::latch start(3);
    std::atomic<bool> done{false};
    std::string torn[2];
    auto reader = [&](std::string& first) {
        start.arrive_and_wait();
        bool last = false;
        while (!last && first.empty()) {
            // The flag is read before the reading is taken. A reader that sees it set therefore
            // still takes one reading of the final state before it stops.
            last = done;
            const TCompassStation::TReading r = compass.GetReading();
            if (!whole(r))
                first = Describe(r);
        }
    };
    std::thread a(reader, std::ref(torn[0]));
    std::thread b(reader, std::ref(torn[1]));
    start.arrive_and_wait();
    for (int n = 1; n <= Updates; ++n)
        write(n);
    // Set after the last write, so a reader that sees true also sees all updates.
    done = true;
    a.join();
    b.join();
    // Each reader filled its own string, and both have been joined, so no lock is needed here.
    return torn[0].empty() ? torn[1] : torn[0];
}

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
    // The gyro result comes first so that the accelerometer call has a set flag to clear and gyro
    // angles to leave alone.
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
    // The offsets 0.01 and 0.02 from the accelerometer call survive; the gyro call brings just the
    // azimuth offset, 0.05.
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
    // Inclination wraps at pi, so pi + 0.1 becomes 0.1, while the tool face wraps at a full turn
    // and -1.0 becomes 2 pi - 1.0.
    compass.SetAccelResult(Pi + 0.1, 0.0, -1.0, 0.0, 0.0);
    EXPECT_NEAR(compass.GetInclination(), 0.1, 1e-12);
    EXPECT_NEAR(compass.GetGravityToolFace(), 2 * Pi - 1.0, 1e-12);
}

TEST_F(CompassStation, OneInstanceForEveryThread)
{
    // Sized before the threads start, so each one writes its own element and the vector never
    // moves.
    std::vector<TCompassStation*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &TCompassStation::Instance(); });
    for (auto& t : threads)
        t.join();
    for (auto* p : seen)
        EXPECT_EQ(p, &compass);
}

// Gyro and accelerometer results alternate (odd updates gyro, even ones
// accelerometer): a reading has the angles, offsets and flags of one moment.
TEST_F(CompassStation, ReadingsNeverMixTwoUpdates)
{
    // Gives the station data before the readers start, as the condition below refuses readings
    // without it. Both tags are then 0, the one equal pair it accepts.
    compass.SetAccelResult(0.0, 0.0, 0.0, 0.0, 0.0);
    const std::string torn = FirstTornReading(
        compass,
        [this](int n) {
            const double v = n * Step;
            if (n % 2 == 1)
                compass.SetGyroResult(v, v, v);
            else
                compass.SetAccelResult(v, v, v, v, n);
        },
        [](const TCompassStation::TReading& r) {
            const TTags t = TagsOf(r);
            if (!r.HasData || t.gyro < 0 || t.accel < 0)
                return false;
            // After update 7 the gyro tag is 7 and the accelerometer tag still 6, with the flag
            // set; after update 8 they are 7 and 8, with the flag clear. Another distance, or a
            // flag that does not fit, means two updates were mixed.
            return r.FromGyro ? t.gyro == t.accel + 1 : t.accel == t.gyro + 1 || (t.gyro == 0 && t.accel == 0);
        });
    EXPECT_EQ(torn, "");
    const TCompassStation::TReading end = compass.GetReading();
    // The last update, 3000, is even and so an accelerometer one, which leaves the gyro flag
    // clear.
    EXPECT_EQ(TagsOf(end).accel, Updates);
    EXPECT_FALSE(end.FromGyro);
}

// A station shown on the compass arrives as one update: its inclination and
// its azimuth together, with the flag of a gyro result.
TEST_F(CompassStation, ShownStationArrivesWhole)
{
    compass.SetAccelResult(0.0, 0.0, 0.0, 0.0, 0.0);
    // Has to follow the accelerometer call, which clears the gyro flag; the condition wants the
    // flag set from the first reading on.
    compass.SetGyroResult(0.0, 0.0, 0.0);
    const std::string torn = FirstTornReading(
        compass,
        [this](int n) {
            const double v = n * Step;
            TStationOrientation station;
            station.SetAngles(v, v, v, v);
            // A -1.0 that got through would give the tag -1000, which matches no update, so the
            // reading would be refused. The other two offsets have to come from the arguments of
            // ShowStation.
            station.SetOffsets(-1.0, v, -1.0);  // only the azimuth offset is the station's own
            compass.ShowStation(station, v, v, n);
        },
        [](const TCompassStation::TReading& r) {
            const TTags t = TagsOf(r);
            // Here one call writes both sides, so the tags must be equal, not one apart as with
            // alternating results.
            return r.HasData && r.FromGyro && t.gyro >= 0 && t.gyro == t.accel;
        });
    EXPECT_EQ(torn, "");
    EXPECT_EQ(TagsOf(compass.GetReading()).gyro, Updates);
}
