#include "gui/Presenters/QVThreadPresenter.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/MainServices/IMainPresenter.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"

TQVThreadPresenter::TQVThreadPresenter(IMainPresenter& main, ITerminalSink* terminal, QObject* owner)
    : TQVToolThread(main, terminal),
      SurveyTimer(main.GetTool(), main.GetSettingsManager().GetTimerSettings(), *this, main.GetSoftwareLog())
{
    MakeTimer(owner);
}

TQVThreadPresenter::TQVThreadPresenter(IMainPresenter& main, ITerminalSink* terminal, QObject* owner,
                                       TLogFile& packetsLog, TLogFile& communicationLog)
    : TQVToolThread(main, terminal, packetsLog, communicationLog),
      SurveyTimer(main.GetTool(), main.GetSettingsManager().GetTimerSettings(), *this, main.GetSoftwareLog())
{
    MakeTimer(owner);
}

// The timer is left to its owner: this runs on the main presenter's thread.
TQVThreadPresenter::~TQVThreadPresenter() = default;

void TQVThreadPresenter::MakeTimer(QObject* owner)
{
    Timer_ = new QTimer(owner);
    Timer_->setInterval(TimerIntervalMs);
    Timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(Timer_.data(), &QTimer::timeout, Timer_.data(), [this] { TimerTick(); });
    Timer_->start();
    // The state may turn on any thread; the timer is started on its own.
    QTimer* timer = Timer_.data();
    QueueTool()->SetSurveyingHandler([this, timer] {
        QMetaObject::invokeMethod(timer, [this] { WakeTimer(); }, Qt::QueuedConnection);
    });
}

void TQVThreadPresenter::TimerTick()
{
    SurveyTimer.TimerTick();
    // The survey's timed work is all there is: without it the timer rests
    // until the state turns to surveying again.
    if (Timer_ && !QueueTool()->IsSurveying()) Timer_->stop();
}

void TQVThreadPresenter::WakeTimer()
{
    if (Timer_ && !Timer_->isActive()) Timer_->start();
}

void TQVThreadPresenter::StopTimer()
{
    QueueTool()->SetSurveyingHandler({});
    if (!Timer_) return;
    // A wake the handler queued before it went must not start the timer again.
    QCoreApplication::removePostedEvents(Timer_.data(), QEvent::MetaCall);
    Timer_->stop();
    QObject::disconnect(Timer_.data(), &QTimer::timeout, nullptr, nullptr);
}
