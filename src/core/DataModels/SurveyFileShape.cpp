#include "core/DataModels/SurveyFileShape.h"

#include <string_view>

namespace {

using EShapeError = TSurveyFileShape::EError;

std::string ShapeTypeName(const TJson& value)
{
    switch (value.type()) {
    case TJson::value_t::object: return "an object";
    case TJson::value_t::array: return "a list";
    case TJson::value_t::string: return "a text";
    case TJson::value_t::boolean: return "true or false";
    case TJson::value_t::null: return "null";
    default: return "a number";
    }
}

// Where a member sits in the file, put into words only when it is refused:
// the check visits every member of every station and must not build a text
// for each.
struct TShapePlace {
    const TShapePlace* parent = nullptr;
    std::string_view key;
    std::size_t element = 0;
    bool isElement = false;

    TShapePlace Member(std::string_view name) const { return {this, name, 0, false}; }
    TShapePlace Element(std::size_t i) const { return {this, {}, i, true}; }

    std::string Text() const
    {
        if (!parent) return {};
        std::string text = parent->Text();
        if (!text.empty()) text += ", ";
        return isElement ? text + "element " + std::to_string(element + 1) : text + "\"" + std::string(key) + "\"";
    }
};

[[noreturn]] void ShapeRefuse(const TShapePlace& where, const TJson& value, const std::string& expected)
{
    throw EShapeError(where.Text() + " is " + ShapeTypeName(value) + " where " + expected + " is expected.");
}

void ShapeRequireObject(const TJson& value, const TShapePlace& where)
{
    if (!value.is_object())
        ShapeRefuse(where, value, "an object");
}

void ShapeCheckNumbers(const TJson& value, const TShapePlace& where)
{
    if (!value.is_array())
        ShapeRefuse(where, value, "a list of numbers");
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A vector component that was not a number is written as null.
        if (!value[i].is_number() && !value[i].is_null())
            ShapeRefuse(where.Element(i), value[i], "a number");
    }
}

void ShapeCheckText(const TJson& value, const TShapePlace& where)
{
    if (!value.is_string())
        ShapeRefuse(where, value, "a text");
}

// "NaN", "inf" or "infinity" in any case, signed or not: a number text
// that the readers, which take only finite numbers, would read as 0.
bool IsNonFiniteNumber(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.size() < 3 || text.size() > 8) return false;
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

enum class EShapeMembers {
    Texts,
    Settings,  // texts, the latitude a number
    Entry,     // a time/depth entry, a tie-in or thresholds: texts of numbers
    Station,   // the same, and the quality-control vectors as lists of numbers
};

// A number's text that is no finite number is refused.
void ShapeCheckFinite(const TJson& value, const TShapePlace& where)
{
    if (IsNonFiniteNumber(value.get_ref<const std::string&>()))
        throw EShapeError(where.Text() + " is \"" + value.get_ref<const std::string&>() +
                          "\" where a number is expected.");
}

bool ShapeIsNumberMember(EShapeMembers members, const std::string& key)
{
    switch (members) {
    case EShapeMembers::Texts: return false;
    case EShapeMembers::Settings: return key == "Latitude";
    case EShapeMembers::Entry:
    case EShapeMembers::Station: return key != "Comment" && key != "SurveyName";
    }
    return false;
}

// An object of texts. In a station or a time/depth entry the texts are
// numbers, but for its comment and its survey's name.
void ShapeCheckTexts(const TJson& object, const TShapePlace& where, EShapeMembers members = EShapeMembers::Texts)
{
    ShapeRequireObject(object, where);
    for (const auto& [key, value] : object.items()) {
        if (members == EShapeMembers::Station && (key == "Raw Accel" || key == "Raw Gyro")) {
            ShapeCheckNumbers(value, where.Member(key));
        } else if (!value.is_string()) {
            ShapeRefuse(where.Member(key), value, "a text");
        } else if (ShapeIsNumberMember(members, key)) {
            ShapeCheckFinite(value, where.Member(key));
        }
    }
}

// A list of stations, and the first error it gave when its stations were
// checked apart.
void ShapeCheckStations(const TJson& array, const TShapePlace& where, const std::string* checkedApart)
{
    if (!array.is_array())
        ShapeRefuse(where, array, "a list of stations");
    for (std::size_t i = 0; i < array.size(); ++i)
        ShapeCheckTexts(array[i], where.Element(i), EShapeMembers::Station);
    if (checkedApart)
        throw EShapeError(*checkedApart);
}

const std::string* ListErrorOf(const TSurveyFileShape::TListError& listError, const std::string* log)
{
    return listError ? listError(log) : nullptr;
}

void ShapeCheckSurveyLog(const TJson& log, const std::string& name, const TShapePlace& where,
                         const TSurveyFileShape::TListError& listError)
{
    ShapeRequireObject(log, where);
    for (const auto& [key, value] : log.items()) {
        const TShapePlace at = where.Member(key);
        if (key == "Selected Stations")
            ShapeCheckStations(value, at, ListErrorOf(listError, &name));
        else if (key == "Tie In Station")
            ShapeCheckTexts(value, at, EShapeMembers::Entry);
        else if (key == "Min Distance Thresholds" || key == "Max Distance Thresholds")
            ShapeCheckTexts(value, at, EShapeMembers::Entry);
        else {
            ShapeCheckText(value, at);
            if (key == "Vertical Section Plane") ShapeCheckFinite(value, at);
        }
    }
}

}  // namespace

void TSurveyFileShape::CheckDocument(const TJson& document, const TListError& listError)
{
    if (!document.is_object())
        throw EShapeError("The file holds " + ShapeTypeName(document) + " where an object is expected.");
    const TShapePlace file;
    for (const auto& [key, value] : document.items()) {
        const TShapePlace at = file.Member(key);
        if (key == "Raw Stations") {
            ShapeCheckStations(value, at, ListErrorOf(listError, nullptr));
        } else if (key == "Memory Stations") {
            if (!value.is_array())
                ShapeRefuse(at, value, "a list of time/depth entries");
            for (std::size_t i = 0; i < value.size(); ++i)
                ShapeCheckTexts(value[i], at.Element(i), EShapeMembers::Entry);
        } else if (key == "Survey Logs") {
            ShapeRequireObject(value, at);
            for (const auto& [name, log] : value.items())
                ShapeCheckSurveyLog(log, name, at.Member(name), listError);
        } else if (key == "Settings" || key == "Survey Parameters") {
            ShapeCheckTexts(value, at, EShapeMembers::Settings);
        } else if (key == "Calibration") {
            ShapeCheckTexts(value, at);
        }
        // Members of the time/depth log file and anything else: read by name, unchecked here.
    }
}

void TSurveyFileShape::CheckStation(const TJson& element, const std::string* log, std::size_t index)
{
    const TShapePlace file;
    if (!log) {
        const TShapePlace list = file.Member("Raw Stations");
        ShapeCheckTexts(element, list.Element(index), EShapeMembers::Station);
        return;
    }
    const TShapePlace logs = file.Member("Survey Logs");
    const TShapePlace named = logs.Member(*log);
    const TShapePlace list = named.Member("Selected Stations");
    ShapeCheckTexts(element, list.Element(index), EShapeMembers::Station);
}
