#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/DataModels/HeldSurveys.h"
#include "core/DataModels/LoadProgress.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/Settings/OffsetSettings.h"
#include "platform/MessageBoxCodes.h"
#include "platform/SurveyFileLock.h"
#include "platform/UiServices.h"
#include "tests/core/DataModels/DocumentFixture.h"
#include "tests/support/EnvironmentOverride.h"
#include "tests/support/FakeUiThread.h"
#include "tests/support/LockFileProbe.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WaitUntil.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t T0 = 1700003600;

// The dialogs the survey's saves ask through; the process's survey file claim is let go at the end.
struct TSurveySavesScope {
    ~TSurveySavesScope() { qvp::TSurveyFileLock::Process().Release(); }
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    const qvp::TUiServicesScope services{&ui, &dialogs};
};

std::vector<std::string> MemberNames(const TJson& object)
{
    std::vector<std::string> names;
    for (const auto& item : object.items())
        names.push_back(item.key());
    return names;
}

// A number text of a file: its value.
bool NumberOf(const TJson& value, double& number)
{
    if (value.is_number()) {
        number = value.get<double>();
        return true;
    }
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return false;
    const std::string& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

void CollectDifferences(const TJson& a, const TJson& b, const std::string& path, std::vector<std::string>& out)
{
    double x = 0, y = 0;
    if (a.is_object() && b.is_object()) {
        if (MemberNames(a) != MemberNames(b)) {
            out.push_back(path + ": other members");
            return;
        }
        for (const auto& item : a.items())
            CollectDifferences(item.value(), b.at(item.key()), path + "/" + item.key(), out);
    } else if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) {
            out.push_back(path + ": other length");
            return;
        }
        for (std::size_t i = 0; i < a.size(); ++i)
            CollectDifferences(a[i], b[i], path + "/" + std::to_string(i), out);
    } else if (NumberOf(a, x) && NumberOf(b, y) && a.type() == b.type()) {
        // Positions are computed again on reading, from the stored tie-in.
        if (std::fabs(x - y) > 1e-12 * std::max(1.0, std::fabs(x)))
            out.push_back(path + ": " + a.dump() + " and " + b.dump());
    } else if (a != b) {
        out.push_back(path + ": " + a.dump() + " and " + b.dump());
    }
}

// Every member the two documents' files would hold, numbers to 12 digits,
// less the time/depth entry numbers, which a reader gives in file order.
std::vector<std::string> Differences(const TSurveyData& a, const TSurveyData& b)
{
    TJson ja = TJson::object(), jb = TJson::object();
    a.WriteJson(ja);
    b.WriteJson(jb);
    for (TJson* json : {&ja, &jb})
        for (TJson& entry : (*json)["Memory Stations"])
            entry.erase("Station Number");
    std::vector<std::string> out;
    CollectDifferences(ja, jb, "", out);
    return out;
}

TSurveyLogStation TieIn(double depth, double inclinationDeg, double azimuthDeg, double north, double east,
                        double tvd)
{
    TSurveyLogStation tieIn(depth, inclinationDeg * Deg, azimuthDeg * Deg);
    tieIn.SetCoordinates(north, east, tvd);
    return tieIn;
}

// Four processed stations of the realistic tool, the active log named after
// the survey with a tie-in and three of them (one with a comment), an offset
// well with a tie-in of its own, two time/depth entries, an azimuth offset
// and the tool's calibration. The packets the stations came from.
std::vector<TGyroDataModel> Populate(TOpenDocument& d, const qvsim::TSynthCalibration& cal)
{
    d.holder.Activate(ItemOf(cal));
    d.settings.GetOffsetSettings().SetAzimuthOffsetText("1.5");
    std::vector<TGyroDataModel> models;
    for (int i = 0; i < 4; ++i) {
        models.push_back(ModelOf(MakeStation(Poses[i], cal), static_cast<std::uint16_t>(i + 1),
                                 1700000000u + 600u * static_cast<std::uint32_t>(i)));
        EXPECT_EQ(d.doc.AddRawStation(models.back(), 120 + i, 1000.0 + 30 * i), i + 1);
    }
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(d.doc.AddStationToSurveyLog(n));
    EXPECT_TRUE(d.Logs().EditSurveyLog("Well 7", [](TSurveyLog& log) {
        log.SetSettings(TieIn(950, 20, 300, 12.5, -4.25, 940), 45 * Deg, 1, TSurveyLogSettings::ActiveSurvey, 5.0,
                        0.1, 0x0000FF);
    }));
    EXPECT_TRUE(d.Logs().UpdateSurveyLog("Well 7"));
    EXPECT_TRUE(d.Logs().SetComment(DepthKey(1030.0), "Kick-off \xC2\xB0 \"point\""));

    EXPECT_TRUE(d.Logs().AddSurveyLog("Offset A"));
    EXPECT_TRUE(d.Logs().EditSurveyLog("Offset A", [](TSurveyLog& log) {
        log.SetSettings(TieIn(900, 15, 200, 30, 25, 895), 0, 0, TSurveyLogSettings::CollisionDetectSurvey, 10.0,
                        0.15, 0x00FF00);
        for (int k = 1; k <= 3; ++k) {
            TSurveyLogStation station(900 + 40.0 * k, (15 + k) * Deg, (200 + 2 * k) * Deg);
            station.SetStationNumber(100 + k);
            log.AddStation(station);
        }
        log.Recalculate();
    }));
    d.doc.UpdateSurveyLogDistances();

    EXPECT_TRUE(d.doc.AddTimeDepthEntry(T0, 60, 1100.0));
    EXPECT_TRUE(d.doc.AddTimeDepthEntry(T0 + 600, 65, 1130.5));
    return models;
}

void ExpectSameQualityControl(const TQualityControl& a, const TQualityControl& b, const std::string& what);

void ExpectSameRawStations(TRawStations& a, TRawStations& b)
{
    TRawStations::TStationMap sa, sb;
    a.CopyStations(sa);
    b.CopyStations(sb);
    ASSERT_EQ(sa.size(), sb.size());
    for (const auto& [n, s] : sa) {
        ASSERT_EQ(sb.count(n), 1u) << n;
        const TRawStation& r = sb.at(n);
        EXPECT_TRUE(static_cast<const TBaseStation&>(r) == static_cast<const TBaseStation&>(s)) << n;
        EXPECT_TRUE(static_cast<const TStationOrientation&>(r) == static_cast<const TStationOrientation&>(s)) << n;
        ExpectSameQualityControl(r, s, "raw station " + std::to_string(n));
        EXPECT_EQ(r.GetRawPacketString(), s.GetRawPacketString()) << n;
        EXPECT_DOUBLE_EQ(r.GetTemperature(), s.GetTemperature()) << n;
        EXPECT_NEAR(r.GetResultFit(), s.GetResultFit(), 1e-14 * s.GetResultFit()) << n;
        EXPECT_EQ(r.GetMeasurementTime(), s.GetMeasurementTime()) << n;
        EXPECT_EQ(r.GetMaxFlipCount(), s.GetMaxFlipCount()) << n;
    }
}

void ExpectSameQualityControl(const TQualityControl& a, const TQualityControl& b, const std::string& what)
{
    EXPECT_EQ(a.GetAccel(), b.GetAccel()) << what;
    // The file keeps the gyro vector's length in place of its z.
    EXPECT_DOUBLE_EQ(a.GetGyro()[0], b.GetGyro()[0]) << what;
    EXPECT_DOUBLE_EQ(a.GetGyro()[1], b.GetGyro()[1]) << what;
    EXPECT_NEAR(a.GetTotalRate(), b.GetTotalRate(), 1e-15) << what;
}

void ExpectSameSurveyLogs(TSurveyLogs& a, TSurveyLogs& b)
{
    std::vector<std::string> na, nb;
    a.GetSurveyLogNames(na);
    b.GetSurveyLogNames(nb);
    ASSERT_EQ(na, nb);
    EXPECT_EQ(a.GetActiveSurveyLogName(), b.GetActiveSurveyLogName());
    for (const std::string& name : na) {
        TSurveyLog la(0, ""), lb(0, "");
        ASSERT_TRUE(a.CopySurveyLog(name, la));
        ASSERT_TRUE(b.CopySurveyLog(name, lb));
        // What the file keeps of a tie-in.
        const TSurveyLogTieIn ta = la.CopyTieInStation(), tb = lb.CopyTieInStation();
        EXPECT_DOUBLE_EQ(ta.GetDepth(), tb.GetDepth()) << name;
        EXPECT_NEAR(ta.GetNorthSouth(), tb.GetNorthSouth(), 1e-12) << name;
        EXPECT_NEAR(ta.GetEastWest(), tb.GetEastWest(), 1e-12) << name;
        EXPECT_NEAR(ta.GetTrueVerticalDepth(), tb.GetTrueVerticalDepth(), 1e-12) << name;
        EXPECT_NEAR(ta.TStationOrientation::GetAzimuth(), tb.TStationOrientation::GetAzimuth(), 1e-14) << name;
        EXPECT_NEAR(ta.TStationOrientation::GetInclination(), tb.TStationOrientation::GetInclination(), 1e-14);
        EXPECT_EQ(ta.GetComment(), tb.GetComment()) << name;

        EXPECT_EQ(la.GetCalculationMethodName(), lb.GetCalculationMethodName()) << name;
        EXPECT_EQ(la.GetSurveyLogType(), lb.GetSurveyLogType()) << name;
        EXPECT_EQ(la.GetSurveyColour(), lb.GetSurveyColour()) << name;
        EXPECT_DOUBLE_EQ(la.GetHoleRadius(), lb.GetHoleRadius()) << name;
        EXPECT_DOUBLE_EQ(la.GetMinDistanceThreshold(), lb.GetMinDistanceThreshold()) << name;
        EXPECT_DOUBLE_EQ(la.CopySettings().GetVerticalSectionPlane(), lb.CopySettings().GetVerticalSectionPlane());
        const auto sa = la.CopyStations();
        const auto sb = lb.CopyStations();
        ASSERT_EQ(sa.size(), sb.size()) << name;
        for (std::size_t i = 0; i < sa.size(); ++i) {
            const std::string what = name + " station " + std::to_string(i);
            EXPECT_TRUE(static_cast<const TBaseStation&>(sa[i]) == static_cast<const TBaseStation&>(sb[i])) << what;
            EXPECT_TRUE(static_cast<const TStationPosition&>(sa[i]) == static_cast<const TStationPosition&>(sb[i]))
                << what;
            ExpectSameQualityControl(sa[i], sb[i], what);
            EXPECT_EQ(sa[i].GetComment(), sb[i].GetComment()) << what;
            EXPECT_EQ(sa[i].GetRawData(), sb[i].GetRawData()) << what;
        }
    }
}

TEST_F(Document, FreshDocument)
{
    TOpenDocument d;
    EXPECT_FALSE(d.doc.HasData());
    EXPECT_TRUE(d.doc.UseFullDataDump());

    const std::string path = files / "nested/deeper/fresh.qvd";
    ASSERT_TRUE(d.doc.SaveToFile(path));
    const TJson saved = TJson::parse(ReadFileBytes(path));
    EXPECT_EQ(MemberNames(saved),
              (std::vector<std::string>{"Raw Stations", "Survey Logs", "Memory Stations", "Settings", "Calibration"}));
    EXPECT_EQ(saved["Raw Stations"], TJson::array());
    EXPECT_EQ(saved["Survey Logs"], TJson::object());
    EXPECT_EQ(saved["Memory Stations"], TJson::array());
    EXPECT_EQ(saved["Settings"]["Name"], "Well 7");
    EXPECT_EQ(saved["Calibration"]["Data"], "NULL");
}

TEST_F(Document, WhatCountsAsData)
{
    TOpenDocument d;
    EXPECT_TRUE(d.doc.AddTimeDepthEntry(T0, 30, 100.0));
    EXPECT_TRUE(d.doc.HasData());
    EXPECT_FALSE(d.doc.UseFullDataDump());
    d.settings.GetSurveySettings().SetIgnoreTimeDepthLog(true);
    EXPECT_TRUE(d.doc.UseFullDataDump());

    TMemoryStation entry;
    ASSERT_TRUE(d.doc.GetMemoryStation(T0, entry));
    EXPECT_DOUBLE_EQ(entry.GetDepth(), 100.0);
    EXPECT_FALSE(d.doc.GetMemoryStation(T0 + 1, entry));
    EXPECT_DOUBLE_EQ(entry.GetDepth(), 100.0);

    TOpenDocument withStation;
    EXPECT_EQ(withStation.doc.AddRawStation(Packet(1), 0, 5.0), 1);
    EXPECT_EQ(withStation.doc.AddRawStation(Packet(2), 0, 6.0), 2);
    EXPECT_TRUE(withStation.doc.HasData());
    EXPECT_TRUE(withStation.doc.ClearAll());
    EXPECT_FALSE(withStation.doc.HasData());
}

// A populated document saved and loaded into a fresh one on another
// computer is the same document.
TEST_F(Document, SaveAndLoadRoundTrip)
{
    TOpenDocument first;
    Populate(first, calA);
    const std::string path = files / "Well 7.qvd";
    ASSERT_TRUE(first.doc.SaveToFile(path));

    TOpenDocument second("Elsewhere");
    second.settings.GetSurveySettings().SetLatitude(10 * Deg);
    ASSERT_TRUE(second.doc.LoadFromFile(path));
    EXPECT_EQ(second.doc.LoadError(), "");

    ExpectSameRawStations(first.Raw(), second.Raw());
    ExpectSameSurveyLogs(first.Logs(), second.Logs());

    TTimeDepthLog::TEntryMap ea, eb;
    first.TimeDepth().CopyEntries(ea);
    second.TimeDepth().CopyEntries(eb);
    ASSERT_EQ(ea.size(), 2u);
    ASSERT_EQ(eb.size(), 2u);
    for (const auto& [timestamp, entry] : ea) {
        const TMemoryStation& read = eb.at(timestamp);
        EXPECT_DOUBLE_EQ(read.GetRawDepth(), entry.GetRawDepth());
        EXPECT_DOUBLE_EQ(read.GetCourseLength(), entry.GetCourseLength());
        EXPECT_EQ(read.GetTimestamp(), entry.GetTimestamp());
        EXPECT_EQ(read.GetTimeOffset(), entry.GetTimeOffset());
        EXPECT_EQ(read.GetIndex(), entry.GetIndex());
        EXPECT_EQ(read.GetDuration(), entry.GetDuration());
        EXPECT_EQ(read.GetSearchState(), entry.GetSearchState());
    }
    // Entries are numbered as read, newest first.
    EXPECT_EQ(eb.at(T0 + 600).GetStationNumber(), 1);
    EXPECT_EQ(eb.at(T0).GetStationNumber(), 2);

    EXPECT_EQ(second.settings.GetOptionSettings().GetSurveyName(), "Well 7");
    EXPECT_DOUBLE_EQ(second.settings.GetSurveySettings().GetLatitude(), 52 * Deg);
    EXPECT_NEAR(second.settings.GetOffsetSettings().GetAzimuth().GetOffset(), 1.5 * Deg, 1e-15);
    EXPECT_TRUE(second.holder.IsActiveForSerial("QV2041"));
    EXPECT_EQ(second.holder.GetActiveRecord(), proctest::ToRecord(calA));

    // And everything the file holds, text for text.
    EXPECT_EQ(Differences(second.doc, first.doc), std::vector<std::string>{});
}

TEST_F(Document, LoadingAFileAgainAddsNothingTwice)
{
    TOpenDocument d;
    Populate(d, calA);
    const std::string path = files / "Well 7.zdpr";
    ASSERT_TRUE(d.doc.SaveToFile(path));
    TOpenDocument unchanged;
    ASSERT_TRUE(unchanged.doc.LoadFromFile(path));

    ASSERT_TRUE(d.doc.LoadFromFile(path));
    ASSERT_TRUE(d.doc.LoadFromFile(path));
    EXPECT_EQ(d.Raw().GetCount(), 4);
    EXPECT_EQ(Differences(d.doc, unchanged.doc), std::vector<std::string>{});

    // A station measured since is the only one another load of a later file adds.
    TOpenDocument other;
    ASSERT_TRUE(other.doc.LoadFromFile(path));
    other.doc.AddRawStation(ModelOf(MakeStation(Poses[4], calA), 5, 1700009000u), 130, 1120.0);
    ASSERT_TRUE(other.doc.SaveToFile(files / "later.qvd"));
    ASSERT_TRUE(d.doc.LoadFromFile(files / "later.qvd"));
    EXPECT_EQ(d.Raw().GetCount(), 5);
    TRawStation added;
    ASSERT_TRUE(d.Raw().GetStation(5, added));
    EXPECT_DOUBLE_EQ(added.GetDepth(), 1120.0);
    EXPECT_NE(d.log.Text().find("Raw Stations Already Loaded: 4 Skipped"), std::string::npos);
}

TEST_F(Document, StationsWithoutPacketsAreRecognisedByTheirValues)
{
    TOpenDocument d;
    const std::string fixture = std::string(QV_DATAMODELS_TESTDATA) + "/qc_fixture.qvd";
    ASSERT_TRUE(d.doc.LoadFromFile(fixture));
    ASSERT_TRUE(d.doc.LoadFromFile(fixture));
    EXPECT_EQ(d.Raw().GetCount(), 2);

    // The same values at another depth are another station.
    TJson changed = TJson::parse(ReadFileBytes(fixture));
    changed["Raw Stations"][1]["Depth"] = "113";
    WriteFileBytes(files.Path() / "changed.qvd", changed.dump());
    ASSERT_TRUE(d.doc.LoadFromFile(files / "changed.qvd"));
    EXPECT_EQ(d.Raw().GetCount(), 3);
}

TEST_F(Document, ObjectWithoutMembersLoadsNothing)
{
    TOpenDocument d;
    WriteFileBytes(files.Path() / "empty.qvd", "{}");
    ASSERT_TRUE(d.doc.LoadFromFile(files / "empty.qvd"));
    EXPECT_FALSE(d.doc.HasData());
    const std::string text = d.log.Text();
    EXPECT_NE(text.find("Loading File: " + files / "empty.qvd"), std::string::npos);
    for (const char* warning : {"Could Not Load Settings", "Could Not Load Calibration", "Could Not Load Raw Stations",
                                "Could Not Load Memory Stations"})
        EXPECT_NE(text.find(warning), std::string::npos) << warning;
    EXPECT_EQ(text.find("Could Not Load Survey Logs"), std::string::npos);
}

TEST_F(Document, RefusedFileLeavesTheDocumentAsItWas)
{
    TOpenDocument d;
    Populate(d, calA);
    TJson before = TJson::object();
    d.doc.WriteJson(before);
    const auto unchanged = [&] {
        TJson now = TJson::object();
        d.doc.WriteJson(now);
        return now == before;
    };

    // Settings another survey's, then a member of the wrong type further on.
    TOpenDocument other("Other Well");
    TJson file = TJson::object();
    other.doc.WriteJson(file);
    file["Memory Stations"] = TJson::array({{{"Timestamp", "1700000000"}, {"Depth", 100.5}}});
    // A station whose depth is no number the program can use.
    TJson notANumber = TJson::object();
    other.doc.WriteJson(notANumber);
    notANumber["Raw Stations"] = TJson::array({{{"Depth", "100"}}, {{"Depth", "NaN"}}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* saying;
    } const cases[] = {
        {"not JSON", "{\"Settings\": {\"Name\": \"Other Well\"", "not valid JSON"},
        {"wrong type", file.dump(), "\"Memory Stations\", element 1, \"Depth\" is a number"},
        {"not an object", "[]", "a list where an object"},
        {"not a number", notANumber.dump(), "\"Raw Stations\", element 2, \"Depth\" is \"NaN\" where a number"},
    };
    for (const auto& c : cases) {
        WriteFileBytes(files.Path() / "bad.qvd", c.bytes);
        EXPECT_FALSE(d.doc.LoadFromFile(files / "bad.qvd")) << c.name;
        EXPECT_NE(d.doc.LoadError().find(c.saying), std::string::npos) << c.name << ": " << d.doc.LoadError();
        EXPECT_EQ(d.settings.GetOptionSettings().GetSurveyName(), "Well 7") << c.name;
        EXPECT_TRUE(unchanged()) << c.name;
        EXPECT_TRUE(d.holder.IsActiveForSerial("QV2041")) << c.name;
    }
    EXPECT_FALSE(d.doc.LoadFromFile(files / "missing.qvd"));
    EXPECT_EQ(d.doc.LoadError(), "Cannot open " + files / "missing.qvd" + ": there is no such file.");
    EXPECT_TRUE(unchanged());
    EXPECT_NE(d.log.Text().find("File Refused: The survey file cannot be read:"), std::string::npos);
}

// What is at a survey file's path but cannot be read as one: each is refused
// with its reason, by the load and by the import, and nothing of the
// document changes. None is opened in a way that could wait or read without end.
TEST_F(Document, WhatCannotBeReadAsAFileIsRefusedWithItsReason)
{
    const fs::path folder = files.Path() / "Folder.qvd";
    fs::create_directory(folder);
    const fs::path pipe = files.Path() / "Pipe.qvd";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path device = files.Path() / "Device.qvd";
    fs::create_symlink("/dev/zero", device);
    // Far larger than any survey; sparse, so it takes no room on the disk.
    const fs::path huge = files.Path() / "Huge.qvd";
    WriteFileBytes(huge, "{");
    fs::resize_file(huge, TSurveyFile::MaxFileBytes + 1);
    // Opens, but every read fails, whoever the user is.
    const fs::path unreadable = files.Path() / "Unreadable.qvd";
    fs::create_symlink("/proc/self/mem", unreadable);
    struct Case {
        fs::path path;
        std::string reason;
    } const cases[] = {
        {folder, "Cannot read " + folder.string() + ": it is a folder."},
        {pipe, "Cannot read " + pipe.string() + ": it is not a file."},
        {device, "Cannot read " + device.string() + ": it is not a file."},
        {huge, "Cannot read " + huge.string() + ": at 512 MB it is larger than any survey file can be (at most 512 MB)."},
        {unreadable, "Cannot read " + unreadable.string() + ": Input/output error."},
    };
    TOpenDocument d;
    Populate(d, calA);
    TJson before = TJson::object();
    d.doc.WriteJson(before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        EXPECT_FALSE(d.doc.LoadFromFile(c.path.string()));
        EXPECT_EQ(d.doc.LoadError(), c.reason);

        TScriptedUser user({qvp::answer::Ok});
        EXPECT_FALSE(d.doc.ImportFromFile(c.path.string()));
        const auto shown = user.Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Text, c.reason);
        EXPECT_EQ(shown[0].Caption, "QVClientSoftware");

        TJson now = TJson::object();
        d.doc.WriteJson(now);
        EXPECT_TRUE(now == before);
    }
    EXPECT_NE(d.log.Text().find("Unable To Read Import File"), std::string::npos);
}

TEST_F(Document, LoadingKeepsTheCalibrationInUse)
{
    TOpenDocument writer;
    writer.holder.Activate(ItemOf(calB));
    ASSERT_TRUE(writer.doc.SaveToFile(files / "withB.qvd"));

    TOpenDocument inUse;
    inUse.holder.Activate(ItemOf(calA));
    ASSERT_TRUE(inUse.doc.LoadFromFile(files / "withB.qvd"));
    EXPECT_TRUE(inUse.holder.IsActiveForSerial("QV2041"));
    EXPECT_EQ(inUse.log.Text().find("Could Not Load Calibration"), std::string::npos);

    TOpenDocument none;
    ASSERT_TRUE(none.doc.LoadFromFile(files / "withB.qvd"));
    EXPECT_TRUE(none.holder.IsActiveForSerial("QV2077"));

    TOpenDocument without;
    ASSERT_TRUE(without.doc.SaveToFile(files / "none.qvd"));
    ASSERT_TRUE(none.doc.LoadFromFile(files / "none.qvd"));
    EXPECT_TRUE(none.holder.IsActiveForSerial("QV2077"));
    EXPECT_NE(none.log.Text().find("Could Not Load Calibration"), std::string::npos);
}

namespace {

// Four stations measured with `cal` at 500 m and every 25 m below, stored
// unprocessed (azimuths 0), the first in the survey log, an entry in the
// time/depth log; `cal` active afterwards. Their packets, in order.
std::vector<TGyroDataModel> MeasureFourWith(TOpenDocument& writer, const qvsim::TSynthCalibration& cal)
{
    std::vector<TGyroDataModel> models;
    for (int i = 0; i < 4; ++i) {
        models.push_back(ModelOf(MakeStation(Poses[i], cal), static_cast<std::uint16_t>(i + 1)));
        writer.doc.AddRawStation(models.back(), 100, 500.0 + 25 * i);
    }
    writer.doc.AddTimeDepthEntry(T0, 30, 500.0);
    writer.doc.AddStationToSurveyLog(1);
    writer.holder.Activate(ItemOf(cal));
    return models;
}

}  // namespace

// A raw survey file carrying another tool's calibration: its stations are
// computed again with that calibration, and the tool's is in use afterwards.
TEST_F(Document, ImportReprocessesWithTheFilesCalibration)
{
    TOpenDocument writer;
    const std::vector<TGyroDataModel> models = MeasureFourWith(writer, calB);
    ASSERT_TRUE(writer.doc.SaveToFile(files / "raw.zdrw"));

    TOpenDocument d("Importer", false);
    d.holder.Activate(ItemOf(calA));
    TScriptedUser user;
    ASSERT_TRUE(d.doc.ImportFromFile(files / "raw.zdrw"));
    EXPECT_TRUE(user.Shown().empty());

    ASSERT_EQ(d.Raw().GetCount(), 4);
    for (int n = 1; n <= 4; ++n) {
        TRawStation s;
        ASSERT_TRUE(d.Raw().GetStation(n, s));
        const double withB = DirectAzimuth(models[n - 1], calB);
        EXPECT_NEAR(s.GetAzimuth(), withB, 1e-12) << n;
        EXPECT_NEAR(AngleDiff(s.GetAzimuth(), Poses[n - 1].azimuthDeg * Deg), 0.0, 0.05 * Deg) << n;
        EXPECT_GT(std::fabs(AngleDiff(withB, DirectAzimuth(models[n - 1], calA))) / Deg, 0.1) << n;
        EXPECT_DOUBLE_EQ(s.GetDepth(), 500.0 + 25 * (n - 1)) << n;
    }
    EXPECT_TRUE(d.holder.IsActiveForSerial("QV2041"));
    EXPECT_EQ(d.holder.GetActiveRecord(), proctest::ToRecord(calA));
    EXPECT_DOUBLE_EQ(d.settings.GetSurveySettings().GetLatitude(), 52 * Deg);
    // Only settings, calibration and raw stations are imported.
    EXPECT_EQ(d.TimeDepth().GetCount(), 0);
    EXPECT_TRUE(d.Logs().IsEmpty());

    // Importing it again adds nothing, and says so: the user asked to see
    // these stations computed again.
    TScriptedUser again({qvp::answer::Ok});
    EXPECT_FALSE(d.doc.ImportFromFile(files / "raw.zdrw"));
    EXPECT_EQ(d.Raw().GetCount(), 4);
    const auto shown = again.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text,
              "4 raw stations of the import file are already in this survey and were not imported again. "
              "Clear the survey data to reprocess them.");
    EXPECT_NE(d.log.Text().find("Raw Stations Already In Survey"), std::string::npos);
    EXPECT_TRUE(d.holder.IsActiveForSerial("QV2041")) << "the calibration in use before";

    // A file of which only some stations are held: the others come in, and
    // the user hears about the rest.
    TJson half = TJson::parse(ReadFileBytes(files / "raw.zdrw"));
    half["Raw Stations"].erase(half["Raw Stations"].begin() + 2, half["Raw Stations"].end());
    WriteFileBytes(files.Path() / "half.zdrw", half.dump());
    TOpenDocument e("Importer", false);
    e.holder.Activate(ItemOf(calA));
    TScriptedUser quiet;
    ASSERT_TRUE(e.doc.ImportFromFile(files / "half.zdrw"));
    ASSERT_EQ(e.Raw().GetCount(), 2);
    EXPECT_TRUE(quiet.Shown().empty());
    TScriptedUser told({qvp::answer::Ok});
    EXPECT_TRUE(e.doc.ImportFromFile(files / "raw.zdrw"));
    EXPECT_EQ(e.Raw().GetCount(), 4);
    ASSERT_EQ(told.Shown().size(), 1u);
    EXPECT_EQ(told.Shown()[0].Text.rfind("2 raw stations of the import file are already in this survey", 0), 0u);
    TRawStation fourth;
    ASSERT_TRUE(e.Raw().GetStation(4, fourth));
    EXPECT_NEAR(fourth.GetAzimuth(), DirectAzimuth(models[3], calB), 1e-12) << "computed with the file's calibration";
}

namespace {

std::vector<std::int32_t> RawNumbersOf(const TRawStations& set)
{
    TRawStations::TStationMap held;
    set.CopyStations(held);
    std::vector<std::int32_t> numbers;
    for (const auto& entry : held)
        numbers.push_back(entry.first);
    return numbers;
}

}  // namespace

// Importing a file into empty survey data keeps its station numbers, as a
// load does; replacing takes the whole file, its logs too, in place of what
// the document held.
TEST_F(Document, ImportKeepsStoredNumbersAndReplacingTakesTheWholeFile)
{
    TOpenDocument writer;
    const std::vector<TGyroDataModel> models = MeasureFourWith(writer, calB);
    ASSERT_TRUE(writer.Raw().RemoveStation(2));
    const std::string path = files / "Well 7.qvd";
    ASSERT_TRUE(writer.doc.SaveToFile(path));

    TOpenDocument added("Importer");
    added.holder.Activate(ItemOf(calA));
    TScriptedUser quiet;
    ASSERT_TRUE(added.doc.ImportFromFile(path));
    EXPECT_EQ(RawNumbersOf(added.Raw()), (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_TRUE(added.Logs().IsEmpty());

    TOpenDocument replaced("Importer");
    replaced.holder.Activate(ItemOf(calA));
    AddStations(replaced, 20, 2);
    replaced.TimeDepth().AddEntry(T0 + 60, 10, 10.0);
    ASSERT_TRUE(replaced.doc.ImportFromFile(path, true));
    EXPECT_TRUE(quiet.Shown().empty());
    EXPECT_EQ(RawNumbersOf(replaced.Raw()), (std::vector<std::int32_t>{1, 3, 4}));
    TRawStation third;
    ASSERT_TRUE(replaced.Raw().GetStation(3, third));
    EXPECT_NEAR(third.GetAzimuth(), DirectAzimuth(models[2], calB), 1e-12) << "computed with the file's calibration";
    EXPECT_DOUBLE_EQ(third.GetDepth(), 550.0);
    std::vector<std::string> logs;
    replaced.Logs().GetSurveyLogNames(logs);
    EXPECT_EQ(logs, std::vector<std::string>{"Well 7"});
    EXPECT_EQ(replaced.Logs().GetActiveSurveyLogName(), "Well 7");
    EXPECT_EQ(replaced.TimeDepth().GetCount(), 1);
    EXPECT_EQ(replaced.settings.GetOptionSettings().GetSurveyName(), "Well 7");
    EXPECT_TRUE(replaced.holder.IsActiveForSerial("QV2041"));
    EXPECT_EQ(replaced.holder.GetActiveRecord(), proctest::ToRecord(calA)) << "the calibration in use before";

    // A file refused replaces nothing.
    WriteFileBytes(files.Path() / "broken.qvd", "{\"Raw Stations\": [");
    TScriptedUser told({qvp::answer::Ok});
    EXPECT_FALSE(replaced.doc.ImportFromFile(files / "broken.qvd", true));
    EXPECT_EQ(RawNumbersOf(replaced.Raw()), (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_EQ(replaced.TimeDepth().GetCount(), 1);
}

// The surveys the next survey's question names are those whose stations the
// survey data still holds: stations deleted to the last one, or replaced by
// a reprocess, take their surveys' names with them.
TEST_F(Document, TheSurveysHeldAreThoseWhoseStationsAreHeld)
{
    TOpenDocument writer;
    MeasureFourWith(writer, calB);
    const std::string path = files / "Well 7.qvd";
    ASSERT_TRUE(writer.doc.SaveToFile(path));

    const auto deleteOneByOneThenTakeWell9 = [](TOpenDocument& d) {
        for (const std::int32_t number : RawNumbersOf(d.Raw())) EXPECT_TRUE(d.Raw().RemoveStation(number));
        d.settings.GetOptionSettings().SetSurveyName("Well 9");
        AddStations(d, 30, 1);
    };
    const auto reprocess = [&path](TOpenDocument& d) { EXPECT_TRUE(d.doc.ImportFromFile(path, true)); };
    const auto deleteAllThenImport = [&path](TOpenDocument& d) {
        d.Raw().Clear();
        EXPECT_TRUE(d.doc.ImportFromFile(path));
    };
    struct TCase {
        const char* name;
        std::function<void(TOpenDocument&)> then;
        std::vector<std::string> held;
    };
    const TCase cases[] = {
        {"every station deleted one by one, then one of Well 9 taken", deleteOneByOneThenTakeWell9, {"Well 9"}},
        {"reprocessed from Well 7's file", reprocess, {"Well 7"}},
        {"every station deleted at once, then Well 7's file imported", deleteAllThenImport, {"Well 7"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOpenDocument d("Well 6");
        d.holder.Activate(ItemOf(calA));
        TScriptedUser quiet;
        AddStations(d, 10, 2);
        d.settings.GetOptionSettings().SetSurveyName("Well 8");
        AddStations(d, 20, 1);
        std::vector<std::string> held;
        ASSERT_TRUE(d.doc.HoldsAnotherSurvey("Well 10", held));
        ASSERT_EQ(held, (std::vector<std::string>{"Well 6", "Well 8"}));
        c.then(d);
        EXPECT_TRUE(d.doc.HoldsAnotherSurvey("Well 10", held));
        EXPECT_EQ(held, c.held);
        EXPECT_TRUE(quiet.Shown().empty());
    }
}

// Whose survey a file is, step by step: the settings of the last survey
// held while the live ones name it, the next survey's only once it is named.
TEST(HeldSurveys, AFileCarriesTheLastSurveysOwnSettingsOnlyInTheSaveBeforeTheNext)
{
    const auto block = [](const char* name, const char* latitude) {
        TJson settings = TJson::object();
        settings["Name"] = name;
        settings["Latitude"] = latitude;
        return settings;
    };
    using EFile = THeldSurveys::EFileSettings;
    THeldSurveys held;
    EXPECT_TRUE(held.Names().empty());
    EXPECT_EQ(held.FileFor(block("Well A", "0.9"), EFile::HeldSurvey).settings, block("Well A", "0.9"));

    held.TookStations(block("Well A", "0.9"), true);
    // Set while the settings still name Well A: its own.
    held.SettingsSet(block("Well A", "0.91"));
    EXPECT_EQ(held.Names(), std::vector<std::string>{"Well A"});
    held.SettingsSet(block("Well B", "0.5"));
    EXPECT_EQ(held.Names(), std::vector<std::string>{"Well A"}) << "naming the next survey takes nothing";
    struct TCase {
        const char* name;
        EFile kind;
        TJson live;
        TJson carried;
        bool recompute;
    } const cases[] = {
        {"the save before the next survey", EFile::HeldSurvey, block("Well B", "0.5"), block("Well A", "0.91"), true},
        {"the same, computed alike", EFile::HeldSurvey, block("Well B", "0.91"), block("Well A", "0.91"), false},
        {"any other save", EFile::Live, block("Well B", "0.5"), block("Well B", "0.5"), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const THeldSurveys::TFile file = held.FileFor(c.live, c.kind);
        EXPECT_EQ(file.settings, c.carried);
        EXPECT_EQ(file.recomputeStations, c.recompute);
    }
    // Written while the settings name Well A again, they become its own.
    EXPECT_EQ(held.FileFor(block("Well A", "0.8"), EFile::Live).settings, block("Well A", "0.8"));
    EXPECT_EQ(held.FileFor(block("Well B", "0.5"), EFile::HeldSurvey).settings, block("Well A", "0.8"));

    held.TookStations(block("Well B", "0.5"), false);
    held.TookStations(block("Well A", "0.8"), false);
    EXPECT_EQ(held.Names(), (std::vector<std::string>{"Well B", "Well A"}));
    held.TookStations(block("Well C", "0.5"), true);
    EXPECT_EQ(held.Names(), std::vector<std::string>{"Well C"});
    held.Clear();
    EXPECT_TRUE(held.Names().empty());
    EXPECT_EQ(held.FileFor(block("Well D", "0.5"), EFile::HeldSurvey).settings, block("Well D", "0.5"));
}

// Survey "Well A" saved with two stations, then a file of another survey
// refused by a reprocess or an import after its settings were read: the
// survey data, the settings and the surveys held are Well A's as they were,
// so the save offered before the next survey writes Well A's file as it was.
TEST_F(Document, AnImportThatFailsLeavesTheSurveyAsItWas)
{
    TOpenDocument x("Well X");
    x.holder.Activate(ItemOf(calB));
    AddStations(x, 1, 3);
    ASSERT_TRUE(x.doc.AddTimeDepthEntry(T0, 30, 500.0));
    TJson wellX = TJson::object();
    x.doc.WriteJson(wellX);

    struct TCase {
        const char* name;
        bool replace;
        // The file: Well A's saved file (else Well X's whole document), so changed.
        bool fromWellA;
        std::function<void(TJson& file)> change;
        // Whether Well A's settings have a latitude.
        bool latitudeSet;
        const char* message;
    };
    // Well A's own stations, under another survey's name and latitude.
    const auto underAnotherName = [](TJson& file) {
        file["Settings"]["Name"] = "Well X";
        file["Settings"]["Latitude"] = "0.9";
    };
    const TCase cases[] = {
        {"reprocess of a file without raw stations", true, false, [](TJson& file) { file.erase("Raw Stations"); }, true,
         "Could not reprocess all raw stations."},
        {"reprocess of a file without a calibration", true, false,
         [](TJson& file) { file["Calibration"]["Data"] = "NULL"; }, true, "Could not load calibration."},
        {"reprocess of a file without a latitude, none set", true, false,
         [](TJson& file) { file["Settings"]["Latitude"] = "9999"; }, false,
         "Error reading imported settings. You may need to set a latitude value."},
        {"import of Well A's stations under another name", false, true, underAnotherName, true,
         "2 raw stations of the import file are already in this survey and were not imported again."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOpenDocument a("Well A", c.latitudeSet);
        a.holder.Activate(ItemOf(calA));
        AddStations(a, 1, 2);
        ASSERT_TRUE(a.doc.AddTimeDepthEntry(T0 + 600, 20, 20.0));
        const std::string wellA = files / "Well A.qvd";
        ASSERT_TRUE(a.doc.SaveToFile(wellA));
        const TJson savedA = TJson::parse(ReadFileBytes(wellA));
        TJson before = TJson::object();
        a.doc.WriteJson(before);

        const std::string path = files / "Well X.qvd";
        TJson file = c.fromWellA ? savedA : wellX;
        c.change(file);
        WriteFileBytes(path, file.dump());
        TScriptedUser told({qvp::answer::Ok});
        EXPECT_FALSE(a.doc.ImportFromFile(path, c.replace));
        ASSERT_EQ(told.Shown().size(), 1u);
        EXPECT_EQ(told.Shown()[0].Text.rfind(c.message, 0), 0u) << told.Shown()[0].Text;

        TJson after = TJson::object();
        a.doc.WriteJson(after);
        std::vector<std::string> differences;
        CollectDifferences(before, after, "", differences);
        EXPECT_EQ(differences, std::vector<std::string>{}) << "the survey data and its settings";
        EXPECT_EQ(a.settings.GetOptionSettings().GetSurveyName(), "Well A");
        EXPECT_EQ(a.doc.UnsavedParts(), std::vector<std::string>{});
        EXPECT_TRUE(a.holder.IsActiveForSerial("QV2041")) << "the calibration in use before";

        // The next survey named, and the save offered before it starts: Well A's file as it was.
        ASSERT_TRUE(a.settings.GetOptionSettings().SetSurveyName("Well B"));
        std::vector<std::string> held;
        EXPECT_TRUE(a.doc.HoldsAnotherSurvey("Well B", held));
        EXPECT_EQ(held, std::vector<std::string>{"Well A"});
        ASSERT_TRUE(a.doc.SaveToFile(wellA, TSurveyData::EFileSettings::HeldSurvey));
        const TJson savedAgain = TJson::parse(ReadFileBytes(wellA));
        EXPECT_EQ(savedAgain.at("Settings"), savedA.at("Settings"));
        EXPECT_EQ(savedAgain.at("Raw Stations").size(), 2u);
        EXPECT_EQ(savedAgain.at("Memory Stations"), savedA.at("Memory Stations"));
    }
}

// What the close and reprocess questions name: the parts holding what no
// survey file has. A change that leaves them as written counts for nothing.
TEST_F(Document, WhatIsNotOnDisk)
{
    using TParts = std::vector<std::string>;
    TOpenDocument d;
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{}) << "nothing to lose";
    AddStations(d, 1, 3);
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{"raw stations"});
    EXPECT_TRUE(d.doc.HasUnsavedChanges());
    const std::string path = files / "Well 7.qvd";
    ASSERT_TRUE(d.doc.SaveToFile(path));
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{});
    EXPECT_FALSE(d.doc.HasUnsavedChanges());

    ASSERT_TRUE(d.doc.AddStationToSurveyLog(1));
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{"survey logs"});
    ASSERT_TRUE(d.doc.SaveToFile(path));
    d.Logs().SetActiveSurveyLog("Well 7");
    d.doc.UpdateSurveyLogDistances();
    d.Raw().ReprocessAll();
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{});

    ASSERT_TRUE(d.Raw().RemoveStation(2));
    ASSERT_TRUE(d.doc.AddTimeDepthEntry(T0, 30, 5.0));
    EXPECT_EQ(d.doc.UnsavedParts(), (TParts{"raw stations", "time/depth log"}));
    // A save that fails leaves them unsaved.
    WriteFileBytes(files.Path() / "a file", "");
    EXPECT_THROW(d.doc.SaveToFile((files.Path() / "a file" / "Well 7.qvd").string()), ESurveyFileError);
    EXPECT_EQ(d.doc.UnsavedParts(), (TParts{"raw stations", "time/depth log"}));
    ASSERT_TRUE(d.doc.SaveToFile(path));
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{});

    // Read into an empty document, the document is the file; read into one
    // that holds stations, the two together are in no file.
    TOpenDocument opened;
    ASSERT_TRUE(opened.doc.LoadFromFile(path));
    EXPECT_EQ(opened.doc.UnsavedParts(), TParts{});
    opened.Logs().AddSurveyLog("Offset 3");
    EXPECT_EQ(opened.doc.UnsavedParts(), TParts{"survey logs"});
    TOpenDocument merged;
    AddStations(merged, 10, 1);
    ASSERT_TRUE(merged.doc.LoadFromFile(path));
    EXPECT_EQ(merged.doc.UnsavedParts(), (TParts{"raw stations", "survey logs", "time/depth log"}));
    // Cleared, nothing is left to lose.
    ASSERT_TRUE(merged.doc.ClearAll());
    EXPECT_EQ(merged.doc.UnsavedParts(), TParts{});
}

// Saved, or opened from its file, a survey holds nothing unsaved; a change
// to any one member of a raw station is unsaved until it is changed back.
TEST_F(Document, EveryRawStationMemberCountsUntilChangedBack)
{
    using TParts = std::vector<std::string>;
    TOpenDocument saved;
    AddStations(saved, 1, 3);
    const std::string path = files / "Well 7.qvd";
    ASSERT_TRUE(saved.doc.SaveToFile(path));
    TOpenDocument opened;
    ASSERT_TRUE(opened.doc.LoadFromFile(path)) << opened.doc.LoadError();
    for (TOpenDocument* d : {&saved, &opened}) {
        SCOPED_TRACE(d == &saved ? "saved" : "opened");
        ASSERT_EQ(d->doc.UnsavedParts(), TParts{});
        TRawStation original;
        ASSERT_TRUE(d->Raw().GetStation(3, original));
        // The last station taken out and put back in its place, as it was or changed.
        std::int32_t last = 3;
        const auto putBack = [&](const TRawStation& station) {
            ASSERT_TRUE(d->Raw().RemoveStation(last));
            d->Raw().InsertStation(station);
            last = d->Raw().GetNextStationNumber() - 1;
        };
        for (const TRawStationEdit& e : RawStationMemberEdits()) {
            SCOPED_TRACE(e.member);
            TRawStation changed = original;
            e.edit(changed);
            putBack(changed);
            EXPECT_EQ(d->doc.UnsavedParts(), TParts{"raw stations"});
            putBack(original);
            EXPECT_EQ(d->doc.UnsavedParts(), TParts{});
        }
    }
}

TEST_F(Document, ImportFailuresTellTheUser)
{
    TOpenDocument good;
    good.holder.Activate(ItemOf(calB));
    good.doc.AddRawStation(Packet(1), 0, 5.0);
    TJson file = TJson::object();
    good.doc.WriteJson(file);

    TJson noLatitude = file;
    noLatitude["Settings"]["Latitude"] = "9999";
    TJson noCalibration = file;
    noCalibration["Calibration"]["Data"] = "NULL";
    TJson noStations = file;
    noStations.erase("Raw Stations");
    TJson wrongType = file;
    wrongType["Raw Stations"][0]["Depth"] = 5;

    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
        const char* error;
    } const cases[] = {
        {"not JSON", "Depth,Azimuth\r\n", "Could not parse import file. Check file content is json.",
         "Unable To Parse Import File"},
        {"wrong type", wrongType.dump(), "The survey file cannot be read: \"Raw Stations\", element 1, \"Depth\"",
         "Unable To Parse Import File"},
        {"no latitude", noLatitude.dump(), "Error reading imported settings. You may need to set a latitude value.",
         "Failed To Load Settings"},
        {"no calibration", noCalibration.dump(), "Could not load calibration.", "Could Not Load Calibration"},
        {"no raw stations", noStations.dump(), "Could not reprocess all raw stations.",
         "Could Not Reprocess Stations"},
    };
    for (const auto& c : cases) {
        TOpenDocument d("Importer", false);
        d.holder.Activate(ItemOf(calA));
        WriteFileBytes(files.Path() / "import.zdrw", c.bytes);
        TScriptedUser user({qvp::answer::Ok});
        EXPECT_FALSE(d.doc.ImportFromFile(files / "import.zdrw")) << c.name;
        const auto shown = user.Shown();
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_EQ(shown[0].Text.rfind(c.message, 0), 0u) << c.name << ": " << shown[0].Text;
        EXPECT_EQ(shown[0].Caption, "QVClientSoftware");
        EXPECT_NE(d.log.Text().find(c.error), std::string::npos) << c.name;
        EXPECT_TRUE(d.holder.IsActiveForSerial("QV2041")) << c.name;
        EXPECT_EQ(d.Raw().GetCount(), 0) << c.name;
    }
}

// A reading of the Add All tables, one packet of a measurement: 'n'
// unfinished, 'N' final; transient 0x08: aborted for motion.
struct TAddAllReading {
    char type;
    std::uint16_t flips;
    std::uint8_t transient = 0;
};

// The readings as raw stations 1.. at `depth`, in order; the last number.
std::uint16_t AddReadings(TOpenDocument& d, const std::vector<TAddAllReading>& readings, double depth)
{
    std::uint16_t number = 0;
    for (const TAddAllReading& r : readings) {
        qvsim::TSimGyro gyro;
        gyro.type = r.type;
        gyro.station = ++number;
        gyro.flipCount = r.flips;
        gyro.resultFlipCount = r.flips;
        gyro.transient = r.transient;
        d.doc.AddRawStation(ModelOf(gyro), 0, depth);
    }
    return number;
}

// Add All, depth by depth: the last finished reading, else the newest; a
// station the log holds stays unless it is unfinished and a finished reading
// is there. Readings are packets of one measurement: 'n' unfinished, 'N' final.
TEST_F(Document, AddAllTakesEachDepthsMostCompleteReading)
{
    using TReading = TAddAllReading;
    struct TCase {
        const char* what;
        std::vector<TReading> readings;  // raw stations 1.. at 90 m, in this order
        int inLog;                       // raw station put into the log and then deleted (0: none)
        int expected;                    // station number the log holds at 90 m after Add All
    };
    const TCase cases[] = {
        {"unfinished packets and the final one", {{'n', 1}, {'n', 2}, {'n', 3}, {'N', 4}}, 0, 4},
        {"two finished readings: the last", {{'N', 4}, {'n', 1}, {'N', 4}, {'n', 2}}, 0, 3},
        {"nothing finished: the newest", {{'n', 1}, {'n', 2}, {'n', 3}}, 0, 3},
        {"a finished one stays over the unfinished left", {{'n', 1}, {'N', 4}, {'n', 1}, {'n', 2}}, 2, 2},
        {"an unfinished one stays over a less complete one", {{'n', 3}, {'n', 1}}, 1, 1},
        {"an unfinished one gives way to a finished one", {{'n', 1}, {'N', 4}}, 1, 2},
        {"a motion abort is not finished", {{'N', 4}, {'N', 2, 0x08}}, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOpenDocument d;
        AddReadings(d, c.readings, 90.0);
        if (c.inLog) {
            ASSERT_TRUE(d.doc.AddStationToSurveyLog(c.inLog));
            ASSERT_TRUE(d.Raw().RemoveStation(c.inLog));
        }
        d.doc.AddAllStationsToSurveyLog();
        TSurveyLog log(0, "");
        ASSERT_TRUE(d.Logs().CopyActiveSurveyLog(log));
        ASSERT_EQ(log.GetStationCount(), 1);
        TSurveyLogStation station;
        ASSERT_TRUE(log.CopyStation(DepthKey(90.0), station));
        EXPECT_EQ(station.GetStationNumber(), c.expected);
    }
}

// Add All against what the log holds at a depth (20 m): it stays, whatever
// the readings there, unless it is an unfinished reading and a finished one
// was taken; that one then takes its place with the comment and the manual
// azimuth. A second depth (30 m) the log lacks is always filled.
TEST_F(Document, AddAllKeepsWhatTheLogHoldsUnlessAFinishedReadingSupersedesAnUnfinishedOne)
{
    using TReading = TAddAllReading;
    struct TCase {
        const char* what;
        std::vector<TReading> readings;  // raw stations 1.. at 20 m, in this order
        int inLog;                       // raw station the log holds at 20 m; 0: a typed station
        int expected;                    // station number at 20 m after Add All; 0: the typed one
        TSurveyData::TAddAllOutcome outcome;
    };
    const TCase cases[] = {
        {"a chosen reading stays over another as complete", {{'N', 4}, {'N', 4}}, 1, 1, {1, 0, 1}},
        {"a chosen reading stays over a newer finished one", {{'N', 4}, {'N', 4}, {'N', 4}}, 2, 2, {1, 0, 1}},
        {"a typed station stays", {{'N', 4}}, 0, 0, {1, 0, 1}},
        {"an unfinished one stays over an unfinished one", {{'n', 3}, {'n', 1}}, 1, 1, {1, 0, 1}},
        {"the reading itself: nothing to tell", {{'N', 4}}, 1, 1, {1, 0, 0}},
        {"an unfinished one gives way to a finished one", {{'n', 2}, {'N', 4}, {'n', 1}}, 1, 2, {1, 1, 0}},
    };
    const double manualAzimuth = 123 * Deg;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TOpenDocument d;
        std::uint16_t number = AddReadings(d, c.readings, 20.0);
        qvsim::TSimGyro deeper;
        deeper.station = ++number;
        d.doc.AddRawStation(ModelOf(deeper), 0, 30.0);
        if (c.inLog) {
            ASSERT_TRUE(d.doc.AddStationToSurveyLog(c.inLog));
        } else {
            d.Logs().AddSurveyLog("Well 7");
            ASSERT_TRUE(d.Logs().EditSurveyLog(
                "Well 7", [](TSurveyLog& log) { log.AddStation(TSurveyLogStation(20.0, 3 * Deg, 40 * Deg)); }));
            ASSERT_TRUE(d.Logs().UpdateSurveyLog("Well 7"));
        }
        ASSERT_TRUE(d.Logs().SetComment(DepthKey(20.0), "casing shoe"));
        ASSERT_TRUE(d.Logs().SetManualAzimuth(DepthKey(20.0), manualAzimuth));

        const TSurveyData::TAddAllOutcome outcome = d.doc.AddAllStationsToSurveyLog();
        EXPECT_EQ(outcome.Added, c.outcome.Added);
        EXPECT_EQ(outcome.Upgraded, c.outcome.Upgraded);
        EXPECT_EQ(outcome.Kept, c.outcome.Kept);
        TSurveyLog log(0, "");
        ASSERT_TRUE(d.Logs().CopyActiveSurveyLog(log));
        ASSERT_EQ(log.GetStationCount(), 2);
        TSurveyLogStation station;
        ASSERT_TRUE(log.CopyStation(DepthKey(20.0), station));
        if (c.expected) {
            TRawStation raw;
            ASSERT_TRUE(d.Raw().GetStation(c.expected, raw));
            EXPECT_EQ(station.GetRawData(), raw.GetRawPacketString());
        } else {
            EXPECT_EQ(station.GetRawData(), "");
        }
        EXPECT_EQ(station.GetComment(), "casing shoe");
        EXPECT_TRUE(station.IsManualAzimuthSet());
        EXPECT_DOUBLE_EQ(station.GetManualAzimuth(), manualAzimuth);
        ASSERT_TRUE(log.CopyStation(DepthKey(30.0), station));
        EXPECT_EQ(station.GetStationNumber(), number);
    }
}

// A station's save refused for want of a name is a failed save: the
// failure handler hears of it, as it hears of a write that fails.
TEST_F(Document, ARefusedStationSaveIsToldAsAFailure)
{
    TOpenDocument nameless("");
    std::vector<std::string> told;
    TMutex toldLock;
    nameless.doc.SetSaveFailureHandler([&](const std::string& why) {
        TMXLock guard(toldLock);
        told.push_back(why);
    });
    nameless.doc.AddRawStation(Packet(1), 0, 5.0);
    nameless.doc.RequestSurveySave();
    // The handler is told on the saving thread once the save has ended.
    ASSERT_TRUE(WaitUntil([&] {
        TMXLock guard(toldLock);
        return !told.empty();
    }));
    nameless.doc.WaitForSaves();
    TMXLock guard(toldLock);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "No survey name is set.");
    EXPECT_EQ(nameless.doc.TakeUntoldSaveFailure(), "No survey name is set.");
}

// A save that fails on the disk says why, in the system's words: Data > Save
// Survey Data, the survey's own save after a station and the time/depth log;
// the file is as it was.
TEST_F(Document, AFailedSaveSaysWhy)
{
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    TOpenDocument d;
    AddStations(d, 1, 2);
    const std::string surveyFile = (d.folder.Path() / "Surveys" / "Well 7.qvd").string();
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    const std::string before = ReadFileBytes(surveyFile);
    AddStations(d, 3, 1);
    std::string told;
    TMutex toldLock;
    d.doc.SetSaveFailureHandler([&](const std::string& why) {
        TMXLock guard(toldLock);
        told = why;
    });
    const std::string saved = (files / "Saved.qvd"), log = (files / "Well 7.tdlg");
    // Asked for after a station, told on the saving thread once the save has
    // ended: the wait for the saves does not wait for the telling.
    const auto surveysOwnSave = [&] {
        d.doc.RequestSurveySave();
        d.doc.WaitForSaves();
        WaitUntil([&] {
            TMXLock guard(toldLock);
            return !told.empty();
        });
        TMXLock guard(toldLock);
        if (!told.empty()) throw ESurveyFileError(told);
    };
    const struct {
        const char* what;
        std::string path;
        std::function<void()> save;
    } cases[] = {
        {"Data > Save Survey Data", saved, [&] { d.doc.SaveToFile(saved); }},
        {"the time/depth log", log, [&] { d.doc.ExportTimeDepthLog(log); }},
        {"the survey's own save", surveyFile, surveysOwnSave},
    };
    d.doc.SetBeforeReplaceHook([] { throw std::system_error(ENOSPC, std::generic_category()); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.save();
            ADD_FAILURE() << "saved";
        } catch (const ESurveyFileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write " + c.path + ": No space left on device; the file is as it was before.");
        }
    }
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(log));
    EXPECT_EQ(ReadFileBytes(surveyFile), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(files.Path()), fs::directory_iterator()), 0);

    // A file that cannot be made says why too.
    d.doc.SetBeforeReplaceHook({});
    const std::string tooLong = files / (std::string(256, 'n') + ".qvd");
    try {
        d.doc.SaveToFile(tooLong);
        ADD_FAILURE() << "saved";
    } catch (const ESurveyFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create " + tooLong + ": File name too long.");
    }
}

TEST_F(Document, WorkingSurveyFile)
{
    TOpenDocument d;
    d.doc.AddRawStation(Packet(1), 0, 5.0);
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    const auto path = d.folder.Path() / "Surveys" / "Well 7.qvd";
    EXPECT_EQ(TJson::parse(ReadFileBytes(path))["Raw Stations"].size(), 1u);

    TOpenDocument nameless("");
    nameless.doc.AddRawStation(Packet(1), 0, 5.0);
    EXPECT_FALSE(nameless.doc.SaveToSurveyFile());
    EXPECT_FALSE(std::filesystem::exists(nameless.folder.Path() / "Surveys"));
    EXPECT_NE(nameless.log.Text().find("Survey File Not Saved: No Survey Name"), std::string::npos);

    // A file that cannot be written is thrown to the caller.
    WriteFileBytes(files.Path() / "plain", "x");
    EXPECT_THROW(d.doc.SaveToFile(files / "plain/Well.qvd"), ESurveyFileError);
}

// A survey file another program wrote after this one saved or loaded it
// (its lock file taken away meanwhile, so the lock kept nothing out) is not
// replaced without a word: the survey's own saves leave it and say why and
// what to do; Data > Save Survey Data asks, and its No keeps the file. A
// file this program never loaded or saved is asked about too; a new name is
// written at once.
TEST_F(Document, AFileChangedOnDiskSinceThisProgramSawItIsNotReplacedWithoutAsking)
{
    TSurveySavesScope scope;
    TScriptedDialogs& dialogs = scope.dialogs;
    TOpenDocument d;
    AddStations(d, 1, 2);
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    ASSERT_EQ(dialogs.AskedCount(), 0u);
    const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
    const std::string others = "{\"Raw Stations\": []}";
    // Another program's save, as a save writes: a new file renamed into place.
    WriteFileBytes(path + ".other", others);
    fs::rename(path + ".other", path);

    AddStations(d, 3, 1);
    try {
        d.doc.SaveToSurveyFile();
        ADD_FAILURE() << "saved";
    } catch (const ESurveyFileKept& e) {
        const std::string told = e.what();
        EXPECT_EQ(told.rfind(path + " was changed by another program since this program last saved it.", 0), 0u)
            << told;
        EXPECT_NE(told.find("Data > Save Survey Data"), std::string::npos) << told;
    }
    EXPECT_EQ(dialogs.AskedCount(), 0u);
    EXPECT_EQ(ReadFileBytes(path), others);

    // The operator's save asks: No keeps the other program's file, Yes replaces it.
    const std::string question =
        path +
        " was changed by another program since this program last loaded or saved it.\n\nDo you want to "
        "replace it?";
    dialogs.Press(qvp::answer::No);
    EXPECT_THROW(d.doc.SaveToFile(path), ESurveyFileKept);
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Text, question);
    EXPECT_EQ(ReadFileBytes(path), others);
    dialogs.Press(qvp::answer::Yes);
    EXPECT_TRUE(d.doc.SaveToFile(path));
    EXPECT_EQ(dialogs.AskedCount(), 2u);
    EXPECT_EQ(TJson::parse(ReadFileBytes(path))["Raw Stations"].size(), 3u);
    // And the survey saves into it again.
    AddStations(d, 4, 1);
    EXPECT_TRUE(d.doc.SaveToSurveyFile());
    EXPECT_EQ(TJson::parse(ReadFileBytes(path))["Raw Stations"].size(), 4u);

    // A file loaded, then written in place by another program.
    const std::string loaded = files / "Loaded.qvd";
    fs::copy_file(path, loaded);
    TOpenDocument reader;
    ASSERT_TRUE(reader.doc.LoadFromFile(loaded));
    EXPECT_TRUE(reader.doc.SaveToFile(loaded));
    std::ofstream(loaded, std::ios::app) << "\n";
    dialogs.Press(qvp::answer::No);
    EXPECT_THROW(reader.doc.SaveToFile(loaded), ESurveyFileKept);
    ASSERT_EQ(dialogs.AskedCount(), 3u);
    EXPECT_EQ(dialogs.Asked()[2].Text.rfind(loaded + " was changed by another program", 0), 0u);

    // A file this program never read; a new name.
    const std::string never = files / "Never.qvd";
    WriteFileBytes(never, others);
    dialogs.Press(qvp::answer::No);
    EXPECT_THROW(reader.doc.SaveToFile(never), ESurveyFileKept);
    ASSERT_EQ(dialogs.AskedCount(), 4u);
    EXPECT_EQ(dialogs.Asked()[3].Text,
              never +
                  " already exists, and this program did not load or save it. It holds the survey without a name "
                  "(0 raw stations, 0 time/depth entries), which this program did not read. Saving replaces it with "
                  "the survey \"Well 7\" (4 raw stations, 0 time/depth entries), from \"Well 7\" (raw stations, "
                  "settings; read from " +
                  loaded + ").\n\nDo you want to replace it?");
    EXPECT_EQ(ReadFileBytes(never), others);
    EXPECT_TRUE(reader.doc.SaveToFile(files / "New.qvd"));
    EXPECT_EQ(dialogs.AskedCount(), 4u);
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
}

// Another program changes the survey's file and puts its modification time
// back (touch -r, cp -p, rsync -t), the size the same: the survey's next save
// leaves the file, and the operator's save asks. The program's own saves,
// which rename a temporary into place, are never taken for such a change.
TEST_F(Document, AFileChangedWithItsTimePutBackIsNotReplacedWithoutAsking)
{
    TSurveySavesScope scope;
    TScriptedDialogs& dialogs = scope.dialogs;
    const auto statusOf = [](const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return status;
    };
    // The file's status time is taken from a coarse clock on older kernels:
    // the change comes after it has moved on from the save's.
    const auto afterTheStatusTimeOf = [&](const std::string& path) {
        const timespec saved = statusOf(path).st_ctim;
        const std::string probe = path + ".probe";
        EXPECT_TRUE(WaitUntil([&] {
            WriteFileBytes(probe, "x");
            const timespec now = statusOf(probe).st_ctim;
            return now.tv_sec != saved.tv_sec || now.tv_nsec != saved.tv_nsec;
        }));
        fs::remove(probe);
    };
    const struct {
        const char* name;
        std::function<void(const std::string& path)> change;
    } changes[] =
        {
            {"rewritten in place, its time put back",
             [&](const std::string& path) {
        const struct stat before = statusOf(path);
        std::string bytes = ReadFileBytes(path);
        bytes[bytes.find("Raw Stations")] = 'r';
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        const struct stat after = statusOf(path);
        ASSERT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(after.st_size, before.st_size);
        ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
             }},
            {"its permissions changed",
             [&](const std::string& path) { fs::permissions(path, fs::perms::others_read, fs::perm_options::remove); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const std::size_t asked = dialogs.AskedCount();
        TOpenDocument d;
        AddStations(d, 1, 2);
        ASSERT_TRUE(d.doc.SaveToSurveyFile());
        const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
        // The program's own save, also a second one: the file is as it saw it.
        EXPECT_EQ(qvp::TSeenFiles::Compare(path), qvp::TSeenFiles::ESeen::AsSeen);
        AddStations(d, 3, 1);
        ASSERT_TRUE(d.doc.SaveToSurveyFile());
        EXPECT_EQ(qvp::TSeenFiles::Compare(path), qvp::TSeenFiles::ESeen::AsSeen);
        EXPECT_EQ(dialogs.AskedCount(), asked);

        afterTheStatusTimeOf(path);
        change.change(path);
        if (HasFatalFailure()) return;
        const std::string theirs = ReadFileBytes(path);
        EXPECT_EQ(qvp::TSeenFiles::Compare(path), qvp::TSeenFiles::ESeen::Changed);
        AddStations(d, 4, 1);
        EXPECT_THROW(d.doc.SaveToSurveyFile(), ESurveyFileKept);
        EXPECT_EQ(ReadFileBytes(path), theirs);
        EXPECT_EQ(dialogs.AskedCount(), asked);

        // The operator's save asks; Yes replaces it, and the survey saves into it again unasked.
        dialogs.Press(qvp::answer::Yes);
        EXPECT_TRUE(d.doc.SaveToFile(path));
        ASSERT_EQ(dialogs.AskedCount(), asked + 1);
        EXPECT_EQ(dialogs.Asked()[asked].Text.rfind(path + " was changed by another program", 0), 0u)
            << dialogs.Asked()[asked].Text;
        AddStations(d, 5, 1);
        EXPECT_TRUE(d.doc.SaveToSurveyFile());
        EXPECT_EQ(qvp::TSeenFiles::Compare(path), qvp::TSeenFiles::ESeen::AsSeen);
        EXPECT_EQ(TJson::parse(ReadFileBytes(path))["Raw Stations"].size(), 5u);
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    }
}

// The operator agrees to replace a file another program wrote, and that
// program writes it again while the question is open: the save replaces
// neither, since the operator agreed to replace the file as it was asked about.
TEST_F(Document, AFileWrittenAgainWhileTheOperatorIsAskedIsNotReplaced)
{
    struct TMeddlingDialogs : qvp::IUserDialogs {
        std::function<void()> whileAsked;
        int asked = 0;
        std::int32_t MessageBox(const std::string&, const std::string&, std::int32_t) override
        {
            ++asked;
            whileAsked();
            return qvp::answer::Yes;
        }
        std::string OpenFile(const qvp::TFileDialogRequest&) override { return {}; }
        std::string SaveFile(const qvp::TFileDialogRequest&) override { return {}; }
    };
    TFakeUiThread ui;
    TMeddlingDialogs dialogs;
    const qvp::TUiServicesScope services(&ui, &dialogs);
    TOpenDocument d;
    AddStations(d, 1, 2);
    const std::string path = files / "Theirs.qvd";
    WriteFileBytes(path, "{\"Raw Stations\": []}");
    const std::string again = "{\"Raw Stations\": [], \"Survey Logs\": {}}";
    dialogs.whileAsked = [&] {
        WriteFileBytes(path + ".other", again);
        fs::rename(path + ".other", path);
    };
    try {
        d.doc.SaveToFile(path);
        ADD_FAILURE() << "saved";
    } catch (const ESurveyFileKept& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Not replaced: " + path + " was changed by another program while this program was saving it.");
    }
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(ReadFileBytes(path), again);
}

// The survey's start check runs again while its file is the one agreed to:
// each time the settings window opens, and at the next start after a Stop.
// A file another program put there meanwhile is not agreed to by it: the
// survey's next save leaves it, as it would have without the check.
TEST_F(Document, TheStartCheckRunAgainDoesNotAgreeToAFileAnotherProgramWrote)
{
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    const qvp::TUiServicesScope services(&ui, &dialogs);
    TOpenDocument d;
    TOptionSettings& options = d.settings.GetOptionSettings();
    fs::create_directories(options.GetSurveyDataDirectory());
    const std::string path = options.SurveyFilePath();
    // The survey started on a new file, and saved into it.
    ASSERT_TRUE(options.IsValid(true));
    options.SetOverwriteAccepted(true);
    AddStations(d, 1, 2);
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    const std::string others = "{\"Raw Stations\": []}";
    for (const bool showDialogs : {false, true}) {
        SCOPED_TRACE(showDialogs ? "the start pressed again" : "the settings window opened");
        WriteFileBytes(path + ".other", others);
        fs::rename(path + ".other", path);
        EXPECT_TRUE(options.IsValid(showDialogs));
        AddStations(d, showDialogs ? 4 : 3, 1);
        EXPECT_THROW(d.doc.SaveToSurveyFile(), ESurveyFileKept);
        EXPECT_EQ(ReadFileBytes(path), others);
    }
    EXPECT_EQ(dialogs.AskedCount(), 0u);
}

// A reprocess reads the whole file into the survey data, as a load does:
// saving the result back into that file is not asked about as a file this
// program never read. A file another program wrote after the reprocess is.
TEST_F(Document, SavingAReprocessedFileBackIntoItDoesNotAsk)
{
    TFakeUiThread ui;
    TScriptedDialogs dialogs;
    const qvp::TUiServicesScope services(&ui, &dialogs);
    TOpenDocument writer;
    MeasureFourWith(writer, calB);
    const std::string path = files / "Well 7.qvd";
    ASSERT_TRUE(writer.doc.SaveToFile(path));
    // Copied in from elsewhere: a file this program never wrote.
    const std::string bytes = ReadFileBytes(path);
    fs::remove(path);
    WriteFileBytes(path, bytes);

    TOpenDocument reader("Reprocessor");
    reader.holder.Activate(ItemOf(calA));
    ASSERT_TRUE(reader.doc.ImportFromFile(path, true));
    EXPECT_TRUE(reader.doc.SaveToFile(path));
    EXPECT_EQ(dialogs.AskedCount(), 0u);
    EXPECT_EQ(TJson::parse(ReadFileBytes(path))["Raw Stations"].size(), 4u);

    ASSERT_TRUE(reader.doc.ImportFromFile(path, true));
    WriteFileBytes(path + ".other", bytes);
    fs::rename(path + ".other", path);
    dialogs.Press(qvp::answer::No);
    EXPECT_THROW(reader.doc.SaveToFile(path), ESurveyFileKept);
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Text.rfind(path + " was changed by another program", 0), 0u)
        << dialogs.Asked()[0].Text;
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

// A save holds the file's lock from before it writes until the file is in
// place: also while the survey moves on to another file meanwhile, and
// whatever the runtime folder is.
TEST_F(Document, ASaveHoldsTheFileLockedUntilItIsInPlace)
{
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    for (const bool surveyMovesOn : {true, false}) {
        SCOPED_TRACE(surveyMovesOn ? "the survey moves to another file" : "the runtime folder is a file");
        TTempDir folder;
        const std::string path = folder / "Well 7.qvd", next = folder / "Well 8.qvd";
        WriteFileBytes(folder.Path() / "plain", "x");
        std::optional<TEnvironmentOverride> runtime;
        if (!surveyMovesOn) runtime.emplace("XDG_RUNTIME_DIR", folder / "plain");
        std::string holder, reason;
        if (surveyMovesOn) {
            ASSERT_EQ(qvp::TSurveyFileLock::Process().Claim(path, holder, reason), qvp::TSurveyFileLock::EClaim::Held)
                << reason;
        }
        TOpenDocument d;
        AddStations(d, 1, 2);
        bool heldWhileReplaced = false;
        d.doc.SetBeforeReplaceHook([&] {
            // The saving thread's claim of the survey's next file falls here.
            if (surveyMovesOn) (void)qvp::TSurveyFileLock::Process().Claim(next, holder, reason);
            heldWhileReplaced = LockFileHeld(qvp::TSurveyFileLock::LockPathFor(path));
        });
        ASSERT_TRUE(d.doc.SaveToFile(path));
        EXPECT_TRUE(heldWhileReplaced);
        EXPECT_EQ(TJson::parse(ReadFileBytes(path))["Raw Stations"].size(), 2u);
        // Once saved, nothing holds the file any more; the survey holds its next one.
        EXPECT_FALSE(LockFileHeld(qvp::TSurveyFileLock::LockPathFor(path)));
        EXPECT_EQ(LockFileHeld(qvp::TSurveyFileLock::LockPathFor(next)), surveyMovesOn);
        qvp::TSurveyFileLock::Process().Release();
    }
}

// A survey file whose lock cannot be taken beside it is not written, and the
// operator hears why: by Data > Save Survey Data, and by the survey's saves.
TEST_F(Document, AFileWhoseLockCannotBeTakenIsNotSaved)
{
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link where the lock file goes" : "a folder where the lock file goes");
        TOpenDocument d;
        AddStations(d, 1, 2);
        const fs::path surveys = d.folder.Path() / "Surveys";
        const std::string path = (surveys / "Well 7.qvd").string();
        fs::create_directories(surveys);
        WriteFileBytes(path, "{}");
        WriteFileBytes(d.folder.Path() / "elsewhere", "kept");
        if (link)
            fs::create_symlink(d.folder.Path() / "elsewhere", path + ".lock");
        else
            fs::create_directory(path + ".lock");

        try {
            d.doc.SaveToFile(path);
            ADD_FAILURE() << "saved";
        } catch (const ESurveyFileError& e) {
            const std::string told = e.what();
            EXPECT_EQ(told.rfind("This file cannot be locked for writing (", 0), 0u) << told;
            EXPECT_NE(told.find(path + "\n\nIt was not saved."), std::string::npos) << told;
        }
        std::string refusal;
        EXPECT_FALSE(d.doc.SaveToSurveyFile(refusal));
        EXPECT_EQ(refusal.rfind(path + " cannot be locked for writing: ", 0), 0u) << refusal;
        EXPECT_NE(d.log.Text().find("Survey File Not Saved: " + path + " cannot be locked"), std::string::npos)
            << d.log.Text();
        EXPECT_EQ(ReadFileBytes(path), "{}");
        EXPECT_EQ(ReadFileBytes(d.folder.Path() / "elsewhere"), "kept");
        EXPECT_TRUE(d.doc.HasUnsavedChanges());
    }
}

// The survey's lock file taken away while the survey runs (its folder
// removed, then made again by the next save): the next save takes the lock
// again; when another program took it meanwhile, the survey's saves and
// Data > Save Survey Data are refused with that program named, and its file
// is left as it is.
TEST_F(Document, ASurveyFileWhoseLockFileWasTakenAwayIsSavedOnlyWhileNoOneElseHoldsIt)
{
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    for (const bool otherTakesIt : {false, true}) {
        SCOPED_TRACE(otherTakesIt ? "another program takes the lock" : "nobody takes the lock");
        TOpenDocument d;
        AddStations(d, 1, 2);
        const fs::path surveys = d.folder.Path() / "Surveys";
        const std::string path = (surveys / "Well 7.qvd").string();
        const std::string lockPath = qvp::TSurveyFileLock::LockPathFor(path);
        ASSERT_TRUE(d.doc.SaveToSurveyFile());
        ASSERT_TRUE(LockFileHeld(lockPath));
        fs::remove_all(surveys);
        AddStations(d, 3, 1);
        if (!otherTakesIt) {
            ASSERT_TRUE(d.doc.SaveToSurveyFile());
            EXPECT_EQ(TJson::parse(ReadFileBytes(path))["Raw Stations"].size(), 3u);
            EXPECT_TRUE(LockFileHeld(lockPath));
            EXPECT_EQ(ReadFileBytes(lockPath), std::to_string(::getpid()) + "\n" + qvp::TSurveyFileLock::LockMark);
            qvp::TSurveyFileLock::Process().Release();
            continue;
        }

        // Another open file description's lock is another program's.
        fs::create_directories(surveys);
        WriteFileBytes(path, "theirs");
        TLockFileHolder other(lockPath, ::getpid());
        ASSERT_TRUE(other.Locked());
        const std::string named = "(process " + std::to_string(::getpid()) + ")";
        std::string refusal;
        EXPECT_FALSE(d.doc.SaveToSurveyFile(refusal));
        EXPECT_EQ(refusal.rfind(path + " is being written by ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find(named), std::string::npos) << refusal;
        EXPECT_NE(d.log.Text().find("Survey File Not Saved: " + path + " is being written by "), std::string::npos)
            << d.log.Text();
        try {
            d.doc.SaveToFile(path);
            ADD_FAILURE() << "saved";
        } catch (const ESurveyFileLocked& e) {
            const std::string told = e.what();
            EXPECT_EQ(told.rfind("This survey file is being written by another running program, ", 0), 0u) << told;
            EXPECT_NE(told.find(named), std::string::npos) << told;
        }
        EXPECT_EQ(ReadFileBytes(path), "theirs");
        EXPECT_TRUE(d.doc.HasUnsavedChanges());

        // The other program done, the survey holds the file again, but its
        // next save still leaves what that program wrote: the file changed
        // since this program saved it (the operator's Data > Save Survey Data
        // asks before it replaces it).
        other.LetGo();
        EXPECT_THROW(d.doc.SaveToSurveyFile(), ESurveyFileKept);
        EXPECT_EQ(ReadFileBytes(path), "theirs");
        EXPECT_TRUE(LockFileHeld(lockPath));
        qvp::TSurveyFileLock::Process().Release();
    }
}

// A file this program writes is not written over by another of its saves,
// and the refusal says which of its writes holds the file: the running
// survey, or a save in progress (the time/depth log written while the
// operator saves over it).
TEST_F(Document, ASaveRefusedForThisProgramsOwnWriteSaysWhichWriteHoldsIt)
{
    struct TProcessClaim {
        ~TProcessClaim() { qvp::TSurveyFileLock::Process().Release(); }
    } releaseAtEnd;
    for (const bool surveying : {true, false}) {
        SCOPED_TRACE(surveying ? "the survey holds the file" : "a save of it is in progress");
        TOpenDocument d;
        d.doc.AddTimeDepthEntry(T0, 60, 1100.0);
        const std::string path = d.doc.TimeDepthLogPath();
        fs::create_directories(fs::path(path).parent_path());
        std::string told;
        const auto operatorSaves = [&] {
            try {
                TSurveyFile::Write(path, TJson::object());
                ADD_FAILURE() << "saved";
            } catch (const ESurveyFileLocked& e) {
                told = e.what();
            }
        };
        if (surveying) {
            std::string holder, reason;
            ASSERT_EQ(qvp::TSurveyFileLock::Process().Claim(path, holder, reason), qvp::TSurveyFileLock::EClaim::Held)
                << reason;
            operatorSaves();
            qvp::TSurveyFileLock::Process().Release();
        } else {
            d.doc.SetBeforeReplaceHook(operatorSaves);
            ASSERT_TRUE(d.doc.ExportTimeDepthLog(path));
        }
        const std::string said =
            surveying ? "This program saves its survey into this file:" : "This program is saving this file now:";
        EXPECT_EQ(told.rfind(said + "\n\n" + path + "\n\nIt was not saved", 0), 0u) << told;
        EXPECT_NE(ReadFileBytes(path), "{}");
    }
}

TEST_F(Document, CopyingARawStationIntoTheSurveyLog)
{
    TOpenDocument d("");
    EXPECT_FALSE(d.doc.AddStationToSurveyLog(1));
    EXPECT_TRUE(d.Logs().IsEmpty());

    d.holder.Activate(ItemOf(calA));
    d.doc.AddRawStation(ModelOf(MakeStation(Poses[0])), 0, 250.0);
    ASSERT_TRUE(d.doc.AddStationToSurveyLog(1));
    EXPECT_EQ(d.Logs().GetActiveSurveyLogName(), "SurveyLog");
    TSurveyLog log(0, "");
    ASSERT_TRUE(d.Logs().CopySurveyLog("SurveyLog", log));
    const auto stations = log.CopyStations();
    ASSERT_EQ(stations.size(), 1u);
    TRawStation raw;
    ASSERT_TRUE(d.Raw().GetStation(1, raw));
    EXPECT_DOUBLE_EQ(stations[0].GetDepth(), 250.0);
    EXPECT_DOUBLE_EQ(stations[0].TStationOrientation::GetAzimuth(), raw.GetAzimuth());
    EXPECT_EQ(stations[0].GetRawData(), raw.GetRawPacketString());

    TOpenDocument named;
    named.doc.AddRawStation(Packet(1), 0, 10.0);
    ASSERT_TRUE(named.doc.AddStationToSurveyLog(1));
    EXPECT_EQ(named.Logs().GetActiveSurveyLogName(), "Well 7");
}

TEST_F(Document, ClearAllStartsTheNumbersAgain)
{
    TOpenDocument d;
    Populate(d, calA);
    EXPECT_TRUE(d.doc.ClearAll());
    EXPECT_FALSE(d.doc.HasData());
    EXPECT_EQ(d.doc.AddRawStation(Packet(1), 0, 5.0), 1);
    d.doc.AddTimeDepthEntry(T0, 10, 5.0);
    TMemoryStation entry;
    ASSERT_TRUE(d.doc.GetMemoryStation(T0, entry));
    EXPECT_EQ(entry.GetStationNumber(), 1);
}

TEST_F(Document, TimeDepthLogFile)
{
    TOpenDocument d;
    d.settings.GetSurveySettings().SetStartingAzimuth(30 * Deg);
    d.doc.AddTimeDepthEntry(T0, 60, 1100.0);
    d.doc.AddTimeDepthEntry(T0 + 600, 65, 1130.5);
    const std::string path = d.doc.TimeDepthLogPath();
    EXPECT_EQ(path, (d.folder.Path() / "Surveys" / "Well 7-memory.tdlg").string());
    ASSERT_TRUE(d.doc.ExportTimeDepthLog(path));

    const TJson file = TJson::parse(ReadFileBytes(path));
    EXPECT_EQ(MemberNames(file), (std::vector<std::string>{"Memory Stations", "Orientation", "Latitude",
                                                            "Starting Azimuth", "Name"}));
    EXPECT_EQ(file["Orientation"], "Vertical");
    EXPECT_EQ(file["Name"], "Well 7");
    EXPECT_EQ(file["Memory Stations"][0]["Timestamp"], std::to_string(T0 + 600));

    TJson checked;
    std::string error;
    ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(path), checked, error), TSurveyFile::EParse::Done) << error;
    TTimeDepthLog read;
    ASSERT_TRUE(read.ReadJson(checked));
    EXPECT_EQ(read.GetCount(), 2);
}

// The memory log written after each entry is the survey's own: entries of
// another survey's file loaded beside it are not carried into it.
TEST_F(Document, TheMemoryLogCarriesTheSurveysOwnEntriesOnly)
{
    const std::string other = files / "Well 7.qvd";
    {
        TOpenDocument well7("Well 7");
        well7.doc.AddTimeDepthEntry(T0 + 1000, 60, 999.0);
        ASSERT_TRUE(well7.doc.SaveToFile(other));
    }
    TOpenDocument d("M");
    d.doc.AddTimeDepthEntry(T0, 60, 500.0);
    ASSERT_TRUE(d.doc.LoadFromFile(other));
    // Back to the survey "M", as Survey Settings or a load of its own file do.
    ASSERT_TRUE(d.settings.GetOptionSettings().SetSurveyName("M"));
    d.doc.AddTimeDepthEntry(T0 + 2000, 60, 510.0);
    // An entry typed in the memory grid is the operator's own.
    d.TimeDepth().AddEntry(T0 + 3000, 0, 520.0);
    ASSERT_EQ(d.TimeDepth().GetCount(), 4);
    const std::string path = d.doc.TimeDepthLogPath();
    ASSERT_TRUE(d.doc.ExportTimeDepthLog(path));

    TJson checked;
    std::string error;
    ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(path), checked, error), TSurveyFile::EParse::Done) << error;
    TTimeDepthLog read;
    ASSERT_TRUE(read.ReadJson(checked));
    std::vector<std::int32_t> timestamps;
    read.GetTimestamps(timestamps);
    std::sort(timestamps.begin(), timestamps.end());
    EXPECT_EQ(timestamps, (std::vector<std::int32_t>{T0, T0 + 2000, T0 + 3000}));
    EXPECT_EQ(checked["Name"], "M");
}

}  // namespace

namespace {

// The file does not say which log was active: the survey's own log is, not
// whichever log's name sorts first.
TEST_F(Document, LoadedSurveyMeasuresIntoItsOwnLog)
{
    TOpenDocument writer("Other");
    const struct {
        const char* name;
        std::uint16_t type;
    } logs[] = {{"Alpha Plan", TSurveyLogSettings::ProposedPlan},
                {"Beta", TSurveyLogSettings::CollisionDetectSurvey},
                {"Main", TSurveyLogSettings::ActiveSurvey},
                {"Zulu", TSurveyLogSettings::ActiveSurvey}};
    for (const auto& log : logs) {
        writer.Logs().AddSurveyLog(log.name);
        writer.Logs().EditSurveyLog(log.name, [&](TSurveyLog& l) {
            l.SetSettings(TSurveyLogStation(0, 0, 0), 0, 0, log.type, 5, 0.1, 0);
        });
    }
    ASSERT_TRUE(writer.doc.SaveToFile(files / "logs.qvd"));

    TOpenDocument d;
    ASSERT_TRUE(d.doc.LoadFromFile(files / "logs.qvd"));
    EXPECT_EQ(d.Logs().GetActiveSurveyLogName(), "Main");

    writer.settings.GetOptionSettings().SetSurveyName("Zulu");
    ASSERT_TRUE(writer.doc.SaveToFile(files / "logs.qvd"));
    TOpenDocument named;
    ASSERT_TRUE(named.doc.LoadFromFile(files / "logs.qvd"));
    EXPECT_EQ(named.Logs().GetActiveSurveyLogName(), "Zulu");

    // A document that already has logs keeps its active one.
    ASSERT_TRUE(d.doc.LoadFromFile(files / "logs.qvd"));
    EXPECT_EQ(d.Logs().GetActiveSurveyLogName(), "Main");
}

}  // namespace

namespace {

// The tool thread adds stations and time/depth entries while another thread
// saves: every file written on the way is whole and numbers its stations
// without gaps.
TEST_F(Document, SavesWhileStationsArrive)
{
    constexpr int Stations = 150;
    TOpenDocument d;
    std::atomic<bool> done{false};
    std::thread tool([&] {
        for (int n = 1; n <= Stations; ++n) {
            d.doc.AddRawStation(Packet(static_cast<std::uint16_t>(n)), n, 2.0 * n);
            d.doc.AddTimeDepthEntry(T0 + n, 5, 2.0 * n);
        }
        done = true;
    });
    std::vector<std::string> saved;
    while (!done || saved.empty()) {
        const std::string path = files / ("save" + std::to_string(saved.size()) + ".qvd");
        ASSERT_TRUE(d.doc.SaveToFile(path));
        saved.push_back(path);
    }
    tool.join();
    ASSERT_TRUE(d.doc.SaveToFile(files / "last.qvd"));
    saved.push_back(files / "last.qvd");

    std::size_t previous = 0;
    for (const std::string& path : saved) {
        TJson file;
        std::string error;
        ASSERT_EQ(TSurveyFile::Parse(ReadFileBytes(path), file, error), TSurveyFile::EParse::Done) << path;
        const TJson& raw = file["Raw Stations"];
        ASSERT_GE(raw.size(), previous) << path;
        previous = raw.size();
        for (std::size_t i = 0; i < raw.size(); ++i)
            ASSERT_EQ(raw[i]["Station Number"], std::to_string(i + 1)) << path;
    }
    EXPECT_EQ(previous, static_cast<std::size_t>(Stations));
    TOpenDocument reopened;
    ASSERT_TRUE(reopened.doc.LoadFromFile(files / "last.qvd"));
    EXPECT_EQ(reopened.Raw().GetCount(), Stations);
    EXPECT_EQ(reopened.TimeDepth().GetCount(), Stations);
}

}  // namespace

// The file is written in runs of stations, letting go of the stations between
// runs: stations added meanwhile appear at most once, and in number order,
// after every station that was there before.
TEST_F(Document, SavingALongSurveyWhileStationsArriveKeepsEveryStationOnce)
{
    TOpenDocument d;
    const int before = static_cast<int>(3 * TRawStations::WriteRunLength + 7);
    AddStations(d, 1, before);
    std::atomic<bool> go{false};
    std::thread producer([&] {
        while (!go) std::this_thread::yield();
        AddStations(d, before + 1, 300);
    });
    TJson document = TJson::object();
    go = true;
    d.doc.WriteJson(document);
    producer.join();

    const TJson& stations = document.at("Raw Stations");
    ASSERT_GE(stations.size(), static_cast<std::size_t>(before));
    ASSERT_LE(stations.size(), static_cast<std::size_t>(before + 300));
    std::vector<double> depths;
    for (const TJson& station : stations) {
        double depth = 0;
        ASSERT_TRUE(NumberOf(station.at("Depth"), depth)) << station.dump();
        depths.push_back(depth);
    }
    for (std::size_t i = 0; i < depths.size(); ++i) EXPECT_DOUBLE_EQ(depths[i], 10.0 * static_cast<double>(i + 1));
}

// The survey file is written station by station as it is made: its bytes are
// those of the whole document built in memory and written at once, for a
// populated survey and one longer than a run of stations.
TEST_F(Document, SavedFileHoldsTheTextOfTheWholeDocument)
{
    TOpenDocument d;
    Populate(d, calA);
    for (const int extra : {0, static_cast<int>(2 * TRawStations::WriteRunLength + 3)}) {
        AddStations(d, d.Raw().GetNextStationNumber(), extra);
        const auto path = files / ("whole" + std::to_string(extra) + ".qvd");
        ASSERT_TRUE(d.doc.SaveToFile(path));
        TJson document = TJson::object();
        d.doc.WriteJson(document);
        ASSERT_GT(document.at("Raw Stations").size(), static_cast<std::size_t>(extra));
        EXPECT_EQ(ReadFileBytes(path), TSurveyFile::Text(document)) << extra;
    }
}

namespace {

// What a load told, and whether it is to stop.
class TRecordingLoadProgress : public ILoadProgress {
public:
    void Step(const std::string& text, std::int32_t count) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (count < 0 || steps_.empty() || steps_.back().first != text) steps_.emplace_back(text, count);
        else steps_.back().second = count;  // the counter moved on
    }
    bool StopAsked() const override { return stop; }
    // The counter of a step as it stood last.
    std::vector<std::pair<std::string, std::int32_t>> Steps() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return steps_;
    }
    std::atomic<bool> stop{false};

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::int32_t>> steps_;
};

}  // namespace

// A long survey file read whole, its lists of stations read apart from the
// rest, is what the document holds: changes that leave the parts as read
// count for nothing, an edit counts until it is undone.
TEST_F(Document, LongSurveyReadWholeHoldsNothingUnsaved)
{
    using TParts = std::vector<std::string>;
    const int count = static_cast<int>(3 * TSurveyFileReader::BlockStations + 17);
    TOpenDocument source;
    AddStations(source, 1, count);
    for (int n = 1; n <= count; ++n) ASSERT_TRUE(source.doc.AddStationToSurveyLog(n));
    ASSERT_TRUE(source.Logs().AddSurveyLog("Offset A"));
    ASSERT_TRUE(source.Logs().EditSurveyLog("Offset A", [](TSurveyLog& log) {
        log.SetSettings(TieIn(0, 0, 0, 30, 25, 0), 0, 0, TSurveyLogSettings::CollisionDetectSurvey, 10.0, 0.15,
                        0x00FF00);
        for (int k = 1; k <= 40; ++k) {
            TSurveyLogStation station(25.0 * k, (0.5 * k) * Deg, 200 * Deg);
            station.SetStationNumber(100 + k);
            log.AddStation(station);
        }
        log.Recalculate();
    }));
    ASSERT_TRUE(source.Logs().SetActiveSurveyLog("Well 7"));
    source.doc.UpdateSurveyLogDistances();
    ASSERT_TRUE(source.doc.AddTimeDepthEntry(T0, 60, 1100.0));
    const std::string path = files / "long.qvd";
    ASSERT_TRUE(source.doc.SaveToFile(path));

    TOpenDocument d;
    ASSERT_TRUE(d.doc.LoadFromFile(path)) << d.doc.LoadError();
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{});
    ASSERT_TRUE(d.Logs().SetActiveSurveyLog("Offset A"));
    ASSERT_TRUE(d.Logs().SetActiveSurveyLog("Well 7"));
    d.doc.UpdateSurveyLogDistances();
    ASSERT_TRUE(d.Raw().SetStationDepth(5, 50.0));
    ASSERT_TRUE(d.doc.GetTimeDepthLog()->SetEntryDepth(T0, 1100.0));
    EXPECT_EQ(d.doc.UnsavedParts(), TParts{}) << "changed, but to what the file holds";

    struct Case {
        const char* name;
        std::function<bool()> edit;
        std::function<bool()> undo;
        TParts parts;
    } const cases[] = {
        {"a station's depth",
         [&] { return d.Raw().SetStationDepth(5, 55.0); },
         [&] { return d.Raw().SetStationDepth(5, 50.0); },
         {"raw stations"}},
        {"a log station's comment",
         [&] { return d.Logs().SetComment(DepthKey(70.0), "Casing shoe"); },
         [&] { return d.Logs().SetComment(DepthKey(70.0), ""); },
         {"survey logs"}},
        {"a log made",
         [&] { return d.Logs().AddSurveyLog("Offset 3"); },
         [&] { return d.Logs().DeleteSurveyLog("Offset 3"); },
         {"survey logs"}},
        {"an offset well renamed",
         [&] { return d.Logs().RenameSurveyLog("Offset A", "Offset B"); },
         [&] { return d.Logs().RenameSurveyLog("Offset B", "Offset A"); },
         {"survey logs"}},
        {"a time/depth entry",
         [&] { return d.doc.AddTimeDepthEntry(T0 + 600, 65, 1130.5); },
         [&] { return d.doc.GetTimeDepthLog()->RemoveEntry(T0 + 600); },
         {"time/depth log"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.edit());
        EXPECT_EQ(d.doc.UnsavedParts(), c.parts);
        ASSERT_TRUE(c.undo());
        EXPECT_EQ(d.doc.UnsavedParts(), TParts{});
    }
}

// A survey longer than the runs its stations are read in (on several
// threads): the load says its steps, takes every station in the order of
// the file under the next free numbers, and when asked to stop while the
// file is read takes nothing of it.
TEST_F(Document, LongSurveyLoadTellsItsStepsAndCanBeStopped)
{
    const int count = static_cast<int>(3 * TSurveyFileReader::BlockStations + 17);
    TOpenDocument source;
    AddStations(source, 1, count);
    for (int n = 1; n <= count; ++n) ASSERT_TRUE(source.doc.AddStationToSurveyLog(n));
    const std::string path = files / "long.qvd";
    ASSERT_TRUE(source.doc.SaveToFile(path));

    TOpenDocument d;
    TRecordingLoadProgress progress;
    ASSERT_TRUE(d.doc.LoadFromFile(path, &progress)) << d.doc.LoadError();
    EXPECT_EQ(progress.Steps(),
              (std::vector<std::pair<std::string, std::int32_t>>{
                  {TSurveyFileReader::ReadingText, 100},
                  {TSurveyFileReader::StationsReadText(count, count), -1},
                  {TSurveyData::TakingLogsText, -1},
                  {TSurveyData::TakingStationsText, -1}}));
    EXPECT_EQ(Differences(d.doc, source.doc), std::vector<std::string>{});

    // Into a document that holds stations: after them, in file order; its
    // own stations are not read twice.
    TOpenDocument other;
    AddStations(other, 5000, 3);
    ASSERT_TRUE(other.doc.LoadFromFile(path));
    ASSERT_TRUE(other.doc.LoadFromFile(path));
    EXPECT_EQ(other.Raw().GetCount(), count + 3);
    TRawStation first, last;
    ASSERT_TRUE(other.Raw().GetStation(4, first));
    ASSERT_TRUE(other.Raw().GetStation(count + 3, last));
    EXPECT_DOUBLE_EQ(first.GetDepth(), 10.0);
    EXPECT_DOUBLE_EQ(last.GetDepth(), 10.0 * count);
    EXPECT_EQ(other.Logs().GetActiveStationCount(), count);

    // Stopped: nothing taken, and said so.
    TOpenDocument stopped("Untouched");
    TRecordingLoadProgress stopping;
    stopping.stop = true;
    EXPECT_FALSE(stopped.doc.LoadFromFile(path, &stopping));
    EXPECT_EQ(stopped.doc.LoadError(), TSurveyFileReader::StoppedText);
    EXPECT_FALSE(stopped.doc.HasData());
    EXPECT_EQ(stopped.settings.GetOptionSettings().GetSurveyName(), "Untouched");
}

// The survey's own save after each way a load can make the survey data hold
// what did not come from the survey's file: it writes only while everything
// held came from that file or was measured into it, and a file left keeps
// its bytes.
TEST_F(Document, TheSurveysOwnSaveWritesOnlyWhatCameFromItsFile)
{
    struct TCase {
        const char* name;
        // After "KT" measured three stations into its file, and another
        // survey's file and an older copy of KT's were written.
        std::function<void(TOpenDocument&, const std::string& other, const std::string& copy)> then;
        bool saves;
    };
    const std::string own = "KT";
    const TCase cases[] =
        {
            {"its own file loaded again",
             [](TOpenDocument& d, const std::string&, const std::string&) {
        EXPECT_TRUE(d.doc.LoadFromFile(d.settings.GetOptionSettings().SurveyFilePath()));
             },
             true},
            {"another survey's file, then its own again",
             [](TOpenDocument& d, const std::string& other, const std::string&) {
        ASSERT_TRUE(d.doc.LoadFromFile(other));
        ASSERT_TRUE(d.doc.LoadFromFile(d.folder / "Surveys/KT.qvd"));
             },
             false},
                {"another survey's file, then an older copy of its own",
                 [](TOpenDocument& d, const std::string& other, const std::string& copy) {
        ASSERT_TRUE(d.doc.LoadFromFile(other));
        ASSERT_TRUE(d.doc.LoadFromFile(copy));
        EXPECT_EQ(d.settings.GetOptionSettings().GetSurveyName(), "KT");
                 },
                 false},
        {"an older copy of its own, with nothing new",
         [](TOpenDocument& d, const std::string&, const std::string& copy) { ASSERT_TRUE(d.doc.LoadFromFile(copy)); },
         false},
        };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOpenDocument d(own);
        d.holder.Activate(ItemOf(calA));
        TScriptedUser quiet;
        AddStations(d, 1, 2);
        const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
        ASSERT_TRUE(d.doc.SaveToSurveyFile());
        const std::string copy = d.folder / "KT copy.qvd";
        fs::copy_file(path, copy);
        AddStations(d, 3, 1);
        ASSERT_TRUE(d.doc.SaveToSurveyFile());
        TOpenDocument w("Well 7");
        w.holder.Activate(ItemOf(calA));
        AddStations(w, 50, 1);
        const std::string other = d.folder / "Well 7.qvd";
        ASSERT_TRUE(w.doc.SaveToFile(other));

        c.then(d, other, copy);
        const std::string before = ReadFileBytes(path);
        std::string refusal;
        EXPECT_EQ(d.doc.SaveToSurveyFile(refusal), c.saves) << refusal;
        if (!c.saves) {
            EXPECT_EQ(ReadFileBytes(path), before) << "left as it was";
            EXPECT_NE(refusal.find("did not come from " + path), std::string::npos) << refusal;
        }
        EXPECT_EQ(TJson::parse(ReadFileBytes(path)).at("Raw Stations").size(), 3u) << "KT's stations only";
    }
}

namespace {

// A time/depth entry at `depth`, saved by the survey's own save; its file.
std::string SavedWithAnEntry(TOpenDocument& d, const qvsim::TSynthCalibration& cal, double depth)
{
    d.holder.Activate(ItemOf(cal));
    EXPECT_TRUE(d.doc.AddTimeDepthEntry(1000, 10, depth));
    EXPECT_TRUE(d.doc.SaveToSurveyFile());
    return d.settings.GetOptionSettings().SurveyFilePath();
}

}  // namespace

// A second file of the same survey loaded into the data: its settings and
// its time/depth entry at the same time are not the first file's, so the
// survey's own save does not carry them into the first unasked.
TEST_F(Document, ASecondFileOfTheSurveyLoadedKeepsTheFirstAsItWas)
{
    TOpenDocument d("Well 7");
    TScriptedUser quiet;
    const std::string path = SavedWithAnEntry(d, calA, 100.0);
    const std::string first = ReadFileBytes(path);

    TOpenDocument e("Well 7");
    e.settings.GetSurveySettings().SetLatitude(10 * Deg);
    ASSERT_TRUE(e.doc.AddTimeDepthEntry(1000, 10, 999.0));
    const std::string second = files / "Well 7.qvd";
    ASSERT_TRUE(e.doc.SaveToFile(second));
    ASSERT_TRUE(d.doc.LoadFromFile(second));

    std::string refusal;
    EXPECT_FALSE(d.doc.SaveToSurveyFile(refusal));
    EXPECT_NE(refusal.find("settings; read from " + second), std::string::npos) << refusal;
    EXPECT_EQ(ReadFileBytes(path), first) << "the first file keeps its latitude";
    // Neither file is held whole: a save into either is asked about, naming the other.
    const auto intoFirst = d.doc.JudgeWrite(TSurveyData::EWrite::OperatorSave, path);
    EXPECT_NE(intoFirst.question.find(second), std::string::npos) << intoFirst.question;
    const auto intoSecond = d.doc.JudgeWrite(TSurveyData::EWrite::OperatorSave, second);
    EXPECT_NE(intoSecond.question.find(path), std::string::npos) << intoSecond.question;
    EXPECT_NE(intoSecond.question.find("time/depth entries"), std::string::npos) << intoSecond.question;
}

// What a clear before the survey's download removes: another survey's
// stations and logs, never the entries the download matches.
TEST_F(Document, AClearBeforeADownloadKeepsTheSurveysOwnEntries)
{
    TOpenDocument d("M");
    TScriptedUser quiet;
    const std::string path = SavedWithAnEntry(d, calA, 500.0);
    // A short check survey under another name, its stations in its own file.
    d.settings.GetOptionSettings().SetSurveyName("Well C");
    // Its start kept M's entry in its file (the operator's No to the clear).
    d.doc.FileOwnership().AgreedToCarry(d.settings.GetOptionSettings().SurveyFilePath());
    AddStations(d, 1, 2);
    ASSERT_TRUE(d.doc.AddStationToSurveyLog(1));
    ASSERT_TRUE(d.doc.SaveToSurveyFile());
    d.settings.GetOptionSettings().SetSurveyName("M");

    const std::string removed = d.doc.RemoveWhatIsNotOf(path);
    EXPECT_NE(removed.find("\"Well C\" (raw stations, survey logs; measured into "), std::string::npos) << removed;
    EXPECT_EQ(d.Raw().GetCount(), 0);
    EXPECT_TRUE(d.Logs().IsEmpty());
    ASSERT_EQ(d.TimeDepth().GetCount(), 1);
    EXPECT_FALSE(d.doc.UseFullDataDump()) << "the download matches the entry";
    EXPECT_EQ(d.doc.RemoveWhatIsNotOf(path), "");
    std::vector<std::string> held;
    EXPECT_FALSE(d.doc.HoldsAnotherSurvey("M", held));
    EXPECT_EQ(held, std::vector<std::string>{"M"});
}

// The survey's entries read from another file of it (a copy reprocessed,
// the survey's own file rewritten since) are still the ones its download
// matches: the download's removal keeps them and does not name them.
TEST_F(Document, ADownloadsRemovalKeepsTheSurveysEntriesReadFromAnotherFile)
{
    TOpenDocument d("M");
    TScriptedUser quiet;
    const std::string path = SavedWithAnEntry(d, calA, 500.0);
    const std::string copy = (std::filesystem::path(path).parent_path() / "M copy.qvd").string();
    std::filesystem::copy_file(path, copy);
    d.doc.ClearAll();
    ASSERT_TRUE(d.doc.LoadFromFile(copy));
    ASSERT_FALSE(d.doc.FileOwnership().IsOf(TSurveyFileOwnership::EPart::TimeDepthEntry, "1000", path));
    d.settings.GetOptionSettings().SetSurveyName("Well C");
    AddStations(d, 1, 2);
    d.settings.GetOptionSettings().SetSurveyName("M");

    const std::string removed = d.doc.RemoveWhatIsNotOf(path, true);
    EXPECT_NE(removed.find("\"Well C\" (raw stations"), std::string::npos) << removed;
    EXPECT_EQ(removed.find("time/depth"), std::string::npos) << removed;
    EXPECT_EQ(d.Raw().GetCount(), 0);
    ASSERT_EQ(d.TimeDepth().GetCount(), 1);
    EXPECT_FALSE(d.doc.UseFullDataDump()) << "the download matches the entry";
    // A clear before a new survey removes it as not of the survey's file.
    d.doc.RemoveWhatIsNotOf(path);
    EXPECT_EQ(d.TimeDepth().GetCount(), 0);
}

namespace {

// Survey "KT"'s two stations saved into another file of it; its path.
std::string SavedElsewhere(const fs::path& folder, const qvsim::TSynthCalibration& cal)
{
    TOpenDocument e("KT");
    e.holder.Activate(ItemOf(cal));
    AddStations(e, 1, 2);
    const std::string path = (folder / "KT elsewhere.qvd").string();
    EXPECT_TRUE(e.doc.SaveToFile(path));
    return path;
}

// The operator's own survey log "KT", imported in Survey Log Options.
void ImportIntoOwnLog(TOpenDocument& d)
{
    ASSERT_TRUE(d.Logs().AddSurveyLog("KT"));
    int count = 0;
    d.Logs().EditSurveyLog("KT", [&](TSurveyLog& log) {
        log.ImportStations({"1200,10,5", "1300,11,6"}, count, 0, 1, 2, TSurveyLog::TImportUnit{}, false);
    });
    ASSERT_EQ(count, 2);
}

}  // namespace

// A file saved, then another survey's loaded beside it (its settings, the
// survey name among them, replacing those held): the data holds all of the
// first file and more, so Data > Save into it asks, naming the file loaded,
// though the parts of the first are the operator's own and unrecorded.
TEST_F(Document, ASaveIntoAFileHeldWholeWithAnotherFilesPartsBesideItAsks)
{
    TOpenDocument d("KT");
    TScriptedUser quiet;
    ImportIntoOwnLog(d);
    const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
    ASSERT_TRUE(d.doc.SaveToFile(path));
    TOpenDocument w("Well 7");
    w.holder.Activate(ItemOf(calA));
    AddStations(w, 50, 1);
    const std::string other = files / "Well 7.qvd";
    ASSERT_TRUE(w.doc.SaveToFile(other));

    ASSERT_TRUE(d.doc.LoadFromFile(other));
    ASSERT_EQ(d.settings.GetOptionSettings().GetSurveyName(), "Well 7");
    const auto verdict = d.doc.JudgeWrite(TSurveyData::EWrite::OperatorSave, path);
    EXPECT_NE(verdict.question.find(path), std::string::npos) << verdict.question;
    EXPECT_NE(verdict.question.find("\"Well 7\" (raw stations, settings; read from " + other), std::string::npos)
        << verdict.question;
    // The file alone, loaded twice: nothing else to name.
    TOpenDocument r("KT");
    ASSERT_TRUE(r.doc.LoadFromFile(path));
    ASSERT_TRUE(r.doc.LoadFromFile(path));
    EXPECT_TRUE(r.doc.JudgeWrite(TSurveyData::EWrite::OperatorSave, path).question.empty());
}

// A survey log the operator made, into which a load read the log of the
// same name from another copy of the survey's file, is still the survey's:
// the download's removal of what is not of the survey's file keeps it.
TEST_F(Document, AnOwnSurveyLogALoadReadIntoStaysTheSurveys)
{
    TOpenDocument d("KT");
    TScriptedUser quiet;
    d.holder.Activate(ItemOf(calA));
    ASSERT_TRUE(d.doc.AddTimeDepthEntry(1000, 10, 500.0));
    ImportIntoOwnLog(d);
    const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
    ASSERT_TRUE(d.doc.SaveToFile(path));
    const std::string copy = files / "KT elsewhere.qvd";
    ASSERT_TRUE(d.doc.SaveToFile(copy));
    ASSERT_TRUE(d.doc.LoadFromFile(copy));

    d.doc.RemoveWhatIsNotOf(path, true);
    EXPECT_TRUE(d.Logs().HasSurveyLog("KT"));
    EXPECT_EQ(d.TimeDepth().GetCount(), 1);
}

// The operator's save into a file another program wrote (or this program
// never read) names what would replace it when that came from elsewhere.
TEST_F(Document, ReplacingAnUnreadFileNamesWhereTheDataCameFrom)
{
    TSurveySavesScope scope;
    TScriptedDialogs& dialogs = scope.dialogs;
    const std::string elsewhere = SavedElsewhere(files.Path(), calA);
    TOpenDocument d("KT");
    d.holder.Activate(ItemOf(calA));
    ASSERT_TRUE(d.doc.LoadFromFile(elsewhere));
    const std::string path = d.settings.GetOptionSettings().SurveyFilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string others = "{\"Raw Stations\": []}";
    WriteFileBytes(path, others);

    dialogs.Press(qvp::answer::No);
    EXPECT_THROW(d.doc.SaveToFile(path), ESurveyFileKept);
    ASSERT_EQ(dialogs.AskedCount(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].Text,
              path +
                  " already exists, and this program did not load or save it. It holds the survey without a name "
                  "(0 raw stations, 0 time/depth entries), which this program did not read. Saving replaces it with "
                  "the survey \"KT\" (2 raw stations, 0 time/depth entries), from \"KT\" (raw stations, settings; "
                  "read from " +
                  elsewhere + ").\n\nDo you want to replace it?");
    EXPECT_EQ(ReadFileBytes(path), others);
}

// The save offered before the next survey writes the last survey's settings
// as they were held, not the live ones: once Data > Save wrote the live ones
// (another survey's name) into a file, that file no longer holds the held
// settings, and the save before the next survey asks before it writes them
// back, naming where they came from.
TEST_F(Document, TheSaveBeforeTheNextSurveyJudgesTheHeldSettingsItWrites)
{
    const std::string elsewhere = SavedElsewhere(files.Path(), calA);

    TOpenDocument d("KT");
    TScriptedUser quiet;
    d.holder.Activate(ItemOf(calA));
    ASSERT_TRUE(d.doc.LoadFromFile(elsewhere));
    const std::string path = files / "KT.qvd";
    // Unasked while the held settings are the live ones, or were written there.
    EXPECT_TRUE(d.doc.JudgeWrite(TSurveyData::EWrite::SaveBeforeNextSurvey, path).question.empty());
    d.settings.GetOptionSettings().SetSurveyName("Well 7");
    d.doc.ReapplySettings();
    ASSERT_TRUE(d.doc.SaveToFile(path));
    ASSERT_EQ(TJson::parse(ReadFileBytes(path)).at("Settings").at("Name"), "Well 7");
    d.settings.GetOptionSettings().SetSurveyName("Next");
    d.doc.ReapplySettings();

    const auto verdict = d.doc.JudgeWrite(TSurveyData::EWrite::SaveBeforeNextSurvey, path);
    EXPECT_NE(verdict.question.find("as the survey \"KT\""), std::string::npos) << verdict.question;
    EXPECT_NE(verdict.question.find("\"KT\" (settings; read from " + elsewhere + ")"), std::string::npos)
        << verdict.question;
    // Data > Save writes the live settings there: nothing else to name.
    EXPECT_TRUE(d.doc.JudgeWrite(TSurveyData::EWrite::OperatorSave, path).question.empty());
    // Written with the held settings once, the file holds them.
    const std::string copy = files / "KT again.qvd";
    ASSERT_TRUE(d.doc.SaveToFile(copy, TSurveyData::EFileSettings::HeldSurvey));
    ASSERT_EQ(TJson::parse(ReadFileBytes(copy)).at("Settings").at("Name"), "KT");
    EXPECT_TRUE(d.doc.JudgeWrite(TSurveyData::EWrite::SaveBeforeNextSurvey, copy).question.empty());
}
