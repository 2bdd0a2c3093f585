/*
 * Checks that the two ways of reading a station agree: TSurveyFileElements takes an element
 * straight from its text, while the JSON reading goes through a parsed TJson. Each text case is
 * tried alone with the straight reader, then wrapped in a small survey file that is loaded and
 * also parsed whole, and the resulting stations are compared value by value against one built from
 * the parsed element. The later tests compare the hash a station works out from memory with the
 * hash of the element it writes, and for raw stations also with the hash a load records. Saved
 * elements and odd-valued stations built by the helpers feed these tests.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataModels/RawStation.h"
#include "core/DataModels/SurveyFile.h"
#include "core/DataModels/SurveyFileContents.h"
#include "core/DataModels/SurveyFileElements.h"
#include "core/DataModels/SurveyFileReader.h"
#include "core/Stations/DepthKey.h"
#include "tests/core/DataModels/DataModelsFixture.h"

using namespace dmtest;

namespace {

// Comparing bit patterns is stricter than comparing doubles. It tells -0.0 from 0.0, which ==
// calls equal, and it lets a NaN match a NaN of the same bits, which == never does.
std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Every value a station holds, doubles by their bits.
void ExpectSameParts(const TBaseStation& a, const TBaseStation& b)
{
    EXPECT_EQ(Bits(a.GetRawDepth()), Bits(b.GetRawDepth()));
    EXPECT_EQ(Bits(a.GetCourseLength()), Bits(b.GetCourseLength()));
    EXPECT_EQ(a.GetTimestamp(), b.GetTimestamp());
    EXPECT_EQ(a.GetTimeOffset(), b.GetTimeOffset());
    EXPECT_EQ(a.GetStationNumber(), b.GetStationNumber());
    EXPECT_EQ(a.GetIndex(), b.GetIndex());
}

// The overload is chosen by the static type of the first argument, so a caller holding a whole
// station has to name the part it wants compared.
void ExpectSameParts(const TStationOrientation& a, const TStationOrientation& b)
{
    EXPECT_EQ(Bits(a.GetMeasuredAzimuth()), Bits(b.GetMeasuredAzimuth()));
    EXPECT_EQ(Bits(a.GetMeasuredInclination()), Bits(b.GetMeasuredInclination()));
    EXPECT_EQ(Bits(a.GetManualAzimuth()), Bits(b.GetManualAzimuth()));
    EXPECT_EQ(Bits(a.GetManualInclination()), Bits(b.GetManualInclination()));
    EXPECT_EQ(Bits(a.GetAzimuthOffset()), Bits(b.GetAzimuthOffset()));
    EXPECT_EQ(Bits(a.GetInclinationOffset()), Bits(b.GetInclinationOffset()));
    EXPECT_EQ(Bits(a.GetToolFaceOffset()), Bits(b.GetToolFaceOffset()));
    EXPECT_EQ(Bits(a.GetGyroToolFace()), Bits(b.GetGyroToolFace()));
    EXPECT_EQ(Bits(a.GetGravityToolFace()), Bits(b.GetGravityToolFace()));
}

void ExpectSameParts(const TQualityControl& a, const TQualityControl& b)
{
    // The index goes into the message because the failing expression alone would only show k, not
    // its value.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(Bits(a.GetAccel()[k]), Bits(b.GetAccel()[k])) << "accel " << k;
        EXPECT_EQ(Bits(a.GetGyro()[k]), Bits(b.GetGyro()[k])) << "gyro " << k;
    }
}

void ExpectSameStation(const TRawStation& a, const TRawStation& b, const std::string& label)
{
    SCOPED_TRACE(label);
    // The cast picks the overload for one base part, and b then converts to that base by itself.
    // The three calls together cover the parts that raw and log stations share; the lines after
    // them compare what only this kind of station holds.
    ExpectSameParts(static_cast<const TBaseStation&>(a), b);
    ExpectSameParts(static_cast<const TStationOrientation&>(a), b);
    ExpectSameParts(static_cast<const TQualityControl&>(a), b);
    EXPECT_EQ(Bits(a.GetTemperature()), Bits(b.GetTemperature()));
    EXPECT_EQ(Bits(a.GetResultFit()), Bits(b.GetResultFit()));
    EXPECT_EQ(a.GetMeasurementTime(), b.GetMeasurementTime());
    EXPECT_EQ(a.GetMaxFlipCount(), b.GetMaxFlipCount());
    EXPECT_EQ(a.GetRawPacketString(), b.GetRawPacketString());
}

void ExpectSameStation(const TSurveyLogStation& a, const TSurveyLogStation& b, const std::string& label)
{
    // The trace adds the label to each failure below, including those inside the ExpectSameParts
    // calls, which otherwise would not tell which comparison they belong to.
    SCOPED_TRACE(label);
    ExpectSameParts(static_cast<const TBaseStation&>(a), b);
    ExpectSameParts(static_cast<const TStationOrientation&>(a), b);
    ExpectSameParts(static_cast<const TQualityControl&>(a), b);
    EXPECT_EQ(Bits(a.GetNorthSouth()), Bits(b.GetNorthSouth()));
    EXPECT_EQ(Bits(a.GetEastWest()), Bits(b.GetEastWest()));
    EXPECT_EQ(Bits(a.GetTrueVerticalDepth()), Bits(b.GetTrueVerticalDepth()));
    EXPECT_EQ(Bits(a.GetClosureDistance()), Bits(b.GetClosureDistance()));
    EXPECT_EQ(Bits(a.GetClosureDirection()), Bits(b.GetClosureDirection()));
    EXPECT_EQ(Bits(a.GetVerticalSection()), Bits(b.GetVerticalSection()));
    EXPECT_EQ(Bits(a.GetLeftRight()), Bits(b.GetLeftRight()));
    EXPECT_EQ(Bits(a.GetDogLeg()), Bits(b.GetDogLeg()));
    EXPECT_EQ(a.GetSurveyName(), b.GetSurveyName());
    EXPECT_EQ(a.GetRawData(), b.GetRawData());
    EXPECT_EQ(a.GetComment(), b.GetComment());
}

// A measured station with every value set, as a save writes it.
TJson SavedRawElement()
{
    qvsim::TSimGyro gyro;
    gyro.timestamp = 1712345678;
    TRawStation station(17, ModelOf(gyro));
    // The values carry many digits, signs and small exponents so that a reader that rounds or
    // drops a digit gives different bits.
    station.SetDepthAndCourseLength(1234.5678901234, 30.125);
    station.SetAngles(0.7123456789012345, 1.1, 2.2222222222222, 5.9);
    station.SetOffsets(0.001, -0.0025, 1e-7);
    station.SetManualAzimuth(0.5);
    station.SetAccelComponents(0.123456789012345, -0.98765, 1.0);
    station.SetGyroFromTotal(1.5e-5, -2.25e-5, 7.3e-5);
    station.SetTemperatureAndFit(61.37, 3.2e-9);
    // A negative time makes sure the sign of an integer member survives the reading.
    station.SetMeasurementTime(-3600);
    station.SetMaxFlipCount(8);
    TJson element = TJson::object();
    station.WriteJson(element);
    return element;
}

// A log's station with every value set, as a save writes it.
TJson SavedLogElement()
{
    TSurveyLogStation station(2345.678, 0.9, 4.1);
    station.SetStationNumber(31);
    station.SetCourseLength(29.5);
    station.SetTimestamp(1712345000);
    station.SetOffsets(0.002, 0.0, -0.001);
    station.SetManualInclination(0.95);
    station.SetPosition(-123.456789, 987.654321012, 2001.5, 0.0123, 1.3);
    station.SetAccelComponents(0.25, -0.5, 0.75);
    station.SetGyroFromTotal(2e-5, 3e-5, 7e-5);
    TJson element = TJson::object();
    station.WriteJson(element);
    // These two texts are set on the element itself after WriteJson has filled it, so the station
    // object never holds them. A reader gets them only from the element.
    element["Raw Data"] = "4E0492000100";
    element["Comment"] = "Checked by the driller, 2 m/s";
    return element;
}

// `saved` with the member `key` given `value` where it stands (or last).
std::string With(const TJson& saved, const std::string& key, const TJson& value)
{
    // Works on a copy, so one saved element can serve every case. Assigning to a name that exists
    // keeps the member in its place; a new name goes to the end, which is how the case with an
    // extra member is made.
    TJson element = saved;
    element[key] = value;
    return element.dump();
}

std::string Without(const TJson& saved, const std::string& key)
{
    TJson element = saved;
    element.erase(key);
    return element.dump();
}

// `saved` on one line with the text `from` replaced as written.
std::string Replaced(const TJson& saved, const std::string& from, const std::string& to)
{
    std::string text = saved.dump();
    const std::size_t at = text.find(from);
    // The returned text is not JSON, so a case that expects a straight read fails when its pattern
    // does not occur in the dump.
    if (at == std::string::npos) return "(not found: " + from + ")";
    return text.replace(at, from.size(), to);
}

// `saved` with its first two members swapped.
std::string Reordered(const TJson& saved)
{
    TJson element = TJson::object();
    // With members a, b, c the copy first gets b. The loop then assigns a, b and c in turn: a is
    // added after b, b is only assigned again where it stands, and c follows, giving b, a, c.
    auto second = std::next(saved.begin());
    element[second.key()] = *second;
    for (const auto& [key, value] : saved.items()) element[key] = value;
    return element.dump();
}

// One element text to try. The flag says whether the straight reader is expected to take it; false
// does not mean that the file is refused, since that is decided by the whole parse in
// ReadBothWays.
struct TCase {
    std::string label;
    std::string text;
    bool straight;
};

// What every kind of station meets: the save's own text and blanks around
// its tokens; numbers written otherwise, members moved, added, missing,
// named twice, of other types, escaped or cut short.
std::vector<TCase> CommonCases(const TJson& saved, const std::string& accel)
{
    const std::string one = saved.dump();
    // dump() without an indent puts no blank after the colon, so the name joined to the dumped
    // vector matches the saved text exactly. Including the name keeps the replacement on this
    // member even if another vector has the same numbers.
    const std::string accelled = R"("Raw Accel":)" + accel;
    return {
        {"a save's own output", TSurveyFile::Text(saved), true},
        {"on one line", one, true},
        {"blanks around every token", " \r\n\t" + saved.dump(4) + "\n  ", true},
        {"decimals written 1.0 and -0.0", Replaced(saved, accelled, R"("Raw Accel":[0.125,-0.0,1.0])"), true},
        {"exponents in a vector", Replaced(saved, accelled, R"("Raw Accel":[1e-05,2.5E+3,-7.5e0])"), true},
        {"an exponent in a text", With(saved, "Depth", "1.5e3"), true},
        {"a text written 1.0", With(saved, "Timestamp", "1712345000.0"), true},
        {"an empty manual angle", With(saved, "Inc Manual", ""), true},
        {"reordered members", Reordered(saved), false},
        {"an extra member", With(saved, "Extra", "x"), false},
        {"a member missing", Without(saved, "Course Length"), false},
        {"an integer in a vector", Replaced(saved, accelled, R"("Raw Accel":[0.125,-0.5,1])"), false},
        {"a vector of two", Replaced(saved, accelled, R"("Raw Accel":[0.5,1.0])"), false},
        {"a unicode escape in a number's text", Replaced(saved, R"("Depth":")", R"("Depth":"\u0031)"), false},
        {"a non-ASCII text", With(saved, "Depth", "12\xC3\xA9"), false},
        {"a decimal comma", With(saved, "Depth", "12,5"), false},
        {"a manual angle set true", With(saved, "Azim Manual", "true"), false},
        {"a null in a vector", Replaced(saved, accelled, R"("Raw Accel":[null,0.5,1.0])"), false},
        {"a null text", With(saved, "Depth", nullptr), false},
        {"a number where a text is", With(saved, "Depth", 12.5), false},
        {"a nested extra", With(saved, "Extra", TJson::parse(R"({"a": [1, {"b": "c"}]})")), false},
        {"not a number", With(saved, "Depth", "NaN"), false},
        {"a vector number out of range", Replaced(saved, accelled, R"("Raw Accel":[1e999,0.5,1.0])"), false},
        {"a member named twice", Replaced(saved, R"("Azimuth Offset")", R"("Azimuth")"), false},
        {"a truncated element", one.substr(0, one.size() / 2), false},
        {"an element missing its end", one.substr(0, one.size() - 1), false},
        {"something after the element", one + " 5", false},
    };
}

// The file holding `element` as its only station of the list `opening`
// starts, read as a load reads it and parsed whole; the whole parse when
// both take it.
std::optional<TJson> ReadBothWays(const std::string& opening, const std::string& text, const std::string& closing,
                                  TSurveyFileContents& contents)
{
    const std::string file = opening + text + closing;
    TJson whole;
    std::string wholeError;
    // The whole parse sets the standard: the reader has to give the same result and the same error
    // text, for files that are refused as well as for those that are taken.
    const TSurveyFile::EParse expected = TSurveyFile::Parse(file, whole, wholeError);
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one. The contents filled here are what the caller compares
    // afterwards.
    EXPECT_EQ(TSurveyFileReader::Read(file, contents, error), expected);
    EXPECT_EQ(error, wholeError);
    if (expected != TSurveyFile::EParse::Done) return std::nullopt;
    return whole;
}

}  // namespace

// A raw station's element read straight from its text, when it has exactly
// the shape a save writes, gives the station, number and hash the JSON
// reading gives; any other element is left to the JSON reading, and the
// load of a file holding it takes or refuses it as the whole parse does.
TEST(SurveyFileElements, RawStationsReadStraightOnlyAsASaveWritesThemAndAlwaysAsTheJsonReading)
{
    const TJson saved = SavedRawElement();
    // The vector is dumped from the same saved element, so its digits match those in the text that
    // CommonCases searches.
    std::vector<TCase> cases = CommonCases(saved, saved["Raw Accel"].dump());
    // Cases for members only a raw station has. The packet is read straight when it is empty or
    // made of hexadecimal digits in either case, so 0a1b2c is taken and 0G is not.
    const std::vector<TCase> own = {
        {"an integer text", With(saved, "Max Flip Count", "8"), true},
        {"an empty packet", With(saved, "Raw Packet String", ""), true},
        {"a packet in small letters", With(saved, "Raw Packet String", "0a1b2c"), true},
        {"the packet missing", Without(saved, "Raw Packet String"), false},
        {"an escaped quote in the packet", With(saved, "Raw Packet String", "AB\"CD"), false},
        {"a letter past F in the packet", With(saved, "Raw Packet String", "0G"), false},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared inside the loop so that each case starts with fresh values and nothing read for
        // an earlier case can make a later one pass.
        TRawStation::TStored stored;
        std::int32_t number = 0;
        std::size_t hash = 0;
        const bool straight = TSurveyFileElements::ReadRawStation(c.text, stored, number, hash);
        EXPECT_EQ(straight, c.straight);

        TSurveyFileContents contents;
        const std::optional<TJson> whole = ReadBothWays(R"({"Raw Stations": [)", c.text, "]}", contents);
        // A straight read of an element whose file the whole parse refuses would be a wrong
        // acceptance. It also leaves nothing to compare with, so the test stops here.
        if (straight) {
            ASSERT_TRUE(whole.has_value());
        }
        // Both readings refused the file, which ReadBothWays has already compared, so there is no
        // station to look at.
        if (!whole) continue;
        const TJson& element = (*whole)["Raw Stations"][0];
        const std::int32_t storedNumber = JsonReadInt("Station Number", &element);
        // The reference station, built by the JSON reading. Both the straight read and the loaded
        // file are measured against it.
        const TRawStation general(element, storedNumber);
        if (straight) {
            EXPECT_EQ(number, storedNumber);
            // The straight reader has no TJson to hash, so its result must equal the hash of the
            // parsed element without one being built.
            EXPECT_EQ(hash, std::hash<TJson>{}(element));
            ExpectSameStation(TRawStation(stored, number), general, "read straight");
        }
        // These checks are fatal because the lines after them dereference the optional and call
        // front() and begin(), which must not happen on empty contents.
        ASSERT_TRUE(contents.rawStations.has_value());
        ASSERT_EQ(contents.rawStations->size(), 1u);
        ASSERT_EQ(contents.rawStations->front().size(), 1u);
        ExpectSameStation(contents.rawStations->front().begin()->second, general, "loaded");
        ASSERT_EQ(contents.rawStationHashes.size(), 1u);
        // Runs for elements that were not read straight as well. With an extra or reordered
        // member, the recorded hash is therefore that of the element as it stands in the file, not
        // of what the station would write back.
        EXPECT_EQ(contents.rawStationHashes[0], std::hash<TJson>{}(element));
    }
}

// The same of a survey log's stations, whose comment is free text.
TEST(SurveyFileElements, LogStationsReadStraightOnlyAsASaveWritesThemAndAlwaysAsTheJsonReading)
{
    const TJson saved = SavedLogElement();
    std::vector<TCase> cases = CommonCases(saved, saved["Raw Accel"].dump());
    // The comment may hold free text, but a quote or line break is written with an escape and a
    // degree sign is not ASCII, so those elements go to the JSON reading. Raw data is taken in
    // small letters, while a word such as inf is not.
    const std::vector<TCase> own = {
        {"an empty comment", With(saved, "Comment", ""), true},
        {"raw data in small letters", With(saved, "Raw Data", "4e04"), true},
        {"an escape in the comment", With(saved, "Comment", "a \"b\""), false},
        {"a line break in the comment", With(saved, "Comment", "a\nb"), false},
        {"a non-ASCII comment", With(saved, "Comment", "30\xC2\xB0"), false},
        {"raw data that is no number", With(saved, "Raw Data", "inf"), false},
        {"the comment missing", Without(saved, "Comment"), false},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    const std::string name = "Well 7";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.label);
        TSurveyLogStation::TStored stored;
        std::int32_t number = 0;
        // Unlike the reader for raw stations, this one hands back no hash; only the stored values
        // and the station number are compared.
        const bool straight = TSurveyFileElements::ReadLogStation(c.text, stored, number);
        EXPECT_EQ(straight, c.straight);

        TSurveyFileContents contents;
        // The opening starts three objects and one array, for the logs, the named log and its
        // stations, so the closing text has to be ]}}} to match.
        const std::optional<TJson> whole =
            ReadBothWays(R"({"Survey Logs": {")" + name + R"(": {"Selected Stations": [)", c.text, "]}}}", contents);
        if (straight) {
            ASSERT_TRUE(whole.has_value());
        }
        if (!whole) continue;
        const TJson& element = (*whole)["Survey Logs"][name]["Selected Stations"][0];
        const std::int32_t storedNumber = JsonReadInt("Station Number", &element);
        // The key is worked out from the element's depth and given to both constructors below, so
        // it cannot be the cause of a difference between them.
        const auto key = static_cast<std::uint32_t>(DepthKey(JsonReadDouble("Depth", &element)));
        const TSurveyLogStation general(element, name, storedNumber, key);
        if (straight) {
            EXPECT_EQ(number, storedNumber);
            // The log's name and the key are not among the stored values, so they are passed in
            // beside them, as they are for the reference station.
            ExpectSameStation(TSurveyLogStation(stored, name, number, key), general, "read straight");
        }
        // The count comes first because at() throws for a missing name, and the sizes are checked
        // before front() and begin() are used.
        ASSERT_EQ(contents.logStations.count(name), 1u);
        const auto& blocks = contents.logStations.at(name);
        ASSERT_EQ(blocks.size(), 1u);
        ASSERT_EQ(blocks.front().size(), 1u);
        ExpectSameStation(blocks.front().begin()->second, general, "loaded");
    }
}

// A log's station hashes as the element it writes, whatever its values: the
// close question compares the logs by these hashes with what was saved.
TEST(SurveyFileElements, LogStationHashesAsTheElementItWrites)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<TSurveyLogStation> stations;
    stations.emplace_back();
    stations.emplace_back(SavedLogElement(), "Well 7", 31, 4);
    // A negative zero must keep its sign in the hash just as it does in the written element.
    stations.emplace_back(-0.0, 3.0, 6.2);
    // Holds what a log station can have in memory at its worst: NaN, both infinities, very large
    // and very small numbers, and 1e-320, which is below the smallest normal double.
    TSurveyLogStation odd(nan, inf, -inf);
    odd.SetPosition(1e300, -1e-300, nan, inf, 0.5);
    odd.SetAccelComponents(nan, -0.0, 1e-320);
    odd.SetGyroFromTotal(1.0, 2.0, 1.0);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest 32-bit value
    // cannot be written as one negated int literal.
    odd.SetTimestamp(-2147483647 - 1);
    odd.SetIndex(4294967295u);
    stations.push_back(odd);
    TJson escaped = SavedLogElement();
    // Quotes, a backslash, a line break and the two UTF-8 bytes of a degree sign: most of these
    // are escaped in written JSON, so the hash must follow the text's value and not its written
    // form.
    escaped["Comment"] = "a \"quoted\" \\ 30\xC2\xB0\n";
    escaped["Raw Data"] = "";
    stations.emplace_back(escaped, "W", -5, 0);
    // Counts by index so that a failure can name the station along with the element it wrote.
    for (std::size_t n = 0; n < stations.size(); ++n) {
        TJson element = TJson::object();
        stations[n].WriteJson(element);
        EXPECT_EQ(stations[n].JsonHash(), std::hash<TJson>{}(element)) << "station " << n << ": " << element.dump();
    }
}

namespace {

// Raw stations of every kind a survey holds: without a packet, an unfinished
// and a finished measurement, with manual angles and offsets, read from a
// file, with the odd numbers a file can carry, and with numbers that are not
// finite, which a file cannot (its load refuses them).
constexpr const char* NotFiniteLabel = "not finite";

// Each station comes with a label that the tests put in their traces. Most variants start as a
// copy of `measured`, so their setters do not touch the stations already in the list.
std::vector<std::pair<std::string, TRawStation>> RawStationsOfEveryKind()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<std::string, TRawStation>> stations;
    stations.emplace_back("no packet", TRawStation());
    qvsim::TSimGyro unfinished;
    unfinished.type = 'n';
    unfinished.flipCount = 1;
    stations.emplace_back("unfinished", TRawStation(3, ModelOf(unfinished)));
    qvsim::TSimGyro finished;
    finished.station = 4;
    finished.timestamp = 1712345678;
    TRawStation measured(4, ModelOf(finished));
    measured.SetDepthAndCourseLength(1234.5, 30.125);
    measured.SetAngles(0.7123, 1.1, 2.25, 5.9);
    measured.SetAccelComponents(0.125, -0.98765, 1.0);
    measured.SetGyroFromTotal(1.5e-5, -2.25e-5, 7.3e-5);
    measured.SetTemperatureAndFit(61.37, 3.2e-9);
    measured.SetMeasurementTime(95);
    measured.SetMaxFlipCount(8);
    stations.emplace_back("finished", measured);
    TRawStation overridden = measured;
    overridden.SetManualAzimuth(0.5);
    overridden.SetManualInclination(0.25);
    overridden.SetOffsets(0.001, -0.0025, 1e-7);
    stations.emplace_back("manual angles and offsets", overridden);
    // The number 17 is the one SavedRawElement was written with, so the station stays consistent
    // with its element.
    stations.emplace_back("read from a file", TRawStation(SavedRawElement(), 17));
    TRawStation odd = measured;
    odd.SetDepthAndCourseLength(-0.0, 1e300);
    // Mixes the ends of the double range: 4.9e-324 is the smallest value above zero, 1e-320 is
    // also subnormal, and 1.7976931348623157e308 further down is the largest finite one. All are
    // finite, so this station can still go through a file.
    odd.SetAngles(1e-320, -1e300, 1e300, 4.9e-324);
    odd.SetManualAzimuth(-1e-300);
    odd.SetAccelComponents(-1e-300, -0.0, 1e-320);
    odd.SetGyro({1.0, 2.0, -0.0});
    odd.SetTemperatureAndFit(-273.15, 1.7976931348623157e308);
    // The lowest and highest 32-bit integers here and below catch a hash that formats integers
    // differently from the written element, for instance when it negates the lowest one, whose
    // positive value does not fit.
    odd.SetMeasurementTime(std::numeric_limits<std::int32_t>::min());
    odd.SetMaxFlipCount(-1);
    odd.SetTimestamp(std::numeric_limits<std::int32_t>::min());
    odd.SetTimeOffset(std::numeric_limits<std::int32_t>::max());
    odd.SetIndex(4294967295u);
    odd.SetStationNumber(-5);
    stations.emplace_back("odd numbers", odd);
    // Starts again from `measured` rather than from `odd`, so only the values set here are
    // unusual.
    TRawStation notFinite = measured;
    notFinite.SetDepthAndCourseLength(nan, inf);
    notFinite.SetAngles(-inf, nan, inf, 0.0);
    notFinite.SetAccelComponents(nan, -inf, 1.0);
    notFinite.SetGyroFromTotal(1.0, 2.0, 1.0);
    notFinite.SetTemperatureAndFit(nan, -inf);
    stations.emplace_back(NotFiniteLabel, notFinite);
    return stations;
}

// WriteJson fills an object that it is given, so an empty one is made first; the result then holds
// only what the station wrote.
TJson WrittenElement(const TRawStation& station)
{
    TJson element = TJson::object();
    station.WriteJson(element);
    return element;
}

}  // namespace

// A raw station hashes from memory as the save hashes the element it writes
// and as a load hashes that element of the file: the close question compares
// the two, so a document just saved or opened has nothing unsaved.
TEST(SurveyFileElements, RawStationHashesAsTheFileHoldsIt)
{
    for (const auto& [label, station] : RawStationsOfEveryKind()) {
        SCOPED_TRACE(label);
        const TJson element = WrittenElement(station);
        EXPECT_EQ(station.JsonHash(), std::hash<TJson>{}(element)) << element.dump();
        // The hash from memory is still checked for this station above. Only the trip through a
        // file is left out, because the load would refuse it.
        if (label == NotFiniteLabel) continue;

        TJson document = TJson::object();
        // array() with a braced list makes an array of one element without doubt, where plain
        // braces around a single TJson may be taken as a copy of it.
        document["Raw Stations"] = TJson::array({element});
        TSurveyFileContents contents;
        std::string error;
        // The document goes through the save's own text and back, so the hash compared below comes
        // from a real load and not from the TJson made here.
        ASSERT_EQ(TSurveyFileReader::Read(TSurveyFile::Text(document), contents, error), TSurveyFile::EParse::Done)
            << error;
        ASSERT_TRUE(contents.rawStations.has_value());
        ASSERT_EQ(contents.rawStationHashes.size(), 1u);
        // Joins the two ends of the trip: the hash recorded on load must equal the one the station
        // gave before it was saved.
        EXPECT_EQ(contents.rawStationHashes[0], station.JsonHash()) << "on load";
        ASSERT_EQ(contents.rawStations->size(), 1u);
        ASSERT_EQ(contents.rawStations->front().size(), 1u);
        const TRawStation& loaded = contents.rawStations->front().begin()->second;
        // Checks the station that came back from the file against its own written element, so a
        // value that changed on the way would not be blamed on the hash.
        EXPECT_EQ(loaded.JsonHash(), std::hash<TJson>{}(WrittenElement(loaded))) << "loaded";
    }
}

// Whatever the station, a change to any one of its members changes its hash,
// to the hash of the element it then writes.
TEST(SurveyFileElements, RawStationHashFollowsEveryMember)
{
    // Each edit pairs a member's name with a function that changes it. The edit has to give a
    // value that none of the stations below already holds, or no member would differ and the hash
    // would stay the same.
    const std::vector<TRawStationEdit> edits = RawStationMemberEdits();
    std::vector<std::string> members;
    const TJson any = WrittenElement(TRawStation());
    for (const auto& [key, value] : any.items()) members.push_back(key);
    std::vector<std::string> edited;
    for (const TRawStationEdit& e : edits) edited.push_back(e.member);
    // Sorted because the edits need not come in the order in which a station writes its members.
    std::sort(members.begin(), members.end());
    std::sort(edited.begin(), edited.end());
    // Guards the edit list itself. A member that gets written but has no edit, or one with two
    // edits, makes the lists unequal, so a new member cannot go untested.
    EXPECT_EQ(edited, members) << "one edit a member";

    for (const auto& [label, station] : RawStationsOfEveryKind()) {
        const TJson before = WrittenElement(station);
        for (const TRawStationEdit& e : edits) {
            SCOPED_TRACE(label + ", " + e.member);
            // Each edit works on a fresh copy, so changes do not pile up and the difference can be
            // put down to one member.
            TRawStation changed = station;
            e.edit(changed);
            const TJson after = WrittenElement(changed);
            std::vector<std::string> differing;
            for (const auto& [key, value] : after.items())
                if (!before.contains(key) || before[key].dump() != value.dump()) differing.push_back(key);
            // Exactly one name may be listed. An edit that also moved another member could hide
            // that the hash ignores the one being tested.
            EXPECT_EQ(differing, std::vector<std::string>{e.member}) << after.dump();
            // A changed hash alone could still be wrong, and a match with the new element alone
            // would not show that the edit mattered to it, so both are required.
            EXPECT_NE(changed.JsonHash(), station.JsonHash());
            EXPECT_EQ(changed.JsonHash(), std::hash<TJson>{}(after));
        }
    }
}
