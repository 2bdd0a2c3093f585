/*
 * Feeds status lines into the modem state and checks what becomes of a snapshot: a timestamped
 * text line in ModemLog.txt and a copy in the history, filed under its second. Both come from the
 * same append call, but they treat a repeated second differently. The uptime difference between
 * the two modems is then compared with that of the newest snapshot to decide whether the downhole
 * modem restarted. Tests that depend on time pass the second in directly, so they need no waiting.
 */
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "core/Lintrel/ModemState.h"
#include "platform/Regional.h"
#include "tests/support/TempDir.h"

namespace {

class ModemLog : public ::testing::Test {
protected:
    // Fixes the decimal separator, so that texts such as "12.3 %" match whatever the regional
    // settings of the machine are.
    qvp::TDecimalSeparatorOverride dot{'.'};
    TTempDir dir;
};

// The case of the key picks the modem: "C\t1234 s*" sets the uphole uptime to 1234, "c\t1230 s*"
// the downhole one to 1230. The uptimes, serial numbers, attenuation and noise differ, so mixed-up
// sides show in the summary.
void FillExample(TModemState& s)
{
    for (const char* line : {"SW\t1.008*", "HW\t3.0*", "SN\tW12-3456*", "A\tA 5*", "Q\t12.3 %*", "C\t1234 s*",
                             "B\t0 x*", "sw\t1.008*", "hw\t3.0*", "sn\tW12-3457*", "a\tM 3*", "q\t8.1 %*",
                             "c\t1230 s*", "b\t0 x*"})
        s.bParseStatusLine(line);
}

const char* ExampleSummary =
    "[1.008][3.0][W12-3456][Auto 5][12.3 %][1234][0]/[1.008][3.0][W12-3457][Manual 3][8.1 %][1230][0]";

}  // namespace

TEST_F(ModemLog, RecordSnapshotAppendsCrEndedLinesInANewFolder)
{
    TModemState s;
    FillExample(s);
    const std::string folder = dir / "Data/Lintrel";  // missing parents are created
    s.RecordSnapshot(folder);
    s.Uphole.SetUptime(1300);
    s.RecordSnapshot(folder);
    const std::string bytes = ReadFileBytes(std::filesystem::path(folder) / "ModemLog.txt");
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    // The group excludes the carriage return, so a match cannot run over into the next line.
    const std::regex line(R"(\d\d-\d\d-\d\d \d\d:\d\d:\d\d (\[[^\r]*\])\r)");
    auto it = std::sregex_iterator(bytes.begin(), bytes.end(), line);
    ASSERT_NE(it, std::sregex_iterator());
    EXPECT_EQ((*it)[1].str(), ExampleSummary);
    ++it;
    ASSERT_NE(it, std::sregex_iterator());
    EXPECT_EQ((*it)[1].str(), "[1.008][3.0][W12-3456][Auto 5][12.3 %][1300][0]/[1.008][3.0][W12-3457][Manual 3][8.1 %][1230][0]");
    // The second match must end at the last byte, so nothing trails it.
    EXPECT_EQ((*it).position() + (*it).length(), static_cast<long>(bytes.size()));
}

TEST_F(ModemLog, LineCarriesTheLocalTimeOfTheSnapshot)
{
    TModemState s;
    FillExample(s);
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give "26-12". Going through mktime
    // with local fields keeps the expected text the same in any time zone.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 12;
    t.tm_hour = 22;
    t.tm_min = 21;
    t.tm_sec = 49;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    EXPECT_EQ(TModemStates::LogLine(s.Uphole, s.Downhole, when), std::string("26-12-12 22:21:49 ") + ExampleSummary + "\r");
}

TEST_F(ModemLog, SameSecondKeepsTheFirstSnapshotButWritesBothLines)
{
    TModemState s;
    s.Uphole.SetUptime(1000);
    s.History.AppendToLog(s.Uphole, s.Downhole, dir.Path().string(), 5000);
    s.Uphole.SetUptime(2000);
    s.History.AppendToLog(s.Uphole, s.Downhole, dir.Path().string(), 5000);
    EXPECT_EQ(s.History.Count(), 1u);
    EXPECT_EQ(s.History.SnapshotAt(5000).first.GetUptime(), 1000);
    const std::string bytes = ReadFileBytes(dir.Path() / "ModemLog.txt");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 2);
    // The snapshot is a copy: later changes do not reach it.
    s.Uphole.Reset();
    EXPECT_EQ(s.History.SnapshotAt(5000).first.GetUptime(), 1000);
}

TEST_F(ModemLog, UnwritableFolderThrowsAndStoresNothing)
{
    // A regular file stands where a parent folder is needed, so creating "file/sub" fails without
    // relying on permissions.
    WriteFileBytes(dir.Path() / "file", "x");
    TModemState s;
    EXPECT_THROW(s.RecordSnapshot((dir.Path() / "file" / "sub").string()), std::exception);
    EXPECT_EQ(s.History.Count(), 0u);
}

TEST_F(ModemLog, UptimeDifferenceIsSixteenBitMagnitude)
{
    // The difference wraps at 16 bits before its sign is dropped: 40000 - 100 = 39900 becomes
    // -25636, hence 25636. For 32768 the magnitude does not fit a signed 16-bit value, so the
    // result must be wider.
    struct Case {
        std::int32_t up;
        std::int32_t down;
        std::int32_t want;
    } const cases[] = {{1000, 995, 5}, {995, 1000, 5}, {40000, 100, 25636}, {32768, 0, 32768}, {0, 32768, 32768},
                       {TModem::UnsetInt, TModem::UnsetInt, 0}, {65536 + 7, 0, 7}};
    for (const auto& c : cases) {
        TUpholeModem up;
        TDownholeModem down;
        up.SetUptime(c.up);
        down.SetUptime(c.down);
        EXPECT_EQ(TModemStates::UptimeDifference(up, down), c.want) << c.up << " " << c.down;
    }
}

TEST_F(ModemLog, RestartDetectionThresholds)
{
    // The cases fit one rule: restart when the difference has moved more than 15 from the latest
    // snapshot's, with 0 for an empty history. From 84 to 100 is 16 and counts; from 85 it is 15
    // and does not.
    struct Case {
        const char* name;
        int historyUp;  // -1: empty history
        int historyDown;
        int up;
        int down;
        bool restart;
    } const cases[] = {
        {"small difference", -1, 0, 1000, 995, false},
        {"just below 10", -1, 0, 1009, 1000, false},
        {"empty history, 100", -1, 0, 1000, 900, true},
        {"empty history, 15", -1, 0, 1015, 1000, false},
        {"empty history, 16", -1, 0, 1016, 1000, true},
        {"history 95, now 100", 1095, 1000, 1000, 900, false},
        {"history 84, now 100", 1084, 1000, 1000, 900, true},
        {"history 85, now 100", 1085, 1000, 1000, 900, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTempDir folder;
        TModemState s;
        if (c.historyUp >= 0) {
            s.Uphole.SetUptime(c.historyUp);
            s.Downhole.SetUptime(c.historyDown);
            s.RecordSnapshot(folder.Path().string());
        }
        s.Uphole.SetUptime(c.up);
        s.Downhole.SetUptime(c.down);
        EXPECT_EQ(s.bDownholeResetDetected(), c.restart);
    }
}

TEST_F(ModemLog, LatestDifferenceComesFromTheNewestSecond)
{
    TModemState s;
    s.Downhole.SetUptime(0);
    s.Uphole.SetUptime(500);
    s.History.AppendToLog(s.Uphole, s.Downhole, dir.Path().string(), 200);
    s.Uphole.SetUptime(30);
    // Appended last but with the earlier second, so the order of time must win over the order of
    // calls: 500, not 30.
    s.History.AppendToLog(s.Uphole, s.Downhole, dir.Path().string(), 100);
    EXPECT_EQ(s.History.LatestUptimeDifference(), 500);
}
