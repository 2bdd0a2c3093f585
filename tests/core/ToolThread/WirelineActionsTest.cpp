// Wireline measurements and live data, queued on the tool thread and run
// against the simulated tool (behind the simulated modems where the link is
// a modem link) over the fake USB device on the manual clock and over a
// pseudo-terminal on a scaled clock. The tool measures a synthetic pose, so
// the stations and the compass are checked against the generator's answer.
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataModels/CompassStation.h"
#include "core/DataModels/RawStation.h"
#include "core/DataModels/RawStations.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/TimerSettings.h"
#include "platform/Clock.h"
#include "tests/core/Processing/ProcessingFixture.h"
#include "tests/core/ToolThread/ToolThreadFixture.h"
#include "tests/sim/lib/SimModems.h"
#include "tests/sim/synth/SimSynthGyro.h"
#include "tests/support/WireBytes.h"

namespace {

using proctest::Deg;
using TQueueOperation = void (TQVToolActions::*)();

// A hundredth of a degree, turned by Deg into the unit in which the stations give their angles.
constexpr double AngleTolerance = 0.01 * Deg;

// The one pose that the simulated tool measures and the expected values are computed from.
// ToSurvey takes the survey's latitude from it too, so a change here reaches both sides of the
// comparison.
qvsim::TSynthPose MeasuredPose()
{
    qvsim::TSynthPose pose;
    pose.inclinationDeg = 35.0;
    pose.azimuthDeg = 123.0;
    pose.toolFaceDeg = 40.0;
    pose.latitudeDeg = 52.0;
    return pose;
}

class WirelineBase : public ToolThreadBase {
protected:
    // Used in three places that must agree: the record stored in the simulated tool, the synthetic
    // measurements, and the expected stations.
    const qvsim::TSynthCalibration cal = qvsim::ExampleToolCalibration();

    // The tool's calibration read from the simulated tool as the program
    // does it, then a wireline survey with binary packets.
    void ToSurvey()
    {
        // The record has to be in the simulated tool before LoadCalibration reads it over the
        // link.
        link->sim.SetCalibrationRecord(cal.RecordBytes());
        h.settings.GetSurveySettings().SetLatitude(MeasuredPose().latitudeDeg * Deg);
        OnToolThread([this] {
            // The digest carries the serial number that the calibration is matched with. A digest
            // with another serial leaves the tool without an active calibration, as one of the
            // accelerometer tests shows.
            h.tool.SetDigest(cal.serial, 2.1, 3.0, 10.0, 0, 0xFFFFFFFF, 0);
            // An ASSERT inside the lambda leaves only the lambda, so the survey isn't started, yet
            // this helper would go on. The check after the action stops it as well.
            ASSERT_TRUE(h.tool.LoadCalibration(Link()));
            h.tool.StartSurvey(true);
            Link().SetReadBinary();
        });
        ASSERT_TRUE(h.tool.HasCalibrationForSerial());
        link->sim.SetTerminalMode(false);
        // The next measurement of the simulated tool is then number 42, the station number that
        // the tests expect after a start.
        link->sim.SetLastStation(41);
    }
    // The idle loop moves the manual clock by its sleeps: a measurement the
    // program starts must not run out while the test looks (a day of gyro bins).
    void LongMeasurements()
    {
        TMeasurementSettings& m = h.settings.GetSurveySettings().GetMeasurementSettings();
        // Only the three bin counts are raised; the optimal bin keeps its value, so the
        // accelerometer phase that a test sets through it isn't changed here.
        ASSERT_TRUE(m.SetBinCounts(60000, 60000, 60000, m.GetOptimalBin()));
        // Makes sure that the settings really give a time-out of more than a day, 86400 s,
        // whatever formula lies behind it.
        ASSERT_GT(h.settings.WirelineMeasurementTimeout(), 24 * 3600);
    }
    // The tool's accelerometer phase as the settings give it, in whole seconds.
    void SetAccelPhaseSeconds(std::int32_t seconds)
    {
        TMeasurementSettings& m = h.settings.GetSurveySettings().GetMeasurementSettings();
        // Looks for the smallest optimal bin that gives at least the wanted seconds, leaving the
        // other bins alone. The search may overshoot or run out, so the exact value is asserted
        // after it.
        for (std::uint16_t optimal = 1; optimal < 60000; ++optimal) {
            ASSERT_TRUE(m.SetBinCounts(m.GetBin0Count(), m.GetBin1Count(), m.GetBin2Count(), optimal));
            if (h.settings.AccelMeasurementSeconds() >= seconds) break;
        }
        ASSERT_EQ(h.settings.AccelMeasurementSeconds(), seconds);
        // The simulated tool gets the same phase in milliseconds, for example 5000 for 5 s, so
        // that the program's wait and the tool's phase match.
        link->sim.SetAccelPhase(static_cast<std::uint64_t>(seconds) * 1000);
    }
    // Queues with `queue` and waits until the action has run: the queue runs
    // in order, so a test action queued after it runs once it is done.
    void RunQueued(TQueueOperation queue)
    {
        (thread.get()->*queue)();
        OnToolThread([] {});
    }
    std::vector<std::string> SimCommands() const { return link->sim.Commands(); }
    std::size_t CountCommand(const std::string& command) const
    {
        // Kept in a local so that both iterators come from the same list.
        const auto commands = SimCommands();
        return static_cast<std::size_t>(std::count(commands.begin(), commands.end(), command));
    }
    std::string LastLine() const
    {
        const auto texts = h.ProgressTexts();
        return texts.empty() ? std::string() : texts.back();
    }
    // Progress lines from the first `first` on.
    std::vector<std::string> LinesFrom(const std::string& first) const
    {
        const auto texts = h.ProgressTexts();
        const auto at = std::find(texts.begin(), texts.end(), first);
        // If the line never appeared, both iterators are the end and the result is empty. A
        // comparison with the expected lines then fails without reading past the list.
        return {at, texts.end()};
    }
};


class WirelineModemLink : public WirelineBase, public ::testing::WithParamInterface<ELink> {
protected:
    void SetUp() override
    {
        // The second argument puts the simulated modems between the program and the tool.
        Open(GetParam(), true);
        // The modems take an escape only after their guard time of silence:
        // over a pseudo-terminal on a busy machine give that more real time.
        clock->SetScale(0.25);
    }
};

TEST_P(WirelineModemLink, AQueuedStartMeasuresTheToolsPoseIntoTheSavedSurvey)
{
    ToSurvey();
    // Keeps the wait before the measurement short and has the program and the simulated tool agree
    // on it.
    SetAccelPhaseSeconds(5);
    const qvsim::TSynthPose pose = MeasuredPose();
    // Packets are computed from the pose and the calibration, so the stations processed from them
    // can be checked against known angles.
    link->sim.SetGyroSource(std::make_shared<qvsim::TSimSynthGyro>(cal, pose));
    link->sim.SetMeasurement(2, 2000);
    // Leaves out the traffic of ToSurvey, such as the calibration read, from the bytes examined
    // below.
    const std::size_t before = link->HostBytes().size();

    thread->QueueStartWirelineMeasurement();
    // The second beep belongs to the final packet. If it never comes, the progress lines printed
    // with the failure show how far the start got.
    ASSERT_TRUE(WaitUntil([&] { return h.beeps.Beeps().size() == 2; }))
        << ::testing::PrintToString(h.ProgressTexts());

    // The modems already power the tool as wished: their status only.
    EXPECT_EQ(link->modems->Commands(), "S");
    const TBytes all = link->HostBytes();
    const TBytes wire(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // The modems' escape is looked for as plain bytes, the tool's commands as Oc encodes them.
    // Each search starts at the previous hit, so the order is checked: modem status, then system
    // information, then the start.
    const std::size_t escape = FindSequence(wire, TBytes{'+', '+', '+', 'S'});
    ASSERT_LT(escape, wire.size());
    const std::size_t info = FindSequence(wire, Oc("1&"), escape);
    ASSERT_LT(info, wire.size());
    EXPECT_LT(FindSequence(wire, Oc("1n"), info), wire.size());
    EXPECT_EQ(CountCommand("survey n"), 1u);

    // An intermediate station after one flip, then the final one.
    ASSERT_EQ(h.survey.GetRawStations()->GetCount(), 2);
    EXPECT_EQ(h.StationsInFile(), 2);
    // The generator's own answer for this pose and calibration, against which both stations are
    // held.
    const qvsim::TSynthStation truth = qvsim::MakeSyntheticStation(cal, pose);
    // These are the survey's own numbers, 1 and 2. The tool counts separately: it stood at 41, so
    // its measurement is 42, as checked below.
    for (std::int32_t number = 1; number <= 2; ++number) {
        TRawStation station;
        ASSERT_TRUE(h.survey.GetRawStations()->GetStation(number, station));
        EXPECT_TRUE(station.HasResult()) << number;
        EXPECT_NEAR(station.GetInclination(), truth.inclination, AngleTolerance) << number;
        // Azimuths wrap around at a full turn, so their difference is tested rather than the two
        // values: just under 360 degrees and just over 0 are close together.
        EXPECT_NEAR(proctest::AngleDiff(station.GetAzimuth(), truth.azimuth), 0.0, AngleTolerance) << number;
    }
    EXPECT_EQ(h.tool.GetLastStationNumber(), 42);
    EXPECT_TRUE(h.tool.IsSurveying());
    EXPECT_FALSE(h.tool.IsWaitingForStartMeasurement());
    // Both stations belong to one measurement, so the depth is stepped once.
    EXPECT_EQ(h.depth.Steps().size(), 1u);
    // Every progress line from the modem status to the end is compared, so an extra, missing or
    // swapped line fails the test.
    EXPECT_EQ(LinesFrom("Updating modem status."),
              (std::vector<std::string>{"Updating modem status.", "Status command sent.", "Waiting for UH status.",
                                        "UH status received.", "Waiting for DH status.", "DH status received.",
                                        "Modem status updated.",
                                        "Validating modem power settings.", "Modem power setting correct.",
                                        "Power settings updated.", "Modem state validated. Continuing measurement.",
                                        "Checking tool voltages.", "Preparing for measurement.",
                                        "Measurement started. Waiting for data packet from tool",
                                        "Measurement has started.", "Data processed. Station added.",
                                        "Finished processing gyro data.", "Measurement stopped."}));
}

INSTANTIATE_TEST_SUITE_P(Links, WirelineModemLink, ::testing::Values(ELink::Usb, ELink::Pty));

// Starts behind the modems with flips too long to end during a test and a time-out of more than a
// day. The state right after the start thus stays as it is while the test looks at it.
class WirelineModemUsb : public WirelineBase {
protected:
    void SetUp() override
    {
        Open(ELink::Usb, true);
        ToSurvey();
        LongMeasurements();
        link->sim.SetMeasurement(3, 100000000);
    }
};

TEST_F(WirelineModemUsb, AnotherWishedPowerLevelIsSwitchedBeforeTheStart)
{
    thread->ConnectionManager().SetWantedPower(true, true);

    RunQueued(&TQVToolActions::QueueStartWirelineMeasurement);

    // The status is asked for first and then, with "g", the level is switched. Without the changed
    // wish the status request alone would be sent, as in the test above.
    EXPECT_EQ(link->modems->Commands(), "Sg");
    EXPECT_TRUE(link->modems->IsLowPowerLevel());
    EXPECT_TRUE(link->modems->IsToolPowerOn());
    const auto lines = LinesFrom("Modem status updated.");
    // The first five lines are cut out below, so there must be at least five.
    ASSERT_GE(lines.size(), 5u);
    // The power was on as wished, hence "setting correct", and just its level had to change. The
    // switch is made before the power settings count as updated.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"Modem status updated.", "Validating modem power settings.",
                                        "Modem power setting correct.", "Updating power level to tool.",
                                        "Power settings updated."}));
    EXPECT_EQ(LastLine(), "Measurement has started.");
    EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning());
}

TEST_F(WirelineModemUsb, SilentModemsStopTheStartBeforeTheTool)
{
    link->modems->SetSilent(true);

    RunQueued(&TQVToolActions::QueueStartWirelineMeasurement);

    // The start gives up at the modems: no system information is asked of the tool, the survey
    // goes on, and no waiting flag is left behind that would make a start seem to be under way.
    EXPECT_EQ(LastLine(), "Unable to communicate with modem");
    EXPECT_FALSE(h.ProgressHas("Modem status updated."));
    EXPECT_EQ(CountCommand("survey &"), 0u);
    EXPECT_TRUE(h.tool.IsSurveying());
    EXPECT_FALSE(h.tool.IsAwaitingPacket());
    EXPECT_FALSE(h.tool.IsWaitingForStartMeasurement());
}

// A direct link without modems, with a survey on and measurements that outlast the test. The stop
// and voltage tests build on it.
class WirelineUsb : public WirelineBase {
protected:
    void SetUp() override
    {
        Open(ELink::Usb);
        ToSurvey();
        LongMeasurements();
        // No flip ends while a test looks at the start.
        link->sim.SetMeasurement(3, 100000000);
    }
    // The depth the measurement holds once a start queued by `queue` at
    // `queued` has waited behind another action while the depth became
    // `meanwhile`.
    std::optional<double> HeldDepthOfAStartThatWaited(void (TQVToolThread::*queue)(), double queued, double meanwhile)
    {
        // The order of the steps makes the case: set the first depth, block the tool thread, queue
        // the start, change the depth, and only then let the thread go on.
        h.depth.SetDepth(queued);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // Occupies the tool thread so that the start queued next can't run yet. The future is
        // shared and copied into the action, so the action holds its own handle to it.
        thread->Push(std::make_unique<TTestAction>([released] {
            // A hang guard only: the test lets it go.
            (void)released.wait_for(std::chrono::seconds(90));
            return true;
        }));
        (thread.get()->*queue)();
        // At this moment the start is in the queue but can't have run, so the two depths tell
        // apart a depth taken at the press from one taken at the run.
        h.depth.SetDepth(meanwhile);
        release.set_value();
        OnToolThread([] {});
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // give one back.
        EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning()) << ::testing::PrintToString(h.ProgressTexts());
        return h.tool.GetHeldMeasurementDepth();
    }
};

TEST_F(WirelineUsb, TheSettleWaitCountsFromBeforeTheLateStatus)
{
    SetAccelPhaseSeconds(20);
    // The tool's status comes 3 s late, well within the 20 s that the program waits for the
    // accelerometer phase.
    link->sim.SetStatusAfterStart(true, 3000);

    RunQueued(&TQVToolActions::QueueStartWirelineMeasurement);

    EXPECT_EQ(LastLine(), "Measurement has started.");
    EXPECT_EQ(h.tool.GetLastStationNumber(), 42);
    EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning());
    // The tool took the command in the second the program noted; its
    // accelerometer phase and the program's wait end together.
    const std::int64_t commanded = link->sim.LastMeasurement().startTime;
    // If the wait began only after the late status, the difference would be about 23 s. Counted
    // from the command it is 20 s, or 21 s where a second's boundary falls in between.
    EXPECT_GE(h.tool.GetMeasurementStartTime() - commanded, 20);
    EXPECT_LE(h.tool.GetMeasurementStartTime() - commanded, 21);
    EXPECT_EQ(h.tool.GetMeasurementDuration(), h.settings.WirelineMeasurementTimeout());
}

TEST_F(WirelineUsb, TheOperatorsMeasurementClockRunsFromTheStartCommand)
{
    SetAccelPhaseSeconds(20);

    RunQueued(&TQVToolActions::QueueStartWirelineMeasurement);

    ASSERT_TRUE(h.tool.IsWirelineMeasurementRunning());
    const std::int64_t now = qvp::UnixNow();
    const std::int64_t commanded = link->sim.LastMeasurement().startTime;
    // The action has waited out the accelerometer phase, so at least 20 s have passed since the
    // command. Without that, the two clocks compared below could hardly be told apart.
    ASSERT_GE(now - commanded, 20);
    // The window's "Measurement Time" has counted the accelerometer phase...
    EXPECT_EQ(h.tool.GetMeasurementElapsedText(now), TQVState::ElapsedText(now - commanded));
    // The progress counts from the command as well, so it has already left zero when the
    // measurement's own time is only just starting.
    EXPECT_GT(h.tool.GetMeasurementProgress(now), 0.0);
    // ...while the measurement's own time, which the stations keep and the
    // time-out counts, starts after it.
    EXPECT_EQ(h.tool.GetMeasurementElapsedAt(now), now - h.tool.GetMeasurementStartTime());
    EXPECT_GE(h.tool.GetMeasurementStartTime() - commanded, 20) << "the accelerometer phase is not the measurement's";
    EXPECT_EQ(h.tool.GetMeasurementDuration(), h.settings.WirelineMeasurementTimeout());
    // The clock reaches its end with the measurement's time-out.
    const std::int64_t end = h.tool.GetMeasurementStartTime() + h.tool.GetMeasurementDuration();
    // The end is the measurement's start plus its time-out. One second earlier the bar must not be
    // full yet, and at the end it is exactly full.
    EXPECT_LT(h.tool.GetMeasurementProgress(end - 1), 1.0);
    EXPECT_EQ(h.tool.GetMeasurementProgress(end), 1.0);

    // Once the measurement is over the clock stands at zero again.
    OnToolThread([this] { h.tool.StopMeasurement(); });
    EXPECT_EQ(h.tool.GetMeasurementElapsedText(qvp::UnixNow()), "00:00:00");
    EXPECT_EQ(h.tool.GetMeasurementProgress(qvp::UnixNow()), 0.0);
}

TEST_F(WirelineUsb, WithoutTheStatusTheMeasurementStartsAndTheLastStationStays)
{
    link->sim.SetStatusAfterStart(false);
    // A number unlike the simulator's 42, so the test can tell that the old one stayed. Without a
    // status there is nothing to take a new number from.
    OnToolThread([this] { h.tool.SetLastStationNumber(9); });

    const std::string log =
        proctest::CaptureSoftwareLog([&] { RunQueued(&TQVToolActions::QueueStartWirelineMeasurement); });

    EXPECT_EQ(LastLine(), "Measurement has started.");
    EXPECT_EQ(h.tool.GetLastStationNumber(), 9);
    EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning());
    // The missing status is noted in the log but does not stop the start.
    EXPECT_NE(log.find("Unexpected Response From Tool"), std::string::npos);
}

// A start waits in the queue behind another action while the operator
// types the next depth: the station is the one pressed for, at the depth
// shown when "Start Measurement" was pressed.
TEST_F(WirelineUsb, AStartThatWaitsInTheQueueTakesTheDepthOfItsPress)
{
    // The action runs when the depth already reads 500, yet the measurement holds 180: the depth
    // is fixed when the start is queued, not when it runs.
    EXPECT_EQ(HeldDepthOfAStartThatWaited(&TQVToolThread::QueueStartWirelineMeasurement, 180.0, 500.0),
              std::optional<double>(180.0));
}

// A start no one pressed (the auto-timer's tick, continuous mode) waits in
// the queue while the measurement before it ends and steps the depth: the
// station is taken at the stepped depth, not again at the one before.
TEST_F(WirelineUsb, AnAutomaticStartThatWaitsInTheQueueTakesTheDepthWhenItRuns)
{
    // Same steps as in the test above, but with the automatic start the depth is read when the
    // action runs, so the later value wins.
    EXPECT_EQ(HeldDepthOfAStartThatWaited(&TQVToolThread::QueueAutoWirelineMeasurement, 180.0, 210.0),
              std::optional<double>(210.0));
}

TEST_F(WirelineUsb, TheFlipPlaneChoosesTheStartCommand)
{
    // Plane 1 sends "n", while 0 and 2 both send "m". Starting with 1 makes the command change
    // within the loop, so a command left over from the round before can't pass for the new one.
    for (const std::uint16_t plane : {1, 0, 2}) {
        h.settings.GetSurveySettings().GetMeasurementSettings().SetFlipPlane(plane);
        RunQueued(&TQVToolActions::QueueStartWirelineMeasurement);
        ASSERT_TRUE(h.tool.IsWirelineMeasurementRunning()) << plane;
        EXPECT_EQ(SimCommands().back(), plane == 1 ? "survey n" : "survey m") << plane;
        // The simulated tool measures on and takes no further start.
        OnToolThread([this] { h.tool.StopMeasurement(); });
    }
}

TEST_F(WirelineUsb, AStartCommandThatCannotBeWrittenStartsNoMeasurement)
{
    // The last measurement's depth, which a late packet of it still takes.
    h.tool.HoldMeasurementDepth(150.0);
    // With the measurement stopped no depth is held any more, but 150 is remembered as the last
    // one's. The failed start must not replace it with the 300 set next.
    h.tool.StopMeasurement();
    h.depth.SetDepth(300.0);
    link->sim.SetCommandHook([this](const std::string& command) {
        // The system information was asked for: the next write is the start.
        if (command == "survey &") link->driver.FailCall(qvp::TD2XXCall::Write, qvp::TD2XXStatus::IoError, 1);
    });

    const std::string log =
        proctest::CaptureSoftwareLog([&] { RunQueued(&TQVToolActions::QueueStartWirelineMeasurement); });
    // Without this the hook would make a write fail again at each later request for system
    // information.
    link->sim.SetCommandHook(nullptr);

    EXPECT_EQ(LastLine(), "Could not send start measurement command.");
    EXPECT_FALSE(h.ProgressHas("Measurement has started."));
    // "Preparing for measurement." belongs to a start that has been sent, so it must be missing
    // here. The flags checked next show that the tool isn't left waiting for a measurement which
    // never began.
    EXPECT_FALSE(h.ProgressHas("Preparing for measurement."));
    EXPECT_TRUE(h.tool.IsSurveying());
    EXPECT_FALSE(h.tool.IsMeasuring());
    EXPECT_FALSE(h.tool.IsAwaitingPacket());
    EXPECT_FALSE(h.tool.IsWaitingForStartMeasurement());
    EXPECT_EQ(CountCommand("survey n"), 0u);
    EXPECT_NE(log.find("Start Measurement Not Sent"), std::string::npos);
    // No measurement holds a depth, and the last one's is back.
    EXPECT_EQ(h.tool.GetHeldMeasurementDepth(), std::nullopt);
    EXPECT_EQ(h.tool.GetMeasurementDepth(), std::optional<double>(150.0));
}

// The tool's voltages before the start. A count of 903 is 8.003 V, 902 is
// 7.994 V (3.3 V over 4096 steps, divided by 11).
struct TVoltageCase {
    const char* name;
    std::uint16_t systemCount;
    std::uint16_t batteryCount;
    bool packetMissing;
    std::int32_t answer;  // qvp::answer::None: no question
    // Compared only when a question is expected; the rows without one never reach that check.
    const char* caption;
    bool started;
    // The complete list to the end, so a row also fails when lines come after those it names.
    std::vector<std::string> lines;  // from "Checking tool voltages." on
};

// Lets the test framework name a failing case by its text instead of dumping the bytes of the
// struct.
void PrintTo(const TVoltageCase& c, std::ostream* out) { *out << c.name; }

// What a successful start reports on a direct link. Three rows of the table use it as it is, and
// one appends it to its own lines.
const std::vector<std::string> StartedLines = {"Checking tool voltages.", "Preparing for measurement.",
                                               "Measurement started. Waiting for data packet from tool",
                                               "Measurement has started."};

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    // Leaves out the first line of `rest`, because both lists begin with "Checking tool
    // voltages.": two lines joined with four give five. `rest` must not be empty, since its first
    // element is skipped unchecked.
    first.insert(first.end(), rest.begin() + 1, rest.end());
    return first;
}

const std::vector<TVoltageCase>& VoltageCases()
{
    // The counts 903 and 902 lie just on either side of 8 V, so the rows pin the limit to one
    // step. The second row has a battery count of 100, about 0.89 V on the same scale, and still
    // asks nothing: the system voltage alone decides.
    static const std::vector<TVoltageCase> cases = {
        {"8.0 V asks nothing", 903, 903, false, qvp::answer::None, "", true, StartedLines},
        {"a low battery alone asks nothing", 903, 100, false, qvp::answer::None, "", true, StartedLines},
        {"7.99 V and Yes", 902, 902, false, qvp::answer::Yes, "Voltage on tool is too low!", true, StartedLines},
        {"7.99 V and No", 902, 902, false, qvp::answer::No, "Voltage on tool is too low!", false,
         {"Checking tool voltages.", "Measurement stopped. Tool voltages are too low.",
          "Unable to communicate with tool or batteries too low."}},
        {"no packet and Yes", 903, 903, true, qvp::answer::Yes, "Failed To Get Tool Voltages?", true,
         Joined({"Checking tool voltages.", "Could not get system voltages from tool. Can't start measurement."},
                StartedLines)},
        {"no packet and No", 903, 903, true, qvp::answer::No, "Failed To Get Tool Voltages?", false,
         {"Checking tool voltages.", "Could not get system voltages from tool. Can't start measurement.",
          "Aborting start measurement without system voltages.",
          "Unable to communicate with tool or batteries too low."}},
    };
    return cases;
}

class WirelineVoltages : public WirelineUsb, public ::testing::WithParamInterface<TVoltageCase> {};

TEST_P(WirelineVoltages, DecideWhetherTheMeasurementStarts)
{
    const TVoltageCase& c = GetParam();
    qvsim::TSimSystemInfo info;
    info.systemVoltage = c.systemCount;
    info.batteryVoltage = c.batteryCount;
    link->sim.SetSystemInfo(info);
    // Silences the answer with the system information and nothing else, so the tool still takes
    // the start command when the operator says Yes.
    qvsim::TSimPacketFault silent;
    silent.silent = true;
    if (c.packetMissing) link->sim.SetFault(qvsim::ESimPacket::SystemInfo, silent);
    // An answer is scripted only where a question is expected. In the other rows the list of
    // questions must stay empty.
    if (c.answer != qvp::answer::None) h.progress.dialogs.Press(c.answer);

    RunQueued(&TQVToolActions::QueueStartWirelineMeasurement);

    const auto asked = h.progress.dialogs.Asked();
    if (c.answer == qvp::answer::None) {
        EXPECT_TRUE(asked.empty());
    } else {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Caption, c.caption);
        // The low-voltage question names both voltages, though only the system voltage is tested.
        EXPECT_EQ(asked[0].Text,
                  c.packetMissing ? "Unable to update the tool's voltages!\r\rPlease check communications before "
                                    "continuing."
                                  : "The system voltage and battery voltage are both below operational levels for "
                                    "taking a measurement. Check batteries. Are you sure you want to continue?");
        // The two questions differ in their icon as well: an error when no voltages could be read,
        // a warning when they were read and are too low.
        EXPECT_EQ(asked[0].Flags, c.packetMissing ? (qvp::mb::YesNo | qvp::mb::IconError)
                                                  : (qvp::mb::YesNo | qvp::mb::IconWarning));
    }
    EXPECT_EQ(LinesFrom("Checking tool voltages."), c.lines);
    // A direct link: no modem is asked anything.
    EXPECT_FALSE(h.ProgressHas("Updating modem status."));
    EXPECT_FALSE(HasSequence(link->HostBytes(), TBytes{'+', '+', '+'}));
    // The program's state and the tool's commands are checked apart, so a start that sets the
    // state without sending the command, or the reverse, is caught.
    EXPECT_EQ(h.tool.IsWirelineMeasurementRunning(), c.started);
    EXPECT_EQ(CountCommand("survey n"), c.started ? 1u : 0u);
    EXPECT_TRUE(h.tool.IsInSurvey());
    EXPECT_FALSE(h.tool.IsWaitingForStartMeasurement());
    // A start takes the tool's new number, 42. A refused start leaves -1, which stands for no
    // station known.
    EXPECT_EQ(h.tool.GetLastStationNumber(), c.started ? 42 : -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WirelineVoltages, ::testing::ValuesIn(VoltageCases()));


// A measurement the program runs; the simulated tool sends packets only when told.
class WirelineStop : public WirelineUsb {
protected:
    void SetUp() override
    {
        WirelineUsb::SetUp();
        // Started in the program's state alone, with no command to the simulated tool. The tool
        // therefore sends nothing of its own, and the bytes on the wire are those of the stop.
        OnToolThread([this] { h.tool.StartWirelineMeasurement(LongMeasurementSeconds); });
    }
};

TEST_F(WirelineStop, YesSendsTheStopAndTheNextPacketEndsTheMeasurement)
{
    h.progress.dialogs.Press(qvp::answer::Yes);
    // The base line against which the stop must show as "1x" and nothing more.
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueStopWirelineMeasurement);

    const auto asked = h.progress.dialogs.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Stop Measurement?");
    EXPECT_EQ(asked[0].Text, "Are you sure you want to stop this measurement?");
    EXPECT_EQ(asked[0].Flags, qvp::mb::YesNo | qvp::mb::IconQuestion);
    const TBytes all = link->HostBytes();
    EXPECT_EQ(TBytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), Oc("1x"));
    EXPECT_EQ(LastLine(), "Stop signal sent. Waiting for tool to complete flip.");
    // The stop shows until the tool's packet has come.
    EXPECT_TRUE(h.tool.IsWaitingForStopMeasurement());
    EXPECT_TRUE(h.tool.IsStopAfterPacket());
    // Sending the stop doesn't end the measurement: the tool first completes its flip, and the
    // packet from that still has to be taken as a station.
    EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning());

    // An intermediate packet, which would normally leave the measurement running. Here it ends it,
    // because the stop is marked to take effect after the next packet.
    link->sim.Output().Send(qvsim::GyroPacket(Intermediate(42)));
    ASSERT_TRUE(WaitUntil([&] { return h.beeps.Beeps().size() == 1; }));

    // "Finished processing gyro data." is missing from these lines: that one comes with a final
    // packet, and this measurement ended on an intermediate one.
    EXPECT_EQ(LinesFrom("Data processed. Station added."),
              (std::vector<std::string>{"Data processed. Station added.", "Measurement stopped."}));
    EXPECT_TRUE(h.tool.IsSurveying());
    EXPECT_FALSE(h.tool.IsWaitingForStopMeasurement());
    EXPECT_FALSE(h.tool.IsStopAfterPacket());
    // A measurement ended by a stop steps the depth just as one that ran to its final packet.
    EXPECT_EQ(h.depth.Steps().size(), 1u);
}

TEST_F(WirelineStop, NoSendsNothingAndTheMeasurementGoesOn)
{
    h.progress.dialogs.Press(qvp::answer::No);
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueStopWirelineMeasurement);

    EXPECT_EQ(LastLine(), "Stop Measurement Cancelled.");
    // Not one byte goes out after No, and the flag for stopping after the packet stays down, so
    // the next packet is taken as usual.
    EXPECT_EQ(link->HostBytes().size(), before);
    EXPECT_FALSE(h.tool.IsStopAfterPacket());
    EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning());
}

TEST_F(WirelineStop, AStopThatCannotBeSentLeavesTheMeasurementToItsTimeOut)
{
    h.progress.dialogs.Press(qvp::answer::Yes);
    link->driver.FailCall(qvp::TD2XXCall::Write, qvp::TD2XXStatus::IoError);

    RunQueued(&TQVToolActions::QueueStopWirelineMeasurement);

    EXPECT_EQ(LastLine(), "Must be connected to tool to stop measurement.");
    // If the flag were set although the tool never got the stop, the next intermediate packet
    // would end the measurement in the program while the tool measured on.
    EXPECT_FALSE(h.tool.IsStopAfterPacket());
    EXPECT_FALSE(h.tool.IsWaitingForStopMeasurement());
    EXPECT_TRUE(h.tool.IsWirelineMeasurementRunning());
    EXPECT_EQ(CountCommand("survey x"), 0u);
}

TEST_F(WirelineUsb, InContinuousModeTheFinalPacketStartsTheNextMeasurement)
{
    // With a single flip the first packet is already the final one, so each measurement gives one
    // station and one beep.
    link->sim.SetMeasurement(1, 1000);
    // The last argument turns continuous mode on; the hook below makes the same call with false to
    // turn it off.
    h.settings.GetTimerSettings().Set(1, false, 75, false, true);

    int starts = 0;
    // The mode is turned off as the second start reaches the tool, before that measurement's
    // packet can arrive. The packet then finds the mode off and starts nothing more.
    link->sim.SetCommandHook([&](const std::string& command) {
        // No third one: continuous mode ends with the second start.
        if (command == "survey n" && ++starts == 2) h.settings.GetTimerSettings().Set(1, false, 75, false, false);
    });

    thread->QueueStartWirelineMeasurement();
    ASSERT_TRUE(WaitUntil([&] { return h.beeps.Beeps().size() == 2; }));
    // Waits until the queue has been worked through behind the second packet, so that a wrongly
    // queued third start would show in the counts below.
    OnToolThread([] {});

    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 2);
    EXPECT_EQ(CountCommand("survey n"), 2u);
    const auto commands = SimCommands();
    const auto first = std::find(commands.begin(), commands.end(), "survey n");
    // Each start asked for the voltages again.
    EXPECT_EQ(std::count(first, commands.end(), "survey &"), 1);
    EXPECT_NE(h.log.Text().find("Continuous Mode"), std::string::npos);
    // The hook refers to the local counter, so it is removed before the test body ends.
    link->sim.SetCommandHook(nullptr);
}

// Requests that the tool's state refuses: one line, nothing sent.
struct TWirelineRefusalCase {
    const char* name;
    // A pointer to the member function that queues the request, so one test body can serve the
    // start, the stop and both data requests.
    TQueueOperation queue;
    bool survey;
    bool measuring;
    const char* line;
};

void PrintTo(const TWirelineRefusalCase& c, std::ostream* out) { *out << c.name; }

class WirelineRefusals : public WirelineBase, public ::testing::WithParamInterface<TWirelineRefusalCase> {
protected:
    // Only opens the link. ToSurvey isn't called, so each case sets up just the state it needs and
    // the list of progress lines starts empty.
    void SetUp() override { Open(ELink::Usb); }
};

TEST_P(WirelineRefusals, SayWhyAndSendNothing)
{
    const TWirelineRefusalCase& c = GetParam();
    OnToolThread([this, &c] {
        if (c.survey) h.tool.StartSurvey(true);
        if (c.measuring) h.tool.StartWirelineMeasurement(LongMeasurementSeconds);
    });
    const std::size_t before = link->HostBytes().size();

    RunQueued(c.queue);

    // The whole list is compared, not its last line: a refused request says one thing and nothing
    // else.
    EXPECT_EQ(h.ProgressTexts(), std::vector<std::string>{c.line});
    EXPECT_EQ(link->HostBytes().size(), before);
    // A refusal must leave a running measurement running and must not begin one.
    EXPECT_EQ(h.tool.IsMeasuring(), c.measuring);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WirelineRefusals,
    ::testing::Values(
        TWirelineRefusalCase{"start without a survey", &TQVToolActions::QueueStartWirelineMeasurement, false, false,
                     "Measurements can only be made during a survey."},
        TWirelineRefusalCase{"start during a measurement", &TQVToolActions::QueueStartWirelineMeasurement, true, true,
                     "A measurement is already started."},
        TWirelineRefusalCase{"stop without a measurement", &TQVToolActions::QueueStopWirelineMeasurement, true, false,
                     "No measurement running."},
        TWirelineRefusalCase{"accelerometer without a survey", &TQVToolActions::QueueAccelData, false, false,
                     "Can only get accel data during a survey."},
        TWirelineRefusalCase{"accelerometer during a measurement", &TQVToolActions::QueueAccelData, true, true,
                     "Can't get accel data during a measurement."},
        TWirelineRefusalCase{"last gyro data without a survey", &TQVToolActions::QueueLastGyroData, false, false,
                     "Can only request last gyro data during a survey."}));

class WirelineAccel : public WirelineBase, public ::testing::WithParamInterface<ELink> {
protected:
    void SetUp() override
    {
        // The compass station is a single instance shared by the whole process. It is reset before
        // and after each test, so that no reading passes from one test to the next.
        ResetCompassStation();
        Open(GetParam());
    }
    void TearDown() override
    {
        WirelineBase::TearDown();
        ResetCompassStation();
    }
};

TEST_P(WirelineAccel, TheCompassShowsThePoseWithTheOffsets)
{
    ToSurvey();
    qvsim::TSynthPose pose = MeasuredPose();
    // A tool face beyond the half turn, where a mistake in the sign or the range of the angle
    // would show.
    pose.toolFaceDeg = 200.0;
    link->sim.SetAccel(qvsim::SynthAccel(cal, pose));
    // Entered as text, as degrees: "1" has to come out as 1.0 * Deg in the check below.
    h.settings.GetOffsetSettings().SetInclinationOffsetText("1");
    h.settings.GetOffsetSettings().SetToolFaceOffsetText("5");

    RunQueued(&TQVToolActions::QueueAccelData);

    EXPECT_EQ(LastLine(), "Accel data updated.");
    EXPECT_EQ(CountCommand("survey A"), 1u);
    const qvsim::TSynthStation truth = qvsim::MakeSyntheticStation(cal, pose);
    const TCompassStation::TReading r = TCompassStation::Instance().GetReading();
    EXPECT_TRUE(r.HasData);
    // The compass can be fed from gyro data as well, so the reading says which it was; here it
    // must be the accelerometers.
    EXPECT_FALSE(r.FromGyro);
    // The measured angle is compared without the offset, which the reading carries separately.
    // With an offset of 1 degree and a tolerance of 0.01, an angle that already had it added would
    // fail.
    EXPECT_NEAR(r.Orientation.GetInclination(), truth.inclination, AngleTolerance);
    EXPECT_NEAR(proctest::AngleDiff(r.Orientation.GetGravityToolFace(), truth.gravityToolFace), 0.0, AngleTolerance);
    EXPECT_NEAR(r.Orientation.GetInclinationOffset(), 1.0 * Deg, 1e-9);
    EXPECT_NEAR(r.Orientation.GetToolFaceOffset(), 5.0 * Deg, 1e-9);
    EXPECT_FALSE(h.tool.IsWaitingForAccelData());
}

INSTANTIATE_TEST_SUITE_P(Links, WirelineAccel, ::testing::Values(ELink::Usb, ELink::Pty));

// Derived for the resets of the compass station but used with TEST_F, which supplies no parameter.
// SetUp is therefore replaced and not extended: the inherited one calls GetParam, which must not
// be called here.
class WirelineAccelUsb : public WirelineAccel {
protected:
    void SetUp() override
    {
        ResetCompassStation();
        Open(ELink::Usb);
    }
};

TEST_F(WirelineAccelUsb, TheAccelerometerTypeChoosesTheRequestAndNoOffsetsGiveZero)
{
    ToSurvey();
    link->sim.SetAccel(qvsim::SynthAccel(cal, MeasuredPose()));
    // Type 1 asks with "a", while 0 and 2 both ask with "A". As 1 comes first, the command has to
    // change within the loop.
    for (const std::int32_t type : {1, 0, 2}) {
        h.settings.GetSurveySettings().SetAccelTypeSelect(type);
        RunQueued(&TQVToolActions::QueueAccelData);
        EXPECT_EQ(SimCommands().back(), type == 1 ? "survey a" : "survey A") << type;
        EXPECT_EQ(LastLine(), "Accel data updated.") << type;
    }
    const TCompassStation::TReading r = TCompassStation::Instance().GetReading();
    // Exactly zero and not merely near it: with no offset entered nothing is computed that could
    // round.
    EXPECT_EQ(r.Orientation.GetInclinationOffset(), 0.0);
    EXPECT_EQ(r.Orientation.GetToolFaceOffset(), 0.0);
}

TEST_F(WirelineAccelUsb, ASecondRequestWhileOneRunsIsDropped)
{
    ToSurvey();
    link->sim.SetAccel(qvsim::SynthAccel(cal, MeasuredPose()));
    // Queues the second request from within the first, at the moment the simulated tool receives
    // the command, so the two are sure to overlap.
    link->sim.SetCommandHook([this](const std::string& command) {
        // The first request is on the wire: its action runs.
        if (command == "survey A") thread->QueueAccelData();
    });

    RunQueued(&TQVToolActions::QueueAccelData);
    // The wait inside RunQueued may have been queued before the hook's request. This second one
    // goes in behind that request, so a wrongly accepted one would have run before the checks.
    OnToolThread([] {});
    link->sim.SetCommandHook(nullptr);

    EXPECT_EQ(CountCommand("survey A"), 1u);
    // The dropped request leaves no line of its own: neither a second result nor a refusal.
    EXPECT_EQ(h.ProgressTexts(), std::vector<std::string>{"Accel data updated."});
}

TEST_F(WirelineAccelUsb, WithoutTheToolsCalibrationTheCompassIsLeftAlone)
{
    ToSurvey();
    link->sim.SetAccel(qvsim::SynthAccel(cal, MeasuredPose()));
    // Changes the serial after the calibration has been loaded for another one, so the tool's data
    // arrive but no calibration fits them.
    OnToolThread([this] { h.tool.SetDigest("QV9999", 2.1, 3.0, 10.0, 0, 0xFFFFFFFF, 0); });

    const std::string log = proctest::CaptureSoftwareLog([&] { RunQueued(&TQVToolActions::QueueAccelData); });

    EXPECT_EQ(h.ProgressTexts(),
              (std::vector<std::string>{"Could not process accel data.", "Could not get accel data."}));
    // This relies on the reset in SetUp: a reading left by an earlier test would look the same as
    // one wrongly written here.
    EXPECT_FALSE(TCompassStation::Instance().HasData());
    EXPECT_NE(log.find("No Calibration Active"), std::string::npos);
}

// The last station's packet asked for again.
struct TLastGyroCase {
    const char* name;
    std::int32_t lastStation;          // -1: none known
    bool debugFor7;                    // station 7 is answered with a debug packet
    std::vector<std::string> requests;  // the station numbers on the wire, in order
    // Whether the survey gains a station, whichever of the requests brought it.
    bool added;
    const char* lastLine;
};

void PrintTo(const TLastGyroCase& c, std::ostream* out) { *out << c.name; }

// The parameter pairs a link with a case, so the three cases over two links make six tests.
class WirelineLastGyro : public WirelineBase, public ::testing::WithParamInterface<std::tuple<ELink, TLastGyroCase>> {
protected:
    void SetUp() override { Open(std::get<0>(GetParam())); }
};

TEST_P(WirelineLastGyro, AsksForTheStationThenTheNextOnlyWhenItGaveNone)
{
    const TLastGyroCase& c = std::get<1>(GetParam());
    ToSurvey();
    qvsim::TSimGyro seven, eight;
    seven.station = 7;
    eight.station = 8;
    // The simulated tool holds stations 7 and 8, so it could answer both requests. Whether 8 is
    // asked for depends only on what came for 7.
    link->sim.AddSurvey({"RUN1", {seven, eight}});
    link->sim.SetCurrentSurvey("RUN1");
    // A debug packet is an answer but brings no station, so the program has to go on to station 8.
    if (c.debugFor7) link->sim.AnswerStationWithDebug(7);
    OnToolThread([this, &c] {
        h.tool.SetLastStationNumber(c.lastStation);
        // Also during a measurement.
        h.tool.StartWirelineMeasurement(LongMeasurementSeconds);
    });
    const std::size_t before = link->HostBytes().size();

    RunQueued(&TQVToolActions::QueueLastGyroData);

    const TBytes all = link->HostBytes();
    const TBytes wire(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // Put together from the case, for example "1q00007" and then "1q00008". Where no station is
    // known it stays empty, so the comparison demands that nothing at all was sent.
    TBytes expected;
    for (const std::string& station : c.requests) {
        const TBytes request = Oc("1q" + station);
        expected.insert(expected.end(), request.begin(), request.end());
    }
    EXPECT_EQ(wire, expected);
    // One station at most, even with two requests: the second is made only because the first gave
    // none.
    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), c.added ? 1 : 0);
    EXPECT_EQ(LastLine(), c.lastLine);
    EXPECT_FALSE(h.tool.IsWaitingForLastGyroData());
}

class WirelineLastGyroAgain : public WirelineBase, public ::testing::WithParamInterface<ELink> {
protected:
    void SetUp() override { Open(GetParam()); }
};

TEST_P(WirelineLastGyroAgain, AStationTheSurveyHoldsIsNotAddedAgainAndNothingLaterIsAskedFor)
{
    ToSurvey();
    // The tool's number 6 is the survey's first station. The two numberings differ on purpose, so
    // the message checked later shows which one it uses.
    qvsim::TSimGyro six;
    six.station = 6;
    link->sim.AddSurvey({"RUN1", {six}});
    link->sim.SetCurrentSurvey("RUN1");
    OnToolThread([this] { h.tool.SetLastStationNumber(6); });
    RunQueued(&TQVToolActions::QueueLastGyroData);
    // The first request must really have added the station, or the second would be no repeat and
    // the test would prove nothing.
    ASSERT_EQ(h.survey.GetRawStations()->GetCount(), 1);
    ASSERT_EQ(LastLine(), "Gyro data packet retreived.");
    // Both base lines are taken after the first request, so just the effect of the repeat is
    // measured.
    const std::size_t steps = h.depth.Steps().size();
    const std::size_t before = link->HostBytes().size();

    // Asked for again once the station is in the survey.
    RunQueued(&TQVToolActions::QueueLastGyroData);

    const TBytes all = link->HostBytes();
    // Exactly one request and none for 00007. A station that the survey already holds counts as
    // received, unlike the debug packet in the test above, so the program doesn't move on to the
    // next number.
    EXPECT_EQ(TBytes(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), Oc("1q00006"));
    EXPECT_EQ(h.survey.GetRawStations()->GetCount(), 1);
    EXPECT_EQ(h.depth.Steps().size(), steps) << "the depth stays where the station put it";
    // The grid's number of the station, not the tool's 6.
    EXPECT_EQ(LastLine(), "Station 1 is already in the survey: not added again.");
    // The repeat leaves the last station number at 6, so a further request would ask for the same
    // station again.
    EXPECT_EQ(h.tool.GetLastStationNumber(), 6);
    EXPECT_FALSE(h.tool.IsWaitingForLastGyroData());
}

INSTANTIATE_TEST_SUITE_P(Links, WirelineLastGyroAgain, ::testing::Values(ELink::Usb, ELink::Pty));

INSTANTIATE_TEST_SUITE_P(
    Cases, WirelineLastGyro,
    ::testing::Combine(
        ::testing::Values(ELink::Usb, ELink::Pty),
        ::testing::Values(TLastGyroCase{"station 7 sent", 7, false, {"00007"}, true, "Gyro data packet retreived."},
                          TLastGyroCase{"station 7 answered with a debug packet", 7, true, {"00007", "00008"}, true,
                                        "Gyro data packet retreived."},
                          TLastGyroCase{"no station known", -1, false, {}, false,
                                        "No gyro data to get. Start a measurement to get gyro data."})));

}  // namespace
