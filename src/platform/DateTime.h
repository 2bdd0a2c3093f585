#pragma once
// Date-time values as files and the tool carry them: a double counting days
// since 1899-12-30 00:00 (fraction = time of day), in local time unless a
// caller says otherwise.
#include <chrono>
#include <string>

namespace qvp {

using TDateTime = double;

inline constexpr double UnixEpochDateTime = 25569.0;  // 1970-01-01
inline constexpr double SecondsPerDay = 86400.0;

// Now, local time.
TDateTime NowDateTime();
// Seconds to add to UTC to get local time, now (e.g. 3600 for UTC+1).
long LocalUtcOffsetSeconds();
TDateTime DateTimeFromUnix(double unixSeconds);  // UTC, no zone shift
double UnixFromDateTime(TDateTime value);
TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point tp);  // local
std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime local);
// "yyyy-mm-dd hh:nn:ss" for logs and tests.
std::string DateTimeText(TDateTime value);

}  // namespace qvp
