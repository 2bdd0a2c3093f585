#pragma once
// Lines of delimited fields, as the station import reads them: only the
// delimiter splits (blanks stay in their field), and a field that starts
// with a double quote runs to its closing quote, delimiters included, with
// a doubled quote standing for one quote.
#include <string>
#include <vector>

// One field more than the delimiters outside quotes: an empty line is one
// empty field, "a," two fields, the second empty.
std::vector<std::string> SplitDelimited(const std::string& line, char delimiter);
// The fields joined so that SplitDelimited gives them back: a field holding
// the delimiter or a quote, or starting with a quote, is quoted.
std::string JoinDelimited(const std::vector<std::string>& fields, char delimiter);
