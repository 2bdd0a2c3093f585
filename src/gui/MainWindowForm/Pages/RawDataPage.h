#pragma once
// The main window's "Raw Data Log" panel: the raw stations' grid with its
// popup menu, the buttons under it and the actions they show. It hands the
// survey data presenter its grid, actions and buttons under the window's
// name, and deletes the selected station on the Delete key.
#include <string>

#include <QObject>

class QAction;
class QMenu;
class QPushButton;
class QWidget;
class TDataGrid;
class TSurveyDataPresenter;

class TRawDataPage : public QObject {
public:
    // The panel is made in `parent`; its buttons and popup menu start out
    // as the window's (see PageWidgets.h).
    TRawDataPage(QWidget* window, QWidget* parent);

    void Bind(TSurveyDataPresenter& data, const std::string& window);
    // A key released on the grid: Delete, while no cell is being edited,
    // deletes the selected station. False when the key is not the grid's.
    bool RawDataStringGridKeyUp(int key);

    QWidget* RawDataPanel;
    TDataGrid* RawDataStringGrid;
    QPushButton* RawDataEditOnBtn;
    QPushButton* RawDataEditOffBtn;
    QPushButton* RawDataHideColumnsBtn;
    QPushButton* RawDataClearAllStationsBtn;
    QPushButton* AddStationToSurveyBtn;
    QPushButton* RawDataDeleteStationBtn;
    QPushButton* RawDataMoreActionsBtn;
    QWidget* RawDataButtonRow;
    QMenu* RawDataPopupMenu;

    QAction* RawDataExportCsvAction;
    QAction* RawDataExportTextAction;
    QAction* RawDataCopyToClipboardAction;
    QAction* RawDataHideColumnsAction;
    QAction* RawDataResetColumnsAction;
    QAction* RawDataRedrawGridAction;
    QAction* RawDataExportQualityControlAction;
    QAction* RawDataExportPacketsAction;
    QAction* RawDataDeleteStationAction;
    QAction* RawDataDeleteAllStationsAction;
    QAction* RawDataAddToSurveyAction;
    QAction* RawDataAddAllToSurveyAction;
};
