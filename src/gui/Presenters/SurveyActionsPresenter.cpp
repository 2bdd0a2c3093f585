/*
 * Turns the tool's state into what the survey buttons offer, and a press into a command for the
 * tool. Refresh sets the enabled state, caption and tag of the bound actions, and the handlers of
 * the start/stop buttons read the tag back, so a press does what its caption said even if the tool
 * has moved on since. Nothing in here calls Refresh, so it has to be called after a change of
 * state. Starting a survey and downloading pass two gates first, the settings check and then the
 * mayStart_ callback.
 */
#include "gui/Presenters/SurveyActionsPresenter.h"

#include <QAction>
#include <QStackedLayout>
#include <QWidget>

#include "core/MainServices/ISettingsPresenter.h"
#include "core/MainServices/SurveyCommandQueue.h"
#include "core/Settings/SettingsManager.h"
#include "core/Settings/TimerSettings.h"
#include "core/ToolState/QVState.h"
#include "gui/QtPlatform/MarqueeBar.h"

namespace {

void SetAction(QAction* action, bool enabled, const char* caption)
{
    action->setEnabled(enabled);
    action->setText(QString::fromUtf8(caption));
}

// Caption and tag are set together so that what the button says and what its handler does cannot
// drift apart.
void SetAction(QAction* action, bool enabled, const char* caption, int tag)
{
    SetAction(action, enabled, caption);
    action->setData(tag);
}

// The bar over its button while the answer is awaited. In a stacked layout
// the shown one is also made current, so it is the one on top.
void ShowBar(const TSurveyActionsPresenter::TProgressAction& pair, bool busy)
{
    // RefreshProgress passes every pair, bound or not; an unbound one is skipped here.
    if (!pair.Button || !pair.Bar) return;
    pair.Button->setVisible(!busy);
    pair.Bar->setVisible(busy);
    // A widget without a parent, or whose parent has no stacked layout holding it, is only shown
    // or hidden.
    QWidget* shown = busy ? static_cast<QWidget*>(pair.Bar) : pair.Button;
    if (auto* stack = qobject_cast<QStackedLayout*>(shown->parentWidget() ? shown->parentWidget()->layout() : nullptr);
        stack && stack->indexOf(shown) >= 0)
        stack->setCurrentWidget(shown);
}

}  // namespace

TSurveyActionsPresenter::TSurveyActionsPresenter(TQVState& tool, ISurveyCommandQueue& commands,
                                                 TSettingsManager& settings, ISettingsPresenter& settingsPresenter)
    : Tool(tool), Commands(commands), Settings(settings), SettingsPresenter(settingsPresenter)
{
}

// An action whose data was never set gives 0, because an empty QVariant converts to 0.
int TSurveyActionsPresenter::Tag(const QAction* action) { return action->data().toInt(); }

// The first three actions must not be null, since they are connected and later refreshed without a
// check; viewTimeDepth may be null and gets no handler here. Binding the same actions twice would
// run each command twice per press.
void TSurveyActionsPresenter::BindMemoryActions(QAction* survey, QAction* measurement, QAction* download,
                                                QAction* viewTimeDepth)
{
    Memory = {survey, measurement, download, viewTimeDepth};
    QObject::connect(survey, &QAction::triggered, &context_, [this] { MemorySurveyExecute(); });
    QObject::connect(measurement, &QAction::triggered, &context_, [this] { MemoryMeasurementExecute(); });
    QObject::connect(download, &QAction::triggered, &context_, [this] { DownloadExecute(); });
}

// None of the four may be null. The last two have a single meaning, so they queue their command
// directly and need no tag.
void TSurveyActionsPresenter::BindWirelineActions(QAction* survey, QAction* measurement, QAction* lastGyro,
                                                  QAction* accel)
{
    Wireline = {survey, measurement, lastGyro, accel};
    QObject::connect(survey, &QAction::triggered, &context_, [this] { WirelineSurveyExecute(); });
    QObject::connect(measurement, &QAction::triggered, &context_, [this] { WirelineMeasurementExecute(); });
    QObject::connect(lastGyro, &QAction::triggered, &context_, [this] { Commands.QueueLastGyroData(); });
    QObject::connect(accel, &QAction::triggered, &context_, [this] { Commands.QueueAccelData(); });
}

void TSurveyActionsPresenter::BindWirelineProgress(QWidget* measurementButton, TMarqueeBar* measurementBar,
                                                   QWidget* lastGyroButton, TMarqueeBar* lastGyroBar,
                                                   QWidget* accelButton, TMarqueeBar* accelBar, QWidget* surveyButton,
                                                   TMarqueeBar* surveyBar)
{
    BindProgress(WirelineMeasurementBar, measurementButton, measurementBar);
    BindProgress(LastGyroBar, lastGyroButton, lastGyroBar);
    BindProgress(AccelBar, accelButton, accelBar);
    BindProgress(WirelineSurveyBar, surveyButton, surveyBar);
}

void TSurveyActionsPresenter::BindMemoryProgress(QWidget* surveyButton, TMarqueeBar* surveyBar)
{
    BindProgress(MemorySurveyBar, surveyButton, surveyBar);
}

// The bar is used unchecked and must not be null, whereas a null button merely makes ShowBar skip
// the pair.
void TSurveyActionsPresenter::BindProgress(EProgress which, QWidget* button, TMarqueeBar* bar)
{
    Progress[which] = {button, bar};
    // A range of 0 to 0 is the busy bar that runs without a known end.
    bar->setRange(0, 0);
    ShowBar(Progress[which], false);
}

// The survey action stands for its whole group, so a window may bind only memory or only wireline
// actions. The connection is read once so that both groups show the same answer.
void TSurveyActionsPresenter::Refresh()
{
    const bool connected = Commands.IsConnected();
    if (Memory.Survey) RefreshMemory(connected);
    if (Wireline.Survey) RefreshWireline(connected);
    RefreshProgress();
}

void TSurveyActionsPresenter::RefreshMemory(bool connected)
{
    const bool awaiting = Tool.IsAwaitingPacket();
    const bool idle = Tool.IsIdle();
    const bool memorySurvey = Tool.IsMemorySurvey();
    const bool memoryMeasuring = Tool.IsMemoryMeasurementRunning();
    const bool wirelineSurvey = Tool.IsWirelineSurvey();
    const bool wirelineMeasuring = Tool.IsWirelineMeasurementRunning();

    // A running memory measurement blocks the button, so it has to be stopped before the survey.
    // Connected, in a memory survey and awaiting nothing, the result is true; with a measurement
    // running it is false.
    const bool surveyEnabled = !awaiting && !memoryMeasuring && connected && (memorySurvey || idle);
    // The caption follows idle alone. In a survey that is not a memory survey it therefore reads
    // "Stop", but surveyEnabled is false, so the button cannot end the other survey.
    if (idle) SetAction(Memory.Survey, surveyEnabled, "Start Memory Survey", TagStart);
    else SetAction(Memory.Survey, surveyEnabled, "Stop Memory Survey", TagStop);

    // Neither the connection nor an awaited packet counts here, unlike for the survey and the
    // download.
    const bool measurementEnabled = memorySurvey || memoryMeasuring;
    if (memoryMeasuring) SetAction(Memory.Measurement, measurementEnabled, "Stop Memory Measurement", TagStop);
    else SetAction(Memory.Measurement, measurementEnabled, "Start Memory Measurement", TagStart);

    SetAction(Memory.Download, idle && connected, "Download Data");
    if (Memory.ViewTimeDepth)
        SetAction(Memory.ViewTimeDepth, !wirelineSurvey && !wirelineMeasuring, "View Time/Depth Log");
}

void TSurveyActionsPresenter::RefreshWireline(bool connected)
{
    const bool awaiting = Tool.IsAwaitingPacket();
    const bool idle = Tool.IsIdle();
    const bool surveying = Tool.IsSurveying();
    const bool wirelineSurvey = Tool.IsWirelineSurvey();
    const bool wirelineMeasuring = Tool.IsWirelineMeasurementRunning();
    const bool lastStation = Tool.HasLastStation();
    const bool autoAccel = Settings.GetTimerSettings().IsAccelEnabled();

    // A survey can be started from idle or stopped between measurements, but not while a wireline
    // measurement runs.
    const bool surveyEnabled = !awaiting && connected && ((wirelineSurvey && !wirelineMeasuring) || idle);
    if (idle) SetAction(Wireline.Survey, surveyEnabled, "Start Wireline Survey", TagStart);
    else SetAction(Wireline.Survey, surveyEnabled, "Stop Wireline Survey", TagStop);

    const bool measurementEnabled = !awaiting && connected && (wirelineMeasuring || surveying);
    // While a measurement runs and the tool reports neither idle nor surveying, the button offers
    // the stop. When idle it reads "Start" but is greyed unless one of the states above holds.
    if (idle || surveying) SetAction(Wireline.Measurement, measurementEnabled, "Start Measurement", TagStart);
    else SetAction(Wireline.Measurement, measurementEnabled, "Stop Measurement", TagStop);

    SetAction(Wireline.LastGyro, (surveying || wirelineMeasuring) && !awaiting && connected && lastStation,
              "Get Last Gyro");
    // With the accel timer enabled the manual request is greyed, and RefreshProgress keeps its bar
    // hidden as well.
    SetAction(Wireline.Accel, !awaiting && surveying && connected && !autoAccel, "Get Accel");
}

void TSurveyActionsPresenter::RefreshProgress()
{
    const bool autoAccel = Settings.GetTimerSettings().IsAccelEnabled();
    // Waiting for a stop does not tell which kind of survey is ending, so it is combined with the
    // survey kind to pick the bar.
    const bool stopSurvey = Tool.IsWaitingForStopSurvey();
    ShowBar(Progress[WirelineMeasurementBar], Tool.IsWaitingForStartMeasurement() || Tool.IsWaitingForStopMeasurement());
    ShowBar(Progress[LastGyroBar], Tool.IsWaitingForLastGyroData());
    ShowBar(Progress[AccelBar], Tool.IsWaitingForAccelData() && !autoAccel);
    ShowBar(Progress[WirelineSurveyBar], stopSurvey && Tool.IsWirelineSurvey());
    ShowBar(Progress[MemorySurveyBar], stopSurvey && Tool.IsMemorySurvey());
}

// The dialog opens at most once per press, and the settings are checked again only after it
// returned true. A settings file that could not be saved also gives false, so nothing starts then.
bool TSurveyActionsPresenter::SettingsAllowSurvey()
{
    if (Settings.CanStartSurvey()) return true;
    // The operator pressed the button to go on: the settings' Save does,
    // Cancel or settings still incomplete do not.
    return SettingsPresenter.ShowSettings() && Settings.CanStartSurvey();
}

// Both gates come before anything is queued, so a refusal leaves the tool and the survey timer
// untouched. An unset mayStart_ permits the start; its argument is false here and true for a
// download.
void TSurveyActionsPresenter::StartSurvey(bool wireline)
{
    if (!SettingsAllowSurvey()) return;
    if (mayStart_ && !mayStart_(false)) return;
    if (wireline) Commands.QueueStartWirelineSurvey();
    else Commands.QueueStartMemorySurvey();
    // The survey timer counts from the start; only once the start is queued.
    Settings.GetTimerSettings().ResetTicks();
}

void TSurveyActionsPresenter::MemorySurveyExecute()
{
    if (Tag(Memory.Survey) == TagStop) Commands.QueueStopSurvey();
    else StartSurvey(false);
}

void TSurveyActionsPresenter::MemoryMeasurementExecute()
{
    switch (Tag(Memory.Measurement)) {
    case TagStart: Commands.StartMemoryMeasurement(); break;
    case TagStop: Commands.FinishMemoryMeasurement(); break;
    // A tag that is neither start nor stop runs nothing; it is reset so that the next press starts
    // a measurement.
    default: Memory.Measurement->setData(TagStart); break;
    }
}

void TSurveyActionsPresenter::DownloadExecute()
{
    // The download's stations go into the survey's file with what the
    // survey data holds: another survey's stations are asked about first,
    // as before a survey starts.
    if (!SettingsAllowSurvey()) return;
    if (mayStart_ && !mayStart_(true)) return;
    // Unlike a survey start, a download leaves the survey timer's ticks alone.
    Commands.QueueDownloadSurveyData();
}

void TSurveyActionsPresenter::WirelineSurveyExecute()
{
    if (Tag(Wireline.Survey) == TagStop) Commands.QueueStopSurvey();
    else StartSurvey(true);
}

// Any tag other than TagStop counts as a start.
void TSurveyActionsPresenter::WirelineMeasurementExecute()
{
    if (Tag(Wireline.Measurement) == TagStop) Commands.QueueStopWirelineMeasurement();
    else Commands.QueueStartWirelineMeasurement();
}
