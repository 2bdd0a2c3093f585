/*
 * Builds the survey log's tab from a name row, a grid and a button row, and connects it to the
 * survey data presenter. The constructor makes the page's own actions, then the widgets, joins
 * these into one sheet added to the given tabs, and last fills the grid's popup menu. Bind hands
 * the results over under a window name, so it needs a constructed page. The log's name and the
 * grid's contents are not set here.
 */
#include "gui/MainWindowForm/Pages/SurveyLogPage.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/GridPanel.h"

TSurveyLogPage::TSurveyLogPage(QWidget* window, QTabWidget* pages, QAction* manageData) : QObject(window)
{
    SurveyLogExportCsvAction = PageWidgets::MakeAction(this, "SurveyLogExportCsvAction", "Export To &Csv");
    SurveyLogExportTextAction = PageWidgets::MakeAction(this, "SurveyLogExportTextAction", "Export To &Text");
    SurveyLogCopyToClipboardAction =
        PageWidgets::MakeAction(this, "SurveyLogCopyToClipboardAction", "&Copy To Clipboard");
    SurveyLogHideColumnsAction = PageWidgets::MakeAction(this, "SurveyLogHideColumnsAction", "Show/&Hide Columns");
    SurveyLogResetColumnsAction = PageWidgets::MakeAction(this, "SurveyLogResetColumnsAction", "&Reset Columns");
    SurveyLogRedrawGridAction = PageWidgets::MakeAction(this, "SurveyLogRedrawGridAction", "&Redraw Grid");
    SurveyLogDeleteStationAction = PageWidgets::MakeAction(this, "SurveyLogDeleteStationAction", "&Delete Station");
    SurveyLogDeleteAllStationsAction =
        PageWidgets::MakeAction(this, "SurveyLogDeleteAllStationsAction", "Delete &All Stations");

    // The row and the grid are made without a parent and are handed to TabSheet below; left out of
    // the sheet, they would be windows of their own.
    SurveyLogLabelRow = Named(new QWidget, "SurveyLogLabelRow");
    auto* labels = new QHBoxLayout(SurveyLogLabelRow);
    labels->setContentsMargins(4, 0, 4, 0);
    labels->addWidget(new QLabel(QStringLiteral("Active Survey Log:"), SurveyLogLabelRow));
    ActiveSurveyLogLabel = Named(new QLabel(SurveyLogLabelRow), "ActiveSurveyLogLabel");
    // The stretch gives the name whatever width the fixed caption before it leaves.
    labels->addWidget(ActiveSurveyLogLabel, 1);
    // The fixed vertical policy holds the row at its own height, so spare height in the sheet does
    // not go to it.
    SurveyLogLabelRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    SurveyLogStringGrid = Named(new TDataGrid, "SurveyLogStringGrid");
    // Sets both edit button fields, which the button row below then reads.
    PageWidgets::EditButtons(window, SurveyLogEditOnBtn, SurveyLogEditOffBtn, "SurveyLogEditOnBtn",
                             "SurveyLogEditOffBtn");
    // This action comes from the caller and has to exist by now. The page keeps no pointer to it,
    // and Bind leaves it out.
    SurveyLogManageDataBtn = PageWidgets::ActionButton(window, "SurveyLogManageDataBtn", manageData);
    SurveyLogDeleteStationBtn =
        PageWidgets::ActionButton(window, "SurveyLogDeleteStationBtn", SurveyLogDeleteStationAction);
    SurveyLogMoreActionsBtn = PageWidgets::Button(window, "SurveyLogMoreActionsBtn", "More Actions...");
    SurveyLogButtonRow = PageWidgets::ButtonRow(window, "SurveyLogButtonRow",
                                                {SurveyLogEditOnBtn, SurveyLogEditOffBtn, SurveyLogManageDataBtn,
                                                 SurveyLogDeleteStationBtn, SurveyLogMoreActionsBtn});
    pages->addTab(
        PageWidgets::TabSheet("SurveyLogTabSheet", {SurveyLogLabelRow, SurveyLogStringGrid}, SurveyLogButtonRow),
        QString::fromLatin1(Title));

    SurveyLogPopupMenu = PageWidgets::PopupMenu(window, "SurveyLogPopupMenu", SurveyLogStringGrid);
    // The export, column and "Delete All Stations" actions have no button in the row, so within
    // this page the menu is the one place that offers them.
    PageWidgets::AddMenuItems(SurveyLogPopupMenu, {SurveyLogExportCsvAction, SurveyLogExportTextAction,
                                                   SurveyLogCopyToClipboardAction, nullptr, SurveyLogHideColumnsAction,
                                                   SurveyLogResetColumnsAction, SurveyLogRedrawGridAction, nullptr,
                                                   SurveyLogDeleteStationAction, SurveyLogDeleteAllStationsAction});
}

void TSurveyLogPage::Bind(TSurveyDataPresenter& data, const std::string& window)
{
    data.AddSurveyLogGrid(window, SurveyLogStringGrid);
    data.BindSurveyLogExportActions(window, SurveyLogExportCsvAction, SurveyLogExportTextAction,
                                    SurveyLogCopyToClipboardAction);
    // Hide, reset, redraw: the three share a type, so a swapped pair would still compile.
    data.BindSurveyLogColumnActions(window, SurveyLogHideColumnsAction, SurveyLogResetColumnsAction,
                                    SurveyLogRedrawGridAction);
    data.BindSurveyLogDeleteActions(window, SurveyLogDeleteStationAction, SurveyLogDeleteAllStationsAction);
    data.BindSurveyLogEditButtons(window, SurveyLogEditOnBtn, SurveyLogEditOffBtn);
    // The button opens no action of its own, so it is passed with the same menu that was made for
    // the grid.
    data.BindSurveyLogMoreActionsButton(window, SurveyLogMoreActionsBtn, SurveyLogPopupMenu);
    data.AddActiveSurveyLabel(window, ActiveSurveyLogLabel);
}
