#pragma once
// The main window's "Top Down" tab: the survey log's top-down view, the
// buttons under it and the actions they show. It hands the survey data
// presenter its view and actions under the window's name.
#include <string>

#include <QObject>

class QAction;
class QTabWidget;
class QWidget;
class TPaintBox;
class TSurveyDataPresenter;

class TTopDownPage : public QObject {
public:
    static constexpr const char* Title = "Top Down";

    // Adds itself as a tab of `pages`; its buttons start out as the
    // window's (see PageWidgets.h).
    TTopDownPage(QWidget* window, QTabWidget* pages);

    void Bind(TSurveyDataPresenter& data, const std::string& window);

    TPaintBox* TopDownPaintBox;
    QWidget* TopDownButtonRow;

    QAction* TopDownNextAction;
    QAction* TopDownPreviousAction;
    QAction* TopDownCenterStationAction;
    QAction* TopDownCenterAllAction;
};
