#pragma once
// Raw and survey-log stations read straight from the text of their
// elements, without a JSON tree each, when an element has exactly the shape
// a save writes: its members in the save's order, each a text without
// escapes holding a number (the packet its hex, a comment printable ASCII),
// the two vectors lists of three decimal numbers.
// Any other element (members in another order, one more or less, another
// type, a number written otherwise, an escape, a letter outside the hex)
// is left to the JSON reading, so a file reads the same either way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/DataModels/RawStation.h"
#include "core/Stations/SurveyLogStation.h"

class TSurveyFileElements {
public:
    // True when `text` has that shape: `stored` then holds its values,
    // `stationNumber` its "Station Number" as the JSON reading reads it and
    // `hash` the std::hash of its parsed JSON. False leaves them unspecified.
    static bool ReadRawStation(std::string_view text, TRawStation::TStored& stored, std::int32_t& stationNumber,
                               std::size_t& hash);
    // The same of an element of a survey log's "Selected Stations" (whose
    // digest is taken from the stations, not the file).
    static bool ReadLogStation(std::string_view text, TSurveyLogStation::TStored& stored, std::int32_t& stationNumber);
};
