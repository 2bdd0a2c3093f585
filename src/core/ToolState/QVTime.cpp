/*
 * Keeps one clock offset under a lock; 0 also stands for none set.
 */
#include "core/ToolState/QVTime.h"

void TQVTime::Reset()
{
    WriteLocked(Mutex, Offset, 0);
}

void TQVTime::Set(std::int32_t offsetSeconds)
{
    WriteLocked(Mutex, Offset, offsetSeconds);
}

std::int32_t TQVTime::Get()
{
    return ReadLocked(Mutex, Offset);
}
