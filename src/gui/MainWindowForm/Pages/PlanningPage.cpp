/*
 * Builds the planning tab: a drawing, a row of buttons under it and a popup menu, all working
 * through the same actions. The page itself handles switching the view, opening the report and
 * redrawing. The direct view choices and the zooms get their effect from the survey data
 * presenter, which receives them in Bind along with the drawing and the report.
 */
#include "gui/MainWindowForm/Pages/PlanningPage.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/PaintBox.h"
#include "gui/QtPlatform/ReportPreview.h"
#include "gui/Reports/PlanningReport.h"

// Actions come first, because the buttons and menus made below are built on them. The popup menu
// comes after the drawing whose right click opens it.
TPlanningPage::TPlanningPage(QWidget* window, QTabWidget* pages) : QObject(window), window_(window)
{
    PlanningSwitchToNorthEastAction =
        PageWidgets::MakeAction(this, "PlanningSwitchToNorthEastAction", "North/East View");
    PlanningSwitchToLeftMDAction = PageWidgets::MakeAction(this, "PlanningSwitchToLeftMDAction", "Left/MD View");
    PlanningSwitchViewAction = PageWidgets::MakeAction(this, "PlanningSwitchViewAction", "Switch View");
    PlanningZoomInAction = PageWidgets::MakeAction(this, "PlanningZoomInAction", "Zoom In");
    PlanningZoomOutAction = PageWidgets::MakeAction(this, "PlanningZoomOutAction", "Zoom Out");
    PlanningZoomInSmallAction = PageWidgets::MakeAction(this, "PlanningZoomInSmallAction", "Zoom In Small Graph");
    PlanningZoomOutSmallAction = PageWidgets::MakeAction(this, "PlanningZoomOutSmallAction", "Zoom Out Small Graph");
    PlanningCreateReportAction = PageWidgets::MakeAction(this, "PlanningCreateReportAction", "Create Report");
    PlanningRedrawAction = PageWidgets::MakeAction(this, "PlanningRedrawAction", "Redraw");
    PlanningResetAction = PageWidgets::MakeAction(this, "PlanningResetAction", "Reset");

    // Made without a parent; TabSheet moves it into the page, which then owns it.
    SurveyLogPaintBox = Named(new TPaintBox, "SurveyLogPaintBox");
    PlanningSwitchViewBtn = PageWidgets::ActionButton(window, "PlanningSwitchViewBtn", PlanningSwitchViewAction);
    PlanningCreateReportBtn = PageWidgets::ActionButton(window, "PlanningCreateReportBtn", PlanningCreateReportAction);
    PlanningMoreActionsButton = PageWidgets::Button(window, "PlanningMoreActionsButton", "More Actions...");
    PlanningButtonRow = PageWidgets::ButtonRow(
        window, "PlanningButtonRow", {PlanningSwitchViewBtn, PlanningCreateReportBtn, PlanningMoreActionsButton});
    pages->addTab(PageWidgets::TabSheet("PlanningTabSheet", {SurveyLogPaintBox}, PlanningButtonRow),
                  QString::fromLatin1(Title));
    // Created once and kept, since Bind gives this report to the presenter and the preview is
    // later opened on it.
    PlanningReport = PlanningReportDocument();

    PlanningPopupMenu = PageWidgets::PopupMenu(window, "PlanningPopupMenu", SurveyLogPaintBox);
    // The closing null puts a separator between the two view choices and the "Zoom" submenu added
    // next.
    PageWidgets::AddMenuItems(PlanningPopupMenu,
                              {PlanningSwitchToNorthEastAction, PlanningSwitchToLeftMDAction, nullptr});
    QMenu* zoom = PlanningPopupMenu->addMenu(QStringLiteral("Zoom"));
    PageWidgets::AddMenuItems(zoom, {PlanningZoomInAction, PlanningZoomOutAction, nullptr, PlanningZoomInSmallAction,
                                     PlanningZoomOutSmallAction});
    // The leading null separates the submenu from the items after it, and the second one sets the
    // report apart from redraw and reset.
    PageWidgets::AddMenuItems(
        PlanningPopupMenu, {nullptr, PlanningCreateReportAction, nullptr, PlanningRedrawAction, PlanningResetAction});

    // The button and any other trigger of the action end up in the same handler.
    connect(PlanningSwitchViewAction, &QAction::triggered, this, [this] { PlanningSwitchViewActionExecute(); });
    connect(PlanningCreateReportAction, &QAction::triggered, this, [this] { PlanningCreateReportActionExecute(); });
    // update() only asks for a repaint, which follows when control returns to the event loop.
    connect(PlanningRedrawAction, &QAction::triggered, SurveyLogPaintBox, [this] { SurveyLogPaintBox->update(); });
    // Nothing is bound to the planning view's reset.
    PlanningResetAction->setEnabled(false);
}

// `window` is the name under which the presenter keeps this view, so the same name goes into every
// call. The zoom binding also takes the window widget itself.
void TPlanningPage::Bind(TSurveyDataPresenter& data, const std::string& window)
{
    data.AddPlanningView(window, SurveyLogPaintBox);
    data.BindPlanningViewActions(window, PlanningSwitchToNorthEastAction, PlanningSwitchToLeftMDAction);
    data.BindPlanningZoomActions(window, window_, PlanningZoomInAction, PlanningZoomOutAction,
                                 PlanningZoomInSmallAction, PlanningZoomOutSmallAction);
    // The button's menu is the same one the drawing opens on a right click.
    data.BindPlanningMoreActionsButton(window, PlanningMoreActionsButton, PlanningPopupMenu);
    data.BindPlanningReport(window, PlanningReport);
}

// Switches by triggering the direct view actions, so the presenter's handlers do the work and both
// ways lead to the same code. With switchTag_ at 0 the first call picks Left/MD and sets 1; the
// next picks North/East and sets 0 again.
void TPlanningPage::PlanningSwitchViewActionExecute()
{
    if (switchTag_ != 0) {
        PlanningSwitchToNorthEastAction->trigger();
        switchTag_ = 0;
    } else {
        PlanningSwitchToLeftMDAction->trigger();
        switchTag_ = 1;
    }
}

// The preview lives only for this call: exec() returns when it is closed, and the report itself
// stays with the page for the next time.
void TPlanningPage::PlanningCreateReportActionExecute()
{
    TReportPreview preview(PlanningReport, window_);
    preview.exec();
}
