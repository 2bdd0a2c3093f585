#pragma once
// Errors of the modem dialogue.
#include <stdexcept>
#include <string>

class EModemException : public std::runtime_error {
public:
    explicit EModemException(const std::string& message) : std::runtime_error(message) {}
};
