#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileError.h"
#include "tests/support/TempDir.h"

namespace {

using EParse = TSurveyFile::EParse;

TEST(SurveyFile, RefusesWhatTheReadersCannotTake)
{
    struct Case {
        const char* text;
        EParse result;
        const char* saying;  // part of the message
    } const cases[] = {
        {"", EParse::NotJson, "not valid JSON (parse error at line 1, column 1"},
        {R"({"Raw Stations": [)", EParse::NotJson, "not valid JSON"},
        {R"({"Raw Stations": []} trailing)", EParse::NotJson, "not valid JSON"},
        {R"({"Raw Stations": [{"Raw Accel": [1E400]}]})", EParse::NotJson, "not valid JSON (number overflow"},
        {"[1, 2]", EParse::WrongShape, "The file holds a list where an object is expected."},
        {R"("text")", EParse::WrongShape, "The file holds a text where an object is expected."},
        {R"({"Raw Stations": {}})", EParse::WrongShape, R"("Raw Stations" is an object where a list of stations)"},
        {R"({"Raw Stations": [{"Depth": "1"}, 7]})", EParse::WrongShape,
         R"("Raw Stations", element 2 is a number where an object is expected.)"},
        {R"({"Raw Stations": [{"Depth": 12.5}]})", EParse::WrongShape,
         R"("Raw Stations", element 1, "Depth" is a number where a text is expected.)"},
        {R"({"Raw Stations": [{"Raw Accel": "0.5"}]})", EParse::WrongShape,
         R"("Raw Accel" is a text where a list of numbers is expected.)"},
        {R"({"Raw Stations": [{"Raw Gyro": [1, "2", 3]}]})", EParse::WrongShape,
         R"("Raw Gyro", element 2 is a text where a number is expected.)"},
        {R"({"Survey Logs": []})", EParse::WrongShape, R"("Survey Logs" is a list where an object)"},
        {R"({"Survey Logs": {"Well": "x"}})", EParse::WrongShape, R"("Survey Logs", "Well" is a text)"},
        {R"({"Survey Logs": {"Well": {"Selected Stations": {}}}})", EParse::WrongShape,
         R"("Selected Stations" is an object where a list of stations)"},
        {R"({"Survey Logs": {"Well": {"Selected Stations": [{"Comment": null}]}}})", EParse::WrongShape,
         R"("Well", "Selected Stations", element 1, "Comment" is null where a text is expected.)"},
        {R"({"Survey Logs": {"Well": {"Tie In Station": "0"}}})", EParse::WrongShape,
         R"("Tie In Station" is a text where an object)"},
        {R"({"Survey Logs": {"Well": {"Min Distance Thresholds": {"Total Distance": 5}}}})", EParse::WrongShape,
         R"("Total Distance" is a number)"},
        {R"({"Survey Logs": {"Well": {"Hole Radius": [0.1]}}})", EParse::WrongShape, R"("Hole Radius" is a list)"},
        {R"({"Memory Stations": {}})", EParse::WrongShape, "a list of time/depth entries is expected"},
        {R"({"Memory Stations": [{"Timestamp": 1700000000}]})", EParse::WrongShape,
         R"("Memory Stations", element 1, "Timestamp" is a number)"},
        {R"({"Memory Stations": [{"Raw Accel": [1, 2, 3]}]})", EParse::WrongShape, R"("Raw Accel" is a list)"},
        {R"({"Settings": {"Latitude": 0.9}})", EParse::WrongShape, R"("Settings", "Latitude" is a number)"},
        {R"({"Survey Parameters": []})", EParse::WrongShape, R"("Survey Parameters" is a list)"},
        {R"({"Calibration": {"Data": true}})", EParse::WrongShape, R"("Calibration", "Data" is true or false)"},
        // Texts the number readers would take as 0.
        {R"({"Raw Stations": [{"Depth": "100"}, {"Depth": "NaN"}]})", EParse::WrongShape,
         R"("Raw Stations", element 2, "Depth" is "NaN" where a number is expected.)"},
        {R"({"Raw Stations": [{"Temperature": " -inf"}]})", EParse::WrongShape, R"("Temperature" is " -inf" where)"},
        {R"({"Survey Logs": {"Well": {"Selected Stations": [{"Azimuth": "Infinity"}]}}})", EParse::WrongShape,
         R"("Well", "Selected Stations", element 1, "Azimuth" is "Infinity" where a number is expected.)"},
        {R"({"Survey Logs": {"Well": {"Tie In Station": {"Inclination": "nan"}}}})", EParse::WrongShape,
         R"("Tie In Station", "Inclination" is "nan")"},
        {R"({"Memory Stations": [{"Depth": "+INF"}]})", EParse::WrongShape,
         R"("Memory Stations", element 1, "Depth" is "+INF")"},
    };
    for (const auto& c : cases) {
        TJson document;
        std::string error;
        EXPECT_EQ(TSurveyFile::Parse(c.text, document, error), c.result) << c.text;
        EXPECT_NE(error.find(c.saying), std::string::npos) << c.text << "\n  said: " << error;
    }
}

TEST(SurveyFile, AcceptsWhatTheWritersWrite)
{
    const char* const accepted[] = {
        "{}",
        R"({"Raw Stations": [], "Survey Logs": {}, "Memory Stations": [], "Settings": {}, "Calibration": {}})",
        R"({"Raw Stations": [{"Depth": "1", "Raw Accel": [0.5, 0.5, 0.7], "Raw Gyro": [1e-5, 0, null]}]})",
        R"({"Survey Logs": {"Well": {"Selected Stations": [{"Raw Gyro": [0, 0, 0]}], "Tie In Station": {},
            "Min Distance Thresholds": {"Total Distance": "5"}, "Survey Name": "Well"}}})",
        // A comment, or a survey's name, may say anything.
        R"({"Raw Stations": [{"Comment": "NaN"}], "Survey Logs": {"Well": {"Tie In Station": {"SurveyName": "Inf",
            "Comment": "nan"}, "Selected Stations": [{"Comment": "inf", "Depth": "infill 3"}]}}})",
        // The time/depth log file's members and members of later versions.
        R"({"Memory Stations": [], "Orientation": "Vertical", "Name": "W", "Extra": {"a": [1, true]}})",
    };
    for (const char* text : accepted) {
        TJson document;
        std::string error;
        EXPECT_EQ(TSurveyFile::Parse(text, document, error), EParse::Done) << text << "\n  said: " << error;
        EXPECT_TRUE(error.empty());
    }
}

TEST(SurveyFile, EncodingsOfTheText)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } const cases[] = {
        {"UTF-8 as is", "{\"C\":\"\xC2\xB0\"}", "{\"C\":\"\xC2\xB0\"}"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF{}", "{}"},
        {"UTF-16 little-endian", std::string("\xFF\xFE{\0\xE9\0}\0", 8), "{\xC3\xA9}"},
        {"UTF-16 big-endian, a pair", std::string("\xFE\xFF\0{\xD8\x3D\xDE\x00\0}", 10), "{\xF0\x9F\x98\x80}"},
        {"UTF-16, a lone half", std::string("\xFF\xFE\x00\xDC", 4), "\xEF\xBF\xBD"},
        {"Windows-1252", "{\"\x80 \xB0 \x93\x81\"}", "{\"\xE2\x82\xAC \xC2\xB0 \xE2\x80\x9C\xC2\x81\"}"},
        {"truncated UTF-8 is Windows-1252", "a\xC3", "a\xC3\x83"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSurveyFile::DecodeText(c.bytes), c.text) << c.name;

    TJson document;
    std::string error;
    ASSERT_EQ(TSurveyFile::Parse("{\"Settings\":{\"Name\":\"Puits \xE9t\xE9\"}}", document, error), EParse::Done);
    EXPECT_EQ(document["Settings"]["Name"], "Puits \xC3\xA9t\xC3\xA9");

    // The parse reads every encoding as the decoding does.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"UTF-8", "{\"N\":\"\xC2\xB0\"}"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF{\"N\":\"\xC2\xB0\"}"},
        {"UTF-16 little-endian", std::string("\xFF\xFE{\0\"\0N\0\"\0:\0\"\0\xB0\0\"\0}\0", 20)},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0{\0\"\0N\0\"\0:\0\"\0\xB0\0\"\0}", 20)},
        {"Windows-1252", "{\"N\":\"\xB0\"}"},
    };
    for (const auto& f : files) {
        ASSERT_EQ(TSurveyFile::Parse(f.bytes, document, error), EParse::Done) << f.name << ": " << error;
        EXPECT_EQ(document, TJson::parse(TSurveyFile::DecodeText(f.bytes))) << f.name;
        EXPECT_EQ(document["N"], "\xC2\xB0") << f.name;
    }
}

TEST(SurveyFile, WriteCreatesFoldersAndReplacesOnlyWhenComplete)
{
    TTempDir dir;
    const auto path = dir.Path() / "a" / "b" / "Well.qvd";
    TSurveyFile::Write(path, TJson{{"Raw Stations", TJson::array()}});
    const std::string first = ReadFileBytes(path);
    EXPECT_EQ(first, "{\n  \"Raw Stations\": []\n}");

    bool ran = false;
    TSurveyFile::Write(path, TJson{{"Survey Logs", TJson::object()}}, [&] {
        ran = true;
        // The new text is on disk beside the old file, which is still whole.
        EXPECT_EQ(ReadFileBytes(path), first);
        int beside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
            if (entry.path() != path && ReadFileBytes(entry.path()) == "{\n  \"Survey Logs\": {}\n}")
                ++beside;
        }
        EXPECT_EQ(beside, 1);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(ReadFileBytes(path), "{\n  \"Survey Logs\": {}\n}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

TEST(SurveyFile, WriteFailuresAreThrownAndLeaveTheOldFile)
{
    TTempDir dir;
    WriteFileBytes(dir.Path() / "plain", "not a folder");
    EXPECT_THROW(TSurveyFile::Write(dir.Path() / "plain" / "Well.qvd", TJson::object()), ESurveyFileError);

    // A folder where the file should be: the rename fails, the folder stays.
    std::filesystem::create_directories(dir.Path() / "Well.qvd" / "inside");
    try {
        TSurveyFile::Write(dir.Path() / "Well.qvd", TJson::object());
        ADD_FAILURE() << "no exception";
    } catch (const ESurveyFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Well.qvd"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Well.qvd" / "inside"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);

    EXPECT_THROW(TSurveyFile::ReadBytes(dir.Path() / "missing.qvd"), ESurveyFileError);
    EXPECT_THROW(TSurveyFile::ReadBytes(dir.Path() / "Well.qvd"), ESurveyFileError);
    // A device that never ends, and a pipe nobody writes to, are refused
    // before they are read.
    ASSERT_EQ(mkfifo((dir.Path() / "pipe.qvd").c_str(), 0600), 0);
    for (const std::filesystem::path& device : {std::filesystem::path("/dev/zero"), dir.Path() / "pipe.qvd"}) {
        try {
            TSurveyFile::ReadBytes(device);
            ADD_FAILURE() << "no exception for " << device;
        } catch (const ESurveyFileError& e) {
            EXPECT_NE(std::string(e.what()).find("it is not a file"), std::string::npos) << e.what();
        }
    }
}

// A document written as it is made, its array element by element, has the
// bytes of the same document built whole.
TEST(SurveyFile, StreamedWriteHasTheBytesOfTheWholeDocument)
{
    const TJson station = {{"Station Number", "1"},
                           {"Raw Accel", {1.5, -2, 3e-7}},
                           {"Nested", {{"Empty", TJson::object()}, {"None", TJson::array()}, {"Text", "a\nb \xC2\xB0"}}},
                           {"Bad", "\xFF\xFE"}};
    const TJson rest = {{"Survey Logs", {{"Log 1", {{"Entries", {TJson::object(), {{"A", "1"}}}}}}}},
                        {"Memory Stations", TJson::array()},
                        {"Settings", {{"Name", "Well \"7\""}}}};
    const struct {
        const char* name;
        std::vector<TJson> elements;
        TJson rest;
    } cases[] = {
        {"nothing", {}, TJson::object()},
        {"no elements", {}, rest},
        {"one element", {station}, TJson::object()},
        {"empty element", {TJson::object()}, rest},
        {"several", {station, TJson::object(), station}, rest},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        const auto path = dir.Path() / "Well.qvd";
        TSurveyFile::Write(
            path, "Raw Stations",
            [&](const TSurveyFile::TElementSink& sink) {
                for (const TJson& element : c.elements) sink(element);
            },
            c.rest);
        TJson whole = TJson::object();
        whole["Raw Stations"] = TJson(c.elements);
        for (const auto& [key, value] : c.rest.items()) whole[key] = value;
        EXPECT_EQ(ReadFileBytes(path), TSurveyFile::Text(whole)) << c.name;
    }
}

// A failure while the elements are made leaves the old file whole and no
// temporary file beside it.
TEST(SurveyFile, StreamedWriteThatFailsLeavesTheOldFile)
{
    TTempDir dir;
    const auto path = dir.Path() / "Well.qvd";
    TSurveyFile::Write(path, TJson{{"Raw Stations", TJson::array()}});
    const std::string before = ReadFileBytes(path);
    const auto failing = [](const TSurveyFile::TElementSink& sink) {
        sink(TJson{{"Station Number", "1"}});
        throw std::runtime_error("no more stations");
    };
    EXPECT_THROW(TSurveyFile::Write(path, "Raw Stations", failing, TJson::object()), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
