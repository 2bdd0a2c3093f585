#pragma once
// Sets an environment variable for the lifetime of the guard and puts back
// what was there before (or unsets it).
#include <optional>
#include <string>

class TEnvironmentOverride {
public:
    TEnvironmentOverride(std::string name, const std::string& value);
    ~TEnvironmentOverride();
    TEnvironmentOverride(const TEnvironmentOverride&) = delete;
    TEnvironmentOverride& operator=(const TEnvironmentOverride&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};
