/*
 * Shows the clock, the survey time and the progress of a measurement in groups of widgets, and
 * queues tool and modem work when an action is triggered. A refresh works out its texts, colour
 * and fraction once and writes them to each group, so the groups agree. It also keeps the
 * millisecond it showed, from which the delay to the next refresh is worked out.
 */
#include "gui/Presenters/QVPresenter.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QTime>

#include "core/Tool/QVTool.h"
#include "gui/Presenters/QVThreadPresenter.h"
#include "platform/Clock.h"

namespace {

// The connection ends with `context`.
void Bind(QAction* action, QObject* context, TQVThreadPresenter& thread, void (TQVThreadPresenter::*queue)())
{
    // The lambda refers to `thread`, which must therefore outlive `context`. A second call for the
    // same action adds a second connection, and one trigger then queues twice.
    QObject::connect(action, &QAction::triggered, context, [&thread, queue] { (thread.*queue)(); });
}

void Bind(QAction* action, const char* caption, QObject* context, TQVThreadPresenter& thread,
          void (TQVThreadPresenter::*queue)())
{
    action->setText(QString::fromUtf8(caption));
    Bind(action, context, thread, queue);
}

// The local time of day at `unixMs` on the program's clock, the calendar
// every time stamp follows: a test's clock turns the shown second, and with it
// the refresh that waits for the next one.
QTime ShownTimeOfDay(std::int64_t unixMs) { return QDateTime::fromMSecsSinceEpoch(unixMs).time(); }

int TruncToInt(double value) { return static_cast<int>(std::trunc(value)); }

// The refresh comes every second (every tenth during a measurement) and
// mostly finds the same texts: a label is touched only when its text changes.
void SetChangedText(QLabel* label, const QString& text)
{
    if (label->text() != text) label->setText(text);
}

}  // namespace

TQVPresenter::TQVPresenter(TQVTool& tool, TQVThreadPresenter& threadPresenter) : Tool(tool), Thread(threadPresenter)
{
}

void TQVPresenter::AddTimers(QLabel* clockLabel, QLabel* surveyTimeLabel, QLabel* measurementPanel,
                             QProgressBar* progressBar)
{
    // A label does not fill its own background by default, so the panel's palette colour would not
    // show.
    if (measurementPanel) measurementPanel->setAutoFillBackground(true);
    Groups.push_back({clockLabel, surveyTimeLabel, measurementPanel, progressBar});
}

void TQVPresenter::Refresh()
{
    // One clock reading serves both the elapsed times and the clock label: 5999 ms gives second 5
    // and a shown time ending in .999.
    const std::int64_t ms = qvp::Clock().UnixMilliseconds();
    RefreshAt(ms / 1000, ShownTimeOfDay(ms));
}

int TQVPresenter::RefreshDelayMs(bool measuring, int msIntoSecond, int fastMs)
{
    if (measuring) return fastMs;
    // A few milliseconds into the next second, so the clock has turned.
    constexpr int Past = 5;
    // At 250 ms into the second the wait is 1000 - 250 + 5 = 755 ms; the clamp keeps it between 6
    // and 1005 ms even for a value out of range.
    return 1000 - std::clamp(msIntoSecond, 0, 999) + Past;
}

int TQVPresenter::NextRefreshMs(int fastMs)
{
    const bool measuring = Tool.IsWirelineMeasurementRunning() || Tool.IsMemoryMeasurementRunning();
    // The wait counts from the time last shown, not from now. If .995 was shown and the refresh
    // ended at .003, this waits 10 ms; a new reading would give 1002 ms and the label would skip a
    // second. Only a negative value, no time shown, falls back on the clock.
    return RefreshDelayMs(measuring, ShownMs >= 0 ? ShownMs : ShownTimeOfDay(qvp::Clock().UnixMilliseconds()).msec(),
                          fastMs);
}

// `now`, in Unix seconds, sets the elapsed times; the clock label still follows the program's
// clock.
void TQVPresenter::RefreshAt(std::int64_t now) { RefreshAt(now, ShownTimeOfDay(qvp::Clock().UnixMilliseconds())); }

void TQVPresenter::RefreshAt(std::int64_t now, const QTime& shownTime)
{
    ShownMs = shownTime.msec();
    const QString clock = shownTime.toString("hh:mm:ss");
    const QString surveyTime = QString::fromStdString(Tool.GetSurveyElapsedText(now));
    const double fraction = Tool.GetMeasurementProgress(now);
    const QString measurementTime = QString::fromStdString(Tool.GetMeasurementElapsedText(now));
    const QColor colour = MeasurementColour(fraction);
    for (const TTimers& group : Groups) {
        if (group.Clock) SetChangedText(group.Clock, clock);
        if (group.SurveyTime) SetChangedText(group.SurveyTime, surveyTime);
        if (group.MeasurementPanel) {
            SetChangedText(group.MeasurementPanel, measurementTime);
            QPalette palette = group.MeasurementPanel->palette();
            const QPalette::ColorRole back = group.MeasurementPanel->backgroundRole();
            const QPalette::ColorRole fore = group.MeasurementPanel->foregroundRole();
            // Every colour of the scale is light, white included: dark text reads on all of them.
            if (palette.color(back) != colour || palette.color(fore) != QColor(Qt::black)) {
                palette.setColor(back, colour);
                palette.setColor(fore, Qt::black);
                group.MeasurementPanel->setPalette(palette);
            }
        }
        // Truncation keeps the bar short of full until the fraction reaches 1: with a maximum of
        // 100, 0.999 shows 99.
        if (group.Progress) group.Progress->setValue(TruncToInt(group.Progress->maximum() * fraction));
    }
}

QColor TQVPresenter::MeasurementColour(double fraction)
{
    // Written as a negation so that a fraction that is not a number also gives white.
    if (!(fraction > 0.01)) return QColor(255, 255, 255);
    const double f = std::min(fraction, 1.0);
    // From orange to yellow: 0.25 gives green 2 * 0.25 * 104 + 116 = 168. Towards 0.5 it nears
    // 220, where the next branch starts, so the colour does not jump.
    if (f < 0.5) return QColor(255, TruncToInt(2.0 * f * 104.0 + 116.0), 101);
    const double g = (f - 0.5) * 2.0;
    // From yellow to green: 0.75 gives g = 0.5 and the colour (172, 237, 96); 1 gives (89, 255,
    // 91).
    return QColor(TruncToInt(255.0 - 166.0 * g), TruncToInt(220.0 + 35.0 * g), TruncToInt(101.0 - 10.0 * g));
}

std::string TQVPresenter::ConnectionText() { return Thread.GetConnectionDescription(); }
std::string TQVPresenter::SerialNumberText() { return Tool.GetSerialNumberText(); }
std::string TQVPresenter::VersionText() { return Tool.GetVersionText(); }
std::string TQVPresenter::RevisionText() { return Tool.GetRevisionText(); }
std::string TQVPresenter::MemoryUsageText() { return Tool.GetMemoryUsageText(); }

void TQVPresenter::StopAction() { Thread.CancelCurrentAction(); }

// These actions keep the captions they already have; the two methods below set theirs.
void TQVPresenter::BindToolActions(QAction* reset, QAction* clearMemory, QAction* clearFlags, QAction* toolLogs)
{
    Bind(reset, &context_, Thread, &TQVThreadPresenter::QueueToolReset);
    Bind(clearMemory, &context_, Thread, &TQVThreadPresenter::QueueClearMemory);
    Bind(clearFlags, &context_, Thread, &TQVThreadPresenter::QueueClearFlags);
    Bind(toolLogs, &context_, Thread, &TQVThreadPresenter::QueueToolLog);
}

void TQVPresenter::BindToolInfoActions(QAction* resync, QAction* systemInfo, QAction* details)
{
    Bind(resync, "&Resync With Tool", &context_, Thread, &TQVThreadPresenter::QueueToolResync);
    Bind(systemInfo, "&System Info Update", &context_, Thread, &TQVThreadPresenter::QueueSystemInfo);
    Bind(details, "Get Tool &Details", &context_, Thread, &TQVThreadPresenter::QueueToolDigest);
}

void TQVPresenter::BindModemActions(QAction* modemStatus, QAction* modemReset)
{
    Bind(modemStatus, "&Modem Status", &context_, Thread, &TQVThreadPresenter::QueueModemStatus);
    Bind(modemReset, "Reset &Modem", &context_, Thread, &TQVThreadPresenter::QueueModemReset);
}
