/*
 * Copies the active survey log's name into each registered label when Update is called, passing
 * over labels that are null or already destroyed.
 */
#include "gui/Presenters/SurveyLogsListPresenter.h"

#include "core/SurveyLogs/SurveyLogs.h"

TSurveyLogsListPresenter::TSurveyLogsListPresenter(TSurveyLogs& logs) : logs_(logs) {}

void TSurveyLogsListPresenter::SetLabel(const std::string& windowName, QLabel* label) { labels_[windowName] = label; }

void TSurveyLogsListPresenter::Update()
{
    const QString name = QString::fromStdString(logs_.GetActiveSurveyLogName());
    for (auto& [window, label] : labels_)
        if (label) label->setText(name);
}
