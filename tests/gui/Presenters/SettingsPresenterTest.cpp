// The settings presenter with scripted dialogs, a real settings manager in a
// temporary folder, a recording tool thread and recording survey views: what
// is written, queued, recomputed and refreshed after each dialog, and the
// measurement auto-timer driven tick by tick.
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/Settings/MeasurementSettings.h"
#include "core/Settings/OffsetSettings.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/TestingSettings.h"
#include "core/Settings/TimerSettings.h"
#include "core/Tool/QVTool.h"
#include "gui/Presenters/SettingsPresenter.h"
#include "gui/QtPlatform/QtUiDispatcher.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/RecordingSettingsQueue.h"
#include "tests/support/RecordingSurveyViews.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedSettingsDialogs.h"
#include "tests/support/TempDir.h"

namespace {

using EKind = TScriptedSettingsDialogs::EKind;

// These are the test's own names for situations of the tool, which SetToolState turns into calls
// on it. Three of them lie inside a wireline survey: waiting between measurements, measuring, and
// awaiting a packet. The rules for tool updates and auto-timer ticks tell them apart.
enum class EToolState { Idle, WirelineSurvey, WirelineMeasuring, MemorySurvey, AwaitingPacket };

// Names the state in a failure trace. The switch has no default label, so a compiler that warns
// about unhandled enumerators can point at a state added later; the last return serves only a
// value outside the enumeration.
const char* StateName(EToolState state)
{
    switch (state) {
    case EToolState::Idle: return "idle";
    case EToolState::WirelineSurvey: return "wireline survey";
    case EToolState::WirelineMeasuring: return "wireline measurement";
    case EToolState::MemorySurvey: return "memory survey";
    case EToolState::AwaitingPacket: return "packet awaited";
    }
    return "?";
}

// A presenter of its own with fresh doubles, for one case of a table.
struct TCaseRig {
    // The queue, the views and the dialogs are new for each rig, so their counts start at zero and
    // can be compared with a table row directly. Settings, tool and log belong to the fixture and
    // carry their state from case to case, which is why the loops end the survey and undo the edit
    // themselves.
    TCaseRig(TSettingsManager& settings, TQVTool& tool, TLogFile& log)
        : presenter(settings, tool, views, queue, dialogs, log)
    {
    }
    TRecordingSettingsQueue queue;
    TRecordingSurveyViews views;
    TScriptedSettingsDialogs dialogs;
    // Declared last: members are constructed in order of declaration, so the doubles handed to the
    // presenter exist before it does, and they are destroyed only after it.
    TSettingsPresenter presenter;
};

class SettingsPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.Log().SetLevel(5);
        // Writes a first file, so that later comparisons have real bytes to compare with. An empty
        // baseline would equal an equally empty file afterwards, and IniUnchanged would prove
        // nothing.
        settings.SaveIni();
        iniBefore = ReadBytes(settings.IniFilePath());
        ASSERT_FALSE(iniBefore.empty());
    }

    // Only adds to the state the tool is already in: Idle makes no call at all, and no branch ends
    // an earlier survey or clears the awaiting flag. A loop over states therefore has to call
    // EndSurvey first, and after AwaitingPacket also reset the flag.
    void SetToolState(EToolState state)
    {
        switch (state) {
        case EToolState::Idle: break;
        case EToolState::WirelineSurvey: tool.StartSurvey(true); break;
        case EToolState::WirelineMeasuring:
            tool.StartSurvey(true);
            tool.StartWirelineMeasurement(600);
            break;
        case EToolState::MemorySurvey: tool.StartSurvey(false); break;
        case EToolState::AwaitingPacket:
            tool.StartSurvey(true);
            tool.SetAwaitingPacket(true);
            break;
        }
    }
    // The tool's survey parameters as the settings would send them, or not.
    void ToolParametersUpToDate(bool upToDate)
    {
        // Copies every parameter into the record of what the tool was last sent, so that the two
        // sides agree, and then lets a single flag decide whether they differ. The closing
        // assertion checks that the manager reaches the same verdict, so a parameter missed here
        // shows up at once.
        TMeasurementSettings& sent = settings.GetToolMeasurementSettings();
        ASSERT_TRUE(sent.SetBinCounts(settings.GetBin0Count(), settings.GetBin1Count(), settings.GetBin2Count(),
                                      settings.GetOptimalBin()));
        ASSERT_TRUE(sent.SetFilter(settings.GetFilter()));
        sent.SetFlipCount(settings.GetFlipCount());
        ASSERT_TRUE(sent.SetFlipPlane(settings.IsFlipPlaneOptimal() ? 1 : 0));
        settings.ToolMotionDetection = settings.GetTestingSettings().MotionDetectionPackets();
        // Comparing with !upToDate keeps or flips the flag. With upToDate true, x != false is x,
        // so both sides match; with upToDate false, x != true is the opposite of x, so they differ
        // whatever the setting currently is.
        settings.ToolGyroDebug = settings.GetTestingSettings().GyroDebugPackets() != !upToDate;
        ASSERT_EQ(settings.ToolSettingsUpToDate(), upToDate);
    }
    // A change the operator makes in a dialog, so a written file differs.
    void SetGyroTimer(std::int32_t seconds)
    {
        // Set takes all the timer values together, so the other four are read back and passed on
        // unchanged; only the gyro time differs afterwards.
        TTimerSettings& t = settings.GetTimerSettings();
        t.Set(t.GetAccelTimer(), t.IsAccelEnabled(), seconds, t.IsGyroEnabled(), t.IsContinuous());
    }
    // Returns the edit instead of making it, so that a scripted dialog can carry it out as the
    // operator would. The closure holds the fixture's pointer and must not outlive the test.
    std::function<void()> EditSetting()
    {
        return [this] { SetGyroTimer(1234); };
    }
    // The edit undone and written, for the next case of a table.
    void UndoEdit()
    {
        // The value has to leave 1234 before the baseline is taken again. Otherwise the new
        // baseline would already hold GyroTimer=1234, the next case's edit would change nothing,
        // and IniHasEdit would report false for a file that had been saved.
        SetGyroTimer(75);
        settings.SaveIni();
        iniBefore = ReadBytes(settings.IniFilePath());
    }
    bool IniUnchanged() { return ReadBytes(settings.IniFilePath()) == iniBefore; }
    // Both conditions are needed: the difference shows that the file was written since the
    // baseline, and the text shows that it was the operator's edit that reached it, not some other
    // change.
    bool IniHasEdit()
    {
        const std::string text = ReadBytes(settings.IniFilePath());
        return text != iniBefore && text.find("GyroTimer=1234") != std::string::npos;
    }
    // The constructor already applies the timer settings: with the timer enabled in a waiting
    // wireline survey, the first measurement is queued before this returns. Tests that depend on
    // the tool state or on the timers at that moment must set them before calling it.
    std::unique_ptr<TSettingsPresenter> MakePresenter()
    {
        return std::make_unique<TSettingsPresenter>(settings, tool, views, queue, dialogs, log.Log());
    }

    static std::string ReadBytes(const std::string& path) { return ReadFileBytes(path); }

    // The folder comes first because the settings and the tool are built from its path; being
    // destroyed in reverse order, they are gone before the folder is.
    TTempDir folder;
    TCapturedLog log;
    TSettingsManager settings{folder.Path().string()};
    TQVTool tool{(folder.Path() / "data").string()};
    TRecordingSettingsQueue queue;
    TRecordingSurveyViews views;
    TScriptedSettingsDialogs dialogs;
    std::string iniBefore;
};

TEST_F(SettingsPresenterTest, CancellingTheCombinedDialogWritesQueuesAndRecomputesNothing)
{
    // A waiting survey with differing parameters is the situation in which a saved dialog would
    // queue an update, so the zero counts below come from the cancellation and not from a tool
    // that had nothing to receive.
    SetToolState(EToolState::WirelineSurvey);
    ToolParametersUpToDate(false);
    auto presenter = MakePresenter();
    // Cancel and the close box both give code 1.
    dialogs.Script(EKind::Settings, {1, false, 4}, EditSetting());

    EXPECT_FALSE(presenter->ShowSettings());

    EXPECT_TRUE(IniUnchanged());
    EXPECT_EQ(queue.Total(), 0);
    EXPECT_EQ(views.Reapplied, 0);
    EXPECT_EQ(views.Refreshed, 0);
    EXPECT_EQ(presenter->SettingsResultCode(), 1);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Settings Update Cancelled"), std::string::npos);
    EXPECT_EQ(text.find("Settings Updated And Saved"), std::string::npos);
}

// Which tool states make each dialog queue the tool update when the tool's
// parameters differ: the combined dialog only between measurements, the
// survey dialog whenever a survey or measurement runs.
TEST_F(SettingsPresenterTest, SavedDialogsUpdateTheToolByTheirOwnStateRules)
{
    // One row holds the expected number of updates for both dialogs. During a wireline measurement
    // with differing parameters, for example, the combined dialog queues 0 and the survey dialog
    // 1; with matching parameters neither queues one, whatever the state.
    struct TCase {
        EToolState state;
        bool upToDate;
        int combinedUpdates;
        int surveyUpdates;
    };
    const TCase cases[] = {
        {EToolState::Idle, false, 0, 0},
        {EToolState::WirelineSurvey, false, 1, 1},
        {EToolState::MemorySurvey, false, 1, 1},
        {EToolState::WirelineMeasuring, false, 0, 1},
        {EToolState::WirelineSurvey, true, 0, 0},
        {EToolState::WirelineMeasuring, true, 0, 0},
    };
    for (const TCase& c : cases) {
        for (const EKind kind : {EKind::Settings, EKind::Survey}) {
            SCOPED_TRACE(std::string(StateName(c.state)) + (c.upToDate ? ", up to date" : ", differing") +
                         (kind == EKind::Settings ? ", combined" : ", survey"));
            // The tool is shared by all passes, and SetToolState does not end what an earlier one
            // started. Without this call an Idle pass could inherit a running survey.
            tool.EndSurvey();
            SetToolState(c.state);
            ToolParametersUpToDate(c.upToDate);
            TCaseRig rig(settings, tool, log.Log());
            rig.dialogs.Script(kind, {0, true, 2}, EditSetting());
            const bool taken =
                kind == EKind::Settings ? rig.presenter.ShowSettings() : rig.presenter.ShowSurveySettings();
            EXPECT_TRUE(taken);
            EXPECT_TRUE(IniHasEdit());
            EXPECT_EQ(rig.queue.Updates, kind == EKind::Settings ? c.combinedUpdates : c.surveyUpdates);
            // The total equals the updates alone, so saving queued no wizard, measurement or other
            // request beside them.
            EXPECT_EQ(rig.queue.Total(), rig.queue.Updates);
            EXPECT_EQ(rig.views.Reapplied, 1);
            EXPECT_EQ(rig.views.Refreshed, 1);
            ASSERT_EQ(rig.dialogs.Shown().size(), 1u);
            // The survey controls are locked whenever a survey or measurement runs.
            EXPECT_EQ(rig.dialogs.Shown()[0].LockSurvey,
                      c.state != EToolState::Idle);
            UndoEdit();
        }
    }
}

// Two ways of not saving are covered. The first dialog returns code 0 with its saved flag false,
// so the flag decides and not the code; the second throws, which the presenter turns into a false
// result instead of letting the exception through.
TEST_F(SettingsPresenterTest, TheSurveyDialogClosedWithoutSaveWritesNothing)
{
    SetToolState(EToolState::WirelineSurvey);
    ToolParametersUpToDate(false);
    auto presenter = MakePresenter();
    dialogs.Script(EKind::Survey, {0, false, 1}, EditSetting());
    dialogs.ScriptThrow(EKind::Survey);

    EXPECT_FALSE(presenter->ShowSurveySettings());
    EXPECT_FALSE(presenter->ShowSurveySettings());

    EXPECT_TRUE(IniUnchanged());
    EXPECT_EQ(queue.Total(), 0);
    EXPECT_EQ(views.Reapplied + views.Refreshed, 0);
}

// The third value of each outcome is the page the dialog closes on, and it should be the page of
// the next opening of the same kind, whether the dialog was saved or cancelled.
TEST_F(SettingsPresenterTest, EachDialogReopensOnThePageItClosedOn)
{
    auto presenter = MakePresenter();
    dialogs.Script(EKind::Settings, {0, true, 5});
    dialogs.Script(EKind::Settings, {1, false, 6});
    dialogs.Script(EKind::Settings, {1, false, 6});
    dialogs.Script(EKind::Survey, {0, false, 2});
    dialogs.Script(EKind::Survey, {0, false, 2});
    dialogs.Script(EKind::Expert, {2, false, 3});
    dialogs.Script(EKind::Expert, {2, false, 3});
    presenter->ShowSettings();
    presenter->ShowSettings();
    presenter->ShowSettings();
    presenter->ShowSurveySettings();
    presenter->ShowSurveySettings();
    presenter->ShowExpertSettings();
    presenter->ShowExpertSettings();

    const auto& shown = dialogs.Shown();
    ASSERT_EQ(shown.size(), 7u);
    // Traced for the combined dialog: it opens on 0 and closes on 5, opens on 5 and closes on 6,
    // then opens on 6. The survey dialog still starts on 0 after that, and so does the expert
    // dialog, because each kind remembers a page of its own.
    const int pages[] = {0, 5, 6, 0, 2, 0, 3};
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].Page, pages[i]) << i;
}

// Two reasons for an update hold together here, the operator's request to send and the differing
// parameters, yet only one may be queued.
TEST_F(SettingsPresenterTest, SendingExpertParametersDuringASurveyWritesAndQueuesOneUpdate)
{
    SetToolState(EToolState::WirelineSurvey);
    ToolParametersUpToDate(false);
    auto presenter = MakePresenter();
    dialogs.Script(EKind::Expert, {1, true, 0}, EditSetting());

    EXPECT_TRUE(presenter->ShowExpertSettings());

    EXPECT_TRUE(IniHasEdit());
    EXPECT_EQ(queue.Updates, 1);
    EXPECT_EQ(queue.Total(), 1);
    EXPECT_EQ(presenter->ExpertResultCode(), 1);
}

TEST_F(SettingsPresenterTest, ExpertCodesByToolState)
{
    // The expert dialog has codes of its own: 1 means send here, while the combined dialog uses 1
    // for cancel. Writing the file and updating the tool are expected separately, since an idle
    // tool gets the file written and no update.
    struct TCase {
        std::uint16_t code;
        EToolState state;
        bool upToDate;
        bool result;
        bool written;
        int updates;
    };
    const TCase cases[] = {
        // Send: whenever a survey or measurement runs, even when up to date.
        {1, EToolState::WirelineMeasuring, true, true, true, 1},
        {1, EToolState::MemorySurvey, true, true, true, 1},
        {1, EToolState::Idle, false, true, true, 0},
        // Save: only when the parameters differ.
        {0, EToolState::WirelineMeasuring, false, true, true, 1},
        {0, EToolState::WirelineSurvey, true, true, true, 0},
        {0, EToolState::Idle, false, true, true, 0},
        // Cancel changes nothing.
        {2, EToolState::WirelineSurvey, false, false, false, 0},
        {2, EToolState::Idle, false, false, false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + ", " + StateName(c.state) + (c.upToDate ? ", up to date" : ""));
        tool.EndSurvey();
        SetToolState(c.state);
        ToolParametersUpToDate(c.upToDate);
        TCaseRig rig(settings, tool, log.Log());
        // The saved flag is false for code 2 alone, so the flag and the code of each scripted
        // outcome agree.
        rig.dialogs.Script(EKind::Expert, {c.code, c.code != 2, 0}, EditSetting());
        EXPECT_EQ(rig.presenter.ShowExpertSettings(), c.result);
        EXPECT_EQ(IniHasEdit(), c.written);
        if (!c.written) {
            EXPECT_TRUE(IniUnchanged());
        }
        EXPECT_EQ(rig.queue.Updates, c.updates);
        EXPECT_EQ(rig.queue.Total(), c.updates);
        EXPECT_EQ(rig.views.Reapplied + rig.views.Refreshed, 0);
        UndoEdit();
    }
    // The log is the fixture's and gathers the entries of every row, so this shows that the
    // message was logged at least once, not which case logged it.
    const std::string text = log.Text();
    EXPECT_NE(text.find("Parameters Are Sent When The Next Survey Starts"), std::string::npos);
}

TEST_F(SettingsPresenterTest, TheOffsetsDialogQueuesTheWizardItAsksForAndAlwaysSaves)
{
    struct TCase {
        std::uint16_t code;
        int inclination;
        int toolFace;
    };
    // Code 1 comes with the saved flag false, and still the file is written, the result is true
    // and the views are recomputed. Codes 2 and 3 each add one wizard; no survey is started for
    // them, so the wizards are queued with an idle tool too.
    for (const TCase c : {TCase{0, 0, 0}, TCase{1, 0, 0}, TCase{2, 1, 0}, TCase{3, 0, 1}}) {
        SCOPED_TRACE(c.code);
        TCaseRig rig(settings, tool, log.Log());
        rig.dialogs.Script(EKind::Offsets, {c.code, c.code != 1, 0}, EditSetting());
        EXPECT_TRUE(rig.presenter.ShowOffsetSettings());
        EXPECT_TRUE(IniHasEdit());
        EXPECT_EQ(rig.queue.InclinationWizards, c.inclination);
        EXPECT_EQ(rig.queue.ToolFaceWizards, c.toolFace);
        EXPECT_EQ(rig.queue.Updates, 0);
        EXPECT_EQ(rig.views.Reapplied, 1);
        EXPECT_EQ(rig.views.Refreshed, 1);
        UndoEdit();
    }
}

// The waiting wireline survey matters: only there does enabling the gyro timer queue a measurement
// at once. The timer takes milliseconds, so the 40 seconds stored by the dialog become an interval
// of 40000.
TEST_F(SettingsPresenterTest, TheTimersDialogSavesEvenAfterCancelOrAFailureAndAppliesTheTimer)
{
    SetToolState(EToolState::WirelineSurvey);
    auto presenter = MakePresenter();
    ASSERT_FALSE(presenter->AutoTimer().isActive());
    // The dialog stores its values itself before it closes.
    dialogs.Script(EKind::Timers, {1, false, 0}, [this] {
        settings.GetTimerSettings().Set(settings.GetTimerSettings().GetAccelTimer(), false, 40, true, false);
    });
    EXPECT_TRUE(presenter->ShowTimerSettings());
    EXPECT_NE(ReadBytes(settings.IniFilePath()).find("GyroTimer=40"), std::string::npos);
    EXPECT_TRUE(presenter->AutoTimer().isActive());
    EXPECT_EQ(presenter->AutoTimer().interval(), 40000);
    EXPECT_EQ(queue.WirelineStarts, 1);  // enabled: the first measurement at once
    EXPECT_EQ(queue.ConnectionRefreshes, 1);

    dialogs.ScriptThrow(EKind::Timers);
    // A dialog that throws stores nothing, so the timer is switched off in the settings directly.
    // The presenter must still apply them after the failure: the timer stops, no further
    // measurement is queued, and the connection is refreshed a second time.
    settings.GetTimerSettings().Set(settings.GetTimerSettings().GetAccelTimer(), false, 40, false, false);
    EXPECT_TRUE(presenter->ShowTimerSettings());
    EXPECT_FALSE(presenter->AutoTimer().isActive());
    EXPECT_EQ(queue.WirelineStarts, 1);
    EXPECT_EQ(queue.ConnectionRefreshes, 2);
}

TEST_F(SettingsPresenterTest, ASettingsFileThatCannotBeWrittenIsSaidLoggedAndReportedAsAFailure)
{
    qvp::TQtUiDispatcher dispatcher;
    TScriptedDialogs messages;
    qvp::TUiServicesScope services(&dispatcher, &messages);
    // Settings whose folder is a file: nothing can be written into it, not even by root.
    const std::filesystem::path blocked = folder.Path() / "blocked";
    WriteFileBytes(blocked.string(), "not a folder");
    TSettingsManager unwritable{blocked.string()};
    const std::string ini = unwritable.IniFilePath();
    // The dialogs differ in when they save, but each row leads to a write that fails, and the
    // result must then be false even for the timers and offsets dialogs, which otherwise report
    // true after a cancel.
    struct TCase {
        const char* name;
        std::optional<EKind> dialog;  // none: the display dialog, not installed here
        TSettingsDialogOutcome outcome;
        bool (TSettingsPresenter::*show)();
    };
    const TCase cases[] = {
        {"combined", EKind::Settings, {0, true, 0}, &TSettingsPresenter::ShowSettings},
        {"survey", EKind::Survey, {0, true, 0}, &TSettingsPresenter::ShowSurveySettings},
        {"display", std::nullopt, {}, &TSettingsPresenter::ShowDisplaySettings},
        {"timers", EKind::Timers, {1, false, 0}, &TSettingsPresenter::ShowTimerSettings},
        {"offsets", EKind::Offsets, {0, true, 0}, &TSettingsPresenter::ShowOffsetSettings},
        {"expert", EKind::Expert, {0, true, 0}, &TSettingsPresenter::ShowExpertSettings},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCaseRig rig(unwritable, tool, log.Log());
        // The scripted message boxes keep a history over all rows, so the count is compared with
        // the one before this case. The answer is laid ready first, because the box is raised
        // inside the call under test.
        const std::size_t asked = messages.AskedCount();
        messages.Press(qvp::answer::Ok);
        if (c.dialog) rig.dialogs.Script(*c.dialog, c.outcome);
        EXPECT_FALSE((rig.presenter.*c.show)());
        ASSERT_EQ(messages.AskedCount(), asked + 1);
        const TScriptedDialogs::TAsked said = messages.Asked().back();
        EXPECT_EQ(said.Caption, "Settings");
        EXPECT_EQ(said.Text, "Unable to write to " + ini + ": Not a directory.");
        EXPECT_EQ(said.Flags, qvp::mb::Ok | qvp::mb::IconWarning);
    }
    EXPECT_NE(log.Text().find("Unable to write to " + ini + ": Not a directory."), std::string::npos);
    EXPECT_EQ(ReadBytes(blocked.string()), "not a folder");
}

TEST_F(SettingsPresenterTest, TheDisplayDialogSavesAndRefreshesWithoutRecomputing)
{
    auto presenter = MakePresenter();
    // Edited directly, as there is no display dialog to run a scripted edit. The file must still
    // receive the value, which shows that the save does not depend on the dialog's outcome.
    SetGyroTimer(1234);
    // No display dialog is installed here: it counts as cancelled.
    EXPECT_TRUE(presenter->ShowDisplaySettings());
    EXPECT_TRUE(IniHasEdit());
    EXPECT_EQ(views.Reapplied, 0);
    EXPECT_EQ(views.Refreshed, 1);
}

TEST_F(SettingsPresenterTest, EnablingTheAutoTimerInAnIdleWirelineSurveyStartsOneMeasurementAtOnce)
{
    SetToolState(EToolState::WirelineSurvey);
    auto presenter = MakePresenter();
    EXPECT_EQ(queue.WirelineStarts, 0);
    // Changed after the presenter was made, so that ApplyTimerSettings and not the constructor has
    // to start the timer; 30 seconds give an interval of 30000 milliseconds.
    settings.GetTimerSettings().Set(1, false, 30, true, false);

    presenter->ApplyTimerSettings(settings.GetTimerSettings());

    EXPECT_EQ(queue.WirelineStarts, 1);
    EXPECT_EQ(queue.Total(), 1);
    EXPECT_TRUE(presenter->AutoTimer().isActive());
    EXPECT_EQ(presenter->AutoTimer().interval(), 30000);
    // Each tick starts the next, as the timer's own signal runs it.
    ASSERT_TRUE(QMetaObject::invokeMethod(&presenter->AutoTimer(), "timeout", Qt::DirectConnection));
    EXPECT_EQ(queue.WirelineStarts, 2);
    const std::string text = log.Text();
    EXPECT_NE(text.find("Wireline Auto-Measure"), std::string::npos);
}

TEST_F(SettingsPresenterTest, TicksThatFindNoWaitingSurveyOnlyLogTheTick)
{
    for (const EToolState state : {EToolState::AwaitingPacket, EToolState::WirelineMeasuring, EToolState::Idle}) {
        SCOPED_TRACE(StateName(state));
        // A log for each case lets the search below count the ticks of this case alone: the entry
        // must be found once and not a second time. The entry of a started measurement is spelt
        // "Auto-Measure" with a hyphen, so the tick's own text cannot be taken for it.
        TCapturedLog caseLog;
        caseLog.Log().SetLevel(5);
        tool.EndSurvey();
        tool.SetAwaitingPacket(false);
        SetToolState(state);
        TSettingsPresenter presenter(settings, tool, views, queue, dialogs, caseLog.Log());
        presenter.AutoMeasure();
        EXPECT_EQ(queue.Total(), 0);
        const std::string text = caseLog.Text();
        const auto tick = text.find("Auto Measure Timer");
        EXPECT_NE(tick, std::string::npos);
        EXPECT_EQ(text.find("Auto Measure Timer", tick + 1), std::string::npos);
        EXPECT_EQ(text.find("Auto-Measure"), std::string::npos);
    }
}

TEST_F(SettingsPresenterTest, ATickInAMemorySurveyStartsAMemoryMeasurementOnTheCallingThread)
{
    SetToolState(EToolState::MemorySurvey);
    auto presenter = MakePresenter();
    presenter->AutoMeasure();
    EXPECT_EQ(queue.MemoryStarts, 1);
    // One still running is not started again.
    tool.StartMemoryMeasurement(600);
    presenter->AutoMeasure();
    EXPECT_EQ(queue.MemoryStarts, 1);
    EXPECT_EQ(queue.WirelineStarts, 0);
    EXPECT_EQ(queue.MemoryStartThread, std::this_thread::get_id());
    EXPECT_NE(log.Text().find("Memory Auto-Measure"), std::string::npos);
}

TEST_F(SettingsPresenterTest, AWorkerThreadGetsTheDialogOnTheUserInterfaceThread)
{
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services(&dispatcher, nullptr);
    auto presenter = MakePresenter();
    dialogs.Script(EKind::Offsets, {3, true, 0}, EditSetting());
    std::atomic<bool> result = false;
    std::thread::id workerId;
    QEventLoop loop;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        result = presenter->ShowOffsetSettings();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The loop must run while the worker waits for its dialog, as the call is carried out on this
    // thread; joining first would leave each waiting for the other. The quit is posted to the
    // loop, so it is handled here after the dialog is done.
    loop.exec();
    worker.join();

    EXPECT_TRUE(result);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Thread, std::this_thread::get_id());
    EXPECT_NE(workerId, std::this_thread::get_id());
    EXPECT_TRUE(IniHasEdit());
    EXPECT_EQ(queue.ToolFaceWizards, 1);
}

TEST_F(SettingsPresenterTest, MadeAndFreedOnAnotherThreadItsTimerTicksOnTheUserInterfaceThread)
{
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services(&dispatcher, nullptr);
    SetToolState(EToolState::WirelineSurvey);
    settings.GetTimerSettings().Set(1, false, 30, true, false);
    std::unique_ptr<TSettingsPresenter> presenter;
    // The stages keep the two threads in step: 1 says the presenter is made, 2 lets the worker
    // free it, 3 says it is freed. The worker holds at 1 until this thread has finished its
    // checks, so the presenter cannot vanish under them.
    std::atomic<int> stage = 0;
    QEventLoop loop;
    std::thread worker([&] {
        presenter = MakePresenter();
        stage = 1;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        while (stage != 2) std::this_thread::yield();
        presenter.reset();
        stage = 3;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    ASSERT_EQ(stage, 1);
    // A QTimer can only be started and stopped in the thread it lives in, and its ticks arrive
    // through that thread's event loop. The worker runs no loop, so a timer left there would never
    // tick.
    EXPECT_EQ(presenter->AutoTimer().thread(), QThread::currentThread());
    EXPECT_TRUE(presenter->AutoTimer().isActive());
    EXPECT_EQ(queue.WirelineStarts, 1);  // the first at once, as enabled
    ASSERT_TRUE(QMetaObject::invokeMethod(&presenter->AutoTimer(), "timeout", Qt::DirectConnection));
    EXPECT_EQ(queue.WirelineStarts, 2);
    stage = 2;
    // Runs the loop again while the worker frees the presenter, so that calls passed to this
    // thread can still be served before the join.
    loop.exec();
    worker.join();
    EXPECT_EQ(stage, 3);
}

TEST_F(SettingsPresenterTest, FreedOnAWorkerThreadWhileClosingItsTimerCallsItNoMore)
{
    qvp::TQtUiDispatcher dispatcher;
    qvp::TUiServicesScope services(&dispatcher, nullptr);
    std::unique_ptr<TSettingsPresenter> presenter = MakePresenter();
    QPointer<QTimer> timer = &presenter->AutoTimer();
    {
        // Closing: the user-interface thread takes no more calls.
        qvp::TUiServicesScope closing(nullptr, nullptr);
        // This thread waits in join without running an event loop, so the destructor must finish
        // without a call being carried out here.
        std::thread([&] { presenter.reset(); }).join();
    }
    // The timer outlives the presenter until its deferred deletion.
    ASSERT_FALSE(timer.isNull());
    // Nothing was left connected to its time-out to break now.
    EXPECT_FALSE(QObject::disconnect(timer.data(), &QTimer::timeout, nullptr, nullptr));
    // No event loop runs in this test, so the pending deletion of the timer is carried out
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(SettingsPresenterTest, TheMainWindowsActionsOpenTheirDialogs)
{
    auto presenter = MakePresenter();
    QAction software, survey, display, timers, offsets, testing;
    presenter->BindActions(&software, &survey, &display, &timers, &offsets, &testing);
    EXPECT_EQ(software.text(), "S&oftware Settings");
    EXPECT_EQ(survey.text(), "&Survey Settings");
    EXPECT_EQ(display.text(), "&Display Settings");
    EXPECT_EQ(timers.text(), "&Auto Timers");
    EXPECT_EQ(offsets.text(), "&Offsets");
    EXPECT_TRUE(testing.text().isEmpty());
    dialogs.Script(EKind::Settings, {1, false, 0});
    dialogs.Script(EKind::Survey, {0, false, 0});
    dialogs.Script(EKind::Timers, {1, false, 0});
    dialogs.Script(EKind::Offsets, {1, false, 0});
    dialogs.Script(EKind::Expert, {2, false, 0});
    // The display action is triggered apart from the others. Without an installed display dialog
    // it leaves no entry among those shown, so five are expected for six actions, in the order of
    // triggering.
    for (QAction* action : {&software, &survey, &timers, &offsets, &testing}) action->trigger();
    display.trigger();
    const EKind order[] = {EKind::Settings, EKind::Survey, EKind::Timers, EKind::Offsets, EKind::Expert};
    ASSERT_EQ(dialogs.Shown().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(dialogs.Shown()[i].Kind, order[i]) << i;
    EXPECT_EQ(views.Refreshed, 2);  // the offsets and the display dialogs
    EXPECT_EQ(dialogs.Unused(), 0u);
}

}  // namespace
