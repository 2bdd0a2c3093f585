/*
 * Builds the raw stations' panel as one column of heading, grid and button row, and connects it to
 * the survey data presenter. The constructor makes the actions first and then the widgets that
 * show them, so one delete action serves a button, a menu entry and the Delete key alike. Bind
 * passes the finished pieces on and needs nothing but a constructed page. The commands are not
 * carried out here: the page at most triggers an action.
 */
#include "gui/MainWindowForm/Pages/RawDataPage.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/MainWindowForm/Pages/PageWidgets.h"
#include "gui/Presenters/SurveyDataPresenter.h"
#include "gui/QtPlatform/DataGrid.h"
#include "gui/QtPlatform/GridPanel.h"

TRawDataPage::TRawDataPage(QWidget* window, QWidget* parent) : QObject(window)
{
    // The pointer fields have no initial value in the class, so each action has to exist before a
    // button or menu below is given it. An ampersand marks the letter that picks the entry in an
    // open menu, as the A in "Delete &All Stations".
    RawDataExportCsvAction = PageWidgets::MakeAction(this, "RawDataExportCsvAction", "Export To &Csv");
    RawDataExportTextAction = PageWidgets::MakeAction(this, "RawDataExportTextAction", "Export To &Text");
    RawDataCopyToClipboardAction = PageWidgets::MakeAction(this, "RawDataCopyToClipboardAction", "&Copy To Clipboard");
    RawDataHideColumnsAction = PageWidgets::MakeAction(this, "RawDataHideColumnsAction", "Show/&Hide Columns");
    RawDataResetColumnsAction = PageWidgets::MakeAction(this, "RawDataResetColumnsAction", "&Reset Columns");
    RawDataRedrawGridAction = PageWidgets::MakeAction(this, "RawDataRedrawGridAction", "&Redraw Grid");
    RawDataExportQualityControlAction =
        PageWidgets::MakeAction(this, "RawDataExportQualityControlAction", "Export Quality Control");
    RawDataExportPacketsAction = PageWidgets::MakeAction(this, "RawDataExportPacketsAction", "Export Packets");
    RawDataDeleteStationAction = PageWidgets::MakeAction(this, "RawDataDeleteStationAction", "&Delete Station");
    RawDataDeleteAllStationsAction =
        PageWidgets::MakeAction(this, "RawDataDeleteAllStationsAction", "Delete &All Stations");
    RawDataAddToSurveyAction = PageWidgets::MakeAction(this, "RawDataAddToSurveyAction", "Add To Survey");
    RawDataAddAllToSurveyAction = PageWidgets::MakeAction(this, "RawDataAddAllToSurveyAction", "Add All To Survey");

    RawDataPanel = Named(new QWidget(parent), "RawDataPanel");
    auto* column = new QVBoxLayout(RawDataPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QLabel(QStringLiteral("Raw Data Log"), RawDataPanel);
    // Clear of the window's edge, as the survey log's heading.
    heading->setContentsMargins(4, 0, 4, 0);
    column->addWidget(heading);
    RawDataStringGrid = Named(new TDataGrid(RawDataPanel), "RawDataStringGrid");
    // The heading has no stretch and keeps its own height; the grid and the button row share the
    // rest 88 to 12. With 500 pixels left, the grid gets 440 and the row 60, as long as their
    // minimum sizes allow it.
    column->addWidget(RawDataStringGrid, 88);
    // Sets both button fields, so it has to come before the button row that lists them.
    PageWidgets::EditButtons(window, RawDataEditOnBtn, RawDataEditOffBtn, "RawDataEditOnBtn", "RawDataEditOffBtn");
    RawDataHideColumnsBtn = PageWidgets::ActionButton(window, "RawDataHideColumnsBtn", RawDataHideColumnsAction);
    RawDataClearAllStationsBtn =
        PageWidgets::ActionButton(window, "RawDataClearAllStationsBtn", RawDataDeleteAllStationsAction);
    AddStationToSurveyBtn = PageWidgets::ActionButton(window, "AddStationToSurveyBtn", RawDataAddToSurveyAction);
    RawDataDeleteStationBtn = PageWidgets::ActionButton(window, "RawDataDeleteStationBtn", RawDataDeleteStationAction);
    RawDataMoreActionsBtn = PageWidgets::Button(window, "RawDataMoreActionsBtn", "More Actions");
    RawDataButtonRow =
        PageWidgets::ButtonRow(RawDataPanel, "RawDataButtonRow",
                               {RawDataEditOnBtn, RawDataEditOffBtn, RawDataHideColumnsBtn, RawDataClearAllStationsBtn,
                                AddStationToSurveyBtn, RawDataDeleteStationBtn, RawDataMoreActionsBtn});
    column->addWidget(RawDataButtonRow, 12);

    RawDataPopupMenu = PageWidgets::PopupMenu(window, "RawDataPopupMenu", RawDataStringGrid);
    PageWidgets::AddMenuItems(
        RawDataPopupMenu, {RawDataAddToSurveyAction, RawDataAddAllToSurveyAction, nullptr, RawDataDeleteStationAction,
                           RawDataDeleteAllStationsAction, nullptr, RawDataHideColumnsAction, RawDataResetColumnsAction,
                           RawDataRedrawGridAction, nullptr});
    // QMenu::addMenu appends at the end, so the submenu's place, after the column commands and
    // before the clipboard entry, comes from this call standing between the two AddMenuItems
    // calls.
    QMenu* exports = RawDataPopupMenu->addMenu(QStringLiteral("Export"));
    PageWidgets::AddMenuItems(exports, {RawDataExportCsvAction, RawDataExportTextAction,
                                        RawDataExportQualityControlAction, RawDataExportPacketsAction});
    PageWidgets::AddMenuItems(RawDataPopupMenu, {nullptr, RawDataCopyToClipboardAction});
}

void TRawDataPage::Bind(TSurveyDataPresenter& data, const std::string& window)
{
    data.AddRawDataGrid(window, RawDataStringGrid);
    data.BindRawDataExportActions(window, RawDataExportCsvAction, RawDataExportTextAction,
                                  RawDataCopyToClipboardAction);
    // The three actions share one type, so the compiler would accept them in a wrong order: hide,
    // reset, redraw.
    data.BindRawDataColumnActions(window, RawDataHideColumnsAction, RawDataResetColumnsAction, RawDataRedrawGridAction);
    data.BindRawDataExportFileActions(window, RawDataExportQualityControlAction, RawDataExportPacketsAction);
    data.BindRawDataDeleteActions(window, RawDataDeleteStationAction, RawDataDeleteAllStationsAction);
    data.BindRawDataEditButtons(window, RawDataEditOnBtn, RawDataEditOffBtn);
    // This button carries no action of its own; it goes over together with the grid's popup menu.
    data.BindRawDataMoreActionsButton(window, RawDataMoreActionsBtn, RawDataPopupMenu);
}

bool TRawDataPage::RawDataStringGridKeyUp(int key)
{
    // In an open cell editor Delete edits the text, so without the second test the same key press
    // would remove the station too. Triggering the action takes the same path as the button and
    // the menu entry. True means the key was used, whatever the action then did.
    if (key != Qt::Key_Delete || RawDataStringGrid->IsEditorActive()) return false;
    RawDataDeleteStationAction->trigger();
    return true;
}
