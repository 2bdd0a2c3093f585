// The modem utility's own commands on the shared modem communicator (reply
// reader, ping, communication log, attenuation) against the simulated modems
// on the fake USB device and the manual clock.
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "core/Connections/ActiveConnection.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "platform/Clock.h"
#include "tests/Telvinar/SimModemLink.h"
#include "tests/sim/lib/SimD2XXDevice.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Opened as binary so that the CR LF line ends arrive unchanged for the comparisons. A file that
// can't be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// "yy/mm/dd hh:nn:ss" of a log entry at `seconds` on a modem whose counter
// read `counter` when the local wall clock read `unixNow`.
std::string EntryTime(std::int64_t unixNow, std::int64_t counter, std::int64_t seconds)
{
    const std::time_t now = static_cast<std::time_t>(unixNow);
    std::tm local{};
    localtime_r(&now, &local);
    // The entry lies `counter - seconds` before now: with a counter of 1234, an entry at 634 is
    // 600 seconds old. Adding the zone's offset first lets gmtime_r give local digits. The offset
    // is that of `now`, so an entry from before a change to or from summer time is still dated
    // with today's offset.
    const std::time_t when = static_cast<std::time_t>(unixNow + local.tm_gmtoff - counter + seconds);
    std::tm parts{};
    gmtime_r(&when, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%y/%m/%d %H:%M:%S", &parts);
    return text;
}

class ModemUtilityCommands : public SimModemLink {
protected:
    static constexpr std::int64_t WallStart = 1'800'000'000;  // a whole second
    void SetUp() override
    {
        SimModemLink::SetUp();
        // Set after the base class has set up the clock. Log entries are dated from this wall
        // time, so a fixed value makes the expected dates computable.
        clock.SetUnixSeconds(WallStart);
    }
};

}  // namespace

TEST_F(ModemUtilityCommands, ReplyReaderDropsNoiseKeepsTheClosingStarAndCapsTheReply)
{
    // Noise without a '*' in it: the reader skips everything up to the opening star, which it
    // drops too, while the closing one stays in the reply as "PING*".
    modems.SetNoise("\r\n>xx");
    modems.SetPingReplies("*PING*", "*" + std::string(999, 'p') + "*");
    ASSERT_TRUE(TModemCommunicator::bSendCommand(Comm(), 'P'));
    std::string reply = "untouched";
    ASSERT_TRUE(TModemCommunicator::ReadResponse(Comm(), reply));
    EXPECT_EQ(reply, "PING*");

    // 999 bytes and the closing '*' fill the 1000 bytes; one more does not fit.
    ASSERT_TRUE(TModemCommunicator::bSendCommand(Comm(), 'p'));
    ASSERT_TRUE(TModemCommunicator::ReadResponse(Comm(), reply, 5000));
    EXPECT_EQ(reply, std::string(999, 'p') + "*");
    // 1000 letters and the closing star make 1001 bytes, one above the limit. The read then fails
    // as a whole and leaves the caller's string alone rather than handing back a cut reply.
    modems.SetPingReplies("*" + std::string(1000, 'P') + "*", "*ping");
    ASSERT_TRUE(TModemCommunicator::bSendCommand(Comm(), 'P'));
    reply = "untouched";
    EXPECT_FALSE(TModemCommunicator::ReadResponse(Comm(), reply, 5000));
    EXPECT_EQ(reply, "untouched");
    // The reader gave up in the middle of the overlong reply. What is left of it has to go, or the
    // next read would find its closing star and take it for part of the new answer.
    Comm().bDrainRx();
    // No closing '*': not arrived.
    ASSERT_TRUE(TModemCommunicator::bSendCommand(Comm(), 'p'));
    EXPECT_FALSE(TModemCommunicator::ReadResponse(Comm(), reply, 5000));
    EXPECT_EQ(reply, "untouched");
    // The test itself doesn't advance the clock between the four commands, so the silence needed
    // before each escape comes from waits inside the calls.
    EXPECT_EQ(modems.GuardFaults(), 0);
}

// One ping and what it should leave behind. An empty `reply` stands for a silent modem; `live` is
// then not checked, as no answer came to judge by. `modemType` says whether the link counts as a
// modem link afterwards.
struct TPingCase {
    const char* name;
    bool uphole;
    std::string reply;
    bool result;
    bool live;
    bool modemType;
    bool notLiveLine;
};

class PingTable : public ModemUtilityCommands, public ::testing::WithParamInterface<TPingCase> {};

TEST_P(PingTable, ResultLiveFlagAndLinkType)
{
    const TPingCase& c = GetParam();
    // Start from the opposite of what the answer should leave.
    if (c.uphole)
        Modem().Uphole.SetStatusValid(!c.live);
    else
        Modem().SetDownholeStatusValid(!c.live);
    if (c.modemType)
        State().SetDirect();
    else
        State().SetModem();
    // Only the modem being asked gets the case's reply; the other stays silent, so a ping sent to
    // the wrong one can't pass.
    modems.SetPingReplies(c.uphole ? c.reply : "", c.uphole ? "" : c.reply);

    const bool result = c.uphole ? TModemCommunicator::PingUH(Modem(), Comm()) : TModemCommunicator::PingDH(Modem(), Comm());

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(usb->HostBytes(), Of(std::string("+++") + (c.uphole ? "P" : "p")));
    // In the silent cases too the link was marked as a modem link beforehand, so a ping without an
    // answer has to take that mark away.
    EXPECT_EQ(State().IsModem(), c.modemType);
    if (!c.reply.empty()) {
        EXPECT_EQ((c.uphole ? Modem().Uphole.IsStatusValid() : Modem().Downhole.IsStatusValid()), c.live);
    }
    const std::string log = software.Text();
    EXPECT_EQ(log.find("Ping Answered 'I': Modem Not Live") != std::string::npos, c.notLiveLine);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PingTable,
    ::testing::Values(TPingCase{"UpholePing", true, "*PING*", true, true, true, false},
                      TPingCase{"DownholePing", false, "*ping*", true, true, true, false},
                      TPingCase{"UpholeNotLive", true, "I", false, false, false, true},
                      TPingCase{"DownholeNotLive", false, "I", false, false, false, true},
                      TPingCase{"UpholeSilent", true, "", false, false, false, false},
                      TPingCase{"DownholeSilent", false, "", false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModemUtilityCommands, AttenuationGoesOutAsEscapeLetterAndPlainCode)
{
    // Precondition: with one's complement on, the code's bytes would normally go out changed. The
    // attenuation has to reach the modem as plain letters, and the mode must be back on afterwards
    // for the next packet.
    ASSERT_TRUE(Comm().Modes().IsOnesComplement());
    ASSERT_TRUE(TModemCommunicator::SetAttenuation(Comm(), "M2", true));
    EXPECT_EQ(usb->HostBytes(), Of("+++AM2"));
    EXPECT_TRUE(Comm().Modes().IsOnesComplement());

    // Steps over the 2500 ms of silence a new escape needs after the last byte sent.
    clock.Advance(3000);
    usb->ClearHostBytes();
    ASSERT_TRUE(TModemCommunicator::SetAttenuation(Comm(), "A", false));
    EXPECT_EQ(usb->HostBytes(), Of("+++aA"));
    EXPECT_EQ(modems.AttenuationCodes(), (std::vector<std::string>{"A:M2", "a:A"}));

    usb->ClearHostBytes();
    // An empty code is refused before anything is sent. An escape and letter without a code would
    // leave the modem with half a command.
    EXPECT_FALSE(TModemCommunicator::SetAttenuation(Comm(), "", true));
    EXPECT_TRUE(usb->HostBytes().empty());
    EXPECT_EQ(modems.GuardFaults(), 0);
}

struct TLogCase {
    const char* name;
    std::string counter;  // as the header shows it
};

class LogClock : public ModemUtilityCommands, public ::testing::WithParamInterface<TLogCase> {};

TEST_P(LogClock, EveryLineIsDatedFromTheHeaderClock)
{
    const std::int64_t counter = std::stoll(GetParam().counter);
    // The entries lie 600, 5 and 0 seconds before the header's counter. The last one therefore has
    // to be dated exactly at the wall clock's time.
    modems.SetLogText(qvsim::LogHeaderLine(GetParam().counter) + qvsim::LogEntryLine(counter - 600, "Line is LIVE") +
                      qvsim::LogEntryLine(counter - 5, "Tool power ON") +
                      qvsim::LogEntryLine(counter, "End of Communication Log"));
    const std::string path = dir / "modem.txt";

    ASSERT_TRUE(TModemCommunicator::SaveModemLog(Comm(), path));

    char field[3][24];
    // Entries carry the seconds padded to six digits while the header shows the bare counter: with
    // "1234" the first entry reads 000634.
    std::snprintf(field[0], 24, "%06lld", static_cast<long long>(counter - 600));
    std::snprintf(field[1], 24, "%06lld", static_cast<long long>(counter - 5));
    std::snprintf(field[2], 24, "%06lld", static_cast<long long>(counter));
    // The header line is saved as it came. In each entry the date is put between the opening star
    // and the seconds, and the rest of the line follows unchanged.
    const std::string expected = "* Communication Log Current Time(Sec): " + GetParam().counter + " Uphole*\r\n" +
                                 "* " + EntryTime(WallStart, counter, counter - 600) + " " + field[0] + " Line is LIVE*\r\n" +
                                 "* " + EntryTime(WallStart, counter, counter - 5) + " " + field[1] + " Tool power ON*\r\n" +
                                 "* " + EntryTime(WallStart, counter, counter) + " " + field[2] + " End of Communication Log*\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    const std::string log = software.Text();
    EXPECT_NE(log.find("End Of Modem Log"), std::string::npos);
    EXPECT_EQ(log.find("Couldn't Process Log Details Line"), std::string::npos);
}

// Counters of different widths, since the header's number isn't padded and reading it at a fixed
// width would misdate the lines.
INSTANTIATE_TEST_SUITE_P(Counters, LogClock,
                         ::testing::Values(TLogCase{"FourDigits", "1234"}, TLogCase{"FiveDigits", "54321"},
                                           TLogCase{"SixDigits", "123456"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModemUtilityCommands, LineWithoutNumberKeepsTheSecondBlank)
{
    EXPECT_EQ(TModemCommunicator::FormatLogTime("ab12cd rest*", 0), "");
    // The second argument is added to the line's seconds and the sum is read as seconds since
    // 1970: 61 gives 00:01:01, and 86400 more gives the same time a day later.
    EXPECT_EQ(TModemCommunicator::FormatLogTime("000061 x*", 0), "70/01/01 00:01:01");
    EXPECT_EQ(TModemCommunicator::FormatLogTime("000061 x*", 86400), "70/01/02 00:01:01");
}

struct TCutCase {
    const char* name;
    std::string tail;  // after two good lines
    std::string error;
    std::string lastSaved;  // the last line in the file ("" none beyond the two)
};

class LogCut : public ModemUtilityCommands, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(LogCut, WhatArrivedIsSavedAndTheFetchFails)
{
    const TCutCase& c = GetParam();
    modems.SetLogText(qvsim::LogHeaderLine("1000") + qvsim::LogEntryLine(900, "first") + qvsim::LogEntryLine(950, "second") +
                      c.tail);
    const std::string path = dir / "modem.txt";

    // The fetch reports failure, yet the file is written all the same: the lines that arrived
    // before the fault are kept.
    EXPECT_FALSE(TModemCommunicator::SaveModemLog(Comm(), path));

    const std::string text = ReadFile(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // The header and the two good entries make three lines. A fourth is there only when part of
    // the faulty line was saved.
    ASSERT_EQ(lines.size(), c.lastSaved.empty() ? 3u : 4u);
    EXPECT_NE(lines[1].find("000900 first*"), std::string::npos);
    EXPECT_NE(lines[2].find("000950 second*"), std::string::npos);
    if (!c.lastSaved.empty()) {
        EXPECT_EQ(lines[3].substr(0, 2), "* ");
        EXPECT_EQ(lines[3].substr(lines[3].size() - c.lastSaved.size()), c.lastSaved);
    }
    EXPECT_NE(software.Text().find(c.error), std::string::npos);
}

// In the overlong case the line is cut at 500 characters: "000990 " takes 7 of them, which leaves
// 493 of the 600 'x'.
INSTANTIATE_TEST_SUITE_P(
    Faults, LogCut,
    ::testing::Values(TCutCase{"Silence", "", "Log Ended Unexpectedly", ""},
                      // Its closing '*' is taken for an opening one, and no closing one follows.
                      TCutCase{"NoOpeningStar", "000990 third*\r\n", "No End Of Log Line", ""},
                      TCutCase{"NoClosingStar", "*000990 third", "No End Of Log Line", "000990 third"},
                      TCutCase{"OverlongLine", "*000990 " + std::string(600, 'x') + "*\r\n", "No End Of Log Line",
                               "000990 " + std::string(500 - 7, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModemUtilityCommands, SimulatorRecordsAnEscapeWithoutTheGuard)
{
    ASSERT_TRUE(TModemCommunicator::bSendCommand(Comm(), 'P'));
    // The raw escape below goes straight to the link. With one's complement still on, its bytes
    // would be changed and the simulator wouldn't see "+++p".
    Comm().DisableOnesComplement();
    const std::string early = "+++p";
    ASSERT_TRUE(Comm().bTxChars(reinterpret_cast<const std::uint8_t*>(early.data()), early.size()));
    EXPECT_EQ(modems.GuardFaults(), 1);
    EXPECT_EQ(modems.Commands(), "P");
    const auto bytes = modems.HostBytes();
    // Two escapes of four bytes each: index 3 is the 'P' of the first and index 4 the first '+' of
    // the second, so their difference is the silence between them. The command list above still
    // holds only "P": the early escape was recorded as a fault and not carried out.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[4].byte, '+');
    EXPECT_LT(bytes[4].ms - bytes[3].ms, 2500u);
}
