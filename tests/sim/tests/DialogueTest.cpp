// A scripted dialogue with the simulated tool behind the modems over a real
// pseudo-terminal, checked byte for byte against packets and listings built
// here from the wire descriptions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/Wakeup.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimPtyServer.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/tests/Reference.h"
#include "tests/support/ScaledClock.h"
#include "tests/support/WaitUntil.h"

using namespace qvsim;

namespace {

using TBytes = std::vector<std::uint8_t>;

// The host side: opens the slave like a serial port, raw.
class TPtyClient {
public:
    explicit TPtyClient(const std::string& path)
    {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return;
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~TPtyClient()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }
    void Write(const TBytes& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // Reads until `count` bytes came or nothing more arrives for a while.
    std::string Read(std::size_t count, int quietMs = 2000)
    {
        std::string got;
        char buffer[512];
        while (got.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0) break;
            const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    int fd_ = -1;
};

using reference::Oc;

// A packet as the layouts give it: little-endian fields, CRC high byte first.
class TExpected {
public:
    TExpected(char type, int version, std::size_t size) : b_(size - 2, 0)
    {
        b_[0] = static_cast<std::uint8_t>(type);
        b_[1] = static_cast<std::uint8_t>(version);
        Put(2, 2, size);
    }
    TExpected& Put(std::size_t at, int width, std::uint64_t v)
    {
        for (int i = 0; i < width; ++i) b_.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    std::string Hex()
    {
        TBytes p = b_;
        const std::uint16_t crc = reference::Crc(p);
        p.push_back(static_cast<std::uint8_t>(crc >> 8));
        p.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        std::string text;
        char pair[3];
        for (std::uint8_t x : p) {
            std::snprintf(pair, sizeof pair, "%02X", x);
            text += pair;
        }
        return text;
    }

private:
    TBytes b_;
};

}  // namespace

TEST(SimDialogue, StatusDigestSystemInfoTimeAndModemListingsByteForByte)
{
    TScaledClock scaled(0.01);  // the 2500 ms modem guard passes in 25 ms
    TSimTool tool;
    tool.FreezeClock(1712345678);
    TSimDigest digest;
    digest.serial = "ZD000123";
    digest.versionX1000 = 2105;
    digest.revision = 4;
    digest.systemFlags = 0xFFFFFFBF;
    digest.calibrationChecksum = 0xCAFEF00D;
    digest.memoryUsed = 2500;
    digest.memorySize = 100000;
    tool.SetDigest(digest, 2);
    TSimSystemInfo info;
    info.toolCurrent = 750;
    info.systemVoltage = 1350;
    info.temperature = 2100;
    info.batteryVoltage = 1300;
    info.externalVoltage = 1400;
    tool.SetSystemInfo(info, 2);
    TSimModems modems(tool);
    modems.FreezeUptimes(1234, 1230);
    TSimPtyServer server(modems);
    server.Start();
    TPtyClient host(server.SlavePath());
    ASSERT_TRUE(host.IsOpen());

    // Status: ESC plain behind its complement; always hex text, then the ready prompt.
    std::string status = TExpected('s', 1, 18)
                             .Put(4, 2, 0).Put(6, 4, 0x01020304).Put(10, 2, 0x0A0B)
                             .Put(12, 1, 'T').Put(13, 1, 0x0D).Put(14, 2, 0x0006)
                             .Hex();
    host.Write({0xE4, 0x1B});
    EXPECT_EQ(host.Read(status.size() + 6), status + ">[000]");

    // Digest header, version 2, as text in terminal mode.
    TExpected d('L', 2, 66);
    d.Put(4, 2, 0x0404).Put(6, 4, 1712345678).Put(10, 2, 0x1010);
    for (int i = 0; i < 8; ++i) d.Put(12 + i, 1, static_cast<std::uint8_t>("ZD000123"[i]));
    d.Put(20, 2, 2105).Put(22, 2, 4).Put(24, 2, 0x2424).Put(26, 2, 0x2626).Put(28, 4, 0xFFFFFFBF)
        .Put(32, 4, 0xCAFEF00D).Put(36, 2, 0x3636).Put(38, 2, 0x3838).Put(40, 2, 0x4040).Put(42, 2, 0x4242)
        .Put(44, 4, 2500).Put(48, 4, 100000).Put(52, 4, 0x52525252)
        .Put(56, 2, 0x5656).Put(58, 2, 0x5858).Put(60, 2, 0x6060).Put(62, 2, 0x6262);
    const std::string digestHex = d.Hex();
    host.Write({0xD5, '*'});
    EXPECT_EQ(host.Read(digestHex.size() + 6), digestHex + ">[000]");

    // System information, version 2: the survey command '&' behind its prefix '1'.
    TExpected s('i', 2, 64);
    s.Put(4, 2, 0x0404).Put(6, 4, 0x06060606).Put(10, 2, 0x1010);
    for (int i = 0; i < 8; ++i) s.Put(12 + i, 1, i + 1);
    s.Put(20, 4, 0x20202020).Put(24, 2, 0x2424).Put(26, 2, 0x2626).Put(28, 2, 0x2828).Put(30, 2, 0x3030)
        .Put(32, 2, 0x3232).Put(34, 2, 0x3434).Put(36, 2, 0x3636).Put(38, 2, 0x3838).Put(40, 2, 0x4040)
        .Put(42, 2, 750).Put(44, 2, 1350).Put(46, 2, 0x4646).Put(48, 2, 2100).Put(50, 2, 0x5050)
        .Put(52, 2, 1300).Put(54, 2, 1400).Put(56, 2, 0x5656).Put(58, 2, 0x5858).Put(60, 2, 0x6060);
    const std::string infoHex = s.Hex();
    host.Write({0xCE, '1', 0xD9, '&'});
    EXPECT_EQ(host.Read(infoHex.size() + 6), infoHex + ">[000]");

    // Time: the terminal command 's' (prefix '0'), the entry at state 901, its echo,
    // then '.', the tool's clock and the ready prompt.
    host.Write({0xCF, 0x30, 0x8C, 0x73});
    EXPECT_EQ(host.Read(6), "?[901]");
    const std::string time = "24/03/09 14:05:30";
    host.Write(Oc(time));
    EXPECT_EQ(host.Read(17 + 1 + 17 + 6), time + "." + time + ">[000]");

    // The modem escape after the guard time: both listings.
    qvp::Clock().SleepMs(2600);
    host.Write({'+', '+', '+'});
    host.Write({'S'});
    const std::string listings =
        "*SW\t1.008*\r\n*HW\t3.0*\r\n*T\t23.5 C*\r\n*C\t1234 s*\r\n*A\tA 5*\r\n*Q\t12.3 %*\r\n*V\t48.0 V*\r\n"
        "*B\t0 x*\r\n*MOD\tFSK*\r\n*Line is LIVE*\r\n*SN\tW12-3456*\r\n*+*\r\n"
        "*sw\t1.008*\r\n*hw\t3.0*\r\n*t\t25.0 C*\r\n*c\t1230 s*\r\n*a\tM 3*\r\n*q\t8.1 %*\r\n*v\t36.0 V*\r\n"
        "*u\t30.0 V*\r\n*o\tON*\r\n*b\t0 x*\r\n*g\t26.4 V*\r\n*sn\tW12-3457*\r\n*-*\r\n";
    EXPECT_EQ(host.Read(listings.size()), listings);
    EXPECT_EQ(host.Read(1, 50), "");  // nothing more

    EXPECT_TRUE(tool.FramingErrors().empty());
    EXPECT_EQ(tool.Commands(), (std::vector<std::string>{"plain ESC", "plain *", "survey &", "terminal s"}));
    EXPECT_EQ(modems.Commands(), "S");
    EXPECT_EQ(server.HostBytes().size(), 2u + 2 + 4 + 4 + 34 + 4);
}

// A program under test must close the port before it tells the survey
// program to take the tool back; the server can say when the client closed.
TEST(SimDialogue, AClientsCloseIsReportedOnceTheServerLetGoOfTheSlaveSide)
{
    TSimTool tool;
    TSimPtyServer server(tool);
    server.ReportClientClose();
    server.Start();
    {
        TPtyClient host(server.SlavePath());
        ASSERT_TRUE(host.IsOpen());
        host.Write({0xE4, 0x1B});
        EXPECT_EQ(host.Read(6).size(), 6u);  // answered: the server has taken the bytes
        EXPECT_FALSE(server.ClientClosed());
    }
    EXPECT_TRUE(WaitUntil([&] { return server.ClientClosed(); }));
}

// A poll given no time (or whose time is up) only looks, also while the
// simulator holds the time or the time stands at its next due output: the
// program's look at a port must not wait for the simulator.
TEST(SimDialogue, AScaledClocksPollWithNoTimeLeftOnlyLooksWhileTheTimeStands)
{
    struct TCase {
        const char* what;
        bool hold;
    };
    const TCase cases[] = {{"held from a write", true}, {"at the next due output", false}};
    for (const TCase& c : cases) {
        TGatedScaledClock clock(0.1);
        const int transport = 0;
        if (c.hold) clock.Gate(&transport, true, std::nullopt);
        else clock.Gate(&transport, false, clock.TickMs());
        qvp::TWakeup never;
        std::atomic<bool> done{false};
        std::atomic<int> result{-1};
        std::thread poller([&] {
            pollfd watched{never.Descriptor(), POLLIN, 0};
            result = clock.Poll(&watched, 1, 0);
            done = true;
        });
        EXPECT_TRUE(WaitUntil([&] { return done.load(); })) << c.what;
        clock.Ungate(&transport);  // lets a poll that waits for the gates go
        poller.join();
        EXPECT_EQ(result, 0) << c.what;
    }
}

// A line that hangs up after its answer waits for the client to read that
// answer; meanwhile the client's clock runs on: a client that sleeps before
// it reads must wake, or neither would ever go on.
TEST(SimDialogue, AScaledClockRunsOnWhileAHangUpWaitsForTheClientToRead)
{
    class THangsUpAfterAnAnswer : public ISimEndpoint {
    public:
        void Feed(const std::uint8_t*, std::size_t) override
        {
            output_.Send("bye");
            output_.SendHangUp();
        }
        TSimOutput& Output() override { return output_; }

    private:
        TSimOutput output_;
    } endpoint;
    TScaledClock scaled(0.01);
    TSimPtyServer server(endpoint);
    server.Start();
    qvp::TSerialPort port;
    port.SetDeviceName(server.SlavePath());
    port.Open();
    const std::uint8_t hello = 'h';
    port.WriteBytes(&hello, 1);
    ASSERT_TRUE(WaitUntil([&] { return port.InputCount() == 3; }));
    std::atomic<bool> slept{false};
    std::thread sleeper([&] {
        qvp::Clock().SleepMs(100);
        slept = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return slept.load(); }));
    std::uint8_t answer[3] = {};
    EXPECT_EQ(port.Read(answer, sizeof answer), 3u);  // lets the hang-up, and a sleep that waits for it, go
    sleeper.join();
    EXPECT_EQ(std::string(answer, answer + 3), "bye");
}

TEST(SimDialogue, TheProgramServesAToolOnThePathItPrints)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(QVSIM_PROGRAM, QVSIM_PROGRAM, "--direct", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string path;
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') path.push_back(c);
    close(out[0]);
    EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << "printed: " << path;
    {
        TPtyClient host(path);
        ASSERT_TRUE(host.IsOpen());
        host.Write({0xF2, 0x0D});  // CR, the prompt probe
        EXPECT_EQ(host.Read(6), ">[000]");
        host.Write({'+', '+', '+', 'S'});  // no modem: the tool answers itself
        EXPECT_EQ(host.Read(3), ">S=");
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
