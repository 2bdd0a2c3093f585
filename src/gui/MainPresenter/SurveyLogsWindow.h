#pragma once
// The survey logs manager window as the main presenter shows it (EventShowSurveyLogs):
// made on the owner with the survey data presenter, the settings and the
// survey logs, shown without being modal. The owner frees it.
#include <functional>

class QWidget;
class TSettingsManager;
class TSurveyDataPresenter;
class TSurveyLogs;

class ISurveyLogsWindow {
public:
    virtual ~ISurveyLogsWindow() = default;
    // User-interface thread.
    virtual void Show() = 0;
};

using TSurveyLogsWindowFactory = std::function<ISurveyLogsWindow*(
    QWidget* owner, TSurveyDataPresenter& presenter, TSettingsManager& settings, TSurveyLogs& logs)>;
