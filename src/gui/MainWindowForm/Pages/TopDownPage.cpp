/*
 * Builds a tab page from a paint box above a row of four buttons, then wires it to a data
 * presenter in a second step. The constructor makes the actions first, because each button is
 * created from one, and adds the tab last, once its contents exist. Bind passes on those same
 * pointers, so presenter and buttons work on shared actions.
 */
#include "gui/MainWindowForm/Pages/TopDownPage.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/GridPanel.h"
#include "gui/QtPlatform/PaintBox.h"

// The window becomes the QObject parent, so it deletes this page when it is itself destroyed.
TTopDownPage::TTopDownPage(QWidget* window, QTabWidget* pages) : QObject(window)
{
    TopDownNextAction = PageWidgets::MakeAction(this, "TopDownNextAction", "Next");
    TopDownPreviousAction = PageWidgets::MakeAction(this, "TopDownPreviousAction", "Previous");
    TopDownCenterStationAction = PageWidgets::MakeAction(this, "TopDownCenterStationAction", "Centre On Station");
    TopDownCenterAllAction = PageWidgets::MakeAction(this, "TopDownCenterAllAction", "Centre On All");

    TopDownPaintBox = Named(new TPaintBox, "TopDownPaintBox");
    TopDownButtonRow = PageWidgets::ButtonRow(
        window, "TopDownButtonRow",
        {PageWidgets::ActionButton(window, "TopDownCenterStationBtn", TopDownCenterStationAction),
         PageWidgets::ActionButton(window, "TopDownCenterAllBtn", TopDownCenterAllAction),
         PageWidgets::ActionButton(window, "TopDownPreviousBtn", TopDownPreviousAction),
         PageWidgets::ActionButton(window, "TopDownNextBtn", TopDownNextAction)});
    pages->addTab(PageWidgets::TabSheet("TopDownTabSheet", {TopDownPaintBox}, TopDownButtonRow),
                  QString::fromLatin1(Title));
}

void TTopDownPage::Bind(TSurveyDataPresenter& data, const std::string& window)
{
    // All three calls must use the same window name, which ties the view to its actions.
    data.AddTopDownView(window, TopDownPaintBox);
    data.BindTopDownStationActions(window, TopDownNextAction, TopDownPreviousAction);
    data.BindTopDownCenterActions(window, TopDownCenterStationAction, TopDownCenterAllAction);
}
