#pragma once
// A survey or time/depth log file that cannot be read or written: the folder
// or file cannot be created, opened, written or replaced. The text names the
// file and says what failed.
#include <stdexcept>
#include <string>

class ESurveyFileError : public std::runtime_error {
public:
    explicit ESurveyFileError(const std::string& what) : std::runtime_error(what) {}
};
