/*
 * Checks the connection type object and the reply tracker with a clock that moves only when a test
 * advances it, so expected times are exact. Type tests switch one TConnectionState between its
 * types and read back flags, timeouts and the lines written to both logs. The deadline test passes
 * absolute tick values and a log, and expects both a verdict and its reason. Tracker tests feed
 * sends, reads and failures in a fixed order, because each result depends on the event before it.
 * The last test counts log lines to show that error handling has to be armed first.
 */
#include <gtest/gtest.h>

#include "core/Connections/ConnectionState.h"
#include "platform/Clock.h"
#include "tests/support/CapturedLog.h"

namespace {

class ConnectionState : public ::testing::Test {
protected:
    // The clock starts at 10000 ms. It is declared before the override that refers to it, so the
    // override is also destroyed first.
    qvp::TManualClock clock{10000};
    qvp::TClockOverride use{clock};
    TCapturedLog software;
    TCapturedLog comm;
};

}  // namespace

TEST_F(ConnectionState, TypesTable)
{
    TConnectionState state(software, comm);
    struct Case {
        void (TConnectionState::*set)();
        std::uint32_t unit;
        std::uint32_t interByte;
        const char* name;
        bool direct, modem, unknown;
    } const cases[] = {
        {&TConnectionState::SetDirect, 5000, 2500, "DIRECT", true, false, false},
        {&TConnectionState::SetModem, 18000, 9000, "MODEM", false, true, false},
        {&TConnectionState::SetUnknown, 20000, 10000, "UNKNOWN", false, false, true},
        {&TConnectionState::SetDisconnected, 2, 1, "UNKNOWN", false, false, true},
    };
    // One state passes through all the rows, so each setter must also clear the flags its
    // predecessor set.
    for (const auto& c : cases) {
        (state.*c.set)();
        EXPECT_EQ(state.TimeoutUnitMs(), c.unit) << c.name;
        EXPECT_EQ(state.InterByteTimeoutMs(), c.interByte) << c.name;
        EXPECT_EQ(state.TypeName(), c.name);
        EXPECT_EQ(state.IsDirect(), c.direct) << c.name;
        EXPECT_EQ(state.IsModem(), c.modem) << c.name;
        EXPECT_EQ(state.IsUnknown(), c.unknown) << c.name;
    }
    const std::string softwareText = software.Text();
    const std::string commText = comm.Text();
    for (const char* line : {"Switched to 'DIRECT' connection type.", "Switched to 'MODEM' connection type.",
                             "Switched to 'UNKNOWN' connection type."}) {
        EXPECT_NE(softwareText.find(line), std::string::npos) << line;
        EXPECT_NE(commText.find(line), std::string::npos) << line;
    }
    // Construction (disconnected, "UNKNOWN"), then the four switches.
    std::size_t count = 0;
    // Stepping p past each hit is needed, as find would otherwise return the same position
    // forever.
    for (std::size_t p = 0; (p = commText.find("Switched to", p)) != std::string::npos; ++p) ++count;
    EXPECT_EQ(count, 5u);
}

TEST_F(ConnectionState, NewModemFlagOnlyOnTheModemType)
{
    TConnectionState state(software, comm);
    state.SetDirect();
    // On a direct link the flag is dropped, not stored for later: the switch to modem below still
    // reads false.
    state.SetNewModem(true);
    EXPECT_FALSE(state.IsNewModem());
    state.SetModem();
    EXPECT_FALSE(state.IsNewModem());
    state.SetNewModem(true);
    EXPECT_TRUE(state.IsNewModem());
    state.SetModem();  // a fresh modem type forgets it
    EXPECT_FALSE(state.IsNewModem());
}

TEST_F(ConnectionState, ResetClearsStopFlagModemsAndType)
{
    TConnectionState state(software, comm);
    state.SetDirect();
    state.SetOverrideCancel(true);
    // Setting a firmware first makes the "-" below proof of a reset, not just the initial text.
    state.ModemCommunicator().Uphole.SetFirmware(1.008);
    state.Reset();
    EXPECT_FALSE(state.IsOverrideCancel());
    // Disconnected and unknown share the name "UNKNOWN", so the unit tells them apart: 2 ms here
    // against 20000 ms.
    EXPECT_EQ(state.TimeoutUnitMs(), 2u);
    EXPECT_EQ(state.ModemCommunicator().UpholeFirmwareText(), "-");
}

TEST_F(ConnectionState, DeadlineTestTable)
{
    // now = 10000 throughout.
    struct Case {
        bool stop;
        std::uint64_t total;
        std::uint64_t interByte;
        bool passed;
        // Null means the call must log no "Too Long" line.
        const char* line;
    } const cases[] = {
        {false, 10000, 0, false, nullptr},  // equal is not passed
        {false, 9999, 0, true, "Total Rx Time Too Long: 10000 > 9999"},
        {false, 20000, 0, false, nullptr},  // 0: no inter-byte deadline yet
        {false, 20000, 10000, false, nullptr},
        {false, 20000, 9999, true, "Rx Too Long Between Bytes: 10000 > 9999"},
        {false, 9999, 9999, true, "Total Rx Time Too Long: 10000 > 9999"},  // total first
        {true, 99999999, 0, true, "Override Cancel"},
    };
    for (const auto& c : cases) {
        TConnectionState state(software, comm);
        TCapturedLog log;
        state.SetOverrideCancel(c.stop);
        EXPECT_EQ(state.bRxDeadlinePassed(c.total, c.interByte, log), c.passed) << c.total << " " << c.interByte;
        const std::string text = log.Text();
        if (c.line) {
            EXPECT_NE(text.find(c.line), std::string::npos) << text;
            // A total of 99999999 lies far ahead of 10000, so only the stop flag can end this
            // wait, and no time-out may be logged as the reason.
            if (c.stop) {
                EXPECT_NE(text.find(":Warn:Override Cancel"), std::string::npos) << text;
                EXPECT_EQ(text.find("Too Long"), std::string::npos) << text;
            }
        } else {
            EXPECT_EQ(text.find("Too Long"), std::string::npos) << text;
        }
    }
}

TEST_F(ConnectionState, TrackerBookkeeping)
{
    TConnectionTracker t;
    EXPECT_EQ(t.MsSinceLastTx(), 99999u);
    EXPECT_FALSE(t.IsAwaitingReply());

    t.SetReplyDeadline(15000);
    EXPECT_TRUE(t.IsAwaitingReply());
    EXPECT_TRUE(t.IsLastReadOk());
    // The deadline is an absolute tick: 15000 - 10000 = 5000 ms, hence 5.0 s.
    EXPECT_DOUBLE_EQ(t.SecondsToDeadline(), 5.0);
    EXPECT_EQ(t.SecondsToDeadlineText(), "5.0");

    clock.Advance(250);
    t.RecordReadSuccess();
    EXPECT_FALSE(t.IsAwaitingReply());
    EXPECT_TRUE(t.IsLastReadOk());
    // A success replaces the 4.75 s still left at tick 10250 with 0.001, while a failure gives 0.0
    // below, so the two outcomes stay distinguishable.
    EXPECT_EQ(t.SecondsToDeadline(), 0.001);

    t.SetReplyDeadline(20000);
    t.RecordReadFailure();
    EXPECT_FALSE(t.IsAwaitingReply());
    EXPECT_FALSE(t.IsLastReadOk());
    EXPECT_EQ(t.SecondsToDeadline(), 0.0);
    clock.Advance(40);
    // The failure was recorded at tick 10250 and the clock now stands at 10290.
    EXPECT_EQ(t.MsSinceLastResult(), 40u);

    t.RecordTx();
    clock.Advance(2500);
    EXPECT_EQ(t.MsSinceLastTx(), 2500u);
}

TEST_F(ConnectionState, HealthTable)
{
    struct Case {
        int successes;
        int failures;
        bool healthy;
    } const cases[] = {{0, 0, false}, {10, 4, true}, {10, 5, false}, {3, 3, false}, {3, 2, true}};
    // The rows bracket the limits: 10 successes carry 4 failures but not 5, and 3 carry 2 but not
    // 3. A tracker without results is not healthy.
    for (const auto& c : cases) {
        TConnectionTracker t;
        for (int i = 0; i < c.successes; ++i) t.RecordReadSuccess();
        for (int i = 0; i < c.failures; ++i) t.RecordReadFailure();
        EXPECT_EQ(t.IsHealthy(), c.healthy) << c.successes << "/" << c.failures;
    }
}

TEST_F(ConnectionState, ReceiveErrorHookRunsOnlyWhenArmed)
{
    TConnectionState state(software, comm);
    state.SetDirect();
    state.HandleRxError();
    state.ArmRxErrorHandling(true);
    state.HandleRxError();
    const std::string text = comm.Text();
    std::size_t count = 0;
    for (std::size_t p = 0; (p = text.find("Handling Rx Error", p)) != std::string::npos; ++p) ++count;
    // Two calls were made, but the one before arming must leave no line.
    EXPECT_EQ(count, 1u);
    EXPECT_NE(text.find("Rx Error Handled. Continuing Communication."), std::string::npos);
}
