// The simulated tool through a wireline measurement: the status it reports
// unasked after the start, the accelerometer phase, packets measured from a
// synthetic pose, and the station request it answers with a debug packet.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/sim/SyntheticStation.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/synth/SimSynthGyro.h"
#include "tests/sim/tests/Reference.h"

using namespace qvsim;

namespace {

using TBytes = std::vector<std::uint8_t>;
using reference::Oc;

class SimMeasurement : public ::testing::Test {
protected:
    // The order of these members matters: the override is in place before the tool is built, so
    // the tool sees the manual clock from the start, and the tool is destroyed before the override
    // and the clock.
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock{clock};
    TSimTool tool;

    void SetUp() override
    {
        // Outside terminal mode gyro packets come as raw bytes, so tests can read the type from a
        // packet's first byte; the status packet is hex text even so.
        tool.SetTerminalMode(false);
        tool.SetLastStation(41);
        // No flip ends while a test looks at the start.
        tool.SetMeasurement(4, 1000000);
    }
    void Send(const std::string& text)
    {
        // Oc puts each byte's complement in front of it, so '1' goes out as 0xCE 0x31.
        const TBytes bytes = Oc(text);
        tool.Feed(bytes.data(), bytes.size());
    }
    TBytes Take()
    {
        // The tool acts on the time only when polled, so without this call output that has just
        // become due would be missed.
        tool.Poll();
        return tool.Output().TakeDue(clock.TickMs());
    }
    void Advance(std::uint64_t ms)
    {
        // The time moves in one jump with one poll at its end; what the tool queues stays there
        // until Take.
        clock.Advance(ms);
        tool.Poll();
    }
};

// The status packet in its hex text, decoded by the tests' own reader.
std::uint32_t StatusStation(const TBytes& wire)
{
    // The taken bytes must be exactly one packet, 36 hex digits for 18 bytes with the CRC; an
    // extra prompt or a second packet fails the check.
    const auto packet = reference::FromHex(std::string(wire.begin(), wire.end()));
    if (!packet || packet->size() != 18 || (*packet)[0] != 's' || !reference::CrcHighFirst(*packet)) {
        ADD_FAILURE() << "not one status packet: " << std::string(wire.begin(), wire.end());
        // ADD_FAILURE does not stop the test, so a value is still needed; 0 differs from the
        // station 41 that the callers expect.
        return 0;
    }
    return reference::U(*packet, 4, 2);
}

TEST_F(SimMeasurement, TheStatusAfterTheStartNamesTheStationRecordedLast)
{
    Send("1n");
    EXPECT_EQ(StatusStation(Take()), 41u);
    // The new measurement already has the next number, 42, while the status still reports 41.
    EXPECT_EQ(tool.LastMeasurement().station, 42);
    EXPECT_TRUE(tool.LastMeasurement().optimalPlane);
}

TEST_F(SimMeasurement, ALateStatusComesAfterItsDelayAndASilentOneNever)
{
    tool.SetStatusAfterStart(true, 3000);
    Send("1m");
    EXPECT_TRUE(Take().empty());
    // One millisecond short of the delay nothing may come; at exactly 3000 ms the status is due.
    Advance(2999);
    EXPECT_TRUE(Take().empty());
    Advance(1);
    EXPECT_EQ(StatusStation(Take()), 41u);
    EXPECT_FALSE(tool.LastMeasurement().optimalPlane);

    Send("1x");
    // Drops whatever has come by now, so that the last check sees only output from the second
    // start.
    Take();
    tool.SetStatusAfterStart(false);
    Send("1n");
    Advance(10);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SimMeasurement, TheFirstFlipComesAfterTheAccelerometerPhase)
{
    // A status packet would make the check for empty output fail, so it is turned off.
    tool.SetStatusAfterStart(false);
    tool.SetAccelPhase(20000);
    tool.SetMeasurement(2, 1000);
    Send("1n");
    // The first flip is due at 20000 + 1000 = 21000 ms, so this stops one millisecond before it.
    Advance(20999);
    EXPECT_TRUE(Take().empty());
    Advance(1);
    const TBytes first = Take();
    ASSERT_FALSE(first.empty());
    // Two flips are set, so the first is an intermediate 'n' and not the final 'N'.
    EXPECT_EQ(first[0], 'n');
}

TEST(SimSynthGyro, TheFinalPacketIsTheGeneratorsOwnAndEachFlipCarriesItsPartialSums)
{
    const TSynthCalibration cal = ExampleToolCalibration();
    TSynthPose pose;
    pose.inclinationDeg = 35.0;
    pose.azimuthDeg = 123.0;
    pose.toolFaceDeg = 40.0;
    pose.latitudeDeg = 52.0;
    pose.flips = 3;
    TSimSynthGyro source(cal, pose);
    TSimMeasurement m;
    m.station = 42;
    m.startTime = 1750000000;

    EXPECT_EQ(GyroPacket(source.Flip(m, 3, true), 4),
              SyntheticGyroPacket(MakeSyntheticStation(cal, pose), 42, m.startTime));

    TSynthPose one = pose;
    one.flips = 1;
    const TSynthStation partial = MakeSyntheticStation(cal, one);
    const TSimGyro g = source.Flip(m, 1, false);
    EXPECT_EQ(g.type, 'n');
    EXPECT_EQ(g.flipCount, 1);
    EXPECT_EQ(g.gyroSums1, partial.sumsA);
    EXPECT_EQ(g.gyroSums2, partial.sumsB);
    // Shows that the sums really depend on the flip count; otherwise the two comparisons above
    // would also pass for a source that ignores it.
    EXPECT_NE(g.gyroSums1, source.Flip(m, 3, true).gyroSums1);
}

TEST(SimSynthGyro, AccelerometerPacketsCarryTheGeneratorsCountsInBothVectors)
{
    const TSynthCalibration cal = ExampleToolCalibration();
    TSynthPose pose;
    pose.inclinationDeg = 12.0;
    pose.toolFaceDeg = 200.0;
    const TSynthStation station = MakeSyntheticStation(cal, pose);
    const TBytes p = AccelPacket(SynthAccel(cal, pose));
    // The vectors are three signed 32-bit counts each, at 14, 18, 22 and at 26, 30, 34; the
    // temperature follows at 38.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(reference::S32(p, 14 + 4 * i), station.accelCounts[i]) << i;
        EXPECT_EQ(reference::S32(p, 26 + 4 * i), station.accelCounts[i]) << i;
    }
    EXPECT_EQ(reference::S16(p, 38), station.temperatureWord);
}

TEST_F(SimMeasurement, AChosenStationRequestIsAnsweredWithADebugPacket)
{
    TSimGyro stored;
    stored.station = 8;
    tool.AddSurvey({"RUN1", {stored}});
    tool.SetCurrentSurvey("RUN1");
    tool.AnswerStationWithDebug(7);

    Send("1q00007");
    const TBytes debug = Take();
    ASSERT_GT(debug.size(), 5u);
    EXPECT_EQ(debug[5], '?');  // after the echoed digits
    EXPECT_TRUE(reference::CrcHighFirst(TBytes(debug.begin() + 5, debug.end())));

    // Only station 7 was set to get a debug packet, so the stored station 8 still comes back as a
    // gyro packet.
    Send("1q00008");
    const TBytes gyro = Take();
    ASSERT_GT(gyro.size(), 5u);
    EXPECT_EQ(gyro[5], 'N');
    EXPECT_EQ(reference::U(TBytes(gyro.begin() + 5, gyro.end()), 4, 2), 8u);
}

}  // namespace
