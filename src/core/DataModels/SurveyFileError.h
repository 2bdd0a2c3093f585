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

// The file's lock could not be taken for the write (another running program
// writes it, this program surveys into it, or no lock file can be made
// beside it): nothing was written. The text says which, for the operator.
class ESurveyFileLocked : public ESurveyFileError {
public:
    using ESurveyFileError::ESurveyFileError;
};

// The file at the path is not the one this program last read or wrote there,
// and the save was told not to replace it: nothing was written.
class ESurveyFileKept : public ESurveyFileError {
public:
    using ESurveyFileError::ESurveyFileError;
};
