#pragma once
// The main window's "Time/Depth" tab: the time/depth log's grid with its
// popup menu, the buttons under it and the actions they show. It hands the
// survey data presenter its grid, actions and buttons under the window's
// name.
#include <string>

#include <QObject>

class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TDataGrid;
class TSurveyDataPresenter;

class TTimeDepthPage : public QObject {
public:
    static constexpr const char* Title = "Time/Depth";

    // Adds itself as a tab of `pages`; its buttons and popup menu start out
    // as the window's (see PageWidgets.h).
    TTimeDepthPage(QWidget* window, QTabWidget* pages);

    void Bind(TSurveyDataPresenter& data, const std::string& window);

    TDataGrid* TimeDepthStringGrid;
    QPushButton* TimeDepthEditOnBtn;
    QPushButton* TimeDepthEditOffBtn;
    QPushButton* AddTimeDepthStationBtn;
    QPushButton* DeleteTimeDepthStationBtn;
    QPushButton* TimeDepthMoreActionsBtn;
    QWidget* TimeDepthButtonRow;
    QMenu* TimeDepthPopupMenu;

    QAction* TimeDepthExportCsvAction;
    QAction* TimeDepthExportTextAction;
    QAction* TimeDepthCopyToClipboardAction;
    QAction* TimeDepthAddStationAction;
    QAction* TimeDepthDeleteStationAction;
    QAction* TimeDepthLoadAction;
    QAction* TimeDepthSaveAction;
    QAction* TimeDepthRedrawGridAction;
};
