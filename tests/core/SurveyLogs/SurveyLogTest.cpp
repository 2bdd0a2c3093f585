#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "core/Stations/DepthKey.h"
#include "core/SurveyLogs/ImportColumns.h"
#include "core/SurveyLogs/SurveyLog.h"
#include "platform/Regional.h"
#include "tests/support/TestAngles.h"
#include "tests/support/TornCopies.h"

namespace {


TSurveyLogStation Station(double depth, double incDeg = 10, double aziDeg = 45)
{
    return TSurveyLogStation(depth, incDeg * Deg, aziDeg * Deg);
}

std::vector<int> Keys(const TSurveyLog& log)
{
    std::vector<int> keys;
    for (const auto& s : log.CopyStations()) keys.push_back(static_cast<int>(s.GetIndex()));
    return keys;
}

}  // namespace

TEST(SurveyLog, NewLogHasOnlyItsTieInAtDepthZero)
{
    const TSurveyLog log(0xFF, "Main");
    EXPECT_EQ(log.GetStationCount(), 0);
    EXPECT_EQ(log.CopyTieInStation().GetSurveyName(), "Main");
    EXPECT_EQ(log.CopyTieInStation().GetDepth(), 0);
    EXPECT_EQ(log.GetStartDepthText(true, 2), "0.0");
    EXPECT_EQ(log.GetEndDepthText(true, 2), "0.0");
    EXPECT_EQ(log.GetFirstStationDepth(), 0);
    EXPECT_EQ(log.GetSurveyColour(), 0xFFu);
}

TEST(SurveyLog, StationsOfTheSameMillimetreReplaceEachOther)
{
    TSurveyLog log(0, "Main");
    log.AddStation(Station(100.0004, 10));
    log.AddStation(Station(100.0002, 20));
    const auto stations = log.CopyStations();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_DOUBLE_EQ(stations[0].GetDepth(), 100.0002);
    EXPECT_EQ(stations[0].GetSurveyName(), "Main");
    EXPECT_EQ(stations[0].GetIndex(), 100000u);
}

TEST(SurveyLog, MovingAStationReKeysIt)
{
    TSurveyLog log(0, "Main");
    log.AddStation(Station(100, 10));
    log.AddStation(Station(200, 20));
    EXPECT_TRUE(log.SetStationDepth(100000, 100.0003));
    EXPECT_EQ(Keys(log), (std::vector<int>{100000, 200000}));
    EXPECT_TRUE(log.SetStationDepth(100000, 150));
    EXPECT_EQ(Keys(log), (std::vector<int>{150000, 200000}));
    // Onto another station's key: that station is replaced.
    EXPECT_TRUE(log.SetStationDepth(150000, 200));
    const auto stations = log.CopyStations();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_NEAR(stations[0].GetInclination(), 10 * Deg, 1e-12);
    EXPECT_FALSE(log.SetStationDepth(123, 5));
    EXPECT_FALSE(log.SetStationDepth(0, 7)) << "no station at depth 0";
    log.EditTieIn([](TSurveyLogTieIn& tieIn) { tieIn.SetDepth(7); });
    EXPECT_DOUBLE_EQ(log.CopyTieInStation().GetDepth(), 7);
}

// The tie-in shares key 0 with a station at depth 0; the key names the station.
TEST(SurveyLog, KeyZeroIsTheStationAtDepthZeroNeverTheTieIn)
{
    TSurveyLog log(0, "Main");
    EXPECT_FALSE(log.SetManualAzimuth(0, 1.0));
    EXPECT_FALSE(log.SetComment(0, "top"));
    EXPECT_FALSE(log.CopyTieInStation().IsManualAzimuthSet());

    log.AddStation(Station(0, 10));
    EXPECT_TRUE(log.SetManualAzimuth(0, 1.0));
    EXPECT_TRUE(log.SetManualInclination(0, 0.5));
    EXPECT_TRUE(log.SetComment(0, "top"));
    TSurveyLogStation station;
    ASSERT_TRUE(log.CopyStation(0, station));
    EXPECT_TRUE(station.IsManualAzimuthSet());
    EXPECT_EQ(station.GetComment(), "top");
    const TSurveyLogTieIn tieIn = log.CopyTieInStation();
    EXPECT_FALSE(tieIn.IsManualAzimuthSet());
    EXPECT_FALSE(tieIn.IsManualInclinationSet());
    EXPECT_EQ(tieIn.GetComment(), "Tie In Station");

    EXPECT_TRUE(log.SetStationDepth(0, 5));
    EXPECT_EQ(Keys(log), (std::vector<int>{5000}));
    EXPECT_DOUBLE_EQ(log.CopyTieInStation().GetDepth(), 0);

    log.EditTieIn([](TSurveyLogTieIn& t) { t.SetComment("moved"); });
    EXPECT_EQ(log.CopyTieInStation().GetComment(), "moved");
    ASSERT_TRUE(log.CopyStation(5000, station));
    EXPECT_EQ(station.GetComment(), "top");
}

TEST(SurveyLog, StationNearADepth)
{
    TSurveyLog log(0, "Main");
    log.AddStation(Station(100));
    log.AddStation(Station(110));
    struct Case {
        double depth, tolerance;
        bool found;
        double stationDepth;
    };
    const Case cases[] = {
        {104.9, 10, true, 100}, {105, 10, true, 110},  // a tie goes to the later station
        {103, 2, false, 100},   {500, 1000, true, 110}, {20, 1, false, 0}, {60, 100, true, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        TSurveyLogStation found;
        EXPECT_EQ(log.GetStationNearDepth(c.depth, c.tolerance, found), c.found);
        EXPECT_DOUBLE_EQ(found.GetDepth(), c.stationDepth);
    }
}

TEST(SurveyLog, DepthNavigation)
{
    TSurveyLog log(0, "Main");
    const auto tieInAt = [&](double depth) { log.EditTieIn([&](TSurveyLogTieIn& t) { t.SetDepth(depth); }); };
    tieInAt(50);
    EXPECT_DOUBLE_EQ(log.GetNextStationDepth(10), 50);
    log.AddStation(Station(100));
    log.AddStation(Station(110));
    log.AddStation(Station(120));
    EXPECT_DOUBLE_EQ(log.GetNextStationDepth(120), 120);
    EXPECT_DOUBLE_EQ(log.GetNextStationDepth(110), 120);
    EXPECT_DOUBLE_EQ(log.GetNextStationDepth(105), 100);
    EXPECT_DOUBLE_EQ(log.GetPreviousStationDepth(100), 50);
    EXPECT_DOUBLE_EQ(log.GetPreviousStationDepth(120), 110);
    EXPECT_DOUBLE_EQ(log.GetPreviousStationDepth(90), 50);
    EXPECT_DOUBLE_EQ(log.GetPreviousStationDepth(115), 100);
    qvp::TDecimalSeparatorOverride dot('.');
    EXPECT_EQ(log.GetStartDepthText(true, 1), "50.0");
    EXPECT_EQ(log.GetEndDepthText(true, 1), "120.0");
    tieInAt(200);
    EXPECT_EQ(log.GetStartDepthText(true, 1), "100.0");
    EXPECT_EQ(log.GetEndDepthText(false, 1), "656.2");
}

TEST(SurveyLog, ImportTakesTheChosenColumnsAndRefusesBadRows)
{
    qvp::TDecimalSeparatorOverride dot('.');
    TSurveyLog log(0, "Plan");
    log.AddStation(Station(50));
    const std::vector<std::string> lines = {
        "100ft,45,10",          // 1: 30.48 m
        "100,45",               // 2: too few fields
        "328.084ft,90,20,x,y",  // 3: extra fields are fine: 100 m
        "abc,45,10",            // 4: depth not a number
        "200,4 5,10",           // 5: azimuth not a number
        "200,45,",              // 6: inclination missing
        "164.042,1,2",          // 7: 50 m, already in the log
        "300m,10,5",            // 8: in metres, as written
        "",                     // 9: empty
        "400,nan,5",            // 10: not a finite number
        " 500 , 30 , 60 ",      // 11: blanks around the numbers
    };
    int count = 1;
    std::vector<std::string> refused;
    ASSERT_TRUE(log.ImportStations(lines, count, 0, 1, 2, {false}, false, &refused));
    EXPECT_EQ(count, 5);
    const auto stations = log.CopyStations();
    ASSERT_EQ(stations.size(), 5u);
    struct Expected {
        double depth, azi, inc;
    };
    const Expected expected[] = {{30.48, 45, 10},
                                 {50, 45, 10},
                                 {328.084 / 3.2808398950132, 90, 20},
                                 {500 / 3.2808398950132, 30, 60},
                                 {300, 10, 5}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(stations[i].GetDepth(), expected[i].depth, 1e-9);
        EXPECT_NEAR(stations[i].GetAzimuth(), expected[i].azi * Deg, 1e-12);
        EXPECT_NEAR(stations[i].GetInclination(), expected[i].inc * Deg, 1e-12);
    }
    ASSERT_EQ(refused.size(), 7u);
    EXPECT_EQ(refused[0], "Line 2 skipped: it has 2 fields, column 3 is missing.");
    EXPECT_EQ(refused[1], "Line 4 skipped: depth \"abc\" is not a number.");
    EXPECT_EQ(refused[2], "Line 5 skipped: azimuth \"4 5\" is not a number.");
    EXPECT_EQ(refused[3], "Line 6 skipped: the inclination is empty.");
    EXPECT_EQ(refused[4].substr(0, 43), "Line 7 skipped: a station at depth 50.000 m");
    EXPECT_EQ(refused[5], "Line 9 skipped: it is empty.");
    EXPECT_EQ(refused[6], "Line 10 skipped: azimuth \"nan\" is not a number.");
    // The imported stations are computed from the tie-in down.
    EXPECT_GT(stations.back().GetTrueVerticalDepth(), 100);
}

TEST(SurveyLog, ImportRefusesValuesNoBoreholeHasAndSaysWhy)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* line;
        bool metric, dip;
        // "" when the line is taken; then depth (metres), inclination and azimuth (degrees).
        const char* refusal;
        double depth, inc, azi;
    };
    const TCase cases[] = {
        {"1e308,45,10", true, false, "depth \"1e308\" is outside -100000 to 100000 m.", 0, 0, 0},
        {"100000.5,45,10", true, false, "depth \"100000.5\" is outside -100000 to 100000 m.", 0, 0, 0},
        {"100000,45,10", true, false, "", 100000, 10, 45},
        {"-100000ft,45,10", false, false, "", -30480, 10, 45},
        {"100001ft,45,10", false, false, "depth \"100001ft\" is outside -100000 to 100000 ft.", 0, 0, 0},
        {"30,-5,10", true, false, "azimuth \"-5\" is outside 0 to 360 degrees.", 0, 0, 0},
        {"30,360.01,10", true, false, "azimuth \"360.01\" is outside 0 to 360 degrees.", 0, 0, 0},
        {"30,1e308,10", true, false, "azimuth \"1e308\" is outside 0 to 360 degrees.", 0, 0, 0},
        {"30,360,179.5", true, false, "", 30, 179.5, 0},
        {"30,0,180", true, false, "inclination \"180\" points straight up, which a station cannot hold.", 0, 0, 0},
        {"30,0,90", true, true, "dip \"90\" points straight up, which a station cannot hold.", 0, 0, 0},
        {"30,0,-5", true, false, "inclination \"-5\" is outside 0 to 180 degrees.", 0, 0, 0},
        {"30,0,180.5", true, false, "inclination \"180.5\" is outside 0 to 180 degrees.", 0, 0, 0},
        {"30,0,1e308", true, false, "inclination \"1e308\" is outside 0 to 180 degrees.", 0, 0, 0},
        {"30,10,-90", true, true, "", 30, 0, 10},
        {"30,10,95", true, true, "dip \"95\" is outside -90 to 90 degrees.", 0, 0, 0},
        {"30,nan,10", true, false, "azimuth \"nan\" is not a number.", 0, 0, 0},
        {"30,inf,10", true, false, "azimuth \"inf\" is not a number.", 0, 0, 0},
        {"30, ,10", true, false, "the azimuth is empty.", 0, 0, 0},
        {",45,10", true, false, "the depth is empty.", 0, 0, 0},
        {"30;45;10", true, false, "it has 1 field, column 3 is missing; only commas separate fields.", 0, 0, 0},
        {"30\t45\t10", true, false, "it has 1 field, column 3 is missing; only commas separate fields.", 0, 0, 0},
        {"30;45;10,,", true, false, "depth \"30;45;10\" is not a number; only commas separate fields.", 0, 0, 0},
        {"30,45", true, false, "it has 2 fields, column 3 is missing.", 0, 0, 0},
        // A field is quoted to its first 40 bytes: a line may be megabytes long.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz,45,10", true, false,
         "depth \"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn...\" is not a number.", 0, 0, 0},
        {"30,123456789012345678901234567890123456789012345,10", true, false,
         "azimuth \"1234567890123456789012345678901234567890...\" is outside 0 to 360 degrees.", 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        TSurveyLog log(0, "Plan");
        // A first line of column titles stands before each, passed over unsaid.
        const std::vector<std::string> lines{"md,Azimuth,Inc (deg)", c.line};
        std::vector<std::string> checked;
        const int willAdd = log.CheckImport(lines, 0, 1, 2, {c.metric}, c.dip, checked);
        EXPECT_EQ(log.GetStationCount(), 0);
        int count = 0;
        std::vector<std::string> refused;
        ASSERT_TRUE(log.ImportStations(lines, count, 0, 1, 2, {c.metric}, c.dip, &refused));
        EXPECT_EQ(refused, checked);
        EXPECT_EQ(count, willAdd);
        if (*c.refusal) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(refused, std::vector<std::string>{std::string("Line 2 skipped: ") + c.refusal});
            continue;
        }
        EXPECT_TRUE(refused.empty()) << refused.front();
        ASSERT_EQ(count, 1);
        const TSurveyLogStation station = log.CopyStations().at(0);
        EXPECT_NEAR(station.GetDepth(), c.depth, 1e-9);
        EXPECT_NEAR(station.GetInclination(), c.inc * Deg, 1e-12);
        EXPECT_NEAR(station.GetAzimuth(), c.azi * Deg, 1e-12);
    }
    // Column titles only as the first line; further down they are refused.
    TSurveyLog log(0, "Plan");
    int count = 0;
    std::vector<std::string> refused;
    log.ImportStations({"10,20,30", "Depth,Azi,Inc", "20,30,40"}, count, 0, 1, 2, {true}, false, &refused);
    // Column titles further down head the lines under them again, in units
    // that may be others: neither they nor those lines are read.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(refused,
              (std::vector<std::string>{
                  "Line 2 skipped: it names the columns again under the first station, \"Depth,Azi,Inc\": it "
                  "and the lines under it may be in another unit.",
                  "Line 3 skipped: it is under line 2, which names the columns again under the first station."}));
    // A blank line above the stations is none skipped; one among them is.
    refused.clear();
    TSurveyLog blanks(0, "Blanks");
    count = 0;
    blanks.ImportStations({"", "md,Azimuth,Inc", " , ,", "10,20,30", "", "20,30,40"}, count, 0, 1, 2, {true}, false,
                          &refused);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(refused, std::vector<std::string>{"Line 5 skipped: it is empty."});
    refused.clear();
    // Two lines of one depth: the second is refused before anything is added.
    const std::vector<std::string> twice{"10,20,30", "10.0004,21,31"};
    EXPECT_EQ(log.CheckImport(twice, 0, 1, 2, {true}, false, refused), 0);
    TSurveyLog fresh(0, "Fresh");
    refused.clear();
    EXPECT_EQ(fresh.CheckImport(twice, 0, 1, 2, {true}, false, refused), 1);
    EXPECT_EQ(refused, std::vector<std::string>{"Line 2 skipped: line 1 has the same depth, 10.000 m."});
}

// Which refused lines hold a value outside its kind's range, and of which
// kind: what a caller weighs, whatever words the lines hold.
TEST(SurveyLog, CheckImportSaysWhichKindOfValueIsOutsideItsRange)
{
    qvp::TDecimalSeparatorOverride dot('.');
    constexpr int None = -1;
    struct TCase {
        const char* line;
        bool dip, positiveDown;
        int kind;
    };
    const TCase cases[] = {
        {"1e308,45,10", false, false, TSurveyLog::DepthKind},
        {"400000ft,45,10", false, false, TSurveyLog::DepthKind},
        {"30,-5,10", false, false, TSurveyLog::AzimuthKind},
        {"30,360.01,10", false, false, TSurveyLog::AzimuthKind},
        {"30,0,200", false, false, TSurveyLog::InclinationKind},
        // Straight up is outside what a station holds.
        {"30,0,180", false, false, TSurveyLog::InclinationKind},
        {"30,0,90", true, false, TSurveyLog::InclinationKind},
        {"30,0,-90", true, true, TSurveyLog::InclinationKind},
        {"30,0,95", true, false, TSurveyLog::InclinationKind},
        // Refused for other reasons, whatever the words say.
        {"Remark,bit is outside the shoe,checked", false, false, None},
        {"30,is outside,10", false, false, None},
        {"30,45", false, false, None},
        {"1,500,45,10", false, false, None},
        {"30,45,", false, false, None},
        // Taken.
        {"30,45,10", false, false, None},
        {"30,0,-90", true, false, None},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        TSurveyLog log(0, "Plan");
        TSurveyLog::TImportUnit unit;
        unit.DipPositiveDown = c.positiveDown;
        std::vector<std::string> refused;
        std::vector<TSurveyLog::TOutsideValue> outside;
        log.CheckImport({"md,Azimuth,Inc", "20,1,2", c.line}, 0, 1, 2, unit, c.dip, refused, nullptr, &outside);
        if (c.kind == None) {
            EXPECT_TRUE(outside.empty());
            continue;
        }
        ASSERT_EQ(outside.size(), 1u);
        EXPECT_EQ(outside[0].Line, 2u);
        EXPECT_EQ(outside[0].Kind, c.kind);
        EXPECT_EQ(refused.size(), 1u);
    }
}

// A unit written in the depth is read as written, or refused with the line;
// so is a ',' that may group thousands. Plain numbers keep the file's unit.
TEST(SurveyLog, ImportReadsTheUnitWrittenInADepthOrRefusesTheLine)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        const char* line;
        // The unit plain depths are read in, and whether the file gives it.
        bool metric, heading;
        // "" when the line is taken, at `depth` metres.
        const char* refusal;
        double depth;
    };
    const TCase cases[] = {
        {"300 ft,45,10", true, false, "", 91.44},
        {"300 ft,45,10", false, false, "", 91.44},
        {"300ft,45,10", false, true, "", 91.44},
        {"300 FT,45,10", true, false, "", 91.44},
        {"300 m,45,10", false, false, "", 300},
        {"300 m,45,10", true, true, "", 300},
        {"984.251969 ft,45,10", true, false, "", 984.251969 * 0.3048},
        {"-30 m,45,10", false, false, "", -30},
        {"300,45,10", true, true, "", 300},
        {"300,45,10", false, false, "", 91.44},
        {" 300 ,45,10", false, true, "", 91.44},
        // Spelt out, and after a no-break space, as a spreadsheet writes it.
        {"300 metres,45,10", false, false, "", 300},
        {"300 Meters,45,10", false, false, "", 300},
        {"300 metre,45,10", false, false, "", 300},
        {"1000 feet,45,10", true, false, "", 304.8},
        {"1 foot,45,10", true, false, "", 0.3048},
        {"1000\xC2\xA0"
         "ft,45,10",
         true, false, "", 304.8},
        {"1000ft\xC2\xA0,45,10", true, false, "", 304.8},
        {"1000 feet,45,10", true, true, "depth \"1000 feet\" is in feet, but the heading gives the depths in metres.",
         0},
        {"300 (ft),45,10", true, false, "depth \"300 (ft)\" is in \"(ft)\", which cannot be read: only m and ft.", 0},
        {"300 mtrs,45,10", true, false, "depth \"300 mtrs\" is in \"mtrs\", which cannot be read: only m and ft.", 0},
        {"300 m,45,10", false, true, "depth \"300 m\" is in metres, but the heading gives the depths in feet.", 0},
        {"300 ft,45,10", true, true, "depth \"300 ft\" is in feet, but the heading gives the depths in metres.", 0},
        {"300 mm,45,10", true, false, "depth \"300 mm\" is in \"mm\", which cannot be read: only m and ft.", 0},
        {"300 furlongs,45,10", false, false,
         "depth \"300 furlongs\" is in \"furlongs\", which cannot be read: only m and ft.", 0},
        {"300',45,10", false, false, "depth \"300'\" is in \"'\", which cannot be read: only m and ft.", 0},
        // Both quoted texts cut, neither within a character.
        {"300 xééééééééééééééééééééééééé,45,10", false, false,
         "depth \"300 xééééééééééééééééé...\" is in \"xééééééééééééééééééé...\", which cannot "
         "be read: only m and ft.",
         0},
        {"ft 300,45,10", false, false, "depth \"ft 300\" is not a number.", 0},
        {"40000 m,45,10", false, false, "depth \"40000 m\" is outside -30480 to 30480 m.", 0},
        {"400000 ft,45,10", true, false, "depth \"400000 ft\" is outside -328084 to 328084 ft.", 0},
        // A ',' before three digits groups thousands as often as it separates decimals.
        {"\"1,500\",45,10", true, false,
         "depth \"1,500\" may mean 1500 or 1.500; write it without the ',' or with a '.'.", 0},
        {"\"-12,345 m\",45,10", true, false,
         "depth \"-12,345 m\" may mean -12345 or -12.345; write it without the ',' or with a '.'.", 0},
        {"\"1,5\",45,10", true, false, "", 1.5},
        {"\"0,500\",45,10", true, false, "", 0.5},
        {"\"1234,567\",45,10", true, false, "", 1234.567},
        // Another separator splits at a decimal comma: refused, not read.
        {"1,5;45;10", true, false, "it has 2 fields, column 3 is missing; only commas separate fields.", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        const TSurveyLog::TImportUnit unit{c.metric, c.heading};
        TSurveyLog log(0, "Plan");
        std::vector<std::string> checked;
        const int willAdd = log.CheckImport({c.line}, 0, 1, 2, unit, false, checked);
        int count = 0;
        std::vector<std::string> refused;
        ASSERT_TRUE(log.ImportStations({c.line}, count, 0, 1, 2, unit, false, &refused));
        EXPECT_EQ(refused, checked);
        EXPECT_EQ(count, willAdd);
        if (*c.refusal) {
            EXPECT_EQ(count, 0);
            EXPECT_EQ(refused, std::vector<std::string>{std::string("Line 1 skipped: ") + c.refusal});
            continue;
        }
        ASSERT_EQ(count, 1) << refused.front();
        EXPECT_NEAR(log.CopyStations().at(0).GetDepth(), c.depth, 1e-9);
    }
}

// The units written on the depths are counted on every line whose values
// are read, taken or refused: a unit the line's refusal leaves unread still
// says the file wrote one, and a bare depth beside it is in doubt.
TEST(SurveyLog, ImportCountsTheUnitWrittenOnEveryDepthTakenOrNot)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        std::vector<std::string> lines;
        std::size_t metres, feet, other, bare;
        const char* firstOther;
        bool mixed;
    };
    const TCase cases[] = {
        {{"MD,INC,AZI", "3280.8',5,100", "3400,6,101", "3500,7,102"}, 0, 0, 1, 2, "3280.8'", true},
        {{"MD,INC,AZI",
          "1000\xC2\xA0"
          "ft,5,100",
          "1100,6,101"},
         0,
         1,
         0,
         1,
         "",
         true},
        {{"MD,INC,AZI", "300 metres,5,100", "330,6,101"}, 1, 0, 0, 1, "", true},
        {{"MD,INC,AZI", "1000 (ft),5,100", "1100,6,101"}, 0, 0, 1, 1, "1000 (ft)", true},
        // Refused for its angle, the unit written still counts.
        {{"MD,INC,AZI", "1000 ft,500,100", "1100,6,101"}, 0, 1, 0, 1, "", true},
        // Refused as a depth the log holds twice, likewise.
        {{"MD,INC,AZI", "300 m,5,100", "300,6,101"}, 1, 0, 0, 1, "", true},
        {{"MD,INC,AZI", "300 m,5,100", "330 metres,6,101"}, 2, 0, 0, 0, "", false},
        {{"MD,INC,AZI", "300',5,100", "330',6,101"}, 0, 0, 2, 0, "300'", false},
        {{"MD,INC,AZI", "300 m,5,100", "330',6,101"}, 1, 0, 1, 0, "330'", true},
        {{"MD,INC,AZI", "300,5,100", "330,6,101"}, 0, 0, 0, 2, "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.lines[1]);
        TSurveyLog log(0, "Plan");
        TImportDepthsWritten written;
        TSurveyLog::TImportUnit unit{true, false};
        unit.Written = &written;
        std::vector<std::string> refused;
        log.CheckImport(c.lines, 0, 2, 1, unit, false, refused);
        EXPECT_EQ(written.metres, c.metres);
        EXPECT_EQ(written.feet, c.feet);
        EXPECT_EQ(written.other, c.other);
        EXPECT_EQ(written.bare, c.bare);
        EXPECT_EQ(written.firstOther, c.firstOther);
        EXPECT_EQ(written.Mixed(), c.mixed);
    }
}

// A depth is taken once, by the tie-in, a station or an earlier line, in the
// first import as in the next; the message says whether the angles agree.
TEST(SurveyLog, ImportTakesADepthTheLogHoldsNeitherBesideTheTieInNorAgain)
{
    qvp::TDecimalSeparatorOverride dot('.');
    const std::vector<std::string> lines{"0,0,0", "100,45,10", "200,50,12"};
    const std::string tieInSame =
        "Line 1 skipped: the tie-in at depth 0.000 m is already in the log, with the same azimuth and inclination.";
    TSurveyLog log(0, "Plan");
    for (const int pass : {1, 2}) {
        SCOPED_TRACE(pass);
        std::vector<std::string> checked;
        const int willAdd = log.CheckImport(lines, 0, 1, 2, {true}, false, checked);
        int count = 0;
        std::vector<std::string> refused;
        log.ImportStations(lines, count, 0, 1, 2, {true}, false, &refused);
        EXPECT_EQ(refused, checked);
        EXPECT_EQ(count, willAdd);
        EXPECT_EQ(count, pass == 1 ? 2 : 0);
        std::vector<std::string> expected{tieInSame};
        if (pass == 2) {
            expected.push_back(
                "Line 2 skipped: a station at depth 100.000 m is already in the log, with the same "
                "azimuth and inclination.");
            expected.push_back(
                "Line 3 skipped: a station at depth 200.000 m is already in the log, with the same "
                "azimuth and inclination.");
        }
        EXPECT_EQ(refused, expected);
        EXPECT_EQ(Keys(log), (std::vector<int>{DepthKey(100), DepthKey(200)}));
    }
    // Other angles at a held depth are said, in the file's convention.
    std::vector<std::string> refused;
    int count = 0;
    log.ImportStations({"0,5,3", "100.0004,46,10", "0,0,-90", "200,50,-78"}, count, 0, 1, 2, {true}, true, &refused);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "Line 1 skipped: the tie-in at depth 0.000 m is already in the log, with azimuth 0 and "
                           "dip -90 degrees; an import does not replace it.",
                           "Line 2 skipped: a station at depth 100.000 m is already in the log, with azimuth 45 and "
                           "dip -80 degrees; an import does not replace it.",
                           "Line 3 skipped: the tie-in at depth 0.000 m is already in the log, with the same "
                           "azimuth and dip.",
                           "Line 4 skipped: a station at depth 200.000 m is already in the log, with the same "
                           "azimuth and dip.",
                       }));
    EXPECT_EQ(log.GetStationCount(), 2);
}

TEST(SurveyLog, ImportWithTheDipConventionAndOtherColumns)
{
    TSurveyLog log(0, "Plan");
    int count = 0;
    log.ImportStations({"x,10,100ft,45"}, count, 2, 3, 1, {false}, true);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(log.CopyStations()[0].GetInclination(), 100 * Deg, 1e-12);
    EXPECT_NEAR(log.CopyStations()[0].GetDepth(), 30.48, 1e-9);
    std::vector<std::string> refused;
    log.ImportStations({"1,2,3"}, count, -1, 1, 2, {true}, false, &refused);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(refused.size(), 1u);
}

TEST(SurveyLog, ImportKeepsAQuotedCommaInItsField)
{
    TSurveyLog log(0, "Main");
    int count = 0;
    std::vector<std::string> refused;
    log.ImportStations({"\"Pad 4, slot 2\",120,30,12", "\"Pad 4\",130,31,13"}, count, 1, 2, 3, {true}, false, &refused);
    ASSERT_EQ(count, 2) << (refused.empty() ? "" : refused[0]);
    EXPECT_NEAR(log.CopyStations()[0].GetDepth(), 120, 1e-9);
    EXPECT_NEAR(log.CopyStations()[0].GetAzimuth(), 30 * Deg, 1e-12);
    EXPECT_NEAR(log.CopyStations()[1].GetInclination(), 13 * Deg, 1e-12);
}

// A units row the caller read passes over unsaid, in the check as in the
// import; nothing else does, and the lines keep their numbers.
TEST(SurveyLog, AUnitsRowUnderTheTitlesPassesOverWhenTheCallerReadIt)
{
    const std::vector<std::string> lines{"MD,Inc,Azi", "ft,deg,deg", "1000,45,2", "x,46,3"};
    for (const bool unitsRow : {true, false}) {
        SCOPED_TRACE(unitsRow);
        TSurveyLog log(0, "Units");
        std::vector<std::string> checked, refused;
        const TSurveyLog::TImportUnit feet{false, false, unitsRow ? 1 : -1};
        EXPECT_EQ(log.CheckImport(lines, 0, 1, 2, feet, false, checked), 1);
        int count = 0;
        log.ImportStations(lines, count, 0, 1, 2, feet, false, &refused);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(refused, checked);
        std::vector<std::string> expected{"Line 4 skipped: depth \"x\" is not a number."};
        if (!unitsRow) expected.insert(expected.begin(), "Line 2 skipped: depth \"ft\" is not a number.");
        EXPECT_EQ(refused, expected);
        EXPECT_NEAR(log.CopyStations().at(0).GetDepth(), 304.8, 1e-9);
    }
}

// The units row passes over unsaid wherever it is, and so do the column
// titles when they are the first line that is not blank; a blank line is
// said.
TEST(SurveyLog, AUnitsRowAboveTheTitlesOrPastABlankLinePassesOver)
{
    struct TCase {
        std::vector<std::string> lines;
        int unitsLine;
        std::vector<std::string> refused;
    };
    const TCase cases[] = {
        {{"ft,deg,deg", "MD,Inc,Azi", "1000,45,2"}, 0, {}},
        {{"ft,deg,deg", "1000,45,2"}, 0, {}},
        // Blank lines above the stations are none skipped.
        {{"MD,Inc,Azi", "", "ft,deg,deg", "1000,45,2"}, 2, {}},
        {{"", "MD,Inc,Azi", "ft,deg,deg", "1000,45,2"}, 2, {}},
        {{",,", "ft,deg,deg", "MD,Inc,Azi", "1000,45,2"}, 1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.lines.at(0) + " / " + c.lines.at(1));
        TSurveyLog log(0, "Units");
        const TSurveyLog::TImportUnit feet{false, true, c.unitsLine};
        std::vector<std::string> checked, refused;
        EXPECT_EQ(log.CheckImport(c.lines, 0, 2, 1, feet, false, checked), 1);
        int count = 0;
        log.ImportStations(c.lines, count, 0, 2, 1, feet, false, &refused);
        EXPECT_EQ(refused, checked);
        EXPECT_EQ(refused, c.refused);
        ASSERT_EQ(count, 1);
        EXPECT_NEAR(log.CopyStations().at(0).GetDepth(), 304.8, 1e-9);
    }
    // A depth in metres under the units row names the row's line.
    TSurveyLog log(0, "Units");
    std::vector<std::string> refused;
    int count = 0;
    log.ImportStations({"", "MD,Inc,Azi", "ft,deg,deg", "300 m,45,2"}, count, 0, 2, 1, {false, true, 2}, false,
                       &refused);
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "Line 4 skipped: depth \"300 m\" is in metres, but line 3 gives the depths in feet.",
                       }));
}

// Under a heading, a line with more fields than the heading names has a
// ',' the file did not mean as a separator, most likely a decimal comma:
// refused with its line, not read shifted. Empty fields past the heading's
// (a spreadsheet's trailing commas) hold nothing and pass. A depth in the
// other unit than the file's names the line that gave the file's unit.
TEST(SurveyLog, ImportUnderAHeadingRefusesALineWiderThanItAndNamesTheLineOfTheUnit)
{
    qvp::TDecimalSeparatorOverride dot('.');
    struct TCase {
        // Depth, inclination and azimuth, in this order.
        std::vector<std::string> lines;
        TSurveyLog::TImportUnit unit;
        std::vector<std::string> refused;
        // Depths of the stations taken, in metres.
        std::vector<double> depths;
    };
    const TSurveyLog::TImportUnit metres{true}, feetByFile{false, true, 1};
    const std::string wide = "it has 4 fields but the heading names 3; is there a ',' inside a number?";
    const TCase cases[] = {
        {{"MD,INC,AZI", "1500,5,4,122", "1600,4,122"}, metres, {"Line 2 skipped: " + wide}, {1600}},
        {{"MD,INC,AZI", "1500,4,122,", "1600,4,122, ,"}, metres, {}, {1500, 1600}},
        {{"MD,INC,AZI", "\"1500,5\",4,122"}, metres, {}, {1500.5}},
        // The heading as the import table joins it: as wide as the widest line.
        {{"MD,INC,AZI,", "1500,5,4,122"}, metres, {"Line 2 skipped: " + wide}, {}},
        {{"Name,MD,Inc,Azi,Note", "B,200,12.5,50,y,extra"},
         metres,
         {"Line 2 skipped: it has 6 fields but the heading names 5; is there a ',' inside a number?"},
         {}},
        // Without a heading the columns are the operator's picks alone.
        {{"1500,5,4,122"}, metres, {}, {1500}},
        // A heading that names fewer columns than the picks reach says
        // nothing of the lines' width.
        {{"MD,INC", "100,2,3,4"}, metres, {"Line 1 skipped: it has 2 fields, column 3 is missing."}, {100}},
        {{"MD,Inc,Azi", "ft,deg,deg", "300 m,45,10", "400,45,10"},
         feetByFile,
         {"Line 3 skipped: depth \"300 m\" is in metres, but line 2 gives the depths in feet."},
         {400 * 0.3048}},
        {{"MD (ft),Inc,Azi", "ft,deg,deg", "300 m,45,10"},
         feetByFile,
         {"Line 3 skipped: depth \"300 m\" is in metres, but the heading gives the depths in feet."},
         {}},
        // A heading in words of no Latin letter is the heading all the same,
        // as the reading of the file's head found it: no station skipped.
        {{"\u6D4B\u6DF1,\u4E95\u659C,\u65B9\u4F4D", "300,10,40", "600,20,45"}, metres, {}, {300, 600}},
        {{"", "\u6D4B\u6DF1(m),\u4E95\u659C,\u65B9\u4F4D", "300,10,40"}, metres, {}, {300}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.lines.at(c.lines.size() > 1 ? 1 : 0));
        TSurveyLog log(0, "Wide");
        std::vector<std::string> checked, refused;
        const int willAdd = log.CheckImport(c.lines, 0, 2, 1, c.unit, false, checked);
        int count = 0;
        log.ImportStations(c.lines, count, 0, 2, 1, c.unit, false, &refused);
        EXPECT_EQ(refused, checked);
        EXPECT_EQ(count, willAdd);
        EXPECT_EQ(refused, c.refused);
        std::vector<double> depths;
        for (const TSurveyLogStation& station : log.CopyStations()) depths.push_back(station.GetDepth());
        EXPECT_EQ(depths.size(), c.depths.size());
        for (std::size_t n = 0; n < std::min(depths.size(), c.depths.size()); ++n)
            EXPECT_NEAR(depths[n], c.depths[n], 1e-9) << n;
    }
}

TEST(SurveyLog, ExportWritesCommaBlankSeparatedLinesEndedByCarriageReturn)
{
    TSurveyLog log(0, "Main");
    log.AddStation(TSurveyLogStation(1234.5, 12.3456 * Deg, 100.1 * Deg));
    log.AddStation(TSurveyLogStation(30, 0.5 * Deg, 359.9996 * Deg));
    std::ostringstream out;
    log.ExportStations(out, true);
    EXPECT_EQ(out.str(), "30.000, 360, 0.5\r1234.500, 100.1, 12.346\r");
}

TEST(SurveyLog, ReadingNumbersStationsBelowTheFirstFreeNumberAndDropsDuplicates)
{
    const TJson j = TJson::parse(R"({"Selected Stations":[
        {"Depth":"10","Station Number":"0","Inclination":"0.1"},
        {"Depth":"20","Station Number":"7"},
        {"Depth":"30","Station Number":"3"},
        {"Depth":"30.0004","Station Number":"9","Comment":"dropped"},
        "not an object"],
        "Survey Name":"Elsewhere","Survey Log Type":"1"})");
    TSurveyLog log(0, "Main");
    ASSERT_TRUE(log.ReadJson(j, 5));
    const auto stations = log.CopyStations();
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].GetStationNumber(), 5);
    EXPECT_EQ(stations[1].GetStationNumber(), 7);
    EXPECT_EQ(stations[2].GetStationNumber(), 6);
    EXPECT_EQ(stations[2].GetComment(), "");
    EXPECT_EQ(stations[0].GetSurveyName(), "Main");  // the name the log had while reading
    EXPECT_EQ(stations[0].GetIndex(), 10000u);
    EXPECT_TRUE(log.IsCollisionDetectSurvey());
    EXPECT_NEAR(stations[0].GetNorthSouth(), 0.499583, 1e-6);  // recalculated from the tie-in
}

TEST(SurveyLog, JsonRoundTripIsStableAfterTheFirstReading)
{
    TSurveyLog log(0x00C0FFEE & 0xFFFFFF, "Main");
    for (int k = 1; k <= 5; ++k) log.AddStation(Station(30.0 * k, 3.0 * k, 40 + k));
    log.SetComment(60000, "kick-off \\ \"soft\"");
    log.Recalculate();
    TJson j = TJson::object();
    log.WriteJson(j);
    // Reading recomputes the positions from 15-digit inputs, which may move
    // a last digit once; from then on the text is byte for byte the same.
    TSurveyLog back(0, "Main");
    back.ReadJson(j, 0);
    TJson second = TJson::object();
    back.WriteJson(second);
    TSurveyLog again(0, "Main");
    again.ReadJson(second, 0);
    TJson third = TJson::object();
    again.WriteJson(third);
    EXPECT_EQ(JsonValueText(third), JsonValueText(second));
    const auto a = log.CopyStations(), b = back.CopyStations();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_TRUE(a[i] == b[i]) << i;
        EXPECT_NEAR(a[i].GetEastWest(), b[i].GetEastWest(), 1e-12);
    }
    EXPECT_EQ(b[1].GetComment(), "kick-off \\ \"soft\"");
}

namespace {

// Positions of a log as (depth key -> n, e, v).
std::map<int, std::array<double, 3>> Positions(const TSurveyLog& log)
{
    std::map<int, std::array<double, 3>> out;
    for (const auto& s : log.CopyStations())
        out[static_cast<int>(s.GetIndex())] = {s.GetNorthSouth(), s.GetEastWest(), s.GetTrueVerticalDepth()};
    return out;
}

}  // namespace

TEST(SurveyLog, AddingAStationRecomputesExactlyTheStationsBelowIt)
{
    struct Case {
        const char* where;
        double depth;
    };
    // Tie-in at 100 m; stations at 130, 160, 190 m.
    const Case cases[] = {{"above the tie-in", 70}, {"at the tie-in depth", 100}, {"between two stations", 145}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TSurveyLog log(0, "Main");
        TSurveyLogStation tieIn(100, 5 * Deg, 30 * Deg);
        tieIn.SetCoordinates(1, 2, 99.5);
        log.SetSettings(tieIn, 0, 0, 0, 10, 0, 1);
        for (double d : {130.0, 160.0, 190.0}) log.AddStation(Station(d, d / 10, d / 4));
        log.Recalculate();
        const auto before = Positions(log);

        log.AddStation(Station(c.depth, 25, 80));
        const int key = static_cast<int>(std::lround(c.depth * 1000));
        log.Recalculate(key);
        const auto after = Positions(log);

        // A log computed from scratch with the same stations.
        TSurveyLog fresh(0, "Fresh");
        fresh.SetSettings(tieIn, 0, 0, 0, 10, 0, 1);
        for (double d : {130.0, 160.0, 190.0}) fresh.AddStation(Station(d, d / 10, d / 4));
        fresh.AddStation(Station(c.depth, 25, 80));
        fresh.Recalculate();
        EXPECT_EQ(after, Positions(fresh));

        for (const auto& [k, p] : after) {
            if (k == key) continue;
            SCOPED_TRACE(k);
            if (k < key) EXPECT_EQ(p, before.at(k));  // untouched
            else EXPECT_NE(p, before.at(k));          // moved by the new station
        }
        if (c.depth == 100) {
            const auto& p = after.at(key);  // no course: the tie-in's point
            EXPECT_EQ(p, (std::array<double, 3>{1, 2, 99.5}));
        }
    }
}

// A copy's change stamp is the one its stations were stamped with, however
// the copy falls between the edits of another thread.
TEST(SurveyLog, CopyUnderConcurrentEditsCarriesItsStationsStamp)
{
    TSurveyLog log(0x0000FF, "Well");
    log.AddStation(Station(100));
    const int key = Keys(log).back();
    // Comment -> stamp of the edit that wrote it; read after the join.
    std::map<std::string, std::uint64_t> stampOfComment{{"", log.GetLastChangeStamp()}};
    std::vector<std::pair<std::string, std::uint64_t>> seen;
    const auto count = CountTornCopies<TSurveyLog>(
        log,
        [&](TSurveyLog& l, int n) {
            l.SetComment(key, std::to_string(n));
            stampOfComment[std::to_string(n)] = l.GetLastChangeStamp();
        },
        [&](TSurveyLog& copy) {
            TSurveyLogStation station;
            if (!copy.CopyStation(key, station))
                return false;
            seen.emplace_back(station.GetComment(), copy.GetLastChangeStamp());
            return true;
        },
        20000);
    EXPECT_EQ(count.Torn, 0);
    int torn = 0;
    for (const auto& [comment, stamp] : seen) {
        if (stampOfComment.at(comment) != stamp)
            ++torn;
    }
    EXPECT_EQ(torn, 0) << "of " << seen.size();
}

// The tie-in's closure, worked out by hand for N 0.42 m, E -0.31 m, plane 305 deg:
//   closure   = sqrt(0.42^2 + 0.31^2) = sqrt(0.2725)                 = 0.5220153 m
//   direction = 360 deg - atan(0.31 / 0.42) = 360 - 36.4308581        = 323.5691419 deg
//   section   = 0.5220153 * cos(305 - 323.5691419 deg) = * 0.9479494  = 0.4948392 m
//   left/right = -0.5220153 * sin(-18.5691419 deg) = * 0.3184488       = 0.1662352 m (right of the plane)
TEST(SurveyLog, TieInClosureFollowsItsCoordinatesAndThePlane)
{
    struct TExpected {
        double closure, directionDeg, section, leftRight;
    };
    const auto check = [](const TSurveyLogStation& t, const TExpected& e) {
        EXPECT_NEAR(t.GetClosureDistance(), e.closure, 1e-7);
        EXPECT_NEAR(t.GetClosureDirection() / Deg, e.directionDeg, 1e-7);
        EXPECT_NEAR(t.GetVerticalSection(), e.section, 1e-7);
        EXPECT_NEAR(t.GetLeftRight(), e.leftRight, 1e-7);
    };
    const TExpected atPlane305{0.5220153, 323.5691419, 0.4948392, 0.1662352};

    TSurveyLog log(0xFF, "Main");
    TSurveyLogStation source(120, 0.2, 1.0);
    source.SetCoordinates(0.42, -0.31, 119.5);
    log.SetSettings(source, 305 * Deg, 0, TSurveyLogSettings::ActiveSurvey, 10, 0, 0xFF);
    {
        SCOPED_TRACE("settings");
        check(log.CopyTieInStation(), atPlane305);
        EXPECT_EQ(log.CopyTieInStation().GetClosureDistanceText(3, true, true), "0.522 m");
        // Key 0 names a station at depth 0, never the tie-in: the tie-in comes through its own copy.
        TSurveyLogStation copy;
        EXPECT_FALSE(log.CopyStation(0, copy));
        copy = log.CopyTieInStation();
        check(copy, atPlane305);
    }
    {
        SCOPED_TRACE("read back from the log's file object");
        TJson object = TJson::object();
        log.WriteJson(object);
        TSurveyLog back(0xFF, "Main");
        ASSERT_TRUE(back.ReadJson(object, 1));
        check(back.CopyTieInStation(), atPlane305);
    }
    {
        SCOPED_TRACE("plane moved to 0: same closure, section and left/right from north");
        log.SetSettings(source, 0, 0, TSurveyLogSettings::ActiveSurvey, 10, 0, 0xFF);
        // With the plane at north the section is the north-south offset and
        // left/right the east-west one.
        check(log.CopyTieInStation(), {0.5220153, 323.5691419, 0.42, -0.31});
    }
}

TEST(SurveyLog, RecalculationGivesTheBitsOfTheStationByStationSteps)
{
    for (std::uint16_t method = 0; method < 5; ++method) {
        SCOPED_TRACE(method);
        TSurveyLog log(0xFF, "Main");
        TSurveyLogStation tieIn(50, 0.05, 0.3);
        tieIn.SetCoordinates(1.5, -2.0, 49.9);
        log.SetSettings(tieIn, 305 * Deg, method, TSurveyLogSettings::ActiveSurvey, 10, 0, 0xFF);
        // Enough stations for the pass to work through them in several parts.
        for (int k = 1; k <= 700; ++k) {
            const double inclination = std::min(0.7 * k, 95.0 + 20 * std::sin(k / 15.0));
            TSurveyLogStation s(50 + 9.5 * k, inclination * Deg, std::fmod(350 + 1.3 * k, 360) * Deg);
            if (k % 7 == 0) s.SetOffsets(0.4 * Deg, 2 * Deg, 0);
            log.AddStation(s);
        }
        log.Recalculate();
        // A later edit recomputes from the changed station down only.
        ASSERT_TRUE(log.SetManualAzimuth(DepthKey(50 + 9.5 * 300), 1.0));
        log.Recalculate(DepthKey(50 + 9.5 * 300));
        const std::vector<TSurveyLogStation> stations = log.CopyStations();
        TSurveyLogStation previous = log.CopyTieInStation();
        for (const TSurveyLogStation& s : stations) {
            TSurveyLogStation expected(s);
            expected.CalculatePosition(305 * Deg, previous, method);
            for (const auto& [got, want] : {std::pair{s.GetNorthSouth(), expected.GetNorthSouth()},
                                            {s.GetEastWest(), expected.GetEastWest()},
                                            {s.GetTrueVerticalDepth(), expected.GetTrueVerticalDepth()},
                                            {s.GetDogLeg(), expected.GetDogLeg()},
                                            {s.GetClosureDistance(), expected.GetClosureDistance()},
                                            {s.GetClosureDirection(), expected.GetClosureDirection()},
                                            {s.GetVerticalSection(), expected.GetVerticalSection()},
                                            {s.GetLeftRight(), expected.GetLeftRight()},
                                            {s.GetCourseLength(), expected.GetCourseLength()}})
                ASSERT_EQ(got, want) << s.GetIndex();
            previous = s;
        }
    }
}

TEST(SurveyLog, DistancesFollowEveryChangeOfTheOtherLog)
{
    TSurveyLog active(0xFF, "Active"), offset(0xFF, "Offset");
    active.AddStation(Station(100, 0, 0));
    active.Recalculate();
    TSurveyLogStation far(0, 0, 0);
    far.SetCoordinates(0, 50, 0);
    offset.SetSettings(far, 0, 0, TSurveyLogSettings::CollisionDetectSurvey, 10, 0, 0xFF);
    const auto nearest = [&] {
        active.ClearDistances();
        active.ComputeCollisionDistances(offset);
        const auto entries = active.CopyStations().front().GetCollisionDistances();
        return entries.begin()->second;
    };
    EXPECT_TRUE(nearest().isTieIn);
    EXPECT_NEAR(nearest().components.totalDistance, std::hypot(50.0, 100.0), 1e-9);
    // A station straight down from the tie-in, 100 m deep: 50 m away.
    offset.AddStation(Station(100, 0, 0));
    offset.Recalculate();
    EXPECT_FALSE(nearest().isTieIn);
    EXPECT_NEAR(nearest().components.totalDistance, 50, 1e-9);
    // The tie-in moved close by.
    far.SetCoordinates(0, 1, 100);
    offset.SetSettings(far, 0, 0, TSurveyLogSettings::CollisionDetectSurvey, 10, 0, 0xFF);
    EXPECT_TRUE(nearest().isTieIn);
    EXPECT_NEAR(nearest().components.totalDistance, 1, 1e-9);
    offset.RemoveStation(100000);
    EXPECT_EQ(offset.GetStationCount(), 0);
    EXPECT_TRUE(nearest().isTieIn);
}

namespace {

// Every calculated value of every station and the tie-in, as bits.
std::vector<std::array<double, 9>> Calculated(const TSurveyLog& log)
{
    std::vector<std::array<double, 9>> out;
    log.VisitStations([&out](const TSurveyLogStation& s, int, bool) {
        out.push_back({s.GetNorthSouth(), s.GetEastWest(), s.GetTrueVerticalDepth(), s.GetDogLeg(),
                       s.GetClosureDistance(), s.GetClosureDirection(), s.GetVerticalSection(), s.GetLeftRight(),
                       s.GetCourseLength()});
    });
    return out;
}

}  // namespace

// The log recalculates from arrays it keeps of its stations' depths and
// angles and of what each station holds: after every kind of edit, followed
// by the recalculation its caller runs, each station holds what a copy of
// the log recalculated from scratch gives it.
TEST(SurveyLog, EveryEditReachesTheNextRecalculation)
{
    TSurveyLog log(0xFF, "Main");
    TSurveyLogStation tieIn(20, 0.5 * Deg, 10 * Deg);
    tieIn.SetCoordinates(0.5, -0.25, 19.9);
    log.SetSettings(tieIn, 305 * Deg, TSurveyLogStation::MinimumCurvature, TSurveyLogSettings::ActiveSurvey, 10, 0,
                    0xFF);
    // More stations than the pass works through at once.
    for (int k = 1; k <= 2500; ++k)
        log.AddStation(Station(20 + 2.5 * k, std::min(0.04 * k, 92.0), std::fmod(340 + 0.02 * k, 360)));
    log.Recalculate();
    const auto key = [](double depth) { return DepthKey(depth); };
    // New settings for the tie-in as it is.
    const auto settings = [&log](double plane, std::uint16_t method) {
        log.SetSettings(log.CopyTieInStation(), plane, method, TSurveyLogSettings::ActiveSurvey, 10, 0, 0xFF);
    };
    struct TEdit {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<TEdit> edits =
        {
            {"a station appended",
             [&] {
        log.AddStation(Station(7000, 80, 30));
        log.Recalculate(key(7000));
             }},
            {"a station inserted",
             [&] {
        log.AddStation(Station(1001.25, 35, 5));
        log.Recalculate(key(1001.25));
             }},
                             {"a station replaced at its depth",
                              [&] {
        log.AddStation(Station(2020, 60, 12));
        log.Recalculate(key(2020));
                              }},
        {"a station removed",
         [&] {
        log.RemoveStation(key(3020));
        log.Recalculate(key(3020));
         }},
        {"a station moved deeper",
         [&] {
        log.SetStationDepth(key(520), 4521.5);
        log.Recalculate(key(520));
         }},
        {"a station moved shallower",
         [&] {
        log.SetStationDepth(key(5020), 21);
        log.Recalculate(key(21));
         }},
        {"a manual azimuth",
         [&] {
        log.SetManualAzimuth(key(3520), 200 * Deg);
        log.Recalculate(key(3520));
         }},
        {"a manual inclination",
         [&] {
        log.SetManualInclination(key(1520), 3 * Deg);
        log.Recalculate(key(1520));
         }},
        {"the tie-in moved",
         [&] {
        log.EditTieIn([](TSurveyLogTieIn& t) { t.SetCoordinates(1.5, 2.5, 18); });
        log.Recalculate();
         }},
        {"the plane turned", [&] { settings(10 * Deg, TSurveyLogStation::MinimumCurvature); }},
        {"another method and back",
         [&] {
        settings(10 * Deg, TSurveyLogStation::BalancedTangential);
        settings(10 * Deg, TSurveyLogStation::MinimumCurvature);
         }},
        {"stations imported",
         [&] {
        int count = 0;
        log.ImportStations({"6010,100,85", "2012.5,50,45"}, count, 0, 1, 2, {true}, false);
         }},
        {"a comment only",
         [&] {
        log.SetComment(key(2520), "kick-off");
        log.Recalculate();
         }},
        };
    for (const TEdit& e : edits) {
        SCOPED_TRACE(e.what);
        e.edit();
        TSurveyLog fresh(log);
        fresh.Recalculate();
        const auto got = Calculated(log);
        const auto want = Calculated(fresh);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            ASSERT_EQ(std::memcmp(got[k].data(), want[k].data(), sizeof got[k]), 0) << "station " << k;
    }
}

// The close question's digest hashes a log's stations without writing them:
// a long log's hashes (worked out on several threads) come in key order, each
// the hash of the element a save writes for that station.
TEST(SurveyLog, EachStationsHashIsThatOfItsWrittenElementInOrder)
{
    TSurveyLog log(0, "Survey");
    const int count = static_cast<int>(TSurveyLog::ParallelRun * 4 + 33);
    for (int k = 1; k <= count; ++k) {
        TSurveyLogStation station(k * 1.5, std::min(0.03 * k, 80.0) * Deg, (10 + 0.01 * k) * Deg);
        if (k % 7 == 0) station.SetComment("station " + std::to_string(k));
        log.AddStation(station);
    }
    log.Recalculate();

    std::vector<std::size_t> written, hashed;
    TJson writtenRest = TJson::object(), hashedRest = TJson::object();
    log.WriteJsonPieces([&](TJson&& element) { written.push_back(std::hash<TJson>{}(element)); }, writtenRest);
    log.HashJsonPieces([&](std::size_t element) { hashed.push_back(element); }, hashedRest);
    ASSERT_EQ(written.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(hashed, written);
    EXPECT_EQ(hashedRest, writtenRest);
}
