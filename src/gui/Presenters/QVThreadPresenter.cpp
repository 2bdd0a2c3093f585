#include "gui/Presenters/QVThreadPresenter.h"

#include <QTime>
#include <QTimer>

#include "core/MainServices/IMainPresenter.h"
#include "core/Settings/SettingsManager.h"
#include "core/Tool/QVTool.h"
#include "gui/Presenters/QVPresenter.h"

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
}

void TQVThreadPresenter::TimerTick()
{
    SurveyTimer.TimerTick();
    const bool surveying = QueueTool()->IsSurveying();
    const int pace = TQVPresenter::RefreshDelayMs(surveying, QTime::currentTime().msec(), TimerIntervalMs);
    if (Timer_ && Timer_->interval() != pace) Timer_->setInterval(pace);
}

void TQVThreadPresenter::StopTimer()
{
    if (!Timer_) return;
    Timer_->stop();
    QObject::disconnect(Timer_.data(), &QTimer::timeout, nullptr, nullptr);
}
