// The tool and modem models driven directly, byte in and byte out.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/Clock.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/lib/SimTool.h"
#include "tests/sim/tests/Reference.h"

using namespace qvsim;

namespace {

using TBytes = std::vector<std::uint8_t>;

using reference::Oc;
// One byte per character and no complements, for use when that mode is off or when a prompt takes
// its input raw.
TBytes RawBytes(const std::string& text) { return {text.begin(), text.end()}; }

void Send(ISimEndpoint& e, const TBytes& bytes) { e.Feed(bytes.data(), bytes.size()); }
// The largest possible time makes every queued byte due, so a delayed reply comes back without
// moving the clock. Tests that care about timing must call TakeDue with the clock's own tick
// instead.
std::string Take(ISimEndpoint& e)
{
    const TBytes out = e.Output().TakeDue(std::numeric_limits<std::uint64_t>::max());
    return {out.begin(), out.end()};
}
// Takes any endpoint, so the same call talks to the bare tool or to the modems in front of it.
std::string ToolExchange(ISimEndpoint& e, const TBytes& bytes)
{
    Send(e, bytes);
    return Take(e);
}

class SimToolTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the override needs the clock, and
    // the tool must live entirely under the override. Moving tool_ up would construct it before
    // the manual clock is in place.
    qvp::TManualClock clock_{100000};
    qvp::TClockOverride clockOverride_{clock_};
    TSimTool tool_;
};

}  // namespace

// A new tool expects both a prefix and complements, so "0r" travels as CF 30 8D 72. The error list
// is never emptied here, and its size grows from check to check.
TEST_F(SimToolTest, TerminalCommandNeedsPrefixAndComplement)
{
    EXPECT_EQ(ToolExchange(tool_, Oc("0r")), ">[000]");
    EXPECT_TRUE(tool_.FramingErrors().empty());
    EXPECT_EQ(tool_.Commands(), std::vector<std::string>{"terminal r"});

    EXPECT_EQ(ToolExchange(tool_, RawBytes("0r")), "");  // no complements
    // Each of the two raw bytes is an error of its own.
    EXPECT_EQ(tool_.FramingErrors().size(), 2u);
    EXPECT_EQ(ToolExchange(tool_, Oc("r")), "");  // no prefix
    EXPECT_EQ(tool_.FramingErrors().size(), 3u);
}

TEST_F(SimToolTest, ControlBytesSwitchFramingFromTheNextByte)
{
    // Both copies of ']' go with complements. The first must not change how the second is read,
    // and the pair brings one prompt, not two.
    EXPECT_EQ(ToolExchange(tool_, Oc("]]")), ">[000]");  // sent under the old framing
    EXPECT_FALSE(tool_.IsOnesComplement());
    EXPECT_EQ(ToolExchange(tool_, RawBytes("0r")), ">[000]");
    EXPECT_EQ(ToolExchange(tool_, RawBytes("[[")), ">[000]");
    EXPECT_TRUE(tool_.IsOnesComplement());
    // The plain '!' escapes at once; doubled it is still one escape.
    EXPECT_EQ(ToolExchange(tool_, Oc("!")), ">[000]");
    EXPECT_EQ(ToolExchange(tool_, Oc("!!")), ">[000]");
    EXPECT_TRUE(tool_.FramingErrors().empty());

    // The first argument is the prefix, the second the complements. With both off a command is a
    // single byte, and so is the '{' that turns the prefix back on.
    tool_.SetFraming(false, false);
    EXPECT_EQ(ToolExchange(tool_, RawBytes("r")), ">[000]");
    EXPECT_EQ(ToolExchange(tool_, RawBytes("{")), ">[000]");
    EXPECT_TRUE(tool_.IsPrefixed());
}

TEST_F(SimToolTest, AMutedSwitchAcknowledgementStillSwitches)
{
    tool_.MuteNextSwitchAcknowledgement(']');
    // Only the answer is lost. A host that takes silence for refusal would now be using the wrong
    // framing, which is the situation this setting creates.
    EXPECT_EQ(ToolExchange(tool_, Oc("]]")), "");
    EXPECT_FALSE(tool_.IsOnesComplement());
    EXPECT_EQ(ToolExchange(tool_, RawBytes("0r")), ">[000]") << "the tool reads the new framing";
    // Complements are off already, yet the command is answered again, so the prompt confirms the
    // command and not a change of state.
    EXPECT_EQ(ToolExchange(tool_, RawBytes("]]")), ">[000]") << "only the next acknowledgement was lost";
    tool_.MuteNextSwitchAcknowledgement('[');
    EXPECT_EQ(ToolExchange(tool_, RawBytes("[[")), "");
    EXPECT_TRUE(tool_.IsOnesComplement());
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimToolTest, AnIgnoredSwitchNeitherSwitchesNorAnswers)
{
    tool_.IgnoreNextSwitch(']');
    EXPECT_EQ(Exchange(tool_, Oc("]]")), "");
    EXPECT_TRUE(tool_.IsOnesComplement());
    EXPECT_EQ(Exchange(tool_, Oc("0r")), ">[000]") << "the tool still reads the old framing";
    EXPECT_EQ(Exchange(tool_, Oc("]]")), ">[000]") << "only the next switch was lost";
    EXPECT_FALSE(tool_.IsOnesComplement());
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

// The host asks for the status behind its complement whatever framing it
// believes in; any other byte behind a complement is still wrong unframed.
TEST_F(SimToolTest, TheComplementedStatusRequestIsTakenInEitherFraming)
{
    for (const bool prefixed : {true, false}) {
        SCOPED_TRACE(prefixed ? "prefixed" : "unprefixed");
        tool_.SetFraming(prefixed, false);
        // 0xE4 is the complement of ESC, 0x1B. The pair must work with complements off, where a
        // lone 0xE4 would be a wrong command.
        const std::string reply = ToolExchange(tool_, {0xE4, 0x1B});
        ASSERT_GT(reply.size(), 6u);
        EXPECT_EQ(reply.substr(reply.size() - 6), ">[000]");
        const auto status = reference::FromHex(reply.substr(0, reply.size() - 6));
        // The flags word checked below takes up bytes 14 and 15, so at least 16 bytes are needed
        // before it can be read.
        ASSERT_TRUE(status && status->size() >= 16);
        EXPECT_EQ(status->front(), 's');
        EXPECT_EQ(reference::U(*status, 14, 2), prefixed ? 2u : 0u) << "the framing it is in";
        EXPECT_TRUE(tool_.FramingErrors().empty());
        EXPECT_EQ(tool_.Commands().back(), "plain ESC");
    }
    tool_.SetFraming(true, false);
    // Here 0xE4 is not followed by ESC, so it is one framing error, and the '0' behind it must
    // still be read as the prefix of 'r'.
    EXPECT_EQ(ToolExchange(tool_, {0xE4, '0', 'r'}), ">[000]");
    EXPECT_EQ(tool_.FramingErrors(), std::vector<std::string>{"command 0xE4 without prefix"});
}

TEST_F(SimToolTest, TimeEntryEchoesAndAnswersWithTheToolClock)
{
    const std::string time = "24/03/09 14:05:30";
    EXPECT_EQ(ToolExchange(tool_, Oc("0s")), "?[901]");
    // The entry is complete at its 17th character, with no terminator. The reply is the echo, a
    // dot, the time the tool now holds and the ready prompt.
    EXPECT_EQ(ToolExchange(tool_, Oc(time)), time + "." + time + ">[000]");
    EXPECT_EQ(tool_.LastTimeText(), time);

    tool_.SetTimeReply(ESimTimeReply::DifferentTime);
    // Each time entry ends at the ready prompt, so the command has to be sent again before another
    // time can be typed.
    ToolExchange(tool_, Oc("0s"));
    // This reply shows a clock one hour ahead of the time entered, while the echo before the dot
    // stays true to the input.
    EXPECT_EQ(ToolExchange(tool_, Oc(time)), time + ".24/03/09 15:05:30>[000]");
    tool_.SetTimeReply(ESimTimeReply::NoDot);
    ToolExchange(tool_, Oc("0s"));
    EXPECT_EQ(ToolExchange(tool_, Oc(time)), time + "E>[000]");
}

TEST_F(SimToolTest, AccessChallengeComesBeforeTheArmedStateAndUsesTheTestRule)
{
    // Fixes the rule's value for the same pair that the prompt shows below, so that the typed 596
    // is known to be the right answer.
    EXPECT_EQ(MadeUpTestAccessRule(47, 3), 596);
    // The challenge stands in front of state 901: the right answer leads on to it, and the time
    // entry then runs as if no challenge had been made.
    tool_.ArmAccessChallenge(901, 47, 3);
    EXPECT_EQ(ToolExchange(tool_, Oc("0s")), "?[300] 47 3 ");
    EXPECT_EQ(ToolExchange(tool_, Oc("596\r")), "596\r?[901]");
    const std::string time = "24/03/09 14:05:30";
    EXPECT_EQ(ToolExchange(tool_, Oc(time)), time + "." + time + ">[000]");

    // A wrong answer is refused with another state, which the host escapes from.
    tool_.ArmAccessChallenge(902, 5, 9);
    // The first number is padded to two digits, so 5 appears as "05", while the second stays a
    // single digit.
    EXPECT_EQ(ToolExchange(tool_, Oc(std::string("0\x03"))), "?[300] 05 9 ");
    EXPECT_EQ(ToolExchange(tool_, Oc("000\r")), "000\r?[301]");
    EXPECT_EQ(ToolExchange(tool_, Oc("!")), ">[000]");
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimToolTest, ClearMenuTakesAndRefusesLetters)
{
    tool_.SetRefusedClearLetters("D");
    EXPECT_EQ(ToolExchange(tool_, Oc(std::string("0\x03"))), "?[902]");
    EXPECT_EQ(ToolExchange(tool_, Oc("M")), "M>[000]");
    ToolExchange(tool_, Oc(std::string("0\x03")));
    // A refused letter is echoed like an accepted one, but the tool then asks again with the
    // menu's own prompt, and the letter is not added to the cleared ones.
    EXPECT_EQ(ToolExchange(tool_, Oc("D")), "D>[902]");
    EXPECT_EQ(tool_.ClearedLetters(), "M");
}

TEST_F(SimToolTest, ToolLogComesInTwoBlocksAfterALineFeed)
{
    tool_.SetToolLog({{"H1", "H2", "A", "B", "C"}, {"H3", "H4", "D"}});
    EXPECT_EQ(ToolExchange(tool_, Oc(std::string("0\x0C"))), "?[906]");
    // Behind the echoed 'R' comes a bare line feed. Every log line ends in CR LF, and an empty
    // line closes each block, the last one included.
    EXPECT_EQ(ToolExchange(tool_, Oc("R")), "R\nH1\r\nH2\r\nA\r\nB\r\nC\r\n\r\nH3\r\nH4\r\nD\r\n\r\n>[000]");
}

TEST_F(SimToolTest, CalibrationReadAndWrite)
{
    // The text brings its own '>', so the reply adds only "[000]" to it; the leading N is the echo
    // of the command.
    tool_.SetCalibrationText("CAL 1\r\n>");
    EXPECT_EQ(ToolExchange(tool_, Oc("0N")), "NCAL 1\r\n>[000]");

    // The data has no end mark, so the tool must know how many bytes to expect; the fourth one
    // finishes the write.
    tool_.SetCalibrationWriteSize(4);
    // Complements go off first, because the calibration is sent as plain bytes. They are switched
    // on again afterwards for the commands that follow.
    EXPECT_EQ(ToolExchange(tool_, Oc("]]")), ">[000]");
    EXPECT_EQ(ToolExchange(tool_, RawBytes(std::string("0\x16"))), "?");
    EXPECT_EQ(ToolExchange(tool_, RawBytes("Y")), "Y");
    // The values include 0x00 and 0xFF to show that they are kept as data. Unlike the 'Y', the
    // data is not echoed.
    EXPECT_EQ(ToolExchange(tool_, TBytes{0xFF, 0x00, 0x80, 0x7F}), ">[000]");
    EXPECT_EQ(tool_.ReceivedCalibration(), (TBytes{0xFF, 0x00, 0x80, 0x7F}));
    EXPECT_EQ(ToolExchange(tool_, RawBytes("[[")), ">[000]");
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

// A record as a tool keeps it: the answer to 'N' carries it as hex lines with
// its Adler sums, the digest carries the same sums, and a write of a whole
// record replaces it.
TEST_F(SimToolTest, CalibrationRecordIsAnsweredSummedAndReplacedByAWrite)
{
    TBytes zeros(3280, 0x00);
    tool_.SetCalibrationRecord(zeros);
    const std::string answer = ToolExchange(tool_, Oc("0N"));
    // The answer has three parts: 14 characters of echo and heading, the hex lines, and 17
    // characters made up of the sums (9), CR LF (2) and the prompt (6).
    ASSERT_EQ(answer.substr(0, 14), "NCALIBRATION\r\n");
    // Sums of 3280 zero bytes: A = 1, B = 3280.
    EXPECT_EQ(answer.substr(answer.size() - 17), ":00010CD0\r\n>[000]");
    std::string hex;
    // Dropping the line breaks keeps the check independent of how many digits the tool puts on a
    // line.
    for (std::size_t i = 14; i < answer.size() - 17; ++i)
        if (answer[i] != '\r' && answer[i] != '\n') hex += answer[i];
    EXPECT_EQ(reference::FromHex(hex), zeros);

    // Reads the checksum at offset 32 of the digest. The request goes out with complements, so
    // that mode must be on again before this is called. Unreadable hex gives 0, which fails the
    // comparison.
    auto digestChecksum = [this] {
        const std::string text = ToolExchange(tool_, Oc("*"));
        const auto packet = reference::FromHex(text.substr(0, text.find('>')));
        return packet ? reference::U(*packet, 32, 4) : 0u;
    };
    EXPECT_EQ(digestChecksum(), 0x00010CD0u);

    TBytes next(3280);
    std::uint32_t a = 1, b = 0;  // the sums, worked out here a second way
    for (std::size_t i = 0; i < next.size(); ++i) {
        // The step of 7 is odd, so each run of 256 bytes holds every byte value once: 3, 10, 17
        // and so on. Control characters such as ']' therefore occur in the data and must not act
        // as commands.
        next[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
        a = (a + next[i]) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(ToolExchange(tool_, Oc("]]")), ">[000]");
    EXPECT_EQ(ToolExchange(tool_, RawBytes(std::string("0\x16"))), "?");
    EXPECT_EQ(ToolExchange(tool_, RawBytes("Y")), "Y");
    EXPECT_EQ(ToolExchange(tool_, next), ">[000]");
    EXPECT_EQ(ToolExchange(tool_, RawBytes("[[")), ">[000]");
    EXPECT_EQ(tool_.CalibrationRecord(), next);
    EXPECT_EQ(digestChecksum(), (a << 16) | b);
    char trailer[16];
    std::snprintf(trailer, sizeof trailer, ":%04X%04X", a, b);
    EXPECT_NE(ToolExchange(tool_, Oc("0N")).find(trailer), std::string::npos);
    EXPECT_TRUE(tool_.FramingErrors().empty());
    // A record is taken only whole: 64 bytes are refused with an exception instead of being
    // padded.
    EXPECT_THROW(tool_.SetCalibrationRecord(TBytes(64)), std::invalid_argument);
}

TEST_F(SimToolTest, SurveyDumpAndQueryAnswerWithStoredStations)
{
    TSimGyro a, b;
    a.station = 1;
    a.timestamp = 1700000000;
    b.station = 2;
    b.timestamp = 1700000600;
    tool_.AddSurvey({"WELL-7", {a, b}});
    // The name field is 32 characters wide, and the spaces fill it: 6 + 26 here, 4 + 28 for "NONE"
    // below.
    const std::string name = "WELL-7" + std::string(26, ' ');
    const std::string hexA = HexText(GyroPacket(a)), hexB = HexText(GyroPacket(b));

    EXPECT_EQ(ToolExchange(tool_, Oc("0V")), "?[202]");
    // The name goes raw although complements are on. The stations follow in the order they were
    // added, one hex line each, and a line with '!' ends the list.
    EXPECT_EQ(ToolExchange(tool_, RawBytes(name)), name + hexA + "\r\n" + hexB + "\r\n!\r\n>[000]");

    EXPECT_EQ(ToolExchange(tool_, Oc("0Q")), "?[203]");
    EXPECT_EQ(ToolExchange(tool_, Oc("0040")), "0040?[205]");
    EXPECT_EQ(ToolExchange(tool_, Oc("0040")), "0040?[202]");
    EXPECT_EQ(ToolExchange(tool_, RawBytes(name)), name + ".$$[204]");
    // The time asked for is 30 seconds after the second station and 630 after the first, and only
    // the second may come back.
    const std::string query = QueryTimeText(1700000600 + 30);
    EXPECT_EQ(ToolExchange(tool_, Oc(query)), query + hexB + "\r\n!\r\n$[204]");
    // The query stays open at its own prompt after an answer; '!' is what leads back to the ready
    // prompt.
    EXPECT_EQ(ToolExchange(tool_, Oc("!")), "!>[000]");

    ToolExchange(tool_, Oc("0Q"));
    ToolExchange(tool_, Oc("0040"));
    ToolExchange(tool_, Oc("0040"));
    const std::string other = "NONE" + std::string(28, ' ');
    // An unknown name gets the dot too, but then the ready prompt instead of "$$[204]", so the
    // query is over.
    EXPECT_EQ(ToolExchange(tool_, RawBytes(other)), other + ".>[000]");
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimToolTest, SurveyStartMenuSurveyCommandsAndMeasurement)
{
    // Three packets, one each 1000 ms, in gyro layout version 2, whose size is the 142 bytes
    // checked below.
    tool_.SetMeasurement(3, 1000, 2);
    std::string value[] = {"RUN1" + std::string(28, ' '), "0100", "0100", "003", "05", "0083886", "0083886",
                           "0083886", "0083886", "0067110", "0005593", "0033554", "0002796", "10"};
    EXPECT_EQ(ToolExchange(tool_, Oc(std::string("0\x01"))), "?[001]");
    std::string announced;
    for (int i = 0; i < 14; ++i) {
        const bool raw = i == 0;  // the name goes without complements
        const std::string reply = ToolExchange(tool_, raw ? RawBytes(value[i]) : Oc(value[i]));
        char next[8];
        // The prompt after entry i asks for the next one: ?[002] after the name, up to ?[014]
        // after the thirteenth, and then ?[099] after the last.
        std::snprintf(next, sizeof next, "?[%03d]", i == 13 ? 99 : i + 2);
        if (i < 13) {
            EXPECT_EQ(reply, value[i] + next) << "prompt " << i + 1;
            continue;
        }
        // Entering survey mode the tool announces the survey parameters it holds.
        const std::string end = value[i] + next;
        // More than the echo and prompt must arrive, as the announced packet is the rest and its
        // first byte is read below.
        ASSERT_GT(reply.size(), end.size());
        EXPECT_EQ(reply.substr(0, end.size()), end);
        announced = reply.substr(end.size());
    }
    EXPECT_FALSE(tool_.IsTerminalMode());
    EXPECT_EQ(announced[0], 'm');
    EXPECT_EQ(ToolExchange(tool_, Oc("1e")), announced) << "the packet an 'e' asks for";

    EXPECT_EQ(ToolExchange(tool_, Oc("1s")), "");
    EXPECT_EQ(ToolExchange(tool_, Oc("10")), "10");
    ToolExchange(tool_, Oc("1b"));
    EXPECT_EQ(ToolExchange(tool_, Oc("6")), "6");
    // The four digits are read as decimal, so "0025" becomes the 25 checked below; the "10"
    // entered before likewise becomes filter code 10.
    EXPECT_EQ(ToolExchange(tool_, Oc("0025")), "0025");
    EXPECT_EQ(tool_.SurveySettings().filterCode, 10);
    EXPECT_EQ(tool_.SurveySettings().optimalBinCount, 25);

    // The start is answered by the status: no station recorded yet, survey mode.
    const auto status = reference::FromHex(ToolExchange(tool_, Oc("1m")));
    ASSERT_TRUE(status.has_value());
    ASSERT_EQ(status->size(), 18u);
    EXPECT_EQ((*status)[0], 's');
    EXPECT_EQ(reference::U(*status, 4, 2), 0u);
    EXPECT_EQ((*status)[12], 'S');
    clock_.Advance(1000);
    // Moving the clock alone sends nothing; Poll is what puts the packets that have come due into
    // the output.
    tool_.Poll();
    const std::string first = Take(tool_);
    ASSERT_EQ(first.size(), 142u);
    EXPECT_EQ(first[0], 'n');
    clock_.Advance(2000);
    tool_.Poll();
    const std::string rest = Take(tool_);
    ASSERT_EQ(rest.size(), 284u);
    // One Poll delivers both overdue packets, so offset 142 is the first byte of the third. Its
    // capital 'N' marks the last packet of the measurement.
    EXPECT_EQ(rest[142], 'N');
    EXPECT_FALSE(tool_.IsMeasuring());

    // The stored station comes back on request.
    ToolExchange(tool_, Oc("1q"));
    const std::string station = ToolExchange(tool_, Oc("00001"));
    EXPECT_EQ(station.substr(0, 5), "00001");
    // What the tool stores is that final 'N' packet, byte for byte, returned behind the echo of
    // the five digits.
    EXPECT_EQ(station.substr(5), rest.substr(142));

    EXPECT_EQ(ToolExchange(tool_, Oc("!!")), ">[000]");
    EXPECT_TRUE(tool_.IsTerminalMode());
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimToolTest, PacketFaultsAndSilence)
{
    const std::string clean = ToolExchange(tool_, Oc("1&"));
    auto packet = reference::FromHex(clean.substr(0, clean.size() - 6));
    ASSERT_TRUE(packet);
    EXPECT_TRUE(reference::CrcHighFirst(*packet));

    TSimPacketFault fault;
    fault.badCrc = true;
    fault.missingBracket = true;
    tool_.QueueFault(ESimPacket::SystemInfo, fault);
    const std::string damaged = ToolExchange(tool_, Oc("1&"));
    // The 64 bytes of the packet make 128 digits. The comparison below with the first reply also
    // shows that an undamaged packet repeats exactly.
    ASSERT_EQ(damaged.size(), 128u);  // no ready prompt behind it
    EXPECT_FALSE(reference::CrcHighFirst(*reference::FromHex(damaged)));
    EXPECT_EQ(ToolExchange(tool_, Oc("1&")), clean);  // the queued fault was used up

    TSimPacketFault slow;
    slow.slowByteGapMs = 15000;
    tool_.QueueFault(ESimPacket::SystemInfo, slow);
    Send(tool_, Oc("1&"));
    const TBytes early = tool_.Output().TakeDue(clock_.TickMs());
    // Of 134 characters, 128 digits and 6 for the prompt, all but the last digit and the prompt
    // are due at once. Take would ignore the delay, so the output is read with the current tick
    // here.
    EXPECT_EQ(early.size(), 127u);
    clock_.Advance(15000);
    EXPECT_EQ(tool_.Output().TakeDue(clock_.TickMs()).size(), 7u);

    tool_.SetSilent(true);
    EXPECT_EQ(ToolExchange(tool_, Oc("0r")), "");
}

TEST_F(SimToolTest, EscapeReachingTheToolWithoutModem)
{
    // With no modem in between, the tool itself gets the escape, raw even though complements are
    // on, and must not count it as a framing error.
    EXPECT_EQ(ToolExchange(tool_, RawBytes("+++S")), ">S=");
    EXPECT_EQ(ToolExchange(tool_, Oc("!")), ">[000]");
    EXPECT_TRUE(tool_.FramingErrors().empty());
}

TEST_F(SimToolTest, ModemsAnswerTheEscapeOnlyAfterTheGuardTime)
{
    TSimModems modems(tool_);
    // The modems listen to "+++" only after 3000 ms without traffic, so the clock has to move
    // before every escape meant for them.
    clock_.Advance(3000);
    const std::string listing = ToolExchange(modems, RawBytes("+++S"));
    EXPECT_EQ(listing.substr(0, 13), "*SW\t1.008*\r\n*");
    // The "*+*" line parts the upper-case entries from the lower-case ones, and "*-*" closes the
    // listing.
    EXPECT_NE(listing.find("*+*\r\n*sw\t1.008*"), std::string::npos);
    EXPECT_EQ(listing.substr(listing.size() - 5), "*-*\r\n");
    EXPECT_EQ(modems.Commands(), "S");

    // Straight after other traffic the '+' belong to the tool.
    ToolExchange(modems, Oc("0r"));
    // The exchange just before has restarted the guard time, so the answer is the bare tool's and
    // the modems record no further command.
    EXPECT_EQ(ToolExchange(modems, RawBytes("+++S")), ">S=");
    EXPECT_EQ(modems.Commands(), "S");

    clock_.Advance(3000);
    EXPECT_EQ(ToolExchange(modems, RawBytes("+++o")), "");
    EXPECT_FALSE(tool_.IsPowered());
    // A tool without power answers nothing, but these bytes still count as traffic, which is why
    // the clock advances again before the 'O'.
    EXPECT_EQ(ToolExchange(modems, Oc("0r")), "");
    clock_.Advance(3000);
    EXPECT_EQ(ToolExchange(modems, RawBytes("+++O")), ">[000]");
    clock_.Advance(3000);
    EXPECT_EQ(ToolExchange(modems, RawBytes("+++Z")), "**");
    clock_.Advance(3000);
    EXPECT_EQ(ToolExchange(modems, RawBytes("+++R")), "*>[000]");
    clock_.Advance(3000);
    ToolExchange(modems, RawBytes("+++g"));
    clock_.Advance(3000);
    // The 'g' sent before leaves its reading in the listing, where a later 'S' finds it.
    EXPECT_NE(ToolExchange(modems, RawBytes("+++S")).find("*g\t12.1 V*"), std::string::npos);
}

TEST_F(SimToolTest, ModemListingVariants)
{
    TSimModems modems(tool_);
    // Without a guard time every "+++" below is an escape, so this test never moves the clock.
    modems.SetGuardMs(0);
    modems.SetFirmware(1.005, 1.005);
    std::string listing = ToolExchange(modems, RawBytes("+++S"));
    // With this firmware the listing has no "*+*" line, and the lower-case entries follow directly
    // on the serial number.
    EXPECT_EQ(listing.find("*+*"), std::string::npos);
    EXPECT_NE(listing.find("*SN\tW12-3456*\r\n*sw\t1.005*"), std::string::npos);

    modems.SetRev1(true, false);
    listing = ToolExchange(modems, RawBytes("+++S"));
    EXPECT_EQ(listing.substr(0, 9), "*Rev 1.0*");
    // The count starts behind the nine characters of the heading, whose own two stars would add to
    // it. Each entry has a star at both ends, so 10 stars are five entries.
    EXPECT_EQ(std::count(listing.begin() + 9, listing.end(), '*'), 10);

    modems.SetRev1(false, false);
    modems.SetTruncatedListing(4);
    listing = ToolExchange(modems, RawBytes("+++S"));
    // Cut off after four entries, the listing holds 4 * 2 = 8 stars.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '*'), 8);

    modems.SetSilent(true);
    EXPECT_EQ(ToolExchange(modems, RawBytes("+++S")), "");
}
