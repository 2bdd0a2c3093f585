// The eight survey buttons against the tool's survey state: captions, start/
// stop choices, enabled states and busy bars, and what pressing them queues.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QPushButton>
#include <QStackedLayout>
#include <QWidget>

#include "core/MainServices/SurveyCommandQueue.h"
#include "core/Settings/OptionSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/SurveySettings.h"
#include "core/Settings/TimerSettings.h"
#include "core/ToolState/QVState.h"
#include "gui/Presenters/SurveyActionsPresenter.h"
#include "gui/QtPlatform/MarqueeBar.h"
#include "tests/support/CountingSettingsPresenter.h"
#include "tests/support/TempDir.h"

namespace {

using P = TSurveyActionsPresenter;

// The tool thread's part: the link's state and every command, in order.
class TRecordingCommands : public ISurveyCommandQueue {
public:
    bool IsConnected() override { return Connected; }
    void QueueStartWirelineSurvey() override { Record("start wireline survey"); }
    void QueueStartMemorySurvey() override { Record("start memory survey"); }
    void QueueStopSurvey() override { Record("stop survey"); }
    void QueueDownloadSurveyData() override { Record("download"); }
    void QueueStartWirelineMeasurement() override { Record("start wireline measurement"); }
    void QueueStopWirelineMeasurement() override { Record("stop wireline measurement"); }
    void QueueLastGyroData() override { Record("last gyro"); }
    void QueueAccelData() override { Record("accel"); }
    void StartMemoryMeasurement() override { Record("start memory measurement"); }
    void FinishMemoryMeasurement() override { Record("finish memory measurement"); }

    // Starts as false, so a test that needs the start buttons sets it before Refresh().
    // QAction::trigger() does nothing on a disabled action.
    bool Connected = false;
    std::vector<std::string> Calls;
    // Optional hook, empty by default. It runs inside the presenter's own queue call, after the
    // name is stored, so a test can look at other state at the very moment of queueing.
    std::function<void()> OnCall;

private:
    void Record(const char* call)
    {
        Calls.emplace_back(call);
        if (OnCall) OnCall();
    }
};

// What one action should show; tag -1: an action without a start/stop choice.
struct TShown {
    const char* Caption;
    // 0 is the start choice and 1 the stop choice, as P::Tag reads it from the action.
    int Tag;
    bool Enabled;
};

// One row of the state table. Actions follows the order of SurveyActionsFixture::Actions() and
// Bars follows the bar indices of P; both are compared by position, so a reordering on one side
// must be made on the other.
struct TStateCase {
    const char* Name;
    bool Connected;
    bool AutoAccel;
    // Runs on a freshly built state before Refresh(), so a row describes its whole situation and
    // inherits nothing from the row above.
    std::function<void(TQVState&)> Set;
    // Memory survey, memory measurement, download, time/depth view, wireline
    // survey, wireline measurement, last gyro, accelerometer.
    std::array<TShown, 8> Actions;
    // Wireline measurement, last gyro, accelerometer, wireline survey, memory survey.
    std::array<bool, P::BarCount> Bars;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TStateCase. Without it a failing parameter is printed as raw bytes.
void PrintTo(const TStateCase& c, std::ostream* out) { *out << c.Name; }

// Deliberately not derived from ::testing::Test: the two suites add it beside TestWithParam or
// Test, and a second Test base would make those members ambiguous.
class SurveyActionsFixture {
protected:
    SurveyActionsFixture()
    {
        presenter.BindMemoryActions(&memorySurvey, &memoryMeasurement, &download, &viewTimeDepth);
        presenter.BindWirelineActions(&wirelineSurvey, &wirelineMeasurement, &lastGyro, &accel);
        // Each bar lies over its button in a stack, as the main window lays them out.
        for (int i = 0; i < P::BarCount; ++i) {
            // The layout is installed on the cell, so the widgets added to it become the cell's
            // children and are deleted with it. The buttons and bars arrays merely point at them.
            auto* stack = new QStackedLayout(&cells[i]);
            // StackAll leaves the visibility of both widgets alone. The default mode hides all but
            // the current widget, and the isHidden() checks would then measure the layout instead
            // of the presenter.
            stack->setStackingMode(QStackedLayout::StackAll);
            stack->addWidget(buttons[i] = new QPushButton("button"));
            stack->addWidget(bars[i] = new TMarqueeBar);
        }
        presenter.BindWirelineProgress(buttons[P::WirelineMeasurementBar], bars[P::WirelineMeasurementBar],
                                       buttons[P::LastGyroBar], bars[P::LastGyroBar], buttons[P::AccelBar],
                                       bars[P::AccelBar], buttons[P::WirelineSurveyBar], bars[P::WirelineSurveyBar]);
        presenter.BindMemoryProgress(buttons[P::MemorySurveyBar], bars[P::MemorySurveyBar]);
    }

    std::array<QAction*, 8> Actions()
    {
        return {&memorySurvey, &memoryMeasurement, &download, &viewTimeDepth,
                &wirelineSurvey, &wirelineMeasurement, &lastGyro, &accel};
    }
    // Only the second argument varies between the cases; the others are fixed.
    void SetAutoAccel(bool on) { settings.GetTimerSettings().Set(1, on, 75, false, false); }
    // Settings that allow a survey: a name, a folder and a latitude.
    void AllowSurveys()
    {
        // ASSERT macros need a void function and leave just this helper when they fail; the
        // calling test carries on with the failure recorded.
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName("Well 7"));
        settings.GetOptionSettings().SetSurveyDataDirectory(dir.Path().string());
        ASSERT_TRUE(settings.GetSurveySettings().SetLatitude(0.9));
        ASSERT_TRUE(settings.CanStartSurvey());
    }

    // Declaration order matters: settings is built from the path of dir, and presenter takes
    // references to the four objects declared before it.
    TTempDir dir;
    TSettingsManager settings{dir.Path().string()};
    TQVState state;
    TRecordingCommands commands;
    TCountingSettingsPresenter settingsPresenter;
    TSurveyActionsPresenter presenter{state, commands, settings, settingsPresenter};
    QAction memorySurvey, memoryMeasurement, download, viewTimeDepth;
    QAction wirelineSurvey, wirelineMeasurement, lastGyro, accel;
    std::array<QWidget, P::BarCount> cells;
    std::array<QPushButton*, P::BarCount> buttons{};
    std::array<TMarqueeBar*, P::BarCount> bars{};
};

// Each table row gets its own fixture object, so state, settings and widgets start afresh.
class SurveyActionsStates : public SurveyActionsFixture, public ::testing::TestWithParam<TStateCase> {};

// Despite having no "Off" in its name, this is the disabled form. The enabled start is written out
// in the "idle connected" row.
constexpr TShown StartMemory{"Start Memory Survey", 0, false};
constexpr TShown StopMemoryOff{"Stop Memory Survey", 1, false};
constexpr TShown StartMemoryMeasurementOff{"Start Memory Measurement", 0, false};
constexpr TShown DownloadOff{"Download Data", -1, false};
constexpr TShown ViewOn{"View Time/Depth Log", -1, true};
constexpr TShown ViewOff{"View Time/Depth Log", -1, false};
constexpr TShown StopWirelineOff{"Stop Wireline Survey", 1, false};
constexpr TShown StartMeasurementOff{"Start Measurement", 0, false};
constexpr TShown StartMeasurementOn{"Start Measurement", 0, true};
constexpr TShown LastGyroOff{"Get Last Gyro", -1, false};
constexpr TShown AccelOff{"Get Accel", -1, false};
constexpr TShown AccelOn{"Get Accel", -1, true};
// Value-initialised, so each bar is expected to be hidden.
constexpr std::array<bool, P::BarCount> NoBars{};

// The argument picks the kind of survey: true is wireline, false is memory.
void WirelineSurvey(TQVState& s) { s.StartSurvey(true); }
void WirelineMeasurement(TQVState& s)
{
    s.StartSurvey(true);
    s.StartWirelineMeasurement(1000);
    // A last station number is needed before the last gyro can be asked for: "wireline surveying"
    // sets none and expects that button disabled, while the row with station 1 expects it enabled.
    s.SetLastStationNumber(3);
}

const TStateCase StateCases[] = {
    {"idle disconnected", false, false, [](TQVState&) {},
     {{StartMemory, StartMemoryMeasurementOff, DownloadOff, ViewOn, {"Start Wireline Survey", 0, false},
       StartMeasurementOff, LastGyroOff, AccelOff}},
     NoBars},
    {"idle connected", true, false, [](TQVState&) {},
     {{{"Start Memory Survey", 0, true}, StartMemoryMeasurementOff, {"Download Data", -1, true}, ViewOn,
       {"Start Wireline Survey", 0, true}, StartMeasurementOff, LastGyroOff, AccelOff}},
     NoBars},
    {"wireline surveying", true, false, WirelineSurvey,
     {{StopMemoryOff, StartMemoryMeasurementOff, DownloadOff, ViewOff, {"Stop Wireline Survey", 1, true},
       StartMeasurementOn, LastGyroOff, AccelOn}},
     NoBars},
    {"wireline surveying with automatic accelerometer readings", true, true,
     [](TQVState& s) {
         s.StartSurvey(true);
         // The same waiting flag as in the next row, but with automatic readings on: the button is
         // disabled and no bar appears, whereas a reading asked for by hand shows its bar.
         s.SetWaitingForAccelData();
     },
     {{StopMemoryOff, StartMemoryMeasurementOff, DownloadOff, ViewOff, {"Stop Wireline Survey", 1, true},
       StartMeasurementOn, LastGyroOff, AccelOff}},
     NoBars},
    {"wireline surveying, accelerometer data awaited", true, false,
     [](TQVState& s) {
         s.StartSurvey(true);
         s.SetLastStationNumber(1);
         s.SetWaitingForAccelData();
     },
     {{StopMemoryOff, StartMemoryMeasurementOff, DownloadOff, ViewOff, {"Stop Wireline Survey", 1, true},
       StartMeasurementOn, {"Get Last Gyro", -1, true}, AccelOn}},
     {false, false, true, false, false}},
    {"wireline measuring, last gyro awaited", true, false,
     [](TQVState& s) {
         WirelineMeasurement(s);
         // The accelerometer button is off during a measurement although the tool is connected,
         // while the last gyro stays available beneath its own bar.
         s.SetWaitingForLastGyroData();
     },
     {{StopMemoryOff, StartMemoryMeasurementOff, DownloadOff, ViewOff, StopWirelineOff,
       {"Stop Measurement", 1, true}, {"Get Last Gyro", -1, true}, AccelOff}},
     {false, true, false, false, false}},
    {"awaiting a packet of a measurement being stopped", true, false,
     [](TQVState& s) {
         WirelineMeasurement(s);
         s.SetAwaitingPacket(true);
         // With the stop under way, the stop button can't be pressed again. The last gyro goes off
         // too, even though WirelineMeasurement() has set station 3.
         s.SetWaitingForStopMeasurement();
     },
     {{StopMemoryOff, StartMemoryMeasurementOff, DownloadOff, ViewOff, StopWirelineOff,
       {"Stop Measurement", 1, false}, LastGyroOff, AccelOff}},
     {true, false, false, false, false}},
    {"memory surveying", true, false, [](TQVState& s) { s.StartSurvey(false); },
     {{{"Stop Memory Survey", 1, true}, {"Start Memory Measurement", 0, true}, DownloadOff, ViewOn,
       StopWirelineOff, StartMeasurementOn, LastGyroOff, AccelOn}},
     NoBars},
    {"memory measuring while disconnected", false, false,
     [](TQVState& s) {
         s.StartSurvey(false);
         // A memory measurement can be finished without a link, so its stop stays enabled here,
         // while stopping the survey itself does not.
         s.StartMemoryMeasurement(1000);
     },
     {{StopMemoryOff, {"Stop Memory Measurement", 1, true}, DownloadOff, ViewOn, StopWirelineOff,
       StartMeasurementOff, LastGyroOff, AccelOff}},
     NoBars},
    {"memory survey stop awaited", true, false,
     [](TQVState& s) {
         s.StartSurvey(false);
         // The actions match the plain "memory surveying" row; the waiting flag adds nothing but
         // the bar.
         s.SetWaitingForStopSurvey();
     },
     {{{"Stop Memory Survey", 1, true}, {"Start Memory Measurement", 0, true}, DownloadOff, ViewOn,
       StopWirelineOff, StartMeasurementOn, LastGyroOff, AccelOn}},
     {false, false, false, false, true}},
    {"wireline survey stop awaited", true, false,
     [](TQVState& s) {
         s.StartSurvey(true);
         // The same flag as in the memory row lights bar 3 instead of bar 4, because the kind of
         // survey decides which bar shows the wait.
         s.SetWaitingForStopSurvey();
     },
     {{StopMemoryOff, StartMemoryMeasurementOff, DownloadOff, ViewOff, {"Stop Wireline Survey", 1, true},
       StartMeasurementOn, LastGyroOff, AccelOn}},
     {false, false, false, true, false}},
};

TEST_P(SurveyActionsStates, CaptionsChoicesEnabledStatesAndBars)
{
    const TStateCase& c = GetParam();
    commands.Connected = c.Connected;
    SetAutoAccel(c.AutoAccel);
    c.Set(state);
    // Choices left by an earlier state are rewritten.
    for (QAction* action : Actions()) action->setData(7);
    // A child receives its show event only once its parent is visible, and the marquee is expected
    // to run only while shown, so the cells have to be shown first.
    for (QWidget& cell : cells) cell.show();
    presenter.Refresh();

    const std::array<QAction*, 8> actions = Actions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const TShown& want = c.Actions[i];
        SCOPED_TRACE(want.Caption);
        EXPECT_EQ(actions[i]->text().toStdString(), want.Caption);
        EXPECT_EQ(actions[i]->isEnabled(), want.Enabled);
        // Actions without a choice are skipped, so whatever happens to the 7 stored in them is not
        // checked.
        if (want.Tag >= 0) {
            EXPECT_EQ(P::Tag(actions[i]), want.Tag);
        }
    }
    for (int i = 0; i < P::BarCount; ++i) {
        SCOPED_TRACE(i);
        // isHidden() reports the widget's own flag. Bar and button must be opposites: a shown bar
        // replaces its button, and a hidden bar gives it back.
        EXPECT_EQ(!bars[i]->isHidden(), c.Bars[i]);
        EXPECT_EQ(buttons[i]->isHidden(), c.Bars[i]);
        EXPECT_EQ(bars[i]->minimum(), 0);
        EXPECT_EQ(bars[i]->maximum(), 0) << "a busy bar";
        EXPECT_EQ(bars[i]->IsMarqueeRunning(), c.Bars[i]) << "its frames run only while it is shown";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and requires them to be
// unique. "idle connected" becomes "idleconnected", so two rows must not differ in spaces or
// punctuation alone.
INSTANTIATE_TEST_SUITE_P(States, SurveyActionsStates, ::testing::ValuesIn(StateCases),
                         [](const auto& info) {
                             std::string name;
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             for (const char* p = info.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

class SurveyActions : public SurveyActionsFixture, public ::testing::Test {};

TEST_F(SurveyActions, ARefusedStartQueuesNothingAndOpensTheSettings)
{
    commands.Connected = true;
    ASSERT_FALSE(settings.CanStartSurvey()) << "fresh settings have no survey name";
    // Seven ticks move the counter to a value at which system info is not due. A wrongly made
    // reset to 0 would make it due, which the last check would notice.
    for (int i = 0; i < 7; ++i) settings.GetTimerSettings().AdvanceTick();
    presenter.Refresh();
    // Guards the checks below: triggering a disabled action does nothing, so an empty call list
    // would otherwise prove nothing.
    ASSERT_TRUE(wirelineSurvey.isEnabled());
    wirelineSurvey.trigger();
    memorySurvey.trigger();
    download.trigger();
    EXPECT_TRUE(commands.Calls.empty());
    EXPECT_EQ(settingsPresenter.Shown, 3);
    EXPECT_FALSE(settings.GetTimerSettings().IsSystemInfoDue()) << "the counter was left at 7";
}

// The settings a refused start opened: Save with a complete survey goes on
// with what was pressed; Cancel, or Save with settings still incomplete, not.
TEST_F(SurveyActions, SavingTheSettingsARefusedStartOpenedGoesOnToStart)
{
    commands.Connected = true;
    ASSERT_FALSE(settings.CanStartSurvey());
    presenter.Refresh();
    const struct {
        const char* what;
        // complete says whether the operator fills in the settings; saved is what the settings
        // presenter then returns. The Cancel row has complete settings, which shows that the
        // return value alone can hold back the start.
        bool complete, saved;
        QAction* pressed;
        std::vector<std::string> calls;
    } cases[] = {
        {"Cancel", true, false, &wirelineSurvey, {}},
        {"Save, no survey name yet", false, true, &wirelineSurvey, {}},
        {"Save on Start Wireline Survey", true, true, &wirelineSurvey, {"start wireline survey"}},
        {"Save on Start Memory Survey", true, true, &memorySurvey, {"start memory survey"}},
        {"Save on Download", true, true, &download, {"download"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the settings back to refusing a start. After a row that completed them, the next
        // press would otherwise queue at once and never open the settings.
        ASSERT_TRUE(settings.GetOptionSettings().SetSurveyName(""));
        ASSERT_FALSE(settings.CanStartSurvey());
        commands.Calls.clear();
        // Shown adds up over the rows, so each row compares with its own starting value.
        const int shown = settingsPresenter.Shown;
        // Stands in for the person at the settings window and runs during trigger(), while the row
        // it refers to is still alive.
        settingsPresenter.Operator = [&] {
            if (c.complete) AllowSurveys();
            return c.saved;
        };
        c.pressed->trigger();
        // Exactly one opening per press, also when the saved settings are still incomplete: they
        // are not shown a second time.
        EXPECT_EQ(settingsPresenter.Shown, shown + 1);
        EXPECT_EQ(commands.Calls, c.calls);
    }
}

TEST_F(SurveyActions, AStartIsQueuedAndOnlyThenTheCounterStartsAgain)
{
    AllowSurveys();
    commands.Connected = true;
    TTimerSettings& timers = settings.GetTimerSettings();
    for (int i = 0; i < 7; ++i) timers.AdvanceTick();
    std::vector<bool> dueAtQueueing;
    // Samples the counter at the queue call. It is still at 7 then, giving false; after trigger()
    // returns it is 0 and the same question gives true.
    commands.OnCall = [&] { dueAtQueueing.push_back(timers.IsSystemInfoDue()); };
    presenter.Refresh();
    wirelineSurvey.trigger();
    EXPECT_EQ(commands.Calls, (std::vector<std::string>{"start wireline survey"}));
    EXPECT_EQ(dueAtQueueing, (std::vector<bool>{false}));
    EXPECT_TRUE(timers.IsSystemInfoDue()) << "the counter is back at 0";
    // No Refresh() is needed in between, because the recorder leaves the state untouched and both
    // actions stay enabled with their start choice.
    memorySurvey.trigger();
    download.trigger();
    EXPECT_EQ(commands.Calls,
              (std::vector<std::string>{"start wireline survey", "start memory survey", "download"}));
    EXPECT_EQ(settingsPresenter.Shown, 0);
}

TEST_F(SurveyActions, PressedButtonsFollowTheChoiceOfTheLastRefresh)
{
    commands.Connected = true;
    state.StartSurvey(true);
    // Enables the last gyro button; without a station its trigger below would be ignored.
    state.SetLastStationNumber(2);
    presenter.Refresh();
    // The stop is merely recorded and the survey state stays active, so the three presses that
    // follow still act on a running wireline survey.
    wirelineSurvey.trigger();
    wirelineMeasurement.trigger();
    lastGyro.trigger();
    accel.trigger();
    state.StartWirelineMeasurement(100);
    // Turns the measurement button from start to stop. The state change alone does not touch the
    // action, whose stored choice decides what a press queues.
    presenter.Refresh();
    wirelineMeasurement.trigger();
    EXPECT_EQ(commands.Calls, (std::vector<std::string>{"stop survey", "start wireline measurement", "last gyro",
                                                        "accel", "stop wireline measurement"}));
}

TEST_F(SurveyActions, MemoryMeasurementStartsFinishesAndAnUnknownChoiceIsReset)
{
    // Connected is left false: starting and finishing a memory measurement both work without a
    // link.
    state.StartSurvey(false);
    presenter.Refresh();
    memoryMeasurement.trigger();
    // The recorder starts nothing itself, so the test moves the state on as if the queued command
    // had been carried out.
    state.StartMemoryMeasurement(100);
    presenter.Refresh();
    memoryMeasurement.trigger();
    // 5 is neither start nor stop. The press must queue nothing and set the choice to 0, even
    // though a measurement is still running in the state.
    memoryMeasurement.setData(5);
    memoryMeasurement.trigger();
    EXPECT_EQ(P::Tag(&memoryMeasurement), 0);
    EXPECT_EQ(commands.Calls, (std::vector<std::string>{"start memory measurement", "finish memory measurement"}));
}

}  // namespace
