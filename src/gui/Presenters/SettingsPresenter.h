#pragma once
// The one way into the survey program's settings dialogs. Each dialog is
// made, shown modally and freed in one synchronised call to the
// user-interface thread, from whatever thread asks; afterwards the settings
// file is written, a running survey's tool is brought up to date, the raw
// stations are computed again with the offsets and the views refreshed.
// It also runs the measurement auto-timer, which starts a measurement every
// period while a survey waits between measurements.
//
// The auto-timer lives on the user-interface thread whichever thread makes
// the presenter; it ticks there.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/MainServices/ISettingsPresenter.h"

class ISettingsCommandQueue;
class ISettingsDialogs;
class ISurveyDataViews;
class QAction;
class QObject;
class QTimer;
class QWidget;
class TLogFile;
class TQVTool;
class TSettingsManager;
class TTimerSettings;

class TSettingsPresenter : public ISettingsPresenter {
public:
    static constexpr const char* LogSource = "Presenters\\SettingsPresenter";

    // The program's Qt dialogs, centred on `dialogOwner` when given, and the
    // log manager's software log.
    TSettingsPresenter(TSettingsManager& manager, TQVTool& tool, ISurveyDataViews& views,
                       ISettingsCommandQueue& toolThread, QWidget* dialogOwner = nullptr);
    // Dialogs and log of the caller's (tests).
    TSettingsPresenter(TSettingsManager& manager, TQVTool& tool, ISurveyDataViews& views,
                       ISettingsCommandQueue& toolThread, ISettingsDialogs& dialogs, TLogFile& softwareLog);
    TSettingsPresenter(const TSettingsPresenter&) = delete;
    TSettingsPresenter& operator=(const TSettingsPresenter&) = delete;
    ~TSettingsPresenter() override;

    // The main window's six actions; the first is required, a null one of
    // the others is skipped. The last has no caption (a key runs it).
    void BindActions(QAction* software, QAction* survey, QAction* display, QAction* autoTimers, QAction* offsets,
                     QAction* testing);

    // Any thread. True when the settings were taken over.
    bool ShowSettings() override;
    bool ShowSurveySettings();
    bool ShowDisplaySettings();
    bool ShowTimerSettings();
    bool ShowOffsetSettings();
    bool ShowExpertSettings();

    // Period and enabled state of the auto-timer; when enabled a measurement
    // is started at once.
    void ApplyTimerSettings(TTimerSettings& timers);
    // The auto-timer's tick (user-interface thread).
    void AutoMeasure();

    QTimer& AutoTimer() const { return *autoTimer_; }
    std::uint16_t SettingsResultCode() const { return settingsResult_; }
    std::uint16_t ExpertResultCode() const { return expertResult_; }

private:
    TSettingsPresenter(TSettingsManager& manager, TQVTool& tool, ISurveyDataViews& views,
                       ISettingsCommandQueue& toolThread, std::unique_ptr<ISettingsDialogs> ownDialogs,
                       ISettingsDialogs* dialogs, TLogFile& softwareLog);

    struct TTimerDeleter {
        void operator()(QTimer* timer) const;
    };

    // On the user-interface thread (at once when already there); false when refused.
    bool OnUiThread(const std::function<void()>& call);
    // Queues the tool update when `running` and the tool's parameters differ.
    void UpdateToolWhenNeeded(bool running, const char* logText);
    void ReapplyAndRefresh();
    // Writes the settings file; false (said to the user and logged) when it
    // cannot be written.
    bool SaveIni();

    TSettingsManager& manager_;
    ISettingsCommandQueue& toolThread_;
    TQVTool& tool_;
    ISurveyDataViews& views_;
    TLogFile& log_;
    std::unique_ptr<ISettingsDialogs> ownDialogs_;
    ISettingsDialogs& dialogs_;
    std::unique_ptr<QTimer, TTimerDeleter> autoTimer_;
    std::unique_ptr<QObject> context_;  // the actions' connections end with it
    int settingsPage_ = 0;
    int surveySettingsPage_ = 0;
    int expertPage_ = 0;
    std::uint16_t expertResult_ = 0;
    std::uint16_t settingsResult_ = 0;
};
