/*
 * Converts between day-count doubles, Unix seconds and system_clock time points. A local value is
 * made by adding the zone's UTC offset to the Unix seconds before scaling to days; the way back
 * subtracts it, so the two directions must keep opposite signs.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace qvp {

long LocalUtcOffsetSeconds()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

// For 43200 seconds the result is 25569.5, noon on 1970-01-01.
TDateTime DateTimeFromUnix(double unixSeconds) { return UnixEpochDateTime + unixSeconds / SecondsPerDay; }

double UnixFromDateTime(TDateTime value) { return (value - UnixEpochDateTime) * SecondsPerDay; }

TDateTime DateTimeFromTimePoint(std::chrono::system_clock::time_point tp)
{
    using namespace std::chrono;
    const double unixSeconds = duration_cast<microseconds>(tp.time_since_epoch()).count() / 1e6;
    const std::time_t t = system_clock::to_time_t(tp);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTimeFromUnix(unixSeconds + static_cast<double>(tm.tm_gmtoff));
}

std::chrono::system_clock::time_point TimePointFromDateTime(TDateTime local)
{
    using namespace std::chrono;
    const double localUnix = UnixFromDateTime(local);
    // The zone offset at that moment (close enough at the hour of a DST change).
    const std::time_t guess = static_cast<std::time_t>(localUnix);
    std::tm tm{};
    localtime_r(&guess, &tm);
    const double utc = localUnix - static_cast<double>(tm.tm_gmtoff);
    return system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(utc)));
}

TDateTime NowDateTime() { return DateTimeFromTimePoint(std::chrono::system_clock::now()); }

std::string DateTimeText(TDateTime value)
{
    // Half a millisecond is added before the floor, so that a second which comes back from the day
    // fraction a hair low, say 41.99999, still prints as 42.
    const double secs = std::floor(UnixFromDateTime(value) + 0.0005);
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    // The value already holds its zone's time, so gmtime_r splits it into fields without adding
    // the offset again.
    gmtime_r(&t, &tm);
    return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace qvp
