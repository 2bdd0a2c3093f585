#pragma once
// The tool thread as the presenters see it: one small queueing operation
// per tool command of the menus and events, and a 100 ms timer on the
// user-interface thread that, while a survey runs, ends timed memory
// measurements and asks the tool for system information and accelerometer
// data at the periods of the timer settings. Without a survey (and during a
// wireline measurement) it has nothing to do and rests; the tool's state
// turning to surveying, on whichever thread, wakes it.
//
// The timer belongs to the owner object, which frees it. This object is
// freed on the main presenter's thread at exit (the tool may be gone by
// then), where neither may be touched: the user-interface thread calls
// StopTimer first.
#include <QPointer>
#include <QTimer>

#include "core/MainServices/SettingsCommandQueue.h"
#include "core/MainServices/SurveyCommandQueue.h"
#include "core/ToolThread/QVToolThread.h"
#include "core/ToolThread/SurveyTimer.h"
#include "core/ToolThread/SurveyTimerTarget.h"

class QObject;

class TQVThreadPresenter : public TQVToolThread,
                           public ISurveyTimerTarget,
                           public ISurveyCommandQueue,
                           public ISettingsCommandQueue {
public:
    static constexpr int TimerIntervalMs = 100;

    // On the user-interface thread; the tool thread runs from here on and
    // the timer is started.
    TQVThreadPresenter(IMainPresenter& main, ITerminalSink* terminal, QObject* owner);
    TQVThreadPresenter(IMainPresenter& main, ITerminalSink* terminal, QObject* owner, TLogFile& packetsLog,
                       TLogFile& communicationLog);
    ~TQVThreadPresenter() override;

    // The timer's handler (user-interface thread); stops the timer when the
    // tool is not surveying.
    void TimerTick();
    // User-interface thread, before the presenter is freed elsewhere.
    void StopTimer();
    QTimer* Timer() const { return Timer_; }

    bool IsConnected() override { return TQVToolThread::IsConnected(); }
    void QueueAccelData() override { TQVToolThread::QueueAccelData(); }
    void FinishMemoryMeasurement() override { TQVToolThread::FinishMemoryMeasurement(); }
    void StartMemoryMeasurement() override { TQVToolThread::StartMemoryMeasurement(); }
    void QueueStartWirelineSurvey() override { TQVToolThread::QueueStartWirelineSurvey(); }
    void QueueStartMemorySurvey() override { TQVToolThread::QueueStartMemorySurvey(); }
    void QueueStopSurvey() override { TQVToolThread::QueueStopSurvey(); }
    void QueueDownloadSurveyData() override { TQVToolThread::QueueDownloadSurveyData(); }
    void QueueStartWirelineMeasurement() override { TQVToolThread::QueueStartWirelineMeasurement(); }
    void QueueStopWirelineMeasurement() override { TQVToolThread::QueueStopWirelineMeasurement(); }
    void QueueLastGyroData() override { TQVToolThread::QueueLastGyroData(); }

    void QueueAutoWirelineMeasurement() override { TQVToolThread::QueueAutoWirelineMeasurement(); }
    void QueueUpdateSurveySettings() override { TQVToolThread::QueueUpdateSurveySettings(); }
    void QueueInclinationOffset() override { TQVToolThread::QueueInclinationOffset(); }
    void QueueToolFaceOffset() override { TQVToolThread::QueueToolFaceOffset(); }
    void RefreshConnectionViews() override { TQVToolThread::RefreshConnectionViews(); }

    void QueueSystemInfo() override { QueueToolSystemInfo(); }
    void QueueClearMemory() { QueueClearToolMemory(); }
    void QueueClearFlags() { QueueClearToolFlags(); }

private:
    void MakeTimer(QObject* owner);
    void WakeTimer();

    TSurveyTimer SurveyTimer;
    QPointer<QTimer> Timer_;
};
