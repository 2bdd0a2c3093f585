#pragma once
// The tool's time keeping and identity as the windows show them: groups of
// clock, survey time, coloured measurement panel and measurement bar, the
// status bar's texts, and the "Tool" menu's commands bound to the tool thread.
#include <cstdint>
#include <string>
#include <vector>

#include <QColor>
#include <QObject>
#include <QTime>

class QAction;
class QLabel;
class QProgressBar;
class TQVThreadPresenter;
class TQVTool;

class TQVPresenter {
public:
    // Each control may be absent.
    struct TTimers {
        QLabel* Clock = nullptr;
        QLabel* SurveyTime = nullptr;
        QLabel* MeasurementPanel = nullptr;
        QProgressBar* Progress = nullptr;
    };

    TQVPresenter(TQVTool& tool, TQVThreadPresenter& threadPresenter);

    void AddTimers(QLabel* clockLabel, QLabel* surveyTimeLabel, QLabel* measurementPanel, QProgressBar* progressBar);
    // User-interface thread: every group, at the present time.
    void Refresh();
    // The same at `now` (Unix seconds) for the times; the clock shows the local time now.
    void RefreshAt(std::int64_t now);
    // The same with the clock showing `shownTime`.
    void RefreshAt(std::int64_t now, const QTime& shownTime);

    // How long until Refresh has something new to show: `fastMs` while a
    // measurement runs (its bar and colour move), else until just after the
    // next whole second, when the clock and the elapsed times turn.
    static int RefreshDelayMs(bool measuring, int msIntoSecond, int fastMs);
    // Counted from the time the last refresh showed, so the next one shows
    // the second after it, not the one after that.
    int NextRefreshMs(int fastMs);

    // White until a hundredth of the measurement, then from orange-red
    // through yellow at one half to green at the end.
    static QColor MeasurementColour(double fraction);

    // Status bar panels 0 to 4.
    std::string ConnectionText();
    std::string SerialNumberText();
    std::string VersionText();
    std::string RevisionText();
    std::string MemoryUsageText();

    // The running action's reads give up.
    void StopAction();

    void BindToolActions(QAction* reset, QAction* clearMemory, QAction* clearFlags, QAction* toolLogs);
    void BindToolInfoActions(QAction* resync, QAction* systemInfo, QAction* details);
    void BindModemActions(QAction* modemStatus, QAction* modemReset);

private:
    TQVTool& Tool;
    TQVThreadPresenter& Thread;
    std::vector<TTimers> Groups;
    // The milliseconds into its second of the time the clock last showed; -1 before.
    int ShownMs = -1;
    // The menu's connections end with this presenter, not with its actions.
    QObject context_;
};
