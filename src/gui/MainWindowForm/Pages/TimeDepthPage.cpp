/*
 * Builds the time/depth tab, a grid above a button row, and connects it to the survey data
 * presenter. The constructor makes the actions, then the grid and buttons, adds the sheet to the
 * given tabs and fills the popup menu. Commands are split between the two: adding and deleting a
 * station are on buttons, the others in the menu. Bind follows construction and passes everything
 * on under a window name.
 */
#include "gui/MainWindowForm/Pages/TimeDepthPage.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/GridPanel.h"

TTimeDepthPage::TTimeDepthPage(QWidget* window, QTabWidget* pages) : QObject(window)
{
    TimeDepthExportCsvAction = PageWidgets::MakeAction(this, "TimeDepthExportCsvAction", "Export To &Csv");
    TimeDepthExportTextAction = PageWidgets::MakeAction(this, "TimeDepthExportTextAction", "Export To &Text");
    TimeDepthCopyToClipboardAction =
        PageWidgets::MakeAction(this, "TimeDepthCopyToClipboardAction", "&Copy To Clipboard");
    TimeDepthAddStationAction = PageWidgets::MakeAction(this, "TimeDepthAddStationAction", "Add Station");
    TimeDepthDeleteStationAction = PageWidgets::MakeAction(this, "TimeDepthDeleteStationAction", "Delete Station");
    TimeDepthLoadAction = PageWidgets::MakeAction(this, "TimeDepthLoadAction", "Load");
    TimeDepthSaveAction = PageWidgets::MakeAction(this, "TimeDepthSaveAction", "Save");
    TimeDepthRedrawGridAction = PageWidgets::MakeAction(this, "TimeDepthRedrawGridAction", "&Redraw Grid");

    TimeDepthStringGrid = Named(new TDataGrid, "TimeDepthStringGrid");
    // Fills in both edit button fields; the row below lists them, so this has to come first.
    PageWidgets::EditButtons(window, TimeDepthEditOnBtn, TimeDepthEditOffBtn, "TimeDepthEditOnBtn",
                             "TimeDepthEditOffBtn");
    AddTimeDepthStationBtn = PageWidgets::ActionButton(window, "AddTimeDepthStationBtn", TimeDepthAddStationAction);
    DeleteTimeDepthStationBtn =
        PageWidgets::ActionButton(window, "DeleteTimeDepthStationBtn", TimeDepthDeleteStationAction);
    TimeDepthMoreActionsBtn = PageWidgets::Button(window, "TimeDepthMoreActionsBtn", "More...");
    TimeDepthButtonRow = PageWidgets::ButtonRow(window, "TimeDepthButtonRow",
                                                {TimeDepthEditOnBtn, TimeDepthEditOffBtn, AddTimeDepthStationBtn,
                                                 DeleteTimeDepthStationBtn, TimeDepthMoreActionsBtn});
    // addTab takes the sheet over, so the tab control owns it from here on. The grid was made
    // without a parent and gets its place through this sheet.
    pages->addTab(PageWidgets::TabSheet("TimeDepthTabSheet", {TimeDepthStringGrid}, TimeDepthButtonRow),
                  QString::fromLatin1(Title));

    TimeDepthPopupMenu = PageWidgets::PopupMenu(window, "TimeDepthPopupMenu", TimeDepthStringGrid);
    // Add and delete are left out, as they have their buttons. Null entries stand between the
    // three groups: redraw, export and copy, save and load.
    PageWidgets::AddMenuItems(TimeDepthPopupMenu,
                              {TimeDepthRedrawGridAction, nullptr, TimeDepthExportCsvAction, TimeDepthExportTextAction,
                               TimeDepthCopyToClipboardAction, nullptr, TimeDepthSaveAction, TimeDepthLoadAction});
}

void TTimeDepthPage::Bind(TSurveyDataPresenter& data, const std::string& window)
{
    data.AddTimeDepthGrid(window, TimeDepthStringGrid);
    data.BindTimeDepthExportActions(window, TimeDepthExportCsvAction, TimeDepthExportTextAction,
                                    TimeDepthCopyToClipboardAction);
    // Load comes before save here, the reverse of the menu's order. All four actions have the same
    // type, so the compiler would not notice an exchange.
    data.BindTimeDepthStationActions(window, TimeDepthAddStationAction, TimeDepthDeleteStationAction,
                                     TimeDepthLoadAction, TimeDepthSaveAction);
    // Of the column actions, only the redraw.
    data.BindTimeDepthColumnActions(window, nullptr, nullptr, TimeDepthRedrawGridAction);
    data.BindTimeDepthEditButtons(window, TimeDepthEditOnBtn, TimeDepthEditOffBtn);
    // The menu goes along with the button, which has no action to trigger by itself.
    data.BindTimeDepthMoreActionsButton(window, TimeDepthMoreActionsBtn, TimeDepthPopupMenu);
}
