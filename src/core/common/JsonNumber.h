#pragma once
// Numbers of the survey data travel as JSON strings holding their decimal
// text. The text always uses '.', whatever the regional separator, so a file
// written on one computer reads the same on another (the readers accept ',').
#include <cstdint>
#include <string>

// General decimal text with up to 15 significant digits (as printf "%.15g").
std::string JsonDoubleText(double value);
std::string JsonIntText(std::int64_t value);
