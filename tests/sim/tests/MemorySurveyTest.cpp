// The simulated tool's memory survey, its lost queries and stops, driven
// byte in and byte out; and the pseudo-terminal server's line pacing on the
// manual clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/tests/Reference.h"
#include "tests/support/WaitUntil.h"

using namespace qvsim;

namespace {

using TBytes = std::vector<std::uint8_t>;
using reference::Oc;

TBytes Raw(const std::string& text) { return {text.begin(), text.end()}; }
std::string Exchange(ISimEndpoint& e, const TBytes& bytes)
{
    e.Feed(bytes.data(), bytes.size());
    const TBytes out = e.Output().TakeDue(std::numeric_limits<std::uint64_t>::max());
    return {out.begin(), out.end()};
}

// 2023-11-14 22:13:20 UTC.
constexpr std::uint32_t ToolStart = 1700000000;
const std::string Name = "MEM-1" + std::string(27, ' ');

class SimMemorySurvey : public ::testing::Test {
protected:
    qvp::TManualClock clock_{100000};
    qvp::TClockOverride clockOverride_{clock_};
    TSimTool tool_;

    // The tool's clock set through the time entry, then the start menu
    // answered with `start` ('U' memory, 0x01 wireline).
    void StartSurvey(char start)
    {
        ASSERT_EQ(Exchange(tool_, Oc("0s")), "?[901]");
        Exchange(tool_, Oc(ToolTimeText(ToolStart)));
        ASSERT_EQ(Exchange(tool_, Oc(std::string("0") + start)), "?[001]");
        const std::string values[] = {Name, "0100", "0100", "003", "05", "0083886", "0083886", "0083886",
                                      "0083886", "0067110", "0005593", "0033554", "0002796", "10"};
        for (int i = 0; i < 14; ++i) Exchange(tool_, i == 0 ? Raw(values[i]) : Oc(values[i]));
        ASSERT_FALSE(tool_.IsTerminalMode());
    }
    std::vector<TSimGyro> Stored() const
    {
        for (const auto& survey : tool_.Surveys())
            if (survey.name == "MEM-1") return survey.stations;
        return {};
    }
    void Tick(std::uint64_t ms)
    {
        clock_.Advance(ms);
        tool_.Poll();
    }
};

}  // namespace

TEST_F(SimMemorySurvey, AMemorySurveyStoresStationsAtTheChosenToolTimes)
{
    StartSurvey('U');
    // Tool time: the time entry's, moved on by the clock since.
    tool_.SetMemoryStationTimes({ToolStart + 30, ToolStart + 90, ToolStart + 400});
    Tick(29000);
    EXPECT_TRUE(Stored().empty());
    Tick(1000);
    ASSERT_EQ(Stored().size(), 1u);
    Tick(60000);
    ASSERT_EQ(Stored().size(), 2u);
    EXPECT_EQ(Stored()[0].timestamp, ToolStart + 30);
    EXPECT_EQ(Stored()[1].timestamp, ToolStart + 90);
    EXPECT_EQ(Stored()[1].station, Stored()[0].station + 1);
    EXPECT_GT(Stored()[0].resultFlipCount, 0) << "a finished station carries its result";

    // Stopped, it stores nothing more.
    EXPECT_EQ(Exchange(tool_, Oc("!!")), ">[000]");
    Tick(400000);
    EXPECT_EQ(Stored().size(), 2u);

    // The query finds a stored station by its time.
    Exchange(tool_, Oc("0Q"));
    Exchange(tool_, Oc("0040"));
    Exchange(tool_, Oc("0040"));
    ASSERT_EQ(Exchange(tool_, Raw(Name)), Name + ".$$[204]");
    const std::string query = QueryTimeText(ToolStart + 90);
    EXPECT_EQ(Exchange(tool_, Oc(query)), query + HexText(GyroPacket(Stored()[1])) + "\r\n!\r\n$[204]");
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimMemorySurvey, AMemorySurveyStoresAStationAtItsStartAndEveryPeriodAfter)
{
    tool_.SetMemoryStationPeriod(21);
    Tick(500000);  // before the start nothing counts
    StartSurvey('U');
    Tick(0);
    ASSERT_EQ(Stored().size(), 1u) << "one at the start";
    Tick(20000);
    ASSERT_EQ(Stored().size(), 1u);
    Tick(1000);
    ASSERT_EQ(Stored().size(), 2u);
    Tick(42000);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 4u);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].timestamp, ToolStart + 21 * i);
        EXPECT_GT(stored[i].resultFlipCount, 0) << "a finished station carries its result";
    }
    EXPECT_EQ(stored[1].station, stored[0].station + 1);

    // Stopped, it stores nothing more.
    EXPECT_EQ(Exchange(tool_, Oc("!!")), ">[000]");
    Tick(100000);
    EXPECT_EQ(Stored().size(), 4u);

    // A query 10 s either side of any time in the survey finds exactly one station.
    Exchange(tool_, Oc("0Q"));
    Exchange(tool_, Oc("0010"));
    Exchange(tool_, Oc("0010"));
    ASSERT_EQ(Exchange(tool_, Raw(Name)), Name + ".$$[204]");
    for (const std::uint32_t at : {ToolStart + 3, ToolStart + 11, ToolStart + 21, ToolStart + 31, ToolStart + 40, ToolStart + 53}) {
        const std::string query = QueryTimeText(at);
        const std::string answer = Exchange(tool_, Oc(query));
        EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 2) << at - ToolStart << ": " << answer;
    }
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimMemorySurvey, AWirelineSurveyStoresNothingByItself)
{
    StartSurvey('\x01');
    tool_.SetMemoryStationTimes({ToolStart + 30});
    tool_.SetMemoryStationPeriod(21);
    Tick(60000);
    EXPECT_TRUE(Stored().empty());
}

TEST_F(SimMemorySurvey, ALostStopLeavesTheToolSurveying)
{
    StartSurvey('U');
    tool_.IgnoreNextSurveyStops(1);
    EXPECT_EQ(Exchange(tool_, Oc("!!")), "");
    EXPECT_FALSE(tool_.IsTerminalMode());
    EXPECT_EQ(Exchange(tool_, Oc("!!")), ">[000]");
    EXPECT_TRUE(tool_.IsTerminalMode());
}

TEST_F(SimMemorySurvey, ALostQueryIsNotAnsweredAndTheToolWaitsAtItsReadyInput)
{
    TSimGyro gyro;
    gyro.timestamp = ToolStart;
    tool_.AddSurvey({"MEM-1", {gyro}});
    std::vector<std::string> asked;
    tool_.SetQueryHook([&](const std::string& text) {
        asked.push_back(text);
        return asked.size() > 1;
    });
    Exchange(tool_, Oc("0Q"));
    Exchange(tool_, Oc("0040"));
    Exchange(tool_, Oc("0040"));
    Exchange(tool_, Raw(Name));
    const std::string query = QueryTimeText(ToolStart);
    EXPECT_EQ(Exchange(tool_, Oc(query)), query) << "the echo, nothing after it";
    // At its ready input the next command is taken as such.
    EXPECT_EQ(Exchange(tool_, Oc("0Q")), "?[203]");
    Exchange(tool_, Oc("0040"));
    Exchange(tool_, Oc("0040"));
    Exchange(tool_, Raw(Name));
    EXPECT_EQ(Exchange(tool_, Oc(query)), query + HexText(GyroPacket(gyro)) + "\r\n!\r\n$[204]");
    EXPECT_EQ(asked, (std::vector<std::string>{query, query}));
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimMemorySurvey, AStoredAnswerCutShortOrWithADamagedLine)
{
    std::vector<TSimGyro> stations(3);
    for (std::size_t i = 0; i < stations.size(); ++i) {
        stations[i].station = static_cast<std::uint16_t>(i + 1);
        stations[i].timestamp = ToolStart + static_cast<std::uint32_t>(i);
    }
    tool_.AddSurvey({"MEM-1", stations});
    const auto line = [](const TSimGyro& g) { return HexText(GyroPacket(g)) + "\r\n"; };

    // The dump stops after one station: no closing line, no prompt, and the line goes dead.
    tool_.CutNextStoredAnswer(1, true);
    ASSERT_EQ(Exchange(tool_, Oc("0V")), "?[202]");
    EXPECT_EQ(Exchange(tool_, Raw(Name)), Name + line(stations[0]));
    EXPECT_TRUE(tool_.Output().HangUpDue(std::numeric_limits<std::uint64_t>::max()));
    tool_.Output().Clear();

    // Only the next answer was cut; the one after has its second line damaged.
    qvsim::TSimPacketFault damaged;
    damaged.nonHexInBody = true;
    tool_.QueueFault(ESimPacket::StoredGyro, {});
    tool_.QueueFault(ESimPacket::StoredGyro, damaged);
    ASSERT_EQ(Exchange(tool_, Oc("0V")), "?[202]");
    std::string broken = line(stations[1]);
    broken[8] = 'Z';
    EXPECT_EQ(Exchange(tool_, Raw(Name)), Name + line(stations[0]) + broken + line(stations[2]) + "!\r\n>[000]");

    // A query's answer is cut the same way, without a hang-up: the tool is just silent.
    tool_.CutNextStoredAnswer(0, false);
    Exchange(tool_, Oc("0Q"));
    Exchange(tool_, Oc("0040"));
    Exchange(tool_, Oc("0040"));
    Exchange(tool_, Raw(Name));
    const std::string query = QueryTimeText(ToolStart);
    EXPECT_EQ(Exchange(tool_, Oc(query)), query);
    EXPECT_FALSE(tool_.Output().HangUpDue(std::numeric_limits<std::uint64_t>::max()));
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

namespace {

// The client's side of a server's pseudo-terminal, raw and not blocking; -1 when it cannot be opened.
int OpenRawClient(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Records what reaches it and sends every byte back.
class TEchoEndpoint : public ISimEndpoint {
public:
    void Feed(const std::uint8_t* bytes, std::size_t count) override
    {
        std::lock_guard lock(mutex_);
        fed_.insert(fed_.end(), bytes, bytes + count);
        output_.Send(TBytes(bytes, bytes + count));
    }
    TSimOutput& Output() override { return output_; }
    std::size_t Fed() const
    {
        std::lock_guard lock(mutex_);
        return fed_.size();
    }

private:
    mutable std::mutex mutex_;
    TBytes fed_;
    TSimOutput output_;
};

}  // namespace

TEST(SimPtyPacing, BytesCrossTheLineAtTheChosenRateBothWays)
{
    qvp::TManualClock clock(100000);
    qvp::TClockOverride useClock(clock);
    TEchoEndpoint echo;
    TSimPtyServer server(echo);
    server.SetBaud(9600);  // 1041.67 microseconds a byte
    server.Start();
    const int fd = OpenRawClient(server.SlavePath());
    ASSERT_GE(fd, 0);

    const TBytes sent = Raw("ABCDEFGHIJ");
    ASSERT_EQ(write(fd, sent.data(), sent.size()), 10);
    ASSERT_TRUE(WaitUntil([&] { return server.HostBytes().size() == 10; }));
    EXPECT_EQ(echo.Fed(), 0u) << "still on the line while the clock stands";
    // Bytes 1 to 4 have crossed by 4.167 ms, the fifth needs 5.208 ms.
    clock.Advance(5);
    ASSERT_TRUE(WaitUntil([&] { return echo.Fed() >= 4; }));
    EXPECT_EQ(echo.Fed(), 4u);
    clock.Advance(6);
    ASSERT_TRUE(WaitUntil([&] { return echo.Fed() == 10; }));

    // The echo comes back at the same rate.
    std::string got;
    auto readSome = [&] {
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        return got.size();
    };
    clock.Advance(3);
    ASSERT_TRUE(WaitUntil([&] { return readSome() >= 1; }));
    EXPECT_LT(got.size(), 10u);
    clock.Advance(20);
    ASSERT_TRUE(WaitUntil([&] { return readSome() == 10; }));
    EXPECT_EQ(got, "ABCDEFGHIJ");
    close(fd);
    server.Stop();
}

namespace {

// A clock that reads in microseconds and moves only when set.
class TMicrosecondClock : public qvp::IClock {
public:
    explicit TMicrosecondClock(std::uint64_t us) : us_(us) { MarkEpoch(TickMs()); }
    std::uint64_t TickMs() override { return us_ / 1000; }
    std::uint64_t TickUs() override { return us_; }
    void SleepMs(std::uint64_t ms) override
    {
        us_ += ms * 1000;
        std::this_thread::yield();
    }
    void Set(std::uint64_t us) { us_ = us; }

private:
    std::atomic<std::uint64_t> us_;
};

}  // namespace

// A byte takes 1041.67 microseconds at 9600 baud: it is passed on once that
// time has gone by, to the microsecond, not at the next whole millisecond,
// and ten bytes take 10,416.7 microseconds, not ten times 1041.
TEST(SimPtyPacing, BytesCrossInTheFractionOfAMillisecondTheyTake)
{
    const std::uint64_t start = 100'000'000;
    TMicrosecondClock clock(start);
    qvp::TClockOverride useClock(clock);
    TEchoEndpoint echo;
    TSimPtyServer server(echo);
    server.SetBaud(9600);
    server.Start();
    const int fd = OpenRawClient(server.SlavePath());
    ASSERT_GE(fd, 0);

    ASSERT_EQ(write(fd, "A", 1), 1);
    ASSERT_TRUE(WaitUntil([&] { return server.HostBytes().size() == 1; }));
    clock.Set(start + 1042);
    ASSERT_TRUE(WaitUntil([&] { return echo.Fed() == 1; }));

    const std::uint64_t second = start + 5000;
    clock.Set(second);
    const TBytes sent = Raw("BCDEFGHIJK");
    ASSERT_EQ(write(fd, sent.data(), sent.size()), 10);
    ASSERT_TRUE(WaitUntil([&] { return server.HostBytes().size() == 11; }));
    clock.Set(second + 10416);
    // The ninth and the tenth would come in one look at the clock.
    ASSERT_TRUE(WaitUntil([&] { return echo.Fed() >= 10; }));
    EXPECT_EQ(echo.Fed(), 10u);
    clock.Set(second + 10417);
    ASSERT_TRUE(WaitUntil([&] { return echo.Fed() == 11; }));
    close(fd);
    server.Stop();
}

TEST(SimPtyHangUp, TheClientReadsWhatCameBeforeTheHangUpThenTheLineIsDead)
{
    TEchoEndpoint echo;
    TSimPtyServer server(echo);
    server.Start();
    const int fd = OpenRawClient(server.SlavePath());
    ASSERT_GE(fd, 0);
    echo.Output().Send(Raw("last words"));
    echo.Output().SendHangUp();
    echo.Output().Send(Raw("never"));

    std::string got;
    bool hungUp = false;
    ASSERT_TRUE(WaitUntil([&] {
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        hungUp = n == 0 || (n < 0 && errno == EIO);
        return hungUp;
    }));
    EXPECT_EQ(got, "last words");
    close(fd);
    server.Stop();
}
