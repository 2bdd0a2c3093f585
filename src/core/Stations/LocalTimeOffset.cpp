#include "core/Stations/LocalTimeOffset.h"

std::int32_t GetLocalTimeOffsetAt(std::time_t now)
{
    std::tm utc{};
    gmtime_r(&now, &utc);
    // gmtime leaves the daylight-saving flag clear, so mktime reads the UTC
    // fields as local standard time.
    const std::time_t a = std::mktime(&utc);

    std::tm local{};
    localtime_r(&now, &local);
    if (local.tm_isdst > 0) {
        const std::time_t b = std::mktime(&local);
        local.tm_isdst = 0;
        now += std::mktime(&local) - b;
    }
    return static_cast<std::int32_t>(a - now);
}

std::int32_t GetLocalTimeOffset() { return GetLocalTimeOffsetAt(std::time(nullptr)); }

std::string GetLocalTimeOffsetText() { return std::to_string(-static_cast<std::int64_t>(GetLocalTimeOffset())); }
