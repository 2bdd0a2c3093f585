#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/Wakeup.h"

namespace {

constexpr std::int64_t WakeupTestMs = 1'000'000;

// The system a wait sees: a clock that moves only by what each poll takes,
// and polls that end as the case says.
struct TWakeupTestSystem {
    std::int64_t nowNs = 5'000 * WakeupTestMs;
    // Each poll's outcome in turn: interrupted after taking `takesMs`, or
    // `ready` descriptors (the first one readable); the last repeats.
    struct TPoll {
        std::int64_t takesMs;
        bool interrupted;
    };
    std::vector<TPoll> polls;
    // The limit each poll was given, in ms (none: no limit).
    std::vector<std::optional<std::int64_t>> limitsMs;

    qvp::TWakeup::TPollSystem System()
    {
        return {[this] { return nowNs; },
                [this](pollfd* watched, std::size_t, const timespec* limit) {
            limitsMs.push_back(
                limit ? std::optional<std::int64_t>((limit->tv_sec * 1'000'000'000 + limit->tv_nsec) / WakeupTestMs)
                      : std::nullopt);
            // A broken wait would poll for ever: the case ends it.
            if (limitsMs.size() > 100) return 0;
            const TPoll& poll = polls[std::min(limitsMs.size(), polls.size()) - 1];
            nowNs += poll.takesMs * WakeupTestMs;
            if (poll.interrupted) {
                errno = EINTR;
                return -1;
            }
            watched[0].revents = POLLIN;
            return 1;
                }};
    }
};

}  // namespace

// A wait interrupted by signals waits only for what is left of its limit:
// the limit each poll is given is the deadline less the time passed, it
// never grows, and the wait ends at the deadline however many signals come.
TEST(Wakeup, ASignalDuringAWaitLeavesItOnlyTheTimeLeft)
{
    using TLimits = std::vector<std::optional<std::int64_t>>;
    const struct {
        const char* name;
        double limitMs;
        std::vector<TWakeupTestSystem::TPoll> polls;
        int returned;
        TLimits limits;
    } cases[] = {
        {"signals for ever", 500, {{100, true}}, 0, {500, 400, 300, 200, 100, 0}},
        {"signals outlasting the limit", 500, {{300, true}}, 0, {500, 200, 0}},
        {"signals, then a descriptor ready", 500, {{100, true}, {100, true}, {50, false}}, 1, {500, 400, 300}},
        {"a descriptor ready at once", 500, {{0, false}}, 1, {500}},
        {"no limit, signals, then ready",
         -1,
         {{100, true}, {100, true}, {0, false}},
         1,
         {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qvp::TWakeup wakeup, other;
        TWakeupTestSystem system;
        system.polls = c.polls;
        pollfd watched{other.Descriptor(), POLLIN, 0};
        EXPECT_EQ(wakeup.PollWith(&watched, 1, c.limitMs * 1e6, system.System()), c.returned);
        EXPECT_EQ(system.limitsMs, c.limits);
        EXPECT_EQ(watched.revents, c.returned == 1 ? POLLIN : 0);
    }
}
