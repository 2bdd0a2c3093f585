#pragma once
// The tool's clock as the last digest gave it: the computer's time minus the
// tool's, in seconds.
#include <cstdint>

#include "core/common/MXLock.h"

class TQVTime {
public:
    TQVTime() = default;

    void Reset();
    void Set(std::int32_t offsetSeconds);
    std::int32_t Get();

private:
    TMutex Mutex;
    std::int32_t Offset = 0;
};
