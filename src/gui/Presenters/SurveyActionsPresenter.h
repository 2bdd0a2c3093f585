#pragma once
// The eight survey buttons of the main window: their captions and enabled
// states follow the tool's survey state and the link; each start/stop
// button keeps its choice in its action's data (0 start, 1 stop), rewritten
// on every refresh and read when it is pressed; a busy bar lies over a
// button while the tool's answer to its request is awaited.
#include <array>
#include <functional>
#include <utility>

#include <QObject>

class ISettingsPresenter;
class ISurveyCommandQueue;
class QAction;
class QWidget;
class TQVState;
class TMarqueeBar;
class TSettingsManager;

class TSurveyActionsPresenter {
public:
    // Tag values kept in the start/stop actions' data.
    static constexpr int TagStart = 0;
    static constexpr int TagStop = 1;

    struct TMemorySurveyActions {
        QAction* Survey = nullptr;
        QAction* Measurement = nullptr;
        QAction* Download = nullptr;
        QAction* ViewTimeDepth = nullptr;
    };
    struct TWirelineSurveyActions {
        QAction* Survey = nullptr;
        QAction* Measurement = nullptr;
        QAction* LastGyro = nullptr;
        QAction* Accel = nullptr;
    };
    struct TProgressAction {
        QWidget* Button = nullptr;
        TMarqueeBar* Bar = nullptr;
    };
    enum EProgress { WirelineMeasurementBar, LastGyroBar, AccelBar, WirelineSurveyBar, MemorySurveyBar, BarCount };

    TSurveyActionsPresenter(TQVState& tool, ISurveyCommandQueue& commands, TSettingsManager& settings,
                            ISettingsPresenter& settingsPresenter);

    // The time/depth view keeps the window's own handler.
    void BindMemoryActions(QAction* survey, QAction* measurement, QAction* download, QAction* viewTimeDepth);
    void BindWirelineActions(QAction* survey, QAction* measurement, QAction* lastGyro, QAction* accel);
    void BindWirelineProgress(QWidget* measurementButton, TMarqueeBar* measurementBar, QWidget* lastGyroButton,
                              TMarqueeBar* lastGyroBar, QWidget* accelButton, TMarqueeBar* accelBar,
                              QWidget* surveyButton, TMarqueeBar* surveyBar);
    void BindMemoryProgress(QWidget* surveyButton, TMarqueeBar* surveyBar);

    // User-interface thread.
    void Refresh();
    // Opens the settings when they do not allow a survey; true once they do.
    bool SettingsAllowSurvey();
    // The survey start, when the settings allow one, also once the settings
    // dialog this opened was saved.
    void StartSurvey(bool wireline);
    // Asked once the settings allow a survey, before it is started or the
    // memory download is queued (`download` true): false starts nothing.
    void SetStartCheck(std::function<bool(bool download)> mayStart) { mayStart_ = std::move(mayStart); }

    static int Tag(const QAction* action);

private:
    void RefreshMemory(bool connected);
    void RefreshWireline(bool connected);
    void RefreshProgress();
    void BindProgress(EProgress which, QWidget* button, TMarqueeBar* bar);

    void MemorySurveyExecute();
    void MemoryMeasurementExecute();
    void DownloadExecute();
    void WirelineSurveyExecute();
    void WirelineMeasurementExecute();

    TQVState& Tool;
    ISurveyCommandQueue& Commands;
    TSettingsManager& Settings;
    ISettingsPresenter& SettingsPresenter;
    std::function<bool(bool download)> mayStart_;
    TMemorySurveyActions Memory;
    TWirelineSurveyActions Wireline;
    std::array<TProgressAction, BarCount> Progress{};
    // The actions' connections end with this presenter, not with the actions.
    QObject context_;
};
