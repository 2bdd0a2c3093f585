#pragma once
// A LAS file that cannot be written. The text names the file and says
// what failed.
#include <stdexcept>
#include <string>

class ELASFileError : public std::runtime_error {
public:
    explicit ELASFileError(const std::string& what) : std::runtime_error(what) {}
};
