#pragma once
// The types a survey file's members must have for the readers to take them:
// scalar members are texts (numbers among them, finite), the quality-control
// vectors "Raw Accel" and "Raw Gyro" lists of numbers, and the lists and
// objects where the readers expect them. The first member of the wrong type,
// in the order of the file, is named in words a user can act on.
//
// The stations of "Raw Stations" and of each survey log's "Selected
// Stations" may be checked apart from the document, one by one as they are
// read (CheckStation); the document is then checked with those lists empty
// and the first error each list gave in its place.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

#include "core/common/JsonHelper.h"

class TSurveyFileShape {
public:
    // A member of the wrong type; what() says which and where.
    class EError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The first error of the list of stations checked apart: "Raw Stations"
    // when `log` is null, else the named survey log's "Selected Stations".
    // Null when the list was not checked apart or gave no error.
    using TListError = std::function<const std::string*(const std::string* log)>;

    // Throws EError for the first member of the wrong type.
    static void CheckDocument(const TJson& document, const TListError& listError = {});
    // Element `index` (from 0) of one of those lists (`log` as above).
    static void CheckStation(const TJson& element, const std::string* log, std::size_t index);
};
