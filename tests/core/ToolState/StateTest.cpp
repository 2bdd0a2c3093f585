// Survey and measurement state of the tool record, the waiting-for flags and
// the elapsed times.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/ToolState/QVState.h"
#include "core/ToolState/QVWaitingRestore.h"

namespace {

// Bundles the three states so that one comparison checks them together, in the order survey, type,
// measurement used by the expected values below.
struct TTriple {
    std::int16_t survey, type, measurement;
    bool operator==(const TTriple&) const = default;
};

TTriple Of(TQVState& s)
{
    return {s.GetSurveyState(), s.GetSurveyType(), s.GetMeasurementState()};
}

// Lets a failed check print a triple as "0/1/2". GoogleTest finds the operator through the type of
// its argument, so it has to stay in the same namespace as TTriple.
std::ostream& operator<<(std::ostream& out, const TTriple& t)
{
    return out << t.survey << "/" << t.type << "/" << t.measurement;
}

}  // namespace

TEST(ToolState, TransitionsSetSurveyTypeAndMeasurementState)
{
    struct Step {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the state as their argument.
        void (*apply)(TQVState&);
        TTriple expected;
    };
    // The rows run on one state and their order matters. A memory measurement leaves the survey
    // state at 0, while a wireline measurement moves it to 1 and the stop brings it back to 0.
    // Outside a survey, a wireline measurement still sets the survey state to 1 but leaves the
    // type at 2.
    const Step steps[] = {
        {"start memory survey", [](TQVState& s) { s.StartSurvey(false); }, {0, 0, 2}},
        {"memory measurement", [](TQVState& s) { s.StartMemoryMeasurement(30); }, {0, 0, 0}},
        {"stop", [](TQVState& s) { s.StopMeasurement(); }, {0, 0, 2}},
        {"start wireline survey", [](TQVState& s) { s.StartSurvey(true); }, {0, 1, 2}},
        {"wireline measurement", [](TQVState& s) { s.StartWirelineMeasurement(60); }, {1, 1, 1}},
        {"stop again", [](TQVState& s) { s.StopMeasurement(); }, {0, 1, 2}},
        {"end survey", [](TQVState& s) { s.EndSurvey(); }, {2, 2, 2}},
        {"wireline measurement outside a survey", [](TQVState& s) { s.StartWirelineMeasurement(5); }, {1, 2, 1}},
        {"reset", [](TQVState& s) { s.Reset(); }, {2, 2, 2}},
    };
    TQVState state;
    // A new state holds 2 in all three places, the same values that EndSurvey and Reset lead back
    // to.
    EXPECT_EQ(Of(state), (TTriple{2, 2, 2}));
    for (const Step& step : steps) {
        step.apply(state);
        EXPECT_EQ(Of(state), step.expected) << step.name;
    }
}

TEST(ToolState, QueriesFollowTheStates)
{
    TQVState state;
    // The type is set by hand while no survey runs, to show that the survey queries look at the
    // survey state as well as at the type.
    state.SetSurveyType(TQVState::MemorySurvey);
    EXPECT_FALSE(state.IsMemorySurvey()) << "no survey running, whatever the type says";
    state.SetSurveyType(TQVState::WirelineSurvey);
    EXPECT_FALSE(state.IsWirelineSurvey());

    state.StartSurvey(false);
    state.StartMemoryMeasurement(10);
    EXPECT_TRUE(state.IsSurveying()) << "a memory measurement leaves the survey state alone";
    EXPECT_TRUE(state.IsMemorySurvey());
    EXPECT_TRUE(state.IsMemoryMeasurementRunning());
    EXPECT_FALSE(state.IsWirelineMeasurementRunning());

    // The wireline survey starts without ending the memory survey first, and its type simply
    // replaces the old one.
    state.StartSurvey(true);
    state.StartWirelineMeasurement(10);
    // StartWirelineMeasurement has moved the survey state on from the value a plain survey has,
    // and the survey queries must still answer true in that state.
    EXPECT_TRUE(state.IsMeasuring());
    EXPECT_TRUE(state.IsInSurvey());
    EXPECT_TRUE(state.IsWirelineSurvey());
    EXPECT_TRUE(state.IsWirelineMeasurementRunning());
}

TEST(ToolState, FlagsAndStationAreClearedByTheTransitionsThatOwnThem)
{
    TQVState state;
    // Station and both flags are set first, because on a new state a transition that clears them
    // would look the same as one that leaves them alone.
    state.SetLastStationNumber(12);
    state.SetAwaitingPacket(true);
    state.SetStopAfterPacket(true);
    state.StartMemoryMeasurement(5);
    EXPECT_FALSE(state.IsAwaitingPacket());
    EXPECT_TRUE(state.IsStopAfterPacket()) << "a memory measurement keeps the stop flag";
    EXPECT_EQ(state.GetLastStationNumber(), 12);

    state.StartSurvey(true);
    EXPECT_FALSE(state.IsStopAfterPacket());
    EXPECT_FALSE(state.HasLastStation());

    // Set again, since the transitions above have cleared them; a wireline measurement has to
    // clear both, where the memory measurement cleared only the first.
    state.SetAwaitingPacket(true);
    state.SetStopAfterPacket(true);
    state.StartWirelineMeasurement(40);
    EXPECT_FALSE(state.IsAwaitingPacket());
    EXPECT_FALSE(state.IsStopAfterPacket());
    state.StopMeasurement();
    EXPECT_EQ(state.GetMeasurementStartTime(), 0);
    EXPECT_EQ(state.GetMeasurementDuration(), 40) << "the duration is kept";
}

TEST(ToolState, MeasurementTimeIsUpOnlyWhileAMeasurementRuns)
{
    TQVState state;
    EXPECT_EQ(state.GetMeasurementElapsed(), 0);
    EXPECT_FALSE(state.IsMeasurementTimeUp()) << "nothing is running";

    // With a duration of 0 the time is up at once: zero elapsed seconds already reach the limit.
    state.StartWirelineMeasurement(0);
    EXPECT_TRUE(state.IsMeasurementTimeUp());
    // An hour is long enough that a slow test run cannot reach the limit.
    state.StartWirelineMeasurement(3600);
    EXPECT_FALSE(state.IsMeasurementTimeUp());
    // Stopping sets the start time to 0 but keeps the duration of 3600. Elapsed time counted from
    // 0 would pass that at once, so the answer must depend on a measurement running.
    state.StopMeasurement();
    EXPECT_FALSE(state.IsMeasurementTimeUp());
}

TEST(ToolState, ProgressIsAFractionThatNeverPassesOne)
{
    TQVState state;
    EXPECT_EQ(state.GetMeasurementProgress(TQVState::UnixNow()), 0.0) << "no duration";
    state.StartMemoryMeasurement(100);
    // The start is read back from the state and the cases are placed relative to it, so the
    // fractions are exact however long the test takes.
    const std::int64_t start = state.GetMeasurementStartTime();
    EXPECT_GE(start, TQVState::UnixNow() - 5);
    struct Case {
        std::int64_t at;
        double progress;
    };
    // With a duration of 100, 25 seconds give 0.25. From 100 on the value stays at 1.0, and a time
    // 20 seconds before the start gives 0.0 instead of -0.2.
    for (const Case c : {Case{0, 0.0}, Case{25, 0.25}, Case{100, 1.0}, Case{101, 1.0}, Case{100000, 1.0},
                         Case{-20, 0.0}}) {
        EXPECT_DOUBLE_EQ(state.GetMeasurementProgress(start + c.at), c.progress) << c.at;
    }
    // A running measurement of zero length has no fraction to compute, so progress stays at 0.0
    // although its time counts as up.
    state.StartMemoryMeasurement(0);
    EXPECT_EQ(state.GetMeasurementProgress(state.GetMeasurementStartTime() + 10), 0.0);
}

TEST(ToolState, ElapsedTextsCountHoursPastOneDay)
{
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Hours are not wrapped into days: 90061 is 25 * 3600 + 61, which gives "25:01:01". From 100
    // hours on the field grows to three digits, and a negative time reads as zero.
    for (const Case c : {Case{0, "00:00:00"}, Case{59, "00:00:59"}, Case{3661, "01:01:01"},
                         Case{86399, "23:59:59"}, Case{86400, "24:00:00"}, Case{90061, "25:01:01"},
                         Case{360000, "100:00:00"}, Case{-5, "00:00:00"}}) {
        EXPECT_EQ(TQVState::ElapsedText(c.seconds), c.text) << c.seconds;
    }
    TQVState state;
    EXPECT_EQ(state.GetSurveyElapsedText(TQVState::UnixNow()), "00:00:00") << "no survey";
    EXPECT_EQ(state.GetMeasurementElapsedText(TQVState::UnixNow()), "00:00:00");
    state.StartSurvey(false);
    // Taken after the survey has started, so the elapsed time is at least 26 hours, and a little
    // more if the clock ticked between the two calls. That is why the checks use a lower bound and
    // compare only the hours as a fixed text.
    const std::int64_t now = TQVState::UnixNow();
    const std::int64_t elapsed = state.GetSurveyElapsedAt(now + 26 * 3600);
    EXPECT_GE(elapsed, 26 * 3600);
    EXPECT_EQ(state.GetSurveyElapsedText(now + 26 * 3600), TQVState::ElapsedText(elapsed));
    EXPECT_EQ(state.GetSurveyElapsedText(now + 26 * 3600).substr(0, 3), "26:");
}

TEST(ToolWaitingState, AtMostOneFlagAndTheRestorerClearsIt)
{
    TQVState state;
    using Query = bool (TQVWaitingState::*)();
    // The position in this array is the kind number that SetWaitingFor takes: 0 is the
    // accelerometer data and 4 the stop of the survey. Reordering it would break the comparison of
    // q with kind below.
    const Query queries[] = {&TQVWaitingState::IsWaitingForAccelData, &TQVWaitingState::IsWaitingForLastGyroData,
                             &TQVWaitingState::IsWaitingForStartMeasurement,
                             &TQVWaitingState::IsWaitingForStopMeasurement, &TQVWaitingState::IsWaitingForStopSurvey};
    for (int kind = 0; kind < 5; ++kind) {
        // The following kind is set first, wrapping from 4 to 0, so the second call has to clear
        // an earlier flag as well as set its own.
        state.SetWaitingFor((kind + 1) % 5);  // something else set before
        state.SetWaitingFor(kind);
        for (int q = 0; q < 5; ++q) EXPECT_EQ((state.*queries[q])(), q == kind) << kind << " " << q;
    }
    state.SetWaitingFor(3);
    // The valid kinds are 0 to 4. Values on either side of that range must leave the flag of kind
    // 3 as it is.
    state.SetWaitingFor(7);
    state.SetWaitingFor(-1);
    EXPECT_TRUE(state.IsWaitingForStopMeasurement()) << "an unknown kind changes nothing";
    {
        // The restorer acts when it leaves this block. It also clears a flag that was set after it
        // was constructed, so a wait cannot outlast the scope that started it.
        TQVWaitingRestore restore(&state);
        state.SetWaitingForStopSurvey();
    }
    for (const Query q : queries) EXPECT_FALSE((state.*q)());
    {
        // A null state is accepted; the check is that construction and destruction both get by
        // without touching it.
        TQVWaitingRestore none(nullptr);
    }
}
