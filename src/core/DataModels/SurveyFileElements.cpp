/*
 * Matches the text of one station element against a fixed table of keys and text kinds in a single
 * forward pass, and gives up at the first difference. The tables are put together at compile time,
 * and the enums name the places in them. ReadMembers walks a TElementCursor along the table,
 * leaves views of the texts in an array, writes the two vectors straight into the caller's station
 * and builds up the hash. Only when the whole element has matched do the two public readers turn
 * the texts into values. The views point into the element's text, which must outlive the call.
 */
#include "core/DataModels/SurveyFileElements.h"

#include <array>
#include <charconv>
#include <functional>
#include <string>
#include <system_error>

#include "core/common/JsonHash.h"
#include "core/common/JsonHelper.h"
#include "core/common/JsonText.h"
#include "platform/Regional.h"

namespace {

// What a member's text may hold to be read straight.
enum class EText {
    Number,  // only what a number's text holds: never "NaN" or "inf", which the file's check refuses
    Hex,     // a packet's hex
    Code,    // either
    Free,    // printable ASCII
    Vector,  // no text: a list of three decimal numbers
};

// One expected member: its key, compared byte for byte, and the kind its value must be.
struct TMember {
    std::string_view key;
    EText text;
};

// The members in the order TRawStation::WriteJson writes them.
// The orientation's members stand together, in the order of
// TStationOrientation::WriteJson.
constexpr std::size_t AngleMembers = 9;

// StoredAngles picks these texts by the plain places 0 to 8, so a change of order here needs the
// same change there.
constexpr std::array<TMember, AngleMembers> AngleMemberTable = {{
    {"Azimuth", EText::Number},
    {"Azimuth Offset", EText::Number},
    {"Gyro TF", EText::Number},
    {"Inclination", EText::Number},
    {"Inclination Offset", EText::Number},
    {"Grav TF", EText::Number},
    {"Tool Face Offset", EText::Number},
    {"Azim Manual", EText::Number},
    {"Inc Manual", EText::Number},
}};

// `before`, the orientation's members, then `after`.
template <std::size_t Before, std::size_t After>
constexpr std::array<TMember, Before + AngleMembers + After> AroundAngles(const std::array<TMember, Before>& before,
                                                                          const std::array<TMember, After>& after)
{
    std::array<TMember, Before + AngleMembers + After> members{};
    std::size_t at = 0;
    for (const TMember& member : before) members[at++] = member;
    for (const TMember& member : AngleMemberTable) members[at++] = member;
    for (const TMember& member : after) members[at++] = member;
    return members;
}

// Places in RawMembers. The nine angles take 0 to 8, so RawDepth is 9 and RawMemberCount 22; an
// entry added here needs its row at the same place in the table.
enum ERawMember : std::size_t {
    RawAngles,
    RawDepth = RawAngles + AngleMembers,
    RawCourseLength,
    RawTimestamp,
    RawTimeOffset,
    // Matched and hashed like the others, but its value is not taken into the station.
    RawIndex,
    RawStationNumber,
    RawAccel,
    RawGyro,
    RawTemperature,
    RawMeasurementTime,
    RawMaxFlipCount,
    RawResultFit,
    RawPacket,
    RawMemberCount
};

// The length comes from the enum: a row too many does not compile, but a row too few leaves an
// empty key at the end, which no saved element matches, and every station would quietly take the
// slower JSON reading.
constexpr std::array<TMember, RawMemberCount - RawDepth> RawMembersAfterAngles = {{
    {"Depth", EText::Number},
    {"Course Length", EText::Number},
    {"Timestamp", EText::Number},
    {"Time Offset", EText::Number},
    {"Index", EText::Number},
    {"Station Number", EText::Number},
    {"Raw Accel", EText::Vector},
    {"Raw Gyro", EText::Vector},
    {"Temperature", EText::Number},
    {"Measurement Time", EText::Number},
    {"Max Flip Count", EText::Number},
    {"Result Fit", EText::Number},
    {"Raw Packet String", EText::Hex},
}};
constexpr std::array<TMember, RawMemberCount> RawMembers =
    AroundAngles(std::array<TMember, 0>{}, RawMembersAfterAngles);

// The members in the order TSurveyLogStation::WriteJson writes them.
enum ELogMember : std::size_t {
    LogDepth,
    LogCourseLength,
    LogTimestamp,
    LogTimeOffset,
    LogIndex,
    LogStationNumber,
    LogNorthSouth,
    LogEastWest,
    LogTrueVerticalDepth,
    LogClosureDistance,
    LogClosureDirection,
    LogLeftRight,
    LogDogLeg,
    LogVerticalSection,
    LogAngles,
    // LogAngles is 14, so the nine angles fill 14 to 22, this is 23 and LogMemberCount 27.
    LogAccel = LogAngles + AngleMembers,
    LogGyro,
    LogRawData,
    LogComment,
    LogMemberCount
};

constexpr std::array<TMember, LogAngles> LogMembersBeforeAngles = {{
    {"Depth", EText::Number},
    {"Course Length", EText::Number},
    {"Timestamp", EText::Number},
    {"Time Offset", EText::Number},
    {"Index", EText::Number},
    {"Station Number", EText::Number},
    {"North South", EText::Number},
    {"East West", EText::Number},
    {"True Vertical Depth", EText::Number},
    {"Closure Distance", EText::Number},
    {"Closure Direction", EText::Number},
    {"Left/Right", EText::Number},
    {"Dog Leg", EText::Number},
    {"Vertical Section", EText::Number},
}};
constexpr std::array<TMember, LogMemberCount - LogAccel> LogMembersAfterAngles = {{
    {"Raw Accel", EText::Vector},
    {"Raw Gyro", EText::Vector},
    {"Raw Data", EText::Code},
    {"Comment", EText::Free},
}};
constexpr std::array<TMember, LogMemberCount> LogMembers = AroundAngles(LogMembersBeforeAngles, LogMembersAfterAngles);

// Hashed once for each table rather than for each element. The standard gives a string_view and a
// std::string of equal text the same hash, so these also stand for keys held as strings.
template <std::size_t N>
std::array<std::size_t, N> KeyHashes(const std::array<TMember, N>& members)
{
    std::array<std::size_t, N> hashes{};
    for (std::size_t m = 0; m < N; ++m) hashes[m] = std::hash<std::string_view>{}(members[m].key);
    return hashes;
}

// Reads forward only. A call that fails may leave the place in the middle of a token, so the
// element has to be given up, not tried another way.
class TElementCursor {
public:
    explicit TElementCursor(std::string_view text) : text_(text) {}

    // Skips blanks before `c`, so spaces and line breaks between tokens do not matter; another
    // character is left unread.
    bool Take(char c)
    {
        SkipBlanks();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // A text of printable ASCII without an escape.
    bool Text(std::string_view& text)
    {
        if (!Take('"')) return false;
        const std::size_t from = at_;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '"') {
                text = text_.substr(from, at_ - from);
                ++at_;
                return true;
            }
            // Where char is signed, bytes from 0x80 up are negative and fall to the first test;
            // where it is unsigned, the second catches them. An escape is refused because the view
            // would show its raw spelling, not the text it stands for.
            if (c < 0x20 || c > 0x7E || c == '\\') return false;
        }
        return false;
    }

    // A JSON number with a fraction or an exponent (the library reads it as
    // a double), whose value is finite and read without loss of range.
    bool Decimal(double& value)
    {
        SkipBlanks();
        const std::size_t from = at_;
        if (Is('-')) ++at_;
        // A leading zero stands alone, as JSON demands: in "01.5" the 1 is neither a point nor an
        // exponent, so the number is refused below.
        if (Is('0')) ++at_;
        else if (!Digits()) return false;
        bool real = false;
        if (Is('.')) {
            ++at_;
            if (!Digits()) return false;
            real = true;
        }
        if (Is('e') || Is('E')) {
            ++at_;
            if (Is('+') || Is('-')) ++at_;
            if (!Digits()) return false;
            real = true;
        }
        // A plain "3" is an integer to the library, not a double, so it is left to the JSON
        // reading.
        if (!real) return false;
        const char* first = text_.data() + from;
        const char* last = text_.data() + at_;
        const auto [end, error] = std::from_chars(first, last, value);
        // A value out of range, such as 1e999, sets the error; `end` must reach `last` so that no
        // part of the number goes unread.
        return error == std::errc() && end == last;
    }

    bool AtEnd()
    {
        SkipBlanks();
        return at_ == text_.size();
    }

private:
    bool Is(char c) const { return at_ < text_.size() && text_[at_] == c; }
    bool Digits()
    {
        const std::size_t from = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        return at_ > from;
    }
    // Just the four blanks JSON allows; std::isspace would also let form feeds and vertical tabs
    // through.
    void SkipBlanks()
    {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'; }

bool IsHexChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Looks at single characters, not at the form of a number: "1-2" passes as Number and is left to
// the parser later. An empty text passes for each kind.
bool Holds(EText kind, std::string_view text)
{
    for (const char c : text) {
        switch (kind) {
        case EText::Number:
            if (!IsNumberChar(c)) return false;
            break;
        case EText::Hex:
            if (!IsHexChar(c)) return false;
            break;
        case EText::Code:
            if (!IsNumberChar(c) && !IsHexChar(c)) return false;
            break;
        // TElementCursor::Text has already limited a free text to printable ASCII, and ReadMembers
        // handles a vector before it gets here.
        case EText::Free:
        case EText::Vector: break;
        }
    }
    return true;
}

// The members of an element in exactly the order and kinds of `members`:
// each text (none for a vector) in `texts`, the vectors in order in
// `vectors`, and the std::hash of the element's JSON.
template <std::size_t N>
bool ReadMembers(std::string_view text, const std::array<TMember, N>& members,
                 const std::array<std::size_t, N>& keyHashes, std::array<std::string_view, N>& texts,
                 std::array<TQualityControl::TVector*, 2> vectors, std::size_t& hash)
{
    TElementCursor cursor(text);
    if (!cursor.Take('{')) return false;
    // The count can go in first because an element is accepted only with exactly N members.
    std::size_t seed = JsonObjectHashStart(N);
    std::size_t nextVector = 0;
    for (std::size_t m = 0; m < N; ++m) {
        std::string_view key;
        // A missing, repeated or reordered key fails at its own place, since the key must equal
        // the table's at `m`.
        if ((m > 0 && !cursor.Take(',')) || !cursor.Text(key) || key != members[m].key || !cursor.Take(':'))
            return false;
        if (members[m].text == EText::Vector) {
            // Vectors are handed out in table order, Raw Accel first, then Raw Gyro. There are two
            // pointers, so a table with a third vector row would read past them.
            TQualityControl::TVector& vector = *vectors[nextVector++];
            if (!cursor.Take('[')) return false;
            // Exactly as many numbers as the vector holds: with three, "[0.1,0.2]" fails at the
            // second comma and a fourth number fails at the closing bracket.
            for (std::size_t k = 0; k < vector.size(); ++k)
                if ((k > 0 && !cursor.Take(',')) || !cursor.Decimal(vector[k])) return false;
            if (!cursor.Take(']')) return false;
            seed = JsonMemberHash(seed, keyHashes[m], JsonDoublesHash(vector));
            continue;
        }
        if (!cursor.Text(texts[m]) || !Holds(members[m].text, texts[m])) return false;
        seed = JsonMemberHash(seed, keyHashes[m], JsonTextHash(texts[m]));
    }
    // Text after the closing brace refuses the element too. `hash` is set only after this, while
    // the vectors may already be partly overwritten when false is returned.
    if (!cursor.Take('}') || !cursor.AtEnd()) return false;
    hash = seed;
    return true;
}

// As JsonReadDouble and JsonReadInt read a text member.
double StoredDouble(std::string_view text)
{
    double value = 0;
    // The parser's answer decides, not what it may have left in `value`: a text it refuses counts
    // as 0.
    return qvp::TryParseDouble(text, value) ? value : 0.0;
}

std::int32_t StoredInt(std::string_view text)
{
    std::int32_t value = 0;
    return qvp::TryParseInt(text, value) ? value : 0;
}

// As the orientation reads a manual angle of a number's text: none when empty.
double StoredManual(std::string_view text)
{
    // Empty and zero differ here: "" means no manual angle, while "0" is a manual angle of zero. A
    // text that is not empty but cannot be parsed gives 0, not NotSetManual.
    return text.empty() ? TStationOrientation::NotSetManual : StoredDouble(text);
}

// The orientation's members from `texts` on.
TStationOrientation::TStored StoredAngles(const std::string_view* texts)
{
    // `texts` must point at the first of nine texts standing together in the order of
    // AngleMemberTable.
    TStationOrientation::TStored angles;
    angles.azimuth = StoredDouble(texts[0]);
    angles.azimuthOffset = StoredDouble(texts[1]);
    angles.gyroToolFace = StoredDouble(texts[2]);
    angles.inclination = StoredDouble(texts[3]);
    angles.inclinationOffset = StoredDouble(texts[4]);
    angles.gravityToolFace = StoredDouble(texts[5]);
    angles.toolFaceOffset = StoredDouble(texts[6]);
    angles.manualAzimuth = StoredManual(texts[7]);
    angles.manualInclination = StoredManual(texts[8]);
    return angles;
}

}  // namespace

bool TSurveyFileElements::ReadRawStation(std::string_view text, TRawStation::TStored& stored,
                                         std::int32_t& stationNumber, std::size_t& hash)
{
    // Made on the first call and only read afterwards. The language makes this initialisation safe
    // when several threads arrive at once, as the reader's helpers may.
    static const std::array<std::size_t, RawMemberCount> keyHashes = KeyHashes(RawMembers);
    std::array<std::string_view, RawMemberCount> texts;
    if (!ReadMembers(text, RawMembers, keyHashes, texts, {&stored.accel, &stored.gyro}, hash)) return false;
    stored.angles = StoredAngles(&texts[RawAngles]);
    stored.depth = StoredDouble(texts[RawDepth]);
    stored.courseLength = StoredDouble(texts[RawCourseLength]);
    // The timestamp and time offset are read as doubles and then made integers, unlike the
    // measurement time and flip count below, which are parsed as integers and become 0 when that
    // fails.
    stored.timestamp = JsonTruncatedInt(StoredDouble(texts[RawTimestamp]));
    stored.timeOffset = JsonTruncatedInt(StoredDouble(texts[RawTimeOffset]));
    stored.temperature = StoredDouble(texts[RawTemperature]);
    stored.measurementTime = StoredInt(texts[RawMeasurementTime]);
    stored.maxFlipCount = StoredInt(texts[RawMaxFlipCount]);
    stored.resultFit = StoredDouble(texts[RawResultFit]);
    // Copied out of the view, so the station does not depend on the element's text; a `stored`
    // used again for the next element can keep the string's room.
    stored.packet.assign(texts[RawPacket]);
    stationNumber = StoredInt(texts[RawStationNumber]);
    return true;
}

bool TSurveyFileElements::ReadLogStation(std::string_view text, TSurveyLogStation::TStored& stored,
                                         std::int32_t& stationNumber)
{
    static const std::array<std::size_t, LogMemberCount> keyHashes = KeyHashes(LogMembers);
    std::array<std::string_view, LogMemberCount> texts;
    // ReadMembers makes a hash in any case; for a log station it is dropped.
    std::size_t hash = 0;
    if (!ReadMembers(text, LogMembers, keyHashes, texts, {&stored.accel, &stored.gyro}, hash)) return false;
    stored.depth = StoredDouble(texts[LogDepth]);
    stored.courseLength = StoredDouble(texts[LogCourseLength]);
    stored.timestamp = JsonTruncatedInt(StoredDouble(texts[LogTimestamp]));
    stored.timeOffset = JsonTruncatedInt(StoredDouble(texts[LogTimeOffset]));
    stored.northSouth = StoredDouble(texts[LogNorthSouth]);
    stored.eastWest = StoredDouble(texts[LogEastWest]);
    stored.trueVerticalDepth = StoredDouble(texts[LogTrueVerticalDepth]);
    stored.closureDistance = StoredDouble(texts[LogClosureDistance]);
    stored.closureDirection = StoredDouble(texts[LogClosureDirection]);
    stored.leftRight = StoredDouble(texts[LogLeftRight]);
    stored.dogLeg = StoredDouble(texts[LogDogLeg]);
    stored.verticalSection = StoredDouble(texts[LogVerticalSection]);
    // The angles stand in the middle of a log element, from place 14, not at its start as in a raw
    // one.
    stored.angles = StoredAngles(&texts[LogAngles]);
    stored.rawData.assign(texts[LogRawData]);
    stored.comment.assign(texts[LogComment]);
    stationNumber = StoredInt(texts[LogStationNumber]);
    return true;
}
