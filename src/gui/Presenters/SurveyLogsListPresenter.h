#pragma once
// Keeps each window's active-survey label showing the name of the active
// survey log. User-interface thread only.
#include <map>
#include <string>

#include <QLabel>
#include <QPointer>

class TSurveyLogs;

class TSurveyLogsListPresenter {
public:
    explicit TSurveyLogsListPresenter(TSurveyLogs& logs);
    TSurveyLogsListPresenter(const TSurveyLogsListPresenter&) = delete;
    TSurveyLogsListPresenter& operator=(const TSurveyLogsListPresenter&) = delete;

    // A later label under the same name replaces the earlier one.
    void SetLabel(const std::string& windowName, QLabel* label);
    void Update();

private:
    TSurveyLogs& logs_;
    std::map<std::string, QPointer<QLabel>> labels_;
};
