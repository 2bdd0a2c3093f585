#pragma once
// The main window's "Planning" tab: the survey log's planning view with
// its popup menu, the buttons under it, the actions they show and the
// view's printed form. It switches between the view's two plots, shows the
// printed form, and hands the survey data presenter its view, actions,
// button and report under the window's name.
#include <string>

#include <QObject>

#include "gui/QtPlatform/ReportModel.h"

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TPaintBox;
class TSurveyDataPresenter;

class TPlanningPage : public QObject {
public:
    static constexpr const char* Title = "Planning";

    // Adds itself as a tab of `pages`; its buttons and popup menu start out
    // as the window's (see PageWidgets.h), whose mouse wheel zooms the view.
    TPlanningPage(QWidget* window, QTabWidget* pages);

    void Bind(TSurveyDataPresenter& data, const std::string& window);
    void PlanningSwitchViewActionExecute();
    void PlanningCreateReportActionExecute();

    TPaintBox* SurveyLogPaintBox;
    QPushButton* PlanningSwitchViewBtn;
    QPushButton* PlanningCreateReportBtn;
    QPushButton* PlanningMoreActionsButton;
    QWidget* PlanningButtonRow;
    QMenu* PlanningPopupMenu;

    QAction* PlanningSwitchToNorthEastAction;
    QAction* PlanningSwitchToLeftMDAction;
    QAction* PlanningSwitchViewAction;
    QAction* PlanningZoomInAction;
    QAction* PlanningZoomOutAction;
    QAction* PlanningZoomInSmallAction;
    QAction* PlanningZoomOutSmallAction;
    QAction* PlanningCreateReportAction;
    QAction* PlanningRedrawAction;
    QAction* PlanningResetAction;

    // The planning view's printed form.
    TReportDocument PlanningReport;

private:
    QWidget* window_;
    int switchTag_ = 0;
};
