/*
 * The old value is saved before it is overwritten; a variable that was set but empty is restored
 * as empty, not unset.
 */
#include "tests/support/EnvironmentOverride.h"

#include <cstdlib>

TEnvironmentOverride::TEnvironmentOverride(std::string name, const std::string& value) : name_(std::move(name))
{
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

TEnvironmentOverride::~TEnvironmentOverride()
{
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}
