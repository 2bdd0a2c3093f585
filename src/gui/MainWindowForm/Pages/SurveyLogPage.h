#pragma once
// The main window's "Survey Log" tab: the active survey log's name, its
// grid with its popup menu, the buttons under it and the actions they show.
// It hands the survey data presenter its grid, label, actions and buttons
// under the window's name.
#include <string>

#include <QObject>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TDataGrid;
class TSurveyDataPresenter;

class TSurveyLogPage : public QObject {
public:
    static constexpr const char* Title = "Survey Log";

    // Adds itself as a tab of `pages`; its buttons and popup menu start out
    // as the window's (see PageWidgets.h). `manageData` is the window's.
    TSurveyLogPage(QWidget* window, QTabWidget* pages, QAction* manageData);

    void Bind(TSurveyDataPresenter& data, const std::string& window);

    QWidget* SurveyLogLabelRow;
    QLabel* ActiveSurveyLogLabel;
    TDataGrid* SurveyLogStringGrid;
    QPushButton* SurveyLogEditOnBtn;
    QPushButton* SurveyLogEditOffBtn;
    QPushButton* SurveyLogManageDataBtn;
    QPushButton* SurveyLogDeleteStationBtn;
    QPushButton* SurveyLogMoreActionsBtn;
    QWidget* SurveyLogButtonRow;
    QMenu* SurveyLogPopupMenu;

    QAction* SurveyLogExportCsvAction;
    QAction* SurveyLogExportTextAction;
    QAction* SurveyLogCopyToClipboardAction;
    QAction* SurveyLogHideColumnsAction;
    QAction* SurveyLogResetColumnsAction;
    QAction* SurveyLogRedrawGridAction;
    QAction* SurveyLogDeleteStationAction;
    QAction* SurveyLogDeleteAllStationsAction;
};
