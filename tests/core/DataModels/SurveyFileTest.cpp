/*
 * Checks how survey files are parsed, decoded, written and read in pieces. The parse of the whole
 * text is pinned first, outcome and message, and then serves as the measure for the streamed
 * reader, which must give the same outcome, words and stations however the text is cut. The
 * StationsBuilt helpers bring both results to one form, because the reader hands over built
 * stations and the parse hands over JSON. The write tests look at real folders during and after a
 * write, so that a failed write is seen to leave the old file whole. Each test makes its own texts
 * and folders and depends on no other.
 */
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/SurveyFileError.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/Stations/DepthKey.h"
#include "tests/support/TempDir.h"

namespace {

using EParse = TSurveyFile::EParse;

// Each text must give its outcome and a message that names the place. Elements are counted from
// one, so in [{"Depth": "1"}, 7] the 7 is element 2. A text that says nan or infinity is refused
// where a number is meant, also with a sign or a leading space, but not in a name: {"Name": "NaN",
// "Latitude": "nan"} is refused for its Latitude.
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
        {R"({"Survey Logs": {"Well": {"Min Distance Thresholds": {"East West": "1", "Total Distance": "NaN"}}}})",
         EParse::WrongShape,
         R"("Survey Logs", "Well", "Min Distance Thresholds", "Total Distance" is "NaN" where a number is expected.)"},
        {R"({"Survey Logs": {"Well": {"Max Distance Thresholds": {"True Depth": "-inf"}}}})", EParse::WrongShape,
         R"("Max Distance Thresholds", "True Depth" is "-inf" where)"},
        {R"({"Survey Logs": {"Well": {"Survey Name": "NaN", "Vertical Section Plane": "inf"}}})", EParse::WrongShape,
         R"("Survey Logs", "Well", "Vertical Section Plane" is "inf" where a number is expected.)"},
        {R"({"Settings": {"Name": "NaN", "Latitude": "nan"}})", EParse::WrongShape,
         R"("Settings", "Latitude" is "nan" where a number is expected.)"},
        {R"({"Survey Parameters": {"Latitude": " Infinity"}})", EParse::WrongShape,
         R"("Survey Parameters", "Latitude" is " Infinity" where)"},
    };
    // The document and the error are made anew for each text, so a message left by an earlier case
    // cannot satisfy the next one.
    for (const auto& c : cases) {
        TJson document;
        std::string error;
        EXPECT_EQ(TSurveyFile::Parse(c.text, document, error), c.result) << c.text;
        // Only a part of the message is looked for, so the wording around it may change without
        // breaking the case. The text and what was said are printed on failure, as the table gives
        // its cases no names.
        EXPECT_NE(error.find(c.saying), std::string::npos) << c.text << "\n  said: " << error;
    }
}

// The counterpart of the refusals: a check made stricter shows up here when it begins to refuse
// files that must load.
TEST(SurveyFile, AcceptsWhatTheWritersWrite)
{
    // These texts sit close to the refused ones. A null is taken inside a list of numbers, "infill
    // 3" is taken as a Depth although it begins like an infinity, and members with unknown names
    // are passed over whatever their type.
    const char* const accepted[] = {
        "{}",
        R"({"Raw Stations": [], "Survey Logs": {}, "Memory Stations": [], "Settings": {}, "Calibration": {}})",
        R"({"Raw Stations": [{"Depth": "1", "Raw Accel": [0.5, 0.5, 0.7], "Raw Gyro": [1e-5, 0, null]}]})",
        R"({"Survey Logs": {"Well": {"Selected Stations": [{"Raw Gyro": [0, 0, 0]}], "Tie In Station": {},
            "Min Distance Thresholds": {"Total Distance": "5"}, "Survey Name": "Well"}}})",
        // A comment, or a survey's name, may say anything.
        R"({"Raw Stations": [{"Comment": "NaN"}], "Survey Logs": {"Well": {"Tie In Station": {"SurveyName": "Inf",
            "Comment": "nan"}, "Selected Stations": [{"Comment": "inf", "Depth": "infill 3"}]}}})",
        // Only numbers' texts must be finite numbers.
        R"({"Settings": {"Name": "NaN", "Latitude": "0.9"}, "Calibration": {"Data": "inf"},
            "Survey Logs": {"NaN": {"Survey Name": "Inf", "Vertical Section Plane": "1.5"}}})",
        // The time/depth log file's members and members of later versions.
        R"({"Memory Stations": [], "Orientation": "Vertical", "Name": "W", "Extra": {"a": [1, true]}})",
    };
    for (const char* text : accepted) {
        TJson document;
        std::string error;
        EXPECT_EQ(TSurveyFile::Parse(text, document, error), EParse::Done) << text << "\n  said: " << error;
        // A caller may tell success by the empty message, so Done must come without any words.
        EXPECT_TRUE(error.empty());
    }
}

// DecodeText turns the bytes of a file into UTF-8. A byte order mark decides first and is dropped
// from the result; without one, bytes that are valid UTF-8 stay as they are, and other bytes are
// read as Windows-1252.
TEST(SurveyFile, EncodingsOfTheText)
{
    // The UTF-16 bytes are given with their length because they hold zero bytes, at which a plain
    // C string would end. The pair D83D DE00 becomes the single character U+1F600, four bytes in
    // UTF-8, while the lone half DC00 becomes the replacement character U+FFFD. In Windows-1252
    // the byte 80 is the euro sign, and 81, which has no character there, becomes U+0081.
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
    // The byte E9 begins a longer sequence in UTF-8, but the t after it cannot continue one, so
    // the whole text falls back to Windows-1252 and each E9 becomes C3 A9.
    ASSERT_EQ(TSurveyFile::Parse("{\"Settings\":{\"Name\":\"Puits \xE9t\xE9\"}}", document, error), EParse::Done);
    EXPECT_EQ(document["Settings"]["Name"], "Puits \xC3\xA9t\xC3\xA9");

    // The parse reads every encoding as the decoding does.
    const struct {
        // The same small document in five encodings. The UTF-16 forms are 20 bytes long: two for
        // the mark and two for each of the nine characters.
        const char* name;
        std::string bytes;
    } files[] = {
        {"UTF-8", "{\"N\":\"\xC2\xB0\"}"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF{\"N\":\"\xC2\xB0\"}"},
        {"UTF-16 little-endian", std::string("\xFF\xFE{\0\"\0N\0\"\0:\0\"\0\xB0\0\"\0}\0", 20)},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0{\0\"\0N\0\"\0:\0\"\0\xB0\0\"\0}", 20)},
        {"Windows-1252", "{\"N\":\"\xB0\"}"},
    };
    // The document still holds the Settings of the parse above when the loop begins, so the first
    // comparison also shows that a parse replaces what the document held and does not add to it.
    for (const auto& f : files) {
        ASSERT_EQ(TSurveyFile::Parse(f.bytes, document, error), EParse::Done) << f.name << ": " << error;
        EXPECT_EQ(document, TJson::parse(TSurveyFile::DecodeText(f.bytes))) << f.name;
        // Pins the value itself. The comparison above would also pass if the parse and the
        // decoding were wrong in the same way.
        EXPECT_EQ(document["N"], "\xC2\xB0") << f.name;
    }
}

// Follows one file through its first write and its replacement. The callback given to Write runs
// between the two steps of the replacement, when the new text is complete but the old file has not
// yet given way.
TEST(SurveyFile, WriteCreatesFoldersAndReplacesOnlyWhenComplete)
{
    TTempDir dir;
    // Neither folder exists yet, so the first write has to make both of them.
    const auto path = dir.Path() / "a" / "b" / "Well.qvd";
    TSurveyFile::Write(path, TJson{{"Raw Stations", TJson::array()}});
    const std::string first = ReadFileBytes(path);
    // The form on disk is an indent of two spaces, an empty list as [] and no line break at the
    // end.
    EXPECT_EQ(first, "{\n  \"Raw Stations\": []\n}");

    // Set inside the callback and checked after the write. Without it, a Write that never called
    // the callback would skip the checks in there and still pass.
    bool ran = false;
    TSurveyFile::Write(path, TJson{{"Survey Logs", TJson::object()}}, [&] {
        ran = true;
        // The new text is on disk beside the old file, which is still whole.
        EXPECT_EQ(ReadFileBytes(path), first);
        // Counts by content and not by name, so the test does not depend on what the temporary
        // file is called. It must lie in the same folder as the target, since no other folder is
        // searched.
        int beside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
            if (entry.path() != path && ReadFileBytes(entry.path()) == "{\n  \"Survey Logs\": {}\n}")
                ++beside;
        }
        EXPECT_EQ(beside, 1);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(ReadFileBytes(path), "{\n  \"Survey Logs\": {}\n}");
    // The empty braces stand for the end iterator, so the distance is the number of entries in the
    // folder. One entry means that the temporary file became the survey file and no copy stayed
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
}

// Covers writes that fail at different steps, then reads of things that are not readable files.
// Each must end in ESurveyFileError, the type by which callers tell a file problem from other
// failures.
TEST(SurveyFile, WriteFailuresAreThrownAndLeaveTheOldFile)
{
    TTempDir dir;
    // A plain file stands where the path needs a folder, so this write fails before there is any
    // place for a temporary file.
    WriteFileBytes(dir.Path() / "plain", "not a folder");
    EXPECT_THROW(TSurveyFile::Write(dir.Path() / "plain" / "Well.qvd", TJson::object()), ESurveyFileError);

    // A folder where the file should be: the rename fails, the folder stays.
    std::filesystem::create_directories(dir.Path() / "Well.qvd" / "inside");
    // Caught by hand and not with EXPECT_THROW, because the message is checked too: it has to name
    // the file concerned. ADD_FAILURE is reached only when Write returns without throwing.
    try {
        TSurveyFile::Write(dir.Path() / "Well.qvd", TJson::object());
        ADD_FAILURE() << "no exception";
    } catch (const ESurveyFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Well.qvd"), std::string::npos) << e.what();
    }
    // The folder is not empty, so finding its inner folder shows that the failed write did not
    // clear it away to make room.
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Well.qvd" / "inside"));
    // The two entries are "plain" and the folder "Well.qvd". A temporary file left by the failed
    // rename would make a third.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);

    EXPECT_THROW(TSurveyFile::ReadBytes(dir.Path() / "missing.qvd"), ESurveyFileError);
    // The path exists but is a folder, so being there is not enough for a read.
    EXPECT_THROW(TSurveyFile::ReadBytes(dir.Path() / "Well.qvd"), ESurveyFileError);
    // A device that never ends, and a pipe nobody writes to, are refused
    // before they are read.
    ASSERT_EQ(mkfifo((dir.Path() / "pipe.qvd").c_str(), 0600), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing, so the kind of
    // file has to be judged before the open. If that check is lost, this test hangs on the pipe
    // instead of failing. The pipe is made with mode 0600, so its owner is not refused for lack of
    // permission.
    for (const std::filesystem::path& device : {std::filesystem::path("/dev/zero"), dir.Path() / "pipe.qvd"}) {
        try {
            TSurveyFile::ReadBytes(device);
            ADD_FAILURE() << "no exception for " << device;
        } catch (const ESurveyFileError& e) {
            // The words matter here: another error, such as a failed read, would also be an
            // ESurveyFileError but would not show that the kind of file was looked at.
            EXPECT_NE(std::string(e.what()).find("it is not a file"), std::string::npos) << e.what();
        }
    }
}

// A document written as it is made, its array element by element, has the
// bytes of the same document built whole.
TEST(SurveyFile, StreamedWriteHasTheBytesOfTheWholeDocument)
{
    // An element with the values that are easy to write differently in two places: fractions, a
    // negative and a very small number, empty members deeper down, and a line break that needs an
    // escape. "Bad" is not valid UTF-8, so both ways of writing must also cope with such bytes,
    // and do so alike.
    const TJson station = {{"Station Number", "1"},
                           {"Raw Accel", {1.5, -2, 3e-7}},
                           {"Nested", {{"Empty", TJson::object()}, {"None", TJson::array()}, {"Text", "a\nb \xC2\xB0"}}},
                           {"Bad", "\xFF\xFE"}};
    // The members that follow the streamed array, with a nested list, an empty list and quotes
    // inside a text.
    const TJson rest = {{"Survey Logs", {{"Log 1", {{"Entries", {TJson::object(), {{"A", "1"}}}}}}}},
                        {"Memory Stations", TJson::array()},
                        {"Settings", {{"Name", "Well \"7\""}}}};
    const struct {
        const char* name;
        // Handed to the sink one at a time. When it is empty the sink is never called, yet the
        // file must still hold "Raw Stations" with an empty list.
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
        // All cases write to the same path, so every write after the first also replaces an
        // existing file.
        const auto path = dir.Path() / "Well.qvd";
        TSurveyFile::Write(
            path, "Raw Stations",
            [&](const TSurveyFile::TElementSink& sink) {
                // Write calls this function and passes it the sink; each call of the sink adds one
                // element, in the order of the calls.
                for (const TJson& element : c.elements) sink(element);
            },
            c.rest);
        // The expected document takes the array first and then the members of rest, in the order
        // in which Write is given them. An empty vector becomes an empty list here and not null,
        // which is what the two cases without elements rely on.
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
    // Hands over one element before it throws, so the failure comes after the writing of the list
    // has begun and not before there is anything to clean up.
    const auto failing = [](const TSurveyFile::TElementSink& sink) {
        sink(TJson{{"Station Number", "1"}});
        throw std::runtime_error("no more stations");
    };
    // The exception of the producer has to reach the caller of Write, who would otherwise take the
    // save as done.
    EXPECT_THROW(TSurveyFile::Write(path, "Raw Stations", failing, TJson::object()), std::runtime_error);
    EXPECT_EQ(ReadFileBytes(path), before);
    // The old file is the one entry left, so the partly written text has been removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// What the readers take of a document: its stations as the stations they
// build, written out again, the rest as it stands.
TJson StationsBuilt(TJson document)
{
    // A document that is not an object has no stations to rebuild and is returned as it came.
    if (!document.is_object()) return document;
    // The cast takes away the const that JsonFindMember adds. It is allowed because the document
    // is this function's own copy and not const, so the caller's document is not changed either.
    if (TJson* raw = const_cast<TJson*>(JsonFindMember("Raw Stations", &document)); raw && raw->is_array())
        for (TJson& element : *raw) {
            // Building the station and writing it out again drops or reshapes whatever the station
            // class does not keep as it was. The streamed reader's stations go through the same
            // WriteJson, so the two sides differ only if the stations do.
            TJson built = TJson::object();
            TRawStation(element, JsonReadInt("Station Number", &element)).WriteJson(built);
            // Replaced only now, because the constructor and the station number above still read
            // the old element.
            element = built;
        }
    if (TJson* logs = const_cast<TJson*>(JsonFindMember("Survey Logs", &document)); logs && logs->is_object())
        for (auto& [name, log] : logs->items()) {
            TJson* list = const_cast<TJson*>(JsonFindMember("Selected Stations", &log));
            // A log without a list of stations stays as it is; adding an empty list would make it
            // differ from the other side.
            if (!list || !list->is_array()) continue;
            for (TJson& element : *list) {
                TJson built = TJson::object();
                // A log station also takes the name of its survey, its number and a key made from
                // its depth, so these are read from the element before it is replaced.
                TSurveyLogStation(element, name, JsonReadInt("Station Number", &element),
                                  static_cast<std::uint32_t>(DepthKey(JsonReadDouble("Depth", &element))))
                    .WriteJson(built);
                element = built;
            }
        }
    return document;
}

// The same of a file read in pieces: its stations read apart put back.
TJson StationsBuilt(const TSurveyFileContents& contents)
{
    // The rest is everything but the stations that were read apart, and the stations are put back
    // into a copy of it.
    TJson document = contents.rest;
    if (contents.rawStations) {
        // An empty list brings no station to append, so it compares equal only if the rest already
        // holds an empty list at this place. If the member were missing, the access would create a
        // null here and the comparison would fail.
        TJson& list = document["Raw Stations"];
        for (const auto& block : *contents.rawStations)
            for (const auto& [place, station] : block) {
                TJson built = TJson::object();
                station.WriteJson(built);
                list.push_back(built);
            }
    }
    for (const auto& [name, blocks] : contents.logStations) {
        TJson& log = document["Survey Logs"][name];
        // Stations are put back only where the rest still has a list for them. If the rest does
        // not know the log at all, the access above has just added a null under its name, and the
        // comparison with the whole parse fails on it.
        if (!log.is_object() || !log.contains("Selected Stations")) continue;
        for (const auto& block : blocks)
            for (const auto& [place, station] : block) {
                TJson built = TJson::object();
                station.WriteJson(built);
                log["Selected Stations"].push_back(built);
            }
    }
    return document;
}

// Station 7, for example, has the Depth "107" and the Comment no. "7", whose escaped quotes must
// not be taken for the end of the text by a reader that looks for the end of an element. With
// `wrong`, a second element follows the station, whose Depth is a number where a text is expected.
std::string StationText(int n, bool wrong = false)
{
    const std::string number = std::to_string(n);
    return "{\"Depth\": \"" + std::to_string(100 + n) + "\", \"Station Number\": \"" + number +
           "\", \"Raw Accel\": [0.5, -0.5, 0.7], \"Comment\": \"no. \\\"" + number + "\\\"\"}" +
           (wrong ? ", {\"Depth\": 5}" : "");
}

// A list of `count` stations; the default -1 matches no n, so nothing in it is wrong. The wrong
// element is an extra one after station wrongAt: Stations(3, 1) has four elements, and the third
// is the one refused.
std::string Stations(int count, int wrongAt = -1)
{
    std::string list;
    for (int n = 0; n < count; ++n) list += (n ? ", " : "") + StationText(n, n == wrongAt);
    return "[" + list + "]";
}

// The cases of the streamed read: every text is taken or refused as the
// parse of the whole text takes or refuses it, in its words, and what is
// taken is the same, whatever the pieces the text comes in.
TEST(SurveyFile, ReadInPiecesTakesAndRefusesAsTheWholeParse)
{
    const std::string two = Stations(2);
    // The name of the first log holds escaped quotes, and the second log has an empty list, so the
    // reader must keep names and stations together across several logs.
    const std::string logs = R"("Survey Logs": {"Well \"7\"": {"Selected Stations": )" + two +
                             R"(, "Tie In Station": {"Depth": "1"}, "Survey Name": "W"}, "Offset": {"Selected Stations": [], "Hole Radius": "0.1"}})";
    const std::string document =
        R"({"Raw Stations": )" + two + ", " + logs +
        R"(, "Memory Stations": [{"Depth": "3"}], "Settings": {"Name": "W"}, "Calibration": {"Data": "NULL"}})";
    struct Case {
        std::string text;
        EParse outcome;
    };
    // Short names for the table. Refused is WrongShape: the text is valid JSON, but not a survey
    // document.
    const EParse Taken = EParse::Done, Refused = EParse::WrongShape, NotJson = EParse::NotJson;
    const std::vector<Case> cases = {
        {"{}", Taken},
        {" \t\r\n{ } \n", Taken},
        {document, Taken},
        {"\xEF\xBB\xBF" + document, Taken},
        {R"({"Raw Stations" : [ ] , "Survey Logs" : { "A" : { "Selected Stations" : [ ] } } })", Taken},
        {R"({"Raw Stations": )" + Stations(600) + "}", Taken},
        {R"({"Survey Logs": {"A": {"Selected Stations": )" + Stations(260) + R"(}, "B": {"Selected Stations": )" +
             Stations(5) + "}}}",
         Taken},
        // Member names written with escapes name the same members.
        {R"({"Raw\u0020Stations": )" + two + R"(, "Survey\u0020Logs": {"A\u00e9": {"Selected\u0020Stations": )" +
             two + "}}}",
         Taken},
        // A member named twice: the later value counts.
        {R"({"Raw Stations": [{"Depth": 1}], "Raw Stations": )" + two + "}", Taken},
        {R"({"Survey Logs": {"A": {"Selected Stations": [7]}}, "Survey Logs": {"A": {"Hole Radius": "1"}}})", Taken},
        {R"({"Survey Logs": {"A": {"Selected Stations": [7], "Selected Stations": )" + two + "}}}", Taken},
        {R"({"Survey Logs": {"A": {"Selected Stations": [7]}, "A": {"Selected Stations": )" + two + "}}}", Taken},
        // Lists elsewhere are the rest's.
        {R"({"Other": {"Raw Stations": [1], "Selected Stations": [2]}, "Survey Logs": {"A": {"Survey Name": "A"}}})",
         Taken},
        {R"({"Survey Logs": {"A": {"Other": {"Selected Stations": [3]}}}})", Refused},
        // Windows-1252 and UTF-16 texts, decoded whole.
        {R"({"Raw Stations": [{"Comment": "30)" "\xB0" R"("}]})", Taken},
        {std::string("\xFF\xFE{\0}\0", 6), Taken},
        // Refused: a member of the wrong type, the first in the order of the text.
        {R"({"Raw Stations": )" + Stations(600, 550) + "}", Refused},
        {R"({"Settings": {"Name": 7}, "Raw Stations": )" + Stations(3, 1) + "}", Refused},
        {R"({"Raw Stations": )" + Stations(3, 1) + R"(, "Settings": {"Name": 7}})", Refused},
        {R"({"Survey Logs": {"A": {"Hole Radius": 1, "Selected Stations": )" + Stations(3, 0) + "}}}", Refused},
        {R"({"Survey Logs": {"A": {"Selected Stations": )" + Stations(3, 0) + R"(, "Hole Radius": 1}}})", Refused},
        {R"({"Survey Logs": {"W\"7": {"Selected Stations": [{"Depth": "1"}, {"Azimuth": "inf"}]}}})", Refused},
        {R"({"Raw Stations": [1, "a", null, [], true]})", Refused},
        {R"({"Raw Stations": )" + two + R"(, "Raw Stations": 5})", Refused},
        {R"({"Raw Stations": [{"Depth": 1}], "Raw Stations": [{"Depth": "1"}, {"Depth": 2}]})", Refused},
        {R"({"Survey Logs": {"A": []}})", Refused},
        {R"({"Survey Logs": [{"Selected Stations": []}]})", Refused},
        {R"({"Survey Logs": {"A": {"Selected Stations": {}}}})", Refused},
        // No JSON.
        {"", NotJson},
        {"  ", NotJson},
        {"{} x", NotJson},
        {R"({"Raw Stations": []} [])", NotJson},
        {R"({"Raw Stations": [{"Depth": "1"} {"Depth": "2"}]})", NotJson},
        {R"({"Raw Stations": [{"Depth": "1"},]})", NotJson},
        {R"({"Raw Stations": [, {"Depth": "1"}]})", NotJson},
        {R"({"Raw Stations": [,]})", NotJson},
        {R"({"Raw Stations": [{"Depth": "1"]})", NotJson},
        {R"({"Raw Stations": [{"Depth": "1}]})", NotJson},
        {R"({"Raw Stations": [{"Raw Accel": [1E400]}]})", NotJson},
        {R"({"Raw Stations": [{"Comment": "\q"}]})", NotJson},
        {"{\"Raw Stations\": [{\"Comment\": \"a\nb\"}]}", NotJson},
        {R"({"Raw Stations": [{"Depth": "1"}] "Survey Logs": {}})", NotJson},
        {R"({"Raw Stations": [{"Depth": "1"}])", NotJson},
        {R"({"Raw Stations" [{"Depth": "1"}]})", NotJson},
        {R"({Raw Stations: []})", NotJson},
        {R"({"Raw\uZZZZ": []})", NotJson},
        {R"({"Raw Stations": )" + Stations(600) + R"(, "Settings": {"Name": "W"}, "Survey Logs": 7)", NotJson},
        // JSON, but no object.
        {"[1]", Refused},
        {"5", Refused},
        {"null", Refused},
        {R"("text")", Refused},
    };
    // And the document cut short after each of its characters.
    std::vector<std::string> texts;
    // Pins what the whole parse says of each case. The loops below only compare the two ways of
    // reading, so a mistake made by both would pass unseen without this.
    for (const Case& c : cases) {
        TJson whole;
        std::string error;
        EXPECT_EQ(TSurveyFile::Parse(c.text, whole, error), c.outcome) << c.text << "\n  said: " << error;
        texts.push_back(c.text);
    }
    // Takes every beginning of the document from the empty text up to all but its last character;
    // the complete document is already among the cases.
    for (std::size_t size = 0; size < document.size(); ++size) texts.push_back(document.substr(0, size));

    for (const std::string& text : texts) {
        TJson whole;
        std::string expectedError;
        const EParse expected = TSurveyFile::Parse(text, whole, expectedError);
        // With pieces of one byte there is a cut inside every name, escape and number, and inside
        // the byte order mark. Pieces of 7 cut at shifting places, and PieceBytes lets short texts
        // come in one piece.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, TSurveyFile::PieceBytes}) {
            SCOPED_TRACE(text + "\n  in pieces of " + std::to_string(piece));
            TSurveyFileContents contents;
            std::string error;
            ASSERT_EQ(TSurveyFileReader::Read(text, contents, error, nullptr, piece), expected);
            // The messages must be the same word for word, places and positions included, so a
            // reader that counts anew in each piece is found out.
            EXPECT_EQ(error, expectedError);
            // The contents are compared only after Done; what a refused read leaves in them is not
            // laid down here.
            if (expected == EParse::Done) {
                EXPECT_EQ(StationsBuilt(contents), StationsBuilt(whole));
            }
        }
    }

    // The same from a file, whose encoding is looked at in its first piece.
    TTempDir dir;
    // Only the cases of the table are read from a file, not the beginnings of the document, and in
    // pieces of the size ReadFile uses by itself.
    for (const Case& c : cases) {
        const std::string& text = c.text;
        SCOPED_TRACE(text);
        WriteFileBytes(dir.Path() / "Well.qvd", text);
        TJson whole;
        std::string expectedError;
        const EParse expected = TSurveyFile::Parse(text, whole, expectedError);
        TSurveyFileContents contents;
        std::string error;
        ASSERT_EQ(TSurveyFileReader::ReadFile(dir.Path() / "Well.qvd", contents, error), expected);
        EXPECT_EQ(error, expectedError);
        if (expected == EParse::Done) {
                EXPECT_EQ(StationsBuilt(contents), StationsBuilt(whole));
            }
    }
}

// Lists nested `levels` deep.
std::string NestedLists(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The refusal has to come from counting the levels. Code that calls itself once for each level
// could use up the stack on the deepest texts here before it reported anything.
TEST(SurveyFile, RefusesNestingPastTheBoundNamingThePlace)
{
    // The bound counts the outermost object as a level: {"Extra": ...} around 63 lists makes 64
    // and is taken, around 64 lists it makes 65 and is refused.
    constexpr std::size_t Max = TSurveyFile::MaxDepth;
    // As deep as a crafted file of 200 KB goes.
    const std::string deep = NestedLists(100000);
    // The same depth made of objects: two levels of it would read {"a":{"a":1}}. The place in the
    // message is then told by names and not by element numbers.
    std::string deepObjects;
    for (int i = 0; i < 100000; ++i) deepObjects += R"({"a":)";
    deepObjects += "1" + std::string(100000, '}');
    // The 64 is written out here, while the texts are built from MaxDepth, so a change of the
    // bound needs a change of this message too.
    const std::string tooDeep = " holds lists or objects nested more than 64 levels deep.";
    struct Case {
        std::string text;
        EParse outcome;
        std::string saying;  // the whole message
    };
    // Builds the whole expected message around a place. The places below stop after five steps,
    // however deep the text goes, so the message stays short.
    const auto refused = [&](const std::string& place) {
        return "The survey file cannot be read: " + place + tooDeep;
    };
    // For the stations the levels above them count as well. In "Raw Stations" the object, the list
    // and the station make 3, so 61 lists reach 64 and are refused merely as a wrong type, and 62
    // pass the bound. In a log's list 5 levels come first, so the same step lies between 59 and
    // 60.
    const std::vector<Case> cases = {
        // At the bound a member nobody reads is taken; one level more is not.
        {R"({"Extra": )" + NestedLists(Max - 1) + "}", EParse::Done, ""},
        {R"({"Extra": )" + NestedLists(Max) + "}", EParse::WrongShape,
         refused(R"("Extra", element 1, element 1, element 1, element 1)")},
        {deep, EParse::WrongShape, refused("element 1, element 1, element 1, element 1, element 1")},
        {R"({"Settings": {"Latitude": )" + deep + "}}", EParse::WrongShape,
         refused(R"("Settings", "Latitude", element 1, element 1, element 1)")},
        {R"({"Raw Stations": [{"Depth": "1"}, {"Extra": )" + deep + "}]}", EParse::WrongShape,
         refused(R"("Raw Stations", element 2, "Extra", element 1, element 1)")},
        {R"({"Raw Stations": [{"Raw Accel": )" + deep + "}]}", EParse::WrongShape,
         refused(R"("Raw Stations", element 1, "Raw Accel", element 1, element 1)")},
        {R"({"Survey Logs": {"W": {"Tie In Station": {"Depth": )" + deep + "}}}}", EParse::WrongShape,
         refused(R"("Survey Logs", "W", "Tie In Station", "Depth", element 1)")},
        {R"({"Survey Logs": {"W": {"Selected Stations": [{"Depth": "1"}, {"Raw Gyro": )" + deep + "}]}}}",
         EParse::WrongShape, refused(R"("Survey Logs", "W", "Selected Stations", element 2, "Raw Gyro")")},
        {R"({"Calibration": )" + deepObjects + "}", EParse::WrongShape,
         refused(R"("Calibration", "a", "a", "a", "a")")},
        {R"({"Memory Stations": )" + deep + "}", EParse::WrongShape,
         refused(R"("Memory Stations", element 1, element 1, element 1, element 1)")},
        // Stations are read apart: their bound counts from where they stand.
        {R"({"Raw Stations": [{"X": )" + NestedLists(Max - 3) + "}]}", EParse::WrongShape,
         R"(The survey file cannot be read: "Raw Stations", element 1, "X" is a list where a text is expected.)"},
        {R"({"Raw Stations": [{"X": )" + NestedLists(Max - 2) + "}]}", EParse::WrongShape,
         refused(R"("Raw Stations", element 1, "X", element 1, element 1)")},
        {R"({"Survey Logs": {"W": {"Selected Stations": [{"X": )" + NestedLists(Max - 5) + "}]}}}", EParse::WrongShape,
         R"(The survey file cannot be read: "Survey Logs", "W", "Selected Stations", element 1, "X" is a list where a text is expected.)"},
        {R"({"Survey Logs": {"W": {"Selected Stations": [{"X": )" + NestedLists(Max - 4) + "}]}}}", EParse::WrongShape,
         refused(R"("Survey Logs", "W", "Selected Stations", element 1, "X")")},
        // Syntax errors before the nesting passes the bound are told as before.
        {R"({"Settings": x, "Extra": )" + deep + "}", EParse::NotJson, ""},
    };
    TTempDir dir;
    for (const Case& c : cases) {
        // Cut to 120 characters, because the deepest texts run to hundreds of thousands and would
        // drown the report.
        SCOPED_TRACE(c.text.substr(0, 120));
        TJson document;
        std::string error;
        ASSERT_EQ(TSurveyFile::Parse(c.text, document, error), c.outcome) << error;
        // The table leaves the message of the syntax error empty, so only its general part is
        // checked; all other messages are compared whole.
        if (c.outcome == EParse::NotJson) EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
        else EXPECT_EQ(error, c.saying);
        for (const std::size_t piece : {std::size_t{7}, TSurveyFile::PieceBytes}) {
            TSurveyFileContents contents;
            std::string inPieces;
            EXPECT_EQ(TSurveyFileReader::Read(c.text, contents, inPieces, nullptr, piece), c.outcome);
            // Compared with the message of the whole parse and not with the table, so the syntax
            // error too must be told in the same words, position included.
            EXPECT_EQ(inPieces, error);
        }
        WriteFileBytes(dir.Path() / "Deep.qvd", c.text);
        TSurveyFileContents contents;
        std::string fromFile;
        EXPECT_EQ(TSurveyFileReader::ReadFile(dir.Path() / "Deep.qvd", contents, fromFile), c.outcome);
        EXPECT_EQ(fromFile, error);
    }
}

}  // namespace
