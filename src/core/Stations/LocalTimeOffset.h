#pragma once
// The computer's offset between UTC and local time, daylight saving included.
#include <cstdint>
#include <ctime>
#include <string>

// Seconds of UTC minus local time now (-3600 one hour east of Greenwich in winter).
std::int32_t GetLocalTimeOffset();
// The same at a given instant (the time zone of the process applies).
std::int32_t GetLocalTimeOffsetAt(std::time_t now);
// Local time minus UTC as decimal text ("3600" one hour east in winter).
std::string GetLocalTimeOffsetText();
