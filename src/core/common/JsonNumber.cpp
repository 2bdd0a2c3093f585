/*
 * Formats doubles and 64-bit integers as decimal text, independent of locale.
 */
#include "common/JsonNumber.h"

#include <fmt/format.h>

std::string JsonDoubleText(double value) { return fmt::format("{:.15g}", value); }

std::string JsonIntText(std::int64_t value) { return fmt::format("{}", value); }
