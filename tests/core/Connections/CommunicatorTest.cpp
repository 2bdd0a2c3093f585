// The shared receive frame, framing and mode switches, on a scripted link
// driven by a manual clock: every tick value below is exact.
#include <deque>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ConnectionStateRestorer.h"
#include "platform/Clock.h"
#include "tests/support/CapturedLog.h"

namespace {

// Bytes become readable at given ticks; a read attempt waits on the clock
// up to AttemptMs for the next one.
class TScriptedLink : public ICommunicator {
public:
    // Kind becomes the middle part of Description(), as in "Direct - Fake - port".
    TScriptedLink(TLogFile& log, TConnectionState& state) : ICommunicator(log, state) { Kind = "Fake"; }

    void Arrive(std::uint64_t tick, std::string bytes)
    {
        // All bytes of one call share a tick. Calls must come in rising tick order, because
        // RxAttempt looks only at the front of the queue and an early byte behind a late one would
        // be held up.
        for (char c : bytes) Script.push_back({tick, static_cast<std::uint8_t>(c)});
    }
    // The reply is scheduled again for each later send until it is changed; an empty string turns
    // the answers off.
    void AnswerEachSend(std::string reply) { Reply = std::move(reply); }

    bool bSetTimeouts(std::uint32_t, std::uint32_t) override { return true; }
    bool bConnect() override { return Open = true; }
    bool bDisconnect() override
    {
        Open = false;
        return true;
    }
    bool bIsConnected() override { return Open; }
    std::size_t iRxQueueCount() override
    {
        std::size_t n = 0;
        // Bytes scheduled for a later tick are not counted, so the queue looks as a real one would
        // at this moment.
        for (const auto& s : Script)
            if (s.tick <= qvp::Clock().TickMs()) ++n;
        return n;
    }
    bool bIsDevicePresent() override { return Open; }
    // This also drops bytes that are not due yet, so a test can discard the rest of its script in
    // one call.
    void PurgeRx() override { Script.clear(); }
    std::string PortName() override { return Open ? "port" : ""; }
    bool bTxChar(std::uint8_t byte) override { return bTxChars(&byte, 1); }
    bool bTxChars(const std::uint8_t* bytes, std::size_t count) override
    {
        std::vector<std::uint8_t> wire;
        std::string trace;
        // The base class does the framing, so Wire holds the bytes as they would leave the port,
        // with any complement bytes included.
        FrameForWire(bytes, count, false, wire, trace);
        Wire.insert(Wire.end(), wire.begin(), wire.end());
        // The send has to be recorded here, since the idle time checked by bIdleSinceTx counts
        // from it.
        State.RecordTx();
        // The reply becomes readable 10 ms after the send, so a caller has to wait for it and
        // cannot find it already queued.
        if (!Reply.empty()) Arrive(qvp::Clock().TickMs() + 10, Reply);
        return true;
    }
    bool bIsSerial() override { return false; }
    bool bIsD2XX() override { return false; }

    std::vector<std::uint8_t> Wire;
    std::uint64_t AttemptMs = 1;
    int Attempts = 0;
    bool AwaitingDuringRead = false;
    double SecondsLeftAtFirstAttempt = -1;

protected:
    TRxAttempt RxAttempt(std::uint8_t& byte) override
    {
        // The first attempt records what the shared state shows during a read, which lets a test
        // check that the waiting flag and the deadline were set before any byte was asked for.
        if (Attempts++ == 0) {
            AwaitingDuringRead = State.IsAwaitingReply();
            SecondsLeftAtFirstAttempt = State.SecondsToDeadline();
        }
        const std::uint64_t start = qvp::Clock().TickMs();
        while (true) {
            // The byte is looked for before the time limit is tested, so one that falls due on the
            // last tick of an attempt is still taken. With AttemptMs at 1, an attempt begun at
            // 101000 can return a byte due at 101001.
            if (!Script.empty() && Script.front().tick <= qvp::Clock().TickMs()) {
                byte = Script.front().byte;
                Script.pop_front();
                return TRxAttempt::Byte;
            }
            if (qvp::Clock().TickMs() - start >= AttemptMs) return TRxAttempt::Nothing;
            // Sleeping moves the manual clock forward, which is what ends this loop; no real time
            // needs to pass.
            qvp::Clock().SleepMs(1);
        }
    }
    const char* ClassName() const override { return "TScriptedLink"; }
    const char* SourceFile() const override { return __FILE__; }

private:
    struct Item {
        std::uint64_t tick;
        std::uint8_t byte;
    };
    std::deque<Item> Script;
    std::string Reply;
    bool Open = false;
};

class Communicator : public ::testing::Test {
protected:
    static constexpr std::uint64_t T0 = 100000;
    // The order of these members matters: the override refers to the clock, the state to both
    // logs, and the link to a log and the state. Each is built after what it uses and destroyed
    // before it.
    qvp::TManualClock clock{T0};
    qvp::TClockOverride use{clock};
    TCapturedLog software;
    TCapturedLog comm;
    TConnectionState state{software, comm};
    TScriptedLink link{comm, state};

    void SetUp() override
    {
        // Opening the scripted link does not touch the connection state, so the type has to be set
        // separately.
        link.bConnect();
        state.SetDirect();  // 5000 ms units, 2500 ms between bytes
    }
    // Gives the bytes sent since Wire was last cleared, as hex pairs with single spaces and none
    // at the end.
    std::string Hex()
    {
        std::string s;
        for (auto b : link.Wire) s += fmt::format("{:02X} ", b);
        if (!s.empty()) s.pop_back();
        return s;
    }
};

}  // namespace

TEST_F(Communicator, ReceiveFrameTable)
{
    // Attempts last 1 ms and the limit is tested between them with "greater than". For 1000 ms the
    // deadline is 101000: an attempt may still start on that tick and end at 101001, where the
    // next check fails. The gap limit works the same way: "O" at 100100 plus 2500 gives 102600, so
    // a byte at 102600 is in time and one at 102602 is not.
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, std::string>> arrivals;  // offsets from T0
        std::uint32_t ms;
        bool ok;
        const char* stored;
        const char* reason;  // the deadline line, or nullptr
    } const cases[] = {
        {"terminator in time", {{100, "O"}, {200, "K"}, {300, "]"}}, 1000, true, "OK]", nullptr},
        {"terminator at the last tick", {{1000, "]"}}, 1000, true, "]", nullptr},
        // An attempt that starts in time may take its byte one attempt late;
        // the check after it ends the read.
        {"one attempt late", {{1001, "]"}}, 1000, true, "]", nullptr},
        {"two ticks late", {{1002, "]"}}, 1000, false, "", "Total Rx Time Too Long: 101001 > 101000"},
        {"silent", {}, 1000, false, "", "Total Rx Time Too Long: 101001 > 101000"},
        // The limit between bytes holds once the first byte is in...
        {"gap equal to the limit", {{100, "O"}, {2600, "]"}}, 60000, true, "O]", nullptr},
        {"gap past the limit", {{100, "O"}, {2602, "]"}}, 60000, false, "O",
         "Rx Too Long Between Bytes: 102601 > 102600"},
        // ...and not before it.
        {"long wait for the first byte", {{30000, "O"}, {30100, "]"}}, 60000, true, "O]", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock goes back to T0 for each case, because the expected log lines contain absolute
        // ticks.
        clock.Set(T0);
        link.PurgeRx();
        TCapturedLog log;
        TScriptedLink l(log, state);
        l.bConnect();
        for (const auto& [offset, bytes] : c.arrivals) l.Arrive(T0 + offset, bytes);
        std::uint8_t buffer[64];
        // The state is shared by all cases, so failures are compared as a difference, while the
        // log and the link are new each time.
        const std::uint32_t before = state.FailedReads();
        EXPECT_EQ(l.bRxUntilChar(']', buffer, sizeof buffer, c.ms), c.ok);
        // The buffer ends with a zero after a failed read too: silence gives an empty string, and
        // a broken-off answer keeps the part that arrived.
        EXPECT_STREQ(reinterpret_cast<char*>(buffer), c.stored);
        EXPECT_TRUE(l.AwaitingDuringRead);
        // No time has passed before the first attempt, so the whole wait is still left: 1000 ms
        // reads as 1.0 seconds.
        EXPECT_DOUBLE_EQ(l.SecondsLeftAtFirstAttempt, c.ms / 1000.0);
        EXPECT_EQ(state.IsLastReadOk(), c.ok);
        EXPECT_FALSE(state.IsAwaitingReply());
        EXPECT_EQ(state.FailedReads() - before, c.ok ? 0u : 1u);
        const std::string text = log.Text();
        if (c.reason) {
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            EXPECT_NE(text.find("Timed Out In: " + std::to_string(c.ms) + "ms"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("Timed Out In"), std::string::npos) << text;
        }
        if (*c.stored) {
            EXPECT_NE(text.find(std::string("<<RCV: ") + c.stored), std::string::npos) << text;
        }
    }
}

TEST_F(Communicator, TimedOutLineComesBeforeTheTraceExceptForTheSetRead)
{
    // Neither pair of letters contains a character that ends its read, so both reads run into
    // their time limit with two bytes received.
    link.Arrive(T0 + 1, "ab");
    std::uint8_t buffer[8];
    EXPECT_FALSE(link.bRxUntilChar(']', buffer, sizeof buffer, 100));
    link.Arrive(clock.TickMs() + 1, "cd");
    std::uint8_t found = 0;
    // This overload stops at any character of the set and takes no buffer. It writes the trace
    // first and the time-out line second, the reverse of the buffer read above.
    EXPECT_FALSE(link.bRxUntilChar(std::string_view("*>"), found, 100));
    const std::string text = comm.Text();
    const auto firstTimeout = text.find("Timed Out In");
    const auto firstTrace = text.find("<<RCV: ab");
    const auto secondTrace = text.find("<<RCV: cd");
    const auto secondTimeout = text.find("Timed Out In", firstTimeout + 1);
    EXPECT_LT(firstTimeout, firstTrace);
    EXPECT_LT(secondTrace, secondTimeout);
    EXPECT_NE(text.find("ScriptedLink::bRxUntilChar"), std::string::npos);
}

TEST_F(Communicator, BufferLimits)
{
    // Eight letters and no terminator in a buffer of 8: seven stored, no time-out.
    link.Arrive(T0, "ABCDEFGH");
    std::uint8_t small[8];
    // The filler is not zero, so the zero found in the last place must have been written by the
    // read.
    std::fill(std::begin(small), std::end(small), 0xEE);
    EXPECT_FALSE(link.bRxUntilChar(']', small, sizeof small, 1000));
    EXPECT_STREQ(reinterpret_cast<char*>(small), "ABCDEFG");
    EXPECT_EQ(small[7], 0);

    std::vector<std::uint8_t> big(3000, 0xEE);
    link.PurgeRx();
    // 2999 letters fill a buffer of 3000 up to the place kept for the closing zero. The read fails
    // because no terminator came, but, as with the small buffer, it is not logged as a time-out.
    link.Arrive(clock.TickMs(), std::string(2999, 'x'));
    EXPECT_FALSE(link.bRxUntilChar(']', big.data(), big.size(), 1000));
    EXPECT_EQ(big[2998], 'x');
    EXPECT_EQ(big[2999], 0);
    EXPECT_EQ(comm.Text().find("Timed Out In"), std::string::npos);
}

TEST_F(Communicator, NumCharsAndInput)
{
    std::uint8_t buffer[16];
    link.Arrive(T0 + 5, "abc");
    const auto failures = state.FailedReads();
    // Three of the four requested bytes arrive. The read counts as failed, yet the caller still
    // gets the three bytes and their number.
    EXPECT_EQ(link.iRxNumChars(buffer, 4, 100), 3u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "abc");
    EXPECT_EQ(state.FailedReads(), failures + 1);

    const auto successes = state.SuccessfulReads();
    // Asking for no bytes succeeds at once and is counted as a successful read.
    EXPECT_EQ(link.iRxNumChars(buffer, 0, 100), 0u);
    EXPECT_EQ(state.SuccessfulReads(), successes + 1);

    // iRxInput takes at most size - 2 of what waits, without the tracker.
    link.Arrive(clock.TickMs(), "123456789012");
    // Twelve bytes wait and the size is 10, so 10 - 2 = 8 are taken; the purge below removes the
    // other four.
    EXPECT_EQ(link.iRxInput(buffer, 10), 8u);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer), "12345678");
    link.PurgeRx();
    EXPECT_EQ(link.iRxInput(buffer, 10), 0u);
    EXPECT_EQ(link.LastReceivedText(), "12345678");  // unchanged by an empty read
    EXPECT_EQ(state.SuccessfulReads(), successes + 1);

    link.bDisconnect();
    // A closed link returns nothing and still adds to the failed reads, the second failure in this
    // test.
    EXPECT_EQ(link.iRxNumChars(buffer, 4, 100), 0u);
    EXPECT_EQ(state.FailedReads(), failures + 2);
}

TEST_F(Communicator, ReceiveTraceInTextAndBinary)
{
    link.Arrive(T0, std::string("OK\r\n\x7f\x80", 6));
    std::uint8_t buffer[16];
    link.iRxNumChars(buffer, 6, 100);
    // Carriage return, line feed and 0x80 are written as codes in angle brackets, while 0x7F goes
    // through as it is.
    EXPECT_EQ(link.LastReceivedText(), "OK<0x0D><0x0A>\x7f<0x80>");
    link.SetReadBinary();
    link.Arrive(clock.TickMs(), "OK\r\n");
    link.iRxNumChars(buffer, 4, 100);
    // In binary mode each byte becomes two hex digits with nothing between them, printable or not.
    EXPECT_EQ(link.LastReceivedText(), "4F4B0D0A");
}

TEST_F(Communicator, StopFlagEndsAReadAtItsNextCheck)
{
    state.SetOverrideCancel(true);
    std::uint8_t buffer[8];
    const auto t = clock.TickMs();
    // The request is for 100000 ms. The log still reports that full time as timed out, although
    // the flag ended the read before the clock moved.
    EXPECT_EQ(link.iRxNumChars(buffer, 4, 20 * 5000), 0u);
    EXPECT_EQ(clock.TickMs(), t);  // not one attempt was made
    const std::string text = comm.Text();
    EXPECT_NE(text.find("Override Cancel"), std::string::npos);
    EXPECT_NE(text.find("Timed Out In: 100000ms"), std::string::npos);
}

TEST_F(Communicator, WaitsInUnitsFollowTheConnectionType)
{
    struct Case {
        void (TConnectionState::*set)();
        const char* line;
    } const cases[] = {
        {&TConnectionState::SetDirect, "Timed Out In: 5000ms"},
        {&TConnectionState::SetModem, "Timed Out In: 18000ms"},
        {&TConnectionState::SetDisconnected, "Timed Out In: 2ms"},
    };
    for (const auto& c : cases) {
        (state.*c.set)();
        const auto t = clock.TickMs();
        EXPECT_FALSE(link.bWaitForCharInUnits('>', 1));
        // The extra millisecond is the last attempt, which starts exactly at the deadline and runs
        // for AttemptMs. A direct unit of 5000 ms therefore takes 5001 ticks, and a disconnected
        // one of 2 ms takes 3.
        EXPECT_EQ(clock.TickMs() - t, state.TimeoutUnitMs() + 1u);
    }
    const std::string text = comm.Text();
    for (const auto& c : cases) EXPECT_NE(text.find(c.line), std::string::npos) << c.line;
}

// A terminal command is prefixed with 30 and a survey command with 31, if prefixes are on. A
// control byte gets no prefix and is sent twice. With complements on, each byte follows its
// inverse: 'V' is 56, its inverse A9, and the prefix 30 becomes CF 30, which gives "CF 30 A9 56".
TEST_F(Communicator, CommandFramingTable)
{
    struct Case {
        bool prefixed;
        bool complement;
        std::uint8_t byte;
        TCommandKind kind;
        const char* wire;
    } const cases[] = {
        {true, true, 'V', TerminalCommand, "CF 30 A9 56"},
        {true, false, 'V', TerminalCommand, "30 56"},
        {false, false, 'V', TerminalCommand, "56"},
        {false, true, 'V', TerminalCommand, "A9 56"},
        {true, false, 'n', SurveyCommand, "31 6E"},
        {true, false, '!', ControlByte, "21 21"},
        {true, true, '!', ControlByte, "DE 21 DE 21"},
    };
    for (const auto& c : cases) {
        link.Wire.clear();
        link.Modes().SetPrefixed(c.prefixed);
        link.Modes().SetOnesComplement(c.complement);
        EXPECT_TRUE(link.bTxCommand(c.byte, c.kind));
        EXPECT_EQ(Hex(), c.wire);
    }
    link.Wire.clear();
    // The stop flag is tested before anything is framed or sent, so Wire stays empty.
    state.SetOverrideCancel(true);
    EXPECT_FALSE(link.bTxCommand('V', TerminalCommand));
    EXPECT_TRUE(link.Wire.empty());
}

TEST_F(Communicator, ModeSwitchNeedsTheAcknowledgementWhenReadingText)
{
    // The flag starts off, so that a switch to on would be visible and a failed one can be told
    // from a successful one.
    link.Modes().SetOnesComplement(false);
    // No answer: failure, the flag stays as it was.
    EXPECT_FALSE(link.bSwitchOnesComplementOn());
    EXPECT_FALSE(link.Modes().IsOnesComplement());
    EXPECT_EQ(Hex(), "5B 5B");

    link.Wire.clear();
    link.AnswerEachSend(">[000]");
    EXPECT_TRUE(link.bSwitchOnesComplementOn());
    EXPECT_TRUE(link.Modes().IsOnesComplement());
    EXPECT_EQ(Hex(), "5B 5B");  // sent under the flags in force before the switch

    link.Wire.clear();
    EXPECT_TRUE(link.bSwitchOnesComplementOff());
    EXPECT_FALSE(link.Modes().IsOnesComplement());
    // Complements are still on while the byte that turns them off is sent, so 5D goes out as A2
    // 5D, twice.
    EXPECT_EQ(Hex(), "A2 5D A2 5D");

    // Reading binary (survey mode) there is nothing to wait for.
    link.AnswerEachSend("");
    link.SetReadBinary();
    link.Wire.clear();
    // With the answers turned off above, success here cannot come from a reply, and the unchanged
    // clock shows that none was waited for.
    const auto t = clock.TickMs();
    EXPECT_TRUE(link.bSwitchPrefixedOn());
    EXPECT_EQ(clock.TickMs(), t);
    EXPECT_EQ(Hex(), "7B 7B");

    // With the stop flag nothing goes out and nothing changes.
    state.SetOverrideCancel(true);
    EXPECT_FALSE(link.bSwitchOnesComplementOn());
    EXPECT_FALSE(link.Modes().IsOnesComplement());
}

TEST_F(Communicator, ASwitchTellsAnUnansweredByteFromOneNeverSent)
{
    using TOutcome = ICommunicator::TSwitchOutcome;
    link.SetReadAscii();
    // The byte was sent but not answered, so the flag keeps its value. The bool switches return
    // false both for this and for a byte never sent; the outcome tells the two apart.
    EXPECT_EQ(link.SwitchOnesComplement(false), TOutcome::Unacknowledged);
    EXPECT_EQ(Hex(), "A2 5D A2 5D");
    EXPECT_TRUE(link.Modes().IsOnesComplement());

    link.AnswerEachSend(">[000]");
    EXPECT_EQ(link.SwitchOnesComplement(false), TOutcome::Switched);
    EXPECT_FALSE(link.Modes().IsOnesComplement());

    link.Wire.clear();
    state.SetOverrideCancel(true);
    // Nothing reached the wire, so the other end cannot have changed its mode, and the local flag
    // stays off to match.
    EXPECT_EQ(link.SwitchOnesComplement(true), TOutcome::NotSent);
    EXPECT_TRUE(link.Wire.empty());
    EXPECT_FALSE(link.Modes().IsOnesComplement());
}

TEST_F(Communicator, NestedRestorersEachGetTheirFlagsBack)
{
    {
        // Each restorer saves the flags when built and puts them back when destroyed. The inner
        // one saves complements off, prefixes on and text reading, so its end undoes only the
        // inner changes; the outer one then turns complements on again.
        TConnectionStateRestorer outer(link);
        link.DisableOnesComplement();
        {
            TConnectionStateRestorer inner(link);
            link.DisablePrefixedCommands();
            link.SetReadBinary();
        }
        EXPECT_FALSE(link.Modes().IsOnesComplement());
        EXPECT_TRUE(link.Modes().IsPrefixed());
        EXPECT_TRUE(link.IsReadAscii());
    }
    EXPECT_TRUE(link.Modes().IsOnesComplement());
    EXPECT_TRUE(link.Modes().IsPrefixed());
    // A repeated restore brings back the last saved flags again.
    link.SaveModes();
    link.DisablePrefixedCommands();
    link.RestoreModes();
    link.DisablePrefixedCommands();
    // There is one save and two restores. The second must still find the saved flags, so a restore
    // may not use up the last snapshot.
    link.RestoreModes();
    EXPECT_TRUE(link.Modes().IsPrefixed());
}

TEST_F(Communicator, IdleSinceTxAndDescription)
{
    EXPECT_TRUE(link.bIdleSinceTx(2500));  // nothing sent yet
    link.bTxChar('x');
    // The limit is inclusive: 2499 ms after the send is not yet idle, and 2500 ms is.
    clock.Advance(2499);
    EXPECT_FALSE(link.bIdleSinceTx(2500));
    clock.Advance(1);
    EXPECT_TRUE(link.bIdleSinceTx(2500));

    EXPECT_EQ(link.Description(), "Direct - Fake - port");
    state.SetModem();
    EXPECT_EQ(link.TypeText(), "Modem");
    link.bDisconnect();
    state.SetDirect();
    // A closed link outweighs the type held in the state: SetDirect was just called, yet both
    // texts report that there is no connection.
    EXPECT_EQ(link.Description(), "NOT CONNECTED");
    EXPECT_EQ(link.TypeText(), "Not Connected");
}
