/*
 * Draws stamps from one atomic shared by all callers.
 */
#include "core/common/ChangeStamp.h"

#include <atomic>
#include <chrono>

std::uint64_t NextChangeStamp()
{
    static std::atomic<std::uint64_t> last{0};
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    std::uint64_t previous = last.load();
    std::uint64_t next;
    // A failed exchange reloads previous, so next is worked out again: with now 500 and previous
    // 500 it becomes 501.
    do {
        next = now > previous ? now : previous + 1;
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}
