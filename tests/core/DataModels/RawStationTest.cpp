/*
 * Checks what a raw station derives from its gyro packet and stored values, and what survives
 * copying and a trip through a survey file. The tests set fields of a TSimGyro, and ModelOf turns
 * it into the packet model the station is built on, so packet type, error bytes and flip counts
 * decide the status, the percentage and whether there is a result. Temperature, fit and
 * measurement time are set on the station itself. The file tests write a station to a JSON element
 * and read it back, intact, with a spoilt packet text, or empty.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "core/DataModels/RawStation.h"
#include "core/Stations/LocalTimeOffset.h"
#include "tests/core/DataModels/DataModelsFixture.h"

using namespace dmtest;

namespace {

// The station number is always 5, which the copy test relies on. A maximum of 0 flips means no
// maximum is known, and the percentage then reads 100.0.
TRawStation StationWith(const qvsim::TSimGyro& gyro, std::int32_t maxFlips = 0)
{
    TRawStation station(5, ModelOf(gyro));
    station.SetMaxFlipCount(maxFlips);
    return station;
}

}  // namespace

TEST(RawStation, NewStationTakesItsNumberAndThePacketsTimestamp)
{
    qvsim::TSimGyro gyro;
    gyro.timestamp = 1712345678;
    const TRawStation station(12, ModelOf(gyro));
    EXPECT_EQ(station.GetStationNumber(), 12);
    // A raw station is indexed by its number, unlike a memory station, which is indexed by its
    // timestamp.
    EXPECT_EQ(station.GetIndex(), 12u);
    EXPECT_EQ(station.GetTimestamp(), 1712345678);
    // The offset comes from the computer's local time and not from the packet, so the test
    // compares with the same function and holds in any time zone.
    EXPECT_EQ(station.GetTimeOffset(), GetLocalTimeOffset());
    EXPECT_FALSE(station.IsDepthSet());
    EXPECT_FALSE(station.IsCourseLengthSet());
    EXPECT_FALSE(station.IsManualAzimuthSet());
    // Temperature and fit stay 0 until they are set; building the station does not fill them in.
    EXPECT_EQ(station.GetTemperature(), 0.0);
    EXPECT_EQ(station.GetResultFit(), 0.0);
    EXPECT_EQ(station.GetRawPacketString(), ModelOf(gyro).GetPacketText());
}

// The order tested is: intermediate packet, fatal error, motion abort, finished early, finished.
// An 'n' packet is UNFINISHED even with error bits set, and transient 0x09 reports the abort
// because bit 0x08 is looked at before bit 0x01.
TEST(RawStation, StatusFollowsThePacketFirstMatchWins)
{
    struct Case {
        const char* name;
        char type;
        std::uint8_t fatal;
        std::uint8_t transient;
        // The code in a failure text has the transient byte in front and the fatal byte behind it,
        // so transient 0x08 with fatal 0x01 reads 0x0801.
        std::string status;
    } const cases[] = {
        {"finished", 'N', 0, 0, "FINISHED"},
        {"intermediate", 'n', 0, 0, "UNFINISHED"},
        {"intermediate with a fatal error", 'n', 0x80, 0x08, "UNFINISHED"},
        {"low voltage", 'N', 0x80, 0, "FAILED: Voltage Too Low - 0x0080"},
        {"fatal before motion abort", 'N', 0x01, 0x08, "FAILED: High Current - 0x0801"},
        {"motion abort", 'N', 0, 0x08, "MOVEMENT ABORT"},
        {"motion abort before finished early", 'N', 0, 0x09, "MOVEMENT ABORT"},
        {"finished early", 'N', 0, 0x01, "FINISHED EARLY"},
    };
    for (const auto& c : cases) {
        qvsim::TSimGyro gyro;
        gyro.type = c.type;
        gyro.fatal = c.fatal;
        gyro.transient = c.transient;
        EXPECT_EQ(StationWith(gyro).GetStatusText(), c.status) << c.name;
    }
    // A station without a packet counts as still testing.
    EXPECT_EQ(TRawStation().GetStatusText(), "TESTING");
}

// The value is flips * 100 / maximum with one decimal: 3 of 7 is 42.857 and shows as 42.9. More
// flips than the maximum stay at 100.0, and a maximum of 0 or below also gives 100.0, which avoids
// a division by zero.
TEST(RawStation, PercentCompleteFromFlipsOfTheMaximum)
{
    struct Case {
        std::uint16_t flips;
        std::int32_t maximum;
        std::string text;
    } const cases[] = {
        {3, 0, "100.0"}, {3, 7, "42.9"}, {7, 7, "100.0"}, {8, 7, "100.0"}, {0, 7, "0.0"}, {1, 3, "33.3"},
        {5, -1, "100.0"},
    };
    for (const auto& c : cases) {
        qvsim::TSimGyro gyro;
        gyro.flipCount = c.flips;
        EXPECT_EQ(StationWith(gyro, c.maximum).GetPercentCompleteText(), c.text)
            << c.flips << " of " << c.maximum;
    }
}

// The logarithm is to base 10: 2.5e-7 gives 7 - 0.398 = 6.602, so a larger number means a better
// fit. Zero and negative residuals have no logarithm and show as 0.000.
TEST(RawStation, ResultFitTextIsMinusLogOfTheResidual)
{
    struct Case {
        double fit;
        std::string text;
    } const cases[] = {{0.0, "0.000"}, {-0.5, "0.000"}, {0.001, "3.000"}, {1.0, "0.000"}, {2.5e-7, "6.602"}};
    for (const auto& c : cases) {
        TRawStation station;
        station.SetTemperatureAndFit(30.0, c.fit);
        EXPECT_EQ(station.GetResultFitText(), c.text) << c.fit;
    }
}

// The seconds are taken modulo 86400, so 90000 leaves 3600 and reads 01:00:00. A negative time
// wraps upwards, -1 to 86399, where the plain C++ remainder would stay negative.
TEST(RawStation, MeasurementTimeTextWrapsAtADay)
{
    struct Case {
        std::int32_t seconds;
        std::string text;
    } const cases[] = {{0, "00:00:00"}, {90, "00:01:30"}, {3725, "01:02:05"}, {86399, "23:59:59"},
                       {86400, "00:00:00"}, {90000, "01:00:00"}, {-1, "23:59:59"}};
    for (const auto& c : cases) {
        TRawStation station;
        station.SetMeasurementTime(c.seconds);
        EXPECT_EQ(station.GetMeasurementTimeText(), c.text) << c.seconds;
    }
}

TEST(RawStation, TemperatureTextInDisplayUnits)
{
    TRawStation station;
    station.SetTemperatureAndFit(20.0, 0.0);
    // The first flag chooses Celsius or Fahrenheit and the second adds the unit. The stored value
    // is Celsius: 20 * 9 / 5 + 32 = 68.
    EXPECT_EQ(station.GetTemperatureText(true, false), "20.0");
    EXPECT_EQ(station.GetTemperatureText(true, true), "20.0 C");
    EXPECT_EQ(station.GetTemperatureText(false, true), "68.0 F");
}

TEST(RawStation, AnglesOfAStationWithoutResultAreNotApplicableUnlessOverridden)
{
    qvsim::TSimGyro gyro;
    gyro.resultFlipCount = 0;
    TRawStation station = StationWith(gyro);
    // Angles are in radians. The third is the azimuth, 1.0 or 57.30 degrees, and the fourth the
    // gyro tool face, 0.4 or 22.9 degrees. They are set here as well, so that N/A can only come
    // from the missing result.
    station.SetAngles(0.2, 0.3, 1.0, 0.4);
    EXPECT_FALSE(station.HasResult());
    EXPECT_EQ(station.GetTrueAzimuthText(2), "N/A");
    EXPECT_EQ(station.GetGridAzimuthText(2), "N/A");
    EXPECT_EQ(station.GetGyroToolFaceText(2), "N/A");
    EXPECT_EQ(station.GetCorrectedGyroToolFaceText(2), "N/A");
    // A manual azimuth does not depend on the packet, so it is shown even though the station has
    // no result.
    station.SetManualAzimuth(90 * Deg);
    EXPECT_EQ(station.GetTrueAzimuthText(2), "90.00");

    gyro.resultFlipCount = 4;
    TRawStation solved = StationWith(gyro);
    solved.SetAngles(0.2, 0.3, 1.0, 0.4);
    EXPECT_TRUE(solved.HasResult());
    EXPECT_EQ(solved.GetTrueAzimuthText(2), "57.30");
    EXPECT_EQ(solved.GetGyroToolFaceText(1), "22.9");

    // A packet without flips has no result whatever its result count says.
    gyro.flipCount = 0;
    EXPECT_FALSE(StationWith(gyro).HasResult());
}

TEST(RawStation, CopiesAreDeepAndIndependent)
{
    qvsim::TSimGyro gyro;
    TRawStation source = StationWith(gyro, 8);
    source.SetDepthAndCourseLength(100.0, 100.0);
    source.SetTemperatureAndFit(61.5, 0.002);
    source.SetMeasurementTime(95);
    source.SetAccelComponents(0.1, 0.2, 0.97);

    // Copy construction and assignment are separate paths, so both are exercised and then checked
    // in the same loop.
    TRawStation copy(source);
    TRawStation assigned;
    assigned = source;
    for (TRawStation* other : {&copy, &assigned}) {
        EXPECT_DOUBLE_EQ(other->GetDepth(), 100.0);
        EXPECT_DOUBLE_EQ(other->GetTemperature(), 61.5);
        EXPECT_DOUBLE_EQ(other->GetResultFit(), 0.002);
        EXPECT_EQ(other->GetMeasurementTime(), 95);
        EXPECT_EQ(other->GetMaxFlipCount(), 8);
        EXPECT_EQ(other->GetRawPacketString(), source.GetRawPacketString());
        EXPECT_DOUBLE_EQ(other->GetAccel()[2], 0.97);
    }

    copy.SetDepth(250.0);
    // Gives the copy an intermediate packet. If source shared its packet with the copy, its status
    // below would turn to UNFINISHED.
    copy = TRawStation(9, ModelOf(qvsim::TSimGyro{.type = 'n'}));
    assigned.SetTemperatureAndFit(1.0, 1.0);
    EXPECT_DOUBLE_EQ(source.GetDepth(), 100.0);
    EXPECT_EQ(source.GetStatusText(), "FINISHED");
    EXPECT_EQ(source.GetStationNumber(), 5);
    EXPECT_DOUBLE_EQ(source.GetTemperature(), 61.5);
}

TEST(RawStation, SurveyFileRoundTripKeepsEveryValueAndTakesTheNewNumber)
{
    qvsim::TSimGyro gyro;
    gyro.timestamp = 1700001234;
    TRawStation station(3, ModelOf(gyro));
    station.SetDepthAndCourseLength(123.25, 23.25);
    station.SetAngles(0.4, 1.1, 2.2, 3.3);
    station.SetOffsets(0.01, 0.02, 0.03);
    station.SetManualInclination(0.5);
    station.SetTemperatureAndFit(66.125, 1.5e-6);
    station.SetMeasurementTime(421);
    station.SetMaxFlipCount(8);
    station.SetAccelComponents(0.1, -0.2, 0.97);
    station.SetGyroFromTotal(2e-5, -1e-5, 3e-5);

    TJson element = TJson::object();
    station.WriteJson(element);
    std::vector<std::string> keys;
    for (const auto& item : element.items())
        keys.push_back(item.key());
    // Comparing vectors checks the order as well as the names. RawStationMemberEdits lists the
    // same names, so a member added to the file belongs in both places.
    const std::vector<std::string> expectedKeys = {
        "Azimuth", "Azimuth Offset", "Gyro TF", "Inclination", "Inclination Offset", "Grav TF",
        "Tool Face Offset", "Azim Manual", "Inc Manual", "Depth", "Course Length", "Timestamp", "Time Offset",
        "Index", "Station Number", "Raw Accel", "Raw Gyro", "Temperature", "Measurement Time", "Max Flip Count",
        "Result Fit", "Raw Packet String"};
    EXPECT_EQ(keys, expectedKeys);
    // Numbers are stored as text, so the comparison is with strings.
    EXPECT_EQ(element["Temperature"], "66.125");
    EXPECT_EQ(element["Measurement Time"], "421");
    EXPECT_EQ(element["Max Flip Count"], "8");
    EXPECT_EQ(element["Result Fit"], "1.5e-06");
    EXPECT_EQ(element["Raw Packet String"], station.GetRawPacketString());

    // The caller's 40 replaces the written 3 for both number and index.
    const TRawStation read(element, 40);
    EXPECT_EQ(read.GetStationNumber(), 40);
    EXPECT_EQ(read.GetIndex(), 40u);
    EXPECT_EQ(read.GetTimestamp(), 1700001234);
    EXPECT_DOUBLE_EQ(read.GetDepth(), 123.25);
    EXPECT_DOUBLE_EQ(read.GetCourseLength(), 23.25);
    // The casts compare one base part at a time. The station number differs on purpose, so it has
    // to stay out of the comparison.
    EXPECT_TRUE(static_cast<const TStationOrientation&>(read) == static_cast<const TStationOrientation&>(station));
    EXPECT_TRUE(static_cast<const TQualityControl&>(read) == static_cast<const TQualityControl&>(station));
    EXPECT_DOUBLE_EQ(read.GetTemperature(), 66.125);
    EXPECT_DOUBLE_EQ(read.GetResultFit(), 1.5e-6);
    EXPECT_EQ(read.GetMeasurementTime(), 421);
    EXPECT_EQ(read.GetMaxFlipCount(), 8);
    EXPECT_EQ(read.GetRawPacketString(), station.GetRawPacketString());
    // The status is not a member of the element; it can only be right if the packet text was
    // decoded again.
    EXPECT_EQ(read.GetStatusText(), "FINISHED");
}

TEST(RawStation, UnreadablePacketTextGivesAnEmptyPacketAndKeepsTheRest)
{
    qvsim::TSimGyro gyro;
    TRawStation station(3, ModelOf(gyro));
    station.SetDepthAndCourseLength(80.0, 80.0);
    station.SetTemperatureAndFit(44.0, 0.01);
    TJson element = TJson::object();
    station.WriteJson(element);
    // The timestamp is read from its own member, so it must survive when the packet cannot be
    // decoded.
    element["Timestamp"] = "1699999999";

    const std::string accelPacket = "41010000";  // an 'A' packet, not a gyro packet
    for (const std::string& text : {std::string(), std::string("not hex"), accelPacket,
                                    station.GetRawPacketString().substr(0, 40)}) {
        // The four texts are an empty one, one that is not hex, a packet of another type, and a
        // gyro packet cut after 40 digits, which is 20 bytes. Each must leave no packet at all
        // rather than a partly filled one.
        element["Raw Packet String"] = text;
        const TRawStation read(element, 2);
        EXPECT_EQ(read.GetStatusText(), "TESTING") << text;
        EXPECT_EQ(read.GetRawPacketString(), "") << text;
        EXPECT_FALSE(read.HasResult()) << text;
        EXPECT_DOUBLE_EQ(read.GetDepth(), 80.0) << text;
        EXPECT_DOUBLE_EQ(read.GetTemperature(), 44.0) << text;
        EXPECT_EQ(read.GetTimestamp(), 1699999999) << text;
    }
}

TEST(RawStation, MissingMembersReadAsZero)
{
    // An empty element must still give a usable station, with zeros for its numbers and no packet.
    const TRawStation read(TJson::object(), 1);
    EXPECT_EQ(read.GetTemperature(), 0.0);
    EXPECT_EQ(read.GetMeasurementTime(), 0);
    EXPECT_EQ(read.GetMaxFlipCount(), 0);
    EXPECT_EQ(read.GetResultFit(), 0.0);
    EXPECT_EQ(read.GetStatusText(), "TESTING");
}
