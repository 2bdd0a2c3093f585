// What qvsim serves, from its command line: the options and what the served
// tool and modems hold for a person trying the programs on them.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/sim/serve/SimServe.h"

using namespace qvsim;

namespace {

std::string Exchange(ISimEndpoint& e, const std::string& text)
{
    e.Feed(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const auto out = e.Output().TakeDue(std::numeric_limits<std::uint64_t>::max());
    return {out.begin(), out.end()};
}

}  // namespace

TEST(SimServe, TheMemoryPeriodOptionTakesWholeSecondsFromOneToADay)
{
    struct TCase {
        std::vector<std::string> arguments;
        bool taken;
        std::uint32_t seconds;
    };
    const TCase cases[] = {
        {{"--memory-every", "21"}, true, 21},
        {{"--direct", "--memory-every", "86400", "--synthetic-gyro"}, true, 86400},
        {{"--memory-every", "1"}, true, 1},
        {{"--memory-every", "0"}, false, 0},
        {{"--memory-every", "86401"}, false, 0},
        {{"--memory-every", "-5"}, false, 0},
        {{"--memory-every", "2x"}, false, 0},
        {{"--memory-every", ""}, false, 0},
        {{"--memory-every", "99999999999999999999"}, false, 0},
        {{"--memory-every"}, false, 0},
    };
    for (const TCase& c : cases) {
        const auto options = TSimServe::Parse(c.arguments);
        ASSERT_EQ(options.has_value(), c.taken) << ::testing::PrintToString(c.arguments);
        if (options) {
            EXPECT_EQ(options->memoryEverySeconds, c.seconds);
        }
    }
    EXPECT_NE(std::string(TSimServe::Usage()).find("--memory-every SECONDS"), std::string::npos);
}

// The modem utility's Get Logs reads a header, entries and the closing
// entry; served modems have a log to give.
TEST(SimServe, TheServedModemsAnswerTheLogCommandWithAWholeLog)
{
    qvp::TManualClock clock{100000};
    qvp::TClockOverride useClock{clock};
    const auto options = TSimServe::Parse({});
    ASSERT_TRUE(options);
    TSimServe served(*options);
    ASSERT_NE(served.Modems(), nullptr);
    clock.Advance(3000);  // the guard time before the escape
    const std::string log = Exchange(served.Endpoint(), "+++L");

    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 3u) << log;
    EXPECT_EQ(lines.front().rfind("*Communication Log Current Time(Sec): ", 0), 0u) << lines.front();
    EXPECT_NE(lines.back().find("End of Communication Log"), std::string::npos) << lines.back();
    for (const std::string& line : lines) {
        EXPECT_EQ(line.front(), '*') << line;
        EXPECT_EQ(line.substr(line.size() - 2), "*\r") << line;
    }
    EXPECT_EQ(served.Modems()->Commands(), "L");
}
