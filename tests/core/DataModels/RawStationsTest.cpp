/*
 * Checks how a set of raw stations is filled, numbered, edited, reprocessed, saved and exported.
 * Most tests activate a calibration or change settings first, then feed packets or JSON into the
 * set and read back copies of its stations. That order matters, because settings and the active
 * calibration take effect when a station is processed or a query is made, not when the set is
 * built. Two rules recur: a station keeps its number while others are removed, and its course
 * length is its depth less that of the station before it. Tests that compare two sets build the
 * second on the same settings and calibration holder.
 */
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "core/Calibration/ActiveCalibration.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/common/Convert.h"
#include "tests/core/DataModels/RawStationsFixture.h"

using namespace dmtest;

namespace {

// Used for whole survey documents kept beside the expected exports. Input that can't be parsed
// throws, so a test stops there instead of comparing against an empty document.
TJson ReadFixture(const std::string& name)
{
    std::ifstream in(std::filesystem::path(QV_DATAMODELS_TESTDATA) / name);
    return TJson::parse(in);
}

}  // namespace

// Follows known poses through packet, solve and stored station, then compares the result with the
// pose each packet was made from.
TEST_F(RawStations, ThreeSyntheticPacketsBecomeStationsOneToThree)
{
    holder.Activate(ItemOf(calA));
    const double depths[] = {100, 110, 125};
    // Depth differences, the first counted from zero: 100 - 0, 110 - 100 and 125 - 110.
    const double courses[] = {100, 10, 15};
    qvsim::TSynthStation truth[3];
    for (int i = 0; i < 3; ++i) {
        truth[i] = MakeStation(Poses[i]);
        // The packets carry 40 to 42, yet the stations must be numbered 1 to 3: the set gives its
        // own numbers in order of arrival.
        set.AddStation(ModelOf(truth[i], static_cast<std::uint16_t>(40 + i)), 60 + i, depths[i]);
        // After the pass with i = 0 station 1 exists, so the next number is 2, hence i + 2.
        EXPECT_EQ(set.GetNextStationNumber(), i + 2);
    }
    ASSERT_EQ(set.GetCount(), 3);
    for (int n = 1; n <= 3; ++n) {
        TRawStation s;
        ASSERT_TRUE(set.GetStation(n, s));
        const auto& t = truth[n - 1];
        EXPECT_EQ(s.GetStationNumber(), n);
        EXPECT_EQ(s.GetIndex(), static_cast<std::uint32_t>(n));
        EXPECT_DOUBLE_EQ(s.GetDepth(), depths[n - 1]);
        EXPECT_NEAR(s.GetCourseLength(), courses[n - 1], 1e-9);
        // The difference goes through AngleDiff because two azimuths just either side of north are
        // close although their plain difference is nearly a full turn. Dividing by Deg makes the
        // limit 0.01 degrees.
        EXPECT_LT(std::fabs(AngleDiff(s.GetAzimuth(), t.azimuth)) / Deg, 0.01) << n;
        EXPECT_NEAR(s.GetInclination(), t.inclination, 0.001 * Deg) << n;
        EXPECT_NEAR(s.GetTemperature(), t.temperature, 0.01) << n;
        EXPECT_GT(s.GetResultFit(), 0.0);
        // Station n was added with time 60 + i where i = n - 1, so station 1 holds 60 and station
        // 3 holds 62.
        EXPECT_EQ(s.GetMeasurementTime(), 59 + n);
        EXPECT_EQ(s.GetMaxFlipCount(), 8);
        EXPECT_TRUE(s.HasResult());
        EXPECT_EQ(s.GetStatusText(), "FINISHED");
        EXPECT_NEAR(s.GetTotalGravity(), 1.0, 1e-6);
    }
    TRawStation third;
    ASSERT_TRUE(set.GetLastStation(third));
    // The compass station is one shared instance that follows the newest station, so it must match
    // station 3 and not the two before it.
    const TCompassStation& compass = TCompassStation::Instance();
    EXPECT_TRUE(compass.HasData());
    EXPECT_TRUE(compass.IsFromGyro());
    EXPECT_DOUBLE_EQ(compass.GetAzimuth(), third.GetAzimuth());
    EXPECT_DOUBLE_EQ(compass.GetInclination(), third.GetInclination());
    EXPECT_DOUBLE_EQ(compass.GetGyroToolFace(), third.GetGyroToolFace());
    EXPECT_DOUBLE_EQ(compass.GetTemperature(), third.GetTemperature());
}

// Covers both ways in when no calibration is active: processing a station directly is refused,
// while adding one still stores it, with zero results and the offsets from the settings.
TEST_F(RawStations, WithoutCalibrationStationIsAddedUnprocessedWithTheCurrentOffsets)
{
    settings.InclinationOffset = 0.01;
    settings.AzimuthOffset = 0.02;
    settings.ToolFaceOffset = 0.03;
    const TGyroDataModel model = ModelOf(MakeStation(Poses[0]));

    TRawStation untouched(1, model);
    // The third value is the measured azimuth. The refused ProcessStation below must leave it at
    // 0.3 rather than clear it.
    untouched.SetAngles(0.1, 0.2, 0.3, 0.4);
    EXPECT_FALSE(set.ProcessStation(model, untouched));
    EXPECT_NEAR(untouched.GetMeasuredAzimuth(), 0.3, 1e-12);

    set.AddStation(model, 12, 50.0);
    TRawStation s;
    ASSERT_TRUE(set.GetStation(1, s));
    // Unlike the refused call above, a newly added station has no earlier values to keep, so its
    // results read as zero.
    EXPECT_EQ(s.GetMeasuredAzimuth(), 0.0);
    EXPECT_EQ(s.GetMeasuredInclination(), 0.0);
    EXPECT_EQ(s.GetGyroToolFace(), 0.0);
    EXPECT_EQ(s.GetTemperature(), 0.0);
    EXPECT_EQ(s.GetResultFit(), 0.0);
    EXPECT_EQ(s.GetTotalGravity(), 0.0);
    EXPECT_EQ(s.GetTotalRate(), 0.0);
    EXPECT_DOUBLE_EQ(s.GetInclinationOffset(), 0.01);
    EXPECT_DOUBLE_EQ(s.GetAzimuthOffset(), 0.02);
    EXPECT_DOUBLE_EQ(s.GetToolFaceOffset(), 0.03);
    // The status reads FINISHED even without a solve, so it can't be used to tell whether a
    // station was computed.
    EXPECT_EQ(s.GetStatusText(), "FINISHED");
    EXPECT_DOUBLE_EQ(s.GetCourseLength(), 50.0);
}

// The counterpart of the test without calibration: here a calibration is active, so ProcessStation
// returns true even though the solve fails, and the earlier values are replaced by zeros instead
// of being kept.
TEST_F(RawStations, FailedSolveGivesZerosButCountsAsProcessed)
{
    holder.Activate(ItemOf(calA));
    settings.Survey.ResetDefaults();  // no latitude: refused by the solve
    TRawStation s(1, ModelOf(MakeStation(Poses[1])));
    // Starting from non-zero angles, temperature and fit shows that the zeros checked below were
    // written by the failed solve.
    s.SetAngles(0.1, 0.2, 0.3, 0.4);
    s.SetTemperatureAndFit(5, 5);
    EXPECT_TRUE(set.ProcessStation(s.GetGyroDataModel(), s));
    EXPECT_EQ(s.GetMeasuredAzimuth(), 0.0);
    EXPECT_EQ(s.GetMeasuredInclination(), 0.0);
    EXPECT_EQ(s.GetTemperature(), 0.0);
    EXPECT_EQ(s.GetTotalGravity(), 0.0);
}

TEST_F(RawStations, NumbersAreNeverReusedUntilCleared)
{
    for (double depth : {10.0, 20.0, 35.0})
        set.AddStation(Packet(), 0, depth);
    // The first removal succeeds. The second finds the number gone, and 99 was not given out, so
    // both of those return false and leave the count at 2.
    EXPECT_TRUE(set.RemoveStation(2));
    EXPECT_FALSE(set.RemoveStation(2));
    EXPECT_FALSE(set.RemoveStation(99));
    EXPECT_EQ(set.GetCount(), 2);
    // Station 3 lies at 35 and station 1 at 10, so the course length grows from 15 to 25.
    EXPECT_DOUBLE_EQ(CourseLength(3), 25.0);  // from station 1 now

    set.AddStation(Packet(), 0, 50.0);
    TRawStation last;
    ASSERT_TRUE(set.GetLastStation(last));
    // Two stations are left, but the new one gets 4: numbering goes on from the highest number
    // given, not from the count. Its course length is 50 - 35 = 15.
    EXPECT_EQ(last.GetStationNumber(), 4);
    EXPECT_DOUBLE_EQ(last.GetCourseLength(), 15.0);

    // Clearing starts the numbering again at 1, measures the next station from zero and also
    // empties the shared compass station.
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_FALSE(set.GetLastStation(last));
    EXPECT_FALSE(TCompassStation::Instance().HasData());
    set.AddStation(Packet(), 0, 5.0);
    ASSERT_TRUE(set.GetLastStation(last));
    EXPECT_EQ(last.GetStationNumber(), 1);
    EXPECT_DOUBLE_EQ(last.GetCourseLength(), 5.0);
}

TEST_F(RawStations, ARemovalMeasuresTheNextStationFromTheOneBeforeIt)
{
    struct TCase {
        const char* what;
        std::vector<std::int32_t> removed;
        // Course lengths of stations 1 to 4 left (0: removed).
        std::array<double, 4> courses;
    };
    // Depths 10, 20, 35, 60.
    const TCase cases[] = {
        {"the first", {1}, {0, 20, 15, 25}},
        {"one between", {2}, {10, 0, 25, 25}},
        {"two in a row", {2, 3}, {10, 0, 0, 50}},
        {"the last", {4}, {10, 10, 15, 0}},
        {"all but the last", {3, 1, 2}, {0, 0, 0, 60}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, numbers would run on from the previous case and the table's station
        // numbers 1 to 4 would no longer fit.
        set.Clear();
        for (double depth : {10.0, 20.0, 35.0, 60.0})
            set.AddStation(Packet(), 0, depth);
        // Removals are made one at a time in the listed order, each repairing the station after
        // it. For {3, 1, 2} station 4 goes from 25 to 60 - 20 = 40, stays there when 1 is removed,
        // and ends at 60 - 0 = 60.
        for (std::int32_t number : c.removed) ASSERT_TRUE(set.RemoveStation(number));
        for (std::int32_t number = 1; number <= 4; ++number) {
            // Zero marks a removed station, which has no course length to look up.
            if (c.courses[number - 1] == 0) continue;
            EXPECT_DOUBLE_EQ(CourseLength(number), c.courses[number - 1]) << "station " << number;
        }
    }
}

// An unset depth must not enter the subtraction as a number: the first station's course length
// stays unset, and the second is measured from zero, 42 - 0.
TEST_F(RawStations, UnsetDepthCountsAsZeroForTheNextCourseLength)
{
    set.AddStation(Packet(), 0, TBaseStation::NotSetLength);
    set.AddStation(Packet(), 0, 42.0);
    EXPECT_FALSE(TBaseStation::IsLengthSet(CourseLength(1)));
    EXPECT_DOUBLE_EQ(CourseLength(2), 42.0);
}

TEST_F(RawStations, DepthEditRepairsThisAndTheNextCourseLength)
{
    for (double depth : {10.0, 20.0, 35.0})
        set.AddStation(Packet(), 0, depth);

    // Moving station 1 from 10 to 12 changes two course lengths: its own becomes 12 and the next
    // becomes 20 - 12 = 8. Station 3 still measures 35 - 20 = 15.
    ASSERT_TRUE(set.SetStationDepth(1, 12.0));
    EXPECT_DOUBLE_EQ(CourseLength(1), 12.0);
    EXPECT_DOUBLE_EQ(CourseLength(2), 8.0);
    EXPECT_DOUBLE_EQ(CourseLength(3), 15.0);

    // The last station has no follower, so only its own course length changes, to 40 - 20.
    ASSERT_TRUE(set.SetStationDepth(3, 40.0));
    EXPECT_DOUBLE_EQ(CourseLength(1), 12.0);
    EXPECT_DOUBLE_EQ(CourseLength(2), 8.0);
    EXPECT_DOUBLE_EQ(CourseLength(3), 20.0);

    // Across a gap the next station follows the one below it.
    ASSERT_TRUE(set.RemoveStation(2));
    // With station 2 gone, station 3 is measured from station 1: 41 - 12 = 29.
    ASSERT_TRUE(set.SetStationDepth(3, 41.0));
    EXPECT_DOUBLE_EQ(CourseLength(3), 29.0);

    // A refused edit must not move the change tick, or it would report a change where there was
    // none.
    const auto before = set.GetLastChangeTick();
    EXPECT_FALSE(set.SetStationDepth(2, 30.0));
    EXPECT_EQ(set.GetLastChangeTick(), before);
}

TEST_F(RawStations, PreferredAzimuthComesFromTheChosenSource)
{
    // A stored station with a result and a manual azimuth.
    TRawStation stored(1, Packet());
    stored.SetAzimuth(2.0);
    // The manual azimuth differs from the computed 2.0 so that the expected 2.5 shows which of the
    // two is preferred.
    stored.SetManualAzimuth(2.5);
    TJson element = TJson::object();
    stored.WriteJson(element);
    const TJson document = {{"Raw Stations", TJson::array({element})}};

    struct Case {
        const char* name;
        bool usePreferred;
        bool withStation;
        bool fromLastStation;
        double startingAzimuth;
        // With use switched on, the answer is true even when the starting azimuth is unset. The
        // caller then receives NotSetAngle, which the log prints as 9999.00.
        bool expectUse;
        double expectAzimuth;
        std::vector<std::string> lines;
    } const cases[] = {
        {"not used", false, true, true, 1.0, false, 0.0, {"Not Using Preferred Azimuth"}},
        {"no station yet", true, false, true, 1.0, true, 1.0, {"Using 1.00 As Preferred Azimuth"}},
        {"no station, starting azimuth unset", true, false, true, NotSetAngle, true, NotSetAngle,
         {"Using 9999.00 As Preferred Azimuth"}},
        {"last station chosen", true, true, true, 1.0, true, 2.5, {"Using 2.50 As Preferred Azimuth"}},
        {"starting azimuth chosen", true, true, false, 1.0, true, 1.0,
         {"Preferred Azimuth Override", "Using 1.00 As Preferred Azimuth"}},
    };
    for (const auto& c : cases) {
        TCapturedLog caseLog;
        // A fresh set and log for each case keep the stations and the text of one case out of the
        // next.
        TRawStations stations(settings, holder, caseLog.Log());
        if (c.withStation) {
            ASSERT_TRUE(stations.ReadJson(document));
        }
        // These are changed after the set was built and filled, so the choice has to be made from
        // the settings as they stand at the call.
        settings.AlwaysUsePreferredAzimuth = c.usePreferred;
        settings.FromLastStation = c.fromLastStation;
        settings.Survey.SetStartingAzimuth(c.startingAzimuth);
        // A value no case expects, so an azimuth that was not written is noticed.
        double azimuth = -1.0;
        EXPECT_EQ(stations.GetPreferredAzimuth(azimuth), c.expectUse) << c.name;
        if (c.expectUse) {
            EXPECT_DOUBLE_EQ(azimuth, c.expectAzimuth) << c.name;
        }
        const std::string text = caseLog.Text();
        std::size_t at = 0;
        for (const auto& line : c.lines) {
            // Each search starts where the previous line was found, so the lines must appear in
            // the listed order. Once one is not found, the position is npos and the later searches
            // fail too.
            at = text.find(line, at);
            EXPECT_NE(at, std::string::npos) << c.name << ": " << line << "\n" << text;
        }
        // The override line belongs to the case where the starting azimuth is chosen although a
        // station exists. Falling back to it in an empty set is no override.
        if (c.fromLastStation) {
            EXPECT_EQ(text.find("Override"), std::string::npos) << c.name;
        }
    }
}

// The horizontal setting alone is switched on here, without AlwaysUsePreferredAzimuth. The set is
// empty, so the azimuth comes from the starting azimuth.
TEST_F(RawStations, HorizontalSurveyUsesThePreferredAzimuth)
{
    settings.Survey.SetHorizontal(true);
    settings.Survey.SetStartingAzimuth(0.75);
    double azimuth = 0.0;
    EXPECT_TRUE(set.GetPreferredAzimuth(azimuth));
    EXPECT_DOUBLE_EQ(azimuth, 0.75);
}

// The set already holds a station, so the stored numbers 7, 8 and 9 are dropped and the stations
// follow on as 2, 3 and 4.
TEST_F(RawStations, ReadJsonAppendsStationsAsStoredUnderTheNextNumbers)
{
    set.AddStation(Packet(), 0, 5.0);
    TJson array = TJson::array();
    for (int i = 0; i < 3; ++i) {
        TRawStation s(7 + i, Packet());
        s.SetDepthAndCourseLength(100.0 + i, 33.0);  // stored course lengths stay
        s.SetAngles(0.1 * (i + 1), 0.0, 1.0 + i, 0.5);
        TJson element = TJson::object();
        s.WriteJson(element);
        array.push_back(element);
    }
    ASSERT_TRUE(set.ReadJson(TJson{{"Raw Stations", array}}));
    ASSERT_EQ(set.GetCount(), 4);
    for (int n = 2; n <= 4; ++n) {
        TRawStation s;
        ASSERT_TRUE(set.GetStation(n, s));
        EXPECT_EQ(s.GetStationNumber(), n);
        // Computed from the depths 5, 100, 101 and 102 the course lengths would be 95, 1 and 1, so
        // 33 shows that the stored ones were kept.
        EXPECT_DOUBLE_EQ(s.GetCourseLength(), 33.0);
        EXPECT_DOUBLE_EQ(s.GetMeasuredAzimuth(), 1.0 + (n - 2));
    }
    EXPECT_EQ(set.GetNextStationNumber(), 5);
    // Reading also updates the compass station, which shows the last element: azimuth 1.0 + 2 and
    // inclination 0.1 * 3.
    EXPECT_DOUBLE_EQ(TCompassStation::Instance().GetAzimuth(), 3.0);
    EXPECT_NEAR(TCompassStation::Instance().GetInclination(), 0.3, 1e-12);

    EXPECT_FALSE(set.ReadJson(TJson::object()));
    EXPECT_FALSE(set.ReprocessFromJson(TJson::object()));
    // Elements that are no stations are left out, not read as zeros.
    EXPECT_TRUE(set.ReadJson(TJson{{"Raw Stations", TJson::array({1, "x", TJson::object()})}}));
    // Of the three elements only the empty object is taken as a station, so the count rises from 4
    // to 5. The number and the string are left out.
    EXPECT_EQ(set.GetCount(), 5);
}

// A survey file opened into an empty set is the whole survey: a station
// deleted before the save leaves its gap, so each number still names the
// measurement the survey logs name by it. Only a number above those given
// before it is kept (the set stays in measuring order) and only a sane one.
TEST_F(RawStations, ReadIntoAnEmptySetKeepsTheStoredNumbers)
{
    const struct {
        const char* name;
        std::vector<std::string> stored;  // "" leaves the key out
        // A stored number that isn't above the last one given is replaced by the next free number:
        // after 5, a stored 3 becomes 6, and a second 4 becomes 5. Text, zero, negative and huge
        // values are replaced likewise, so "x", "7" gives 1, 7.
        std::vector<int> numbers;
    } cases[] = {
        {"one deleted before the save", {"1", "3", "4"}, {1, 3, 4}},
        {"the first deleted", {"2", "3"}, {2, 3}},
        {"out of order", {"5", "3"}, {5, 6}},
        {"twice", {"4", "4"}, {4, 5}},
        {"none, zero, negative", {"", "0", "-2"}, {1, 2, 3}},
        {"not a number", {"x", "7"}, {1, 7}},
        {"beyond any survey", {"2000000000", "2147483647"}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJson array = TJson::array();
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            TRawStation s(1, Packet());
            // Depths rise in file order, so sorted depths in the result prove that renumbering did
            // not reorder the stations.
            s.SetDepthAndCourseLength(100.0 + 10.0 * static_cast<double>(i), 10.0);
            TJson element = TJson::object();
            s.WriteJson(element);
            if (c.stored[i].empty()) element.erase("Station Number");
            else element["Station Number"] = c.stored[i];
            array.push_back(element);
        }
        const TJson document{{"Raw Stations", array}};
        // A file's load builds its stations apart from the document first.
        TSurveyFileContents contents;
        std::string error;
        ASSERT_EQ(TSurveyFileReader::Read(document.dump(), contents, error), TSurveyFile::EParse::Done) << error;
        ASSERT_TRUE(contents.rawStations.has_value());
        // Stations read straight from the document and stations built beforehand must come out
        // with the same numbers.
        for (const bool apart : {false, true}) {
            SCOPED_TRACE(apart ? "built apart" : "from the document");
            // Stored numbers are kept only when the set is empty, so each way of reading needs a
            // new one.
            TRawStations read(settings, holder, log.Log());
            ASSERT_TRUE(apart ? read.ReadJson(contents.rest, {}, &*contents.rawStations) : read.ReadJson(document));
            TRawStations::TStationMap stations;
            read.CopyStations(stations);
            std::vector<int> numbers;
            std::vector<double> depths;
            for (const auto& [number, station] : stations) {
                numbers.push_back(number);
                EXPECT_EQ(station.GetStationNumber(), number);
                EXPECT_EQ(station.GetIndex(), static_cast<std::uint32_t>(number));
                depths.push_back(station.GetDepth());
            }
            EXPECT_EQ(numbers, c.numbers);
            EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end())) << "in file order";
            // Numbering goes on from the highest number kept, not from the count: stored 1, 3, 4
            // gives 5 next, although only three stations exist.
            EXPECT_EQ(read.GetNextStationNumber(), c.numbers.back() + 1);
            // The next measurement follows the last.
            read.AddStation(Packet(), 0, 500.0);
            EXPECT_EQ(read.GetCount(), static_cast<int>(c.numbers.size()) + 1);
            TRawStation next;
            EXPECT_TRUE(read.GetStation(c.numbers.back() + 1, next));
        }
    }
}

TEST_F(RawStations, SurveyFileRoundTrip)
{
    holder.Activate(ItemOf(calA));
    for (int i = 0; i < 3; ++i)
        set.AddStation(ModelOf(MakeStation(Poses[i])), 30 * i, 100.0 + 10 * i);
    TJson document = TJson::object();
    ASSERT_TRUE(set.WriteJson(document));
    ASSERT_EQ(document["Raw Stations"].size(), 3u);

    TRawStations copy(settings, holder, log.Log());
    // Going through dump and parse sends the values through text, so precision lost in writing
    // would show up here.
    ASSERT_TRUE(copy.ReadJson(TJson::parse(document.dump())));
    TRawStations::TStationMap a, b;
    set.CopyStations(a);
    copy.CopyStations(b);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [n, s] : a) {
        const TRawStation& r = b.at(n);
        // The casts limit each comparison to one base part of the station. The remaining values
        // are compared one by one below, some with a tolerance.
        EXPECT_TRUE(static_cast<const TBaseStation&>(r) == static_cast<const TBaseStation&>(s)) << n;
        EXPECT_TRUE(static_cast<const TStationOrientation&>(r) == static_cast<const TStationOrientation&>(s)) << n;
        // The file keeps the gyro vector's length in place of its z.
        EXPECT_EQ(r.GetAccel(), s.GetAccel()) << n;
        EXPECT_DOUBLE_EQ(r.GetGyro()[0], s.GetGyro()[0]) << n;
        EXPECT_DOUBLE_EQ(r.GetGyro()[1], s.GetGyro()[1]) << n;
        // Rebuilding z from the stored length involves rounding, so the total rate is compared
        // within a tiny tolerance instead of exactly.
        EXPECT_NEAR(r.GetTotalRate(), s.GetTotalRate(), 1e-15) << n;
        EXPECT_EQ(r.GetRawPacketString(), s.GetRawPacketString());
        EXPECT_DOUBLE_EQ(r.GetTemperature(), s.GetTemperature());
        EXPECT_NEAR(r.GetResultFit(), s.GetResultFit(), 1e-14 * s.GetResultFit());
    }
}

// Changes to a map or station handed out must not reach the set. A caller who wants to edit a
// depth has to go through SetStationDepth, which also repairs the course lengths.
TEST_F(RawStations, CopiesAreTheCallersOwn)
{
    set.AddStation(Packet(), 0, 10.0);
    TRawStations::TStationMap copy;
    set.CopyStations(copy);
    copy.at(1).SetDepth(99.0);
    TRawStation fetched;
    ASSERT_TRUE(set.GetStation(1, fetched));
    fetched.SetDepth(77.0);
    EXPECT_DOUBLE_EQ(CourseLength(1), 10.0);
    ASSERT_TRUE(set.GetStation(1, fetched));
    EXPECT_DOUBLE_EQ(fetched.GetDepth(), 10.0);
    EXPECT_FALSE(set.GetStation(2, fetched));
}

TEST_F(RawStations, ReprocessFromJsonComputesAgainAndSkipsUnreadablePackets)
{
    holder.Activate(ItemOf(calA));
    const double depths[] = {100, 115, 140};
    for (int i = 0; i < 3; ++i)
        set.AddStation(ModelOf(MakeStation(Poses[i])), 0, depths[i]);
    TJson document = TJson::object();
    set.WriteJson(document);
    TJson& array = document["Raw Stations"];
    array[0]["Azimuth"] = "0";  // computed again from the packet
    array[0]["Azimuth Offset"] = "0.125";
    // Too short to be read as a packet, so station 2 can't be computed again and is left out of
    // the import.
    array[1]["Raw Packet String"] = "4E0101";
    array[2]["Course Length"] = "999";

    TRawStations imported(settings, holder, log.Log());
    ASSERT_TRUE(imported.ReprocessFromJson(document));
    ASSERT_EQ(imported.GetCount(), 2);
    TRawStation original, first, second;
    ASSERT_TRUE(set.GetStation(1, original));
    ASSERT_TRUE(imported.GetStation(1, first));
    EXPECT_DOUBLE_EQ(first.GetAzimuth(), original.GetAzimuth());
    // The offset stored with the station is carried over, whereas ReprocessAll takes the offset
    // from the current settings.
    EXPECT_DOUBLE_EQ(first.GetAzimuthOffset(), 0.125);
    // Read into an empty set, each keeps its stored number, as ReadJson keeps them.
    EXPECT_FALSE(imported.GetStation(2, second));
    ASSERT_TRUE(imported.GetStation(3, second));
    ASSERT_TRUE(set.GetStation(3, original));
    EXPECT_DOUBLE_EQ(second.GetAzimuth(), original.GetAzimuth());
    // The stored 999 is ignored. With station 2 left out, the course length is measured from
    // station 1: 140 - 100 = 40.
    EXPECT_DOUBLE_EQ(second.GetCourseLength(), 40.0);
    EXPECT_DOUBLE_EQ(second.GetDepth(), 140.0);
}

TEST_F(RawStations, ReprocessAllWithAnotherCalibrationThenTheToolsAgain)
{
    holder.Activate(ItemOf(calA));
    settings.AzimuthOffset = 0.01;
    std::vector<TGyroDataModel> models;
    for (int i = 0; i < 4; ++i) {
        models.push_back(ModelOf(MakeStation(Poses[i])));
        set.AddStation(models.back(), 0, 100.0 + i);
    }
    // Changed after the stations were added, so finding 0.02 in them later shows that reprocessing
    // took up the current offset.
    settings.AzimuthOffset = 0.02;
    {
        // The other calibration is active only while this object lives, so ReprocessAll has to run
        // inside the braces. Leaving them restores the tool's own.
        const TQVCalibration::TTemporaryScope swap(holder, DocumentWithCalibration(CalHex(calB), "QV2077"));
        ASSERT_TRUE(swap.Taken());
        ASSERT_TRUE(set.ReprocessAll());
    }
    for (int n = 1; n <= 4; ++n) {
        TRawStation s;
        ASSERT_TRUE(set.GetStation(n, s));
        const double withB = DirectAzimuth(models[n - 1], calB);
        const double withA = DirectAzimuth(models[n - 1], calA);
        EXPECT_NEAR(s.GetAzimuth(), withB, 1e-12) << n;
        // Guards the test itself: the two calibrations must differ by more than 0.1 degrees, or
        // matching one within 1e-12 would not show which was used.
        EXPECT_GT(std::fabs(AngleDiff(withB, withA)) / Deg, 0.1) << n;
        EXPECT_DOUBLE_EQ(s.GetAzimuthOffset(), 0.02);
        EXPECT_DOUBLE_EQ(s.GetDepth(), 100.0 + n - 1);
    }
    EXPECT_TRUE(holder.IsActiveForSerial("QV2041"));
    EXPECT_EQ(holder.GetActiveRecord(), proctest::ToRecord(calA));
    // Compares addresses, not contents: the active calibration must again point at the holder's
    // own record after the swap.
    EXPECT_EQ(GetActiveCalibration(), &holder.GetActiveRecord());

    // The stations still hold azimuths from the swapped calibration. Running again without the
    // swap must bring back those of the tool's own.
    ASSERT_TRUE(set.ReprocessAll());
    for (int n = 1; n <= 4; ++n) {
        TRawStation s;
        ASSERT_TRUE(set.GetStation(n, s));
        EXPECT_NEAR(s.GetAzimuth(), DirectAzimuth(models[n - 1], calA), 1e-12) << n;
    }
}

TEST_F(RawStations, QualityControlCsvOfTheFixture)
{
    settings.Survey.SetLatitude(60 * Deg);
    ASSERT_TRUE(set.ReadJson(ReadFixture("qc_fixture.qvd")));
    const auto path = data.Path() / "qc.csv";
    // The old content is there to be overwritten: if the export did not cut the file to its new
    // length, leftover bytes would break the comparison.
    WriteFileBytes(path, "an older export that is much longer than the new one");
    set.ExportQualityControlCsv(path.string());
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(std::filesystem::path(QV_DATAMODELS_TESTDATA) / "qc_fixture.csv"));
}

TEST_F(RawStations, QualityControlCsvOfAnEmptySetHasTheHeadingsOnly)
{
    settings.ExpectedGt = 0.9981;
    const auto path = data.Path() / "empty.csv";
    set.ExportQualityControlCsv(path.string());
    // The horizontal rate is the Earth rate times the cosine of the latitude, so 9.26 out of 15.04
    // belongs to a latitude near 52 degrees. With no stations, no rows follow the headings.
    EXPECT_EQ(ReadFileBytes(path),
              "Gt,0.9981,g m/s2\r\n"
              "Horizontal Earth Rotation,9.26,Deg./Hr\r\n"
              "Earth Rotation,15.04,Deg./Hr\r\n"
              "Depth,Accel X,Accel Y,Accel Z,Gyro X,Gyro Y,Gyro Z,Gt,HER,Delta Gt,Delta HER,Inc,Azi\r\n");
}

// Under a dip convention the file's angle column holds dips, as the grids
// show them, and its heading says so with the dips' sign.
TEST_F(RawStations, QualityControlCsvHeadsItsAngleAsTheZeroConventionCounts)
{
    struct TCase {
        const char* name;
        // When oilGas is set the column is an inclination. Otherwise it is a dip, and positiveDown
        // picks the sign named in the heading.
        bool oilGas, positiveDown;
        const char* heading;
    };
    const TCase cases[] = {{"oil and gas", true, false, "Inc"},
                           {"mining", false, false, "Dip (- down)"},
                           {"reverse", false, true, "Dip (+ down)"}};
    set.AddStation(Packet(), 0, 10.0);
    TRawStation station;
    ASSERT_TRUE(set.GetStation(1, station));
    // Taken once before the convention changes, as the stored inclination is the common source for
    // the text expected in each case.
    const double inclination = station.GetInclination();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Display.SetZeroConvention(c.oilGas, c.positiveDown);
        const auto path = data.Path() / "qc.csv";
        set.ExportQualityControlCsv(path.string());
        const std::string bytes = ReadFileBytes(path);
        const std::size_t heading = bytes.find("Depth,");
        ASSERT_NE(heading, std::string::npos);
        const std::string line = bytes.substr(heading, bytes.find('\r', heading) - heading);
        EXPECT_EQ(line, std::string("Depth,Accel X,Accel Y,Accel Z,Gyro X,Gyro Y,Gyro Z,Gt,HER,Delta Gt,Delta HER,") +
                            c.heading + ",Azi");
        // Skips the two characters of the line end to reach the first data row.
        const std::size_t row = bytes.find("\r\n", heading) + 2;
        const std::string values = bytes.substr(row, bytes.find('\r', row) - row);
        const std::size_t last = values.rfind(',');
        // The angle is the last column but one. Searching back from just before the last comma
        // finds the comma in front of it, so for "...,12.34,56.78" the cut is "12.34".
        const std::size_t angle = values.rfind(',', last - 1) + 1;
        EXPECT_EQ(values.substr(angle, last - angle), InclinationText(inclination, 2, !c.oilGas, c.positiveDown, 8));
    }
}

TEST_F(RawStations, PacketsLogHoldsEachStationsPacket)
{
    ASSERT_TRUE(set.ReadJson(ReadFixture("qc_fixture.qvd")));
    const TGyroDataModel model = ModelOf(MakeStation(Poses[0]));
    set.AddStation(model, 0, 130.0);
    const auto path = data.Path() / "packets.txt";
    set.ExportPacketsLog(path.string());
    const TJson fixture = ReadFixture("qc_fixture.qvd");
    // Three lines are expected: the fixture's first packet, an empty line for a station without
    // packet text, and the packet added here. Keeping the empty line leaves one line for each
    // station.
    EXPECT_EQ(ReadFileBytes(path), fixture["Raw Stations"][0]["Raw Packet String"].get<std::string>() + "\r\n" +
                                       "\r\n" + model.GetPacketText() + "\r\n");
}

TEST_F(RawStations, ExportToAPlaceThatCannotBeWrittenThrowsAndLeavesNothing)
{
    set.AddStation(Packet(), 0, 10.0);
    // The parent folder doesn't exist. Both exports must report this by throwing, and neither may
    // create the folder on the way.
    const auto missing = data.Path() / "no such folder" / "qc.csv";
    EXPECT_THROW(set.ExportQualityControlCsv(missing.string()), std::runtime_error);
    EXPECT_THROW(set.ExportPacketsLog(missing.string()), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}
