// The fuzz targets the replay program knows: their names and entry points
// (the build renames each target's libFuzzer entry points to these).
#pragma once

#include <cstddef>
#include <cstdint>

struct TReplayTarget {
    const char* Name;
    int (*TestOneInput)(const std::uint8_t* data, std::size_t size);
    int (*Initialize)(int* argc, char*** argv); // null when the target has none
};

extern const TReplayTarget ReplayTargets[];
extern const std::size_t ReplayTargetCount;
