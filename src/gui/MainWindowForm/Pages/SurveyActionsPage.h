#pragma once
// The main window's survey commands: the "Wireline Mode" and "Memory Mode"
// tabs, each a column of four large buttons (some with a busy bar laid over
// their foot) and the actions they show. It hands the survey actions
// presenter its actions, buttons and bars, and keeps its two tabs sharing
// its width.
#include <QObject>

class QAction;
class QPushButton;
class QTabWidget;
class QWidget;
class TMarqueeBar;
class TSurveyActionsPresenter;

class TSurveyActionsPage : public QObject {
public:
    // The tabs are made in `parent`.
    TSurveyActionsPage(QWidget* window, QWidget* parent);

    void Bind(TSurveyActionsPresenter& actions);
    void SurveyActionsPageControlResize();

    QTabWidget* SurveyActionsPageControl;
    QPushButton* WirelineSurveyBtn;
    TMarqueeBar* WirelineSurveyProgress;
    QPushButton* WirelineMeasurementBtn;
    TMarqueeBar* WirelineMeasurementProgress;
    QPushButton* GetLastGyroDataBtn;
    TMarqueeBar* GetLastGyroDataProgress;
    QPushButton* GetAccelDataBtn;
    TMarqueeBar* GetAccelDataProgress;
    QPushButton* MemorySurveyBtn;
    TMarqueeBar* MemorySurveyProgress;
    QPushButton* MemoryMeasurementBtn;
    QPushButton* DownloadDataBtn;
    QPushButton* ViewMemoryStationsBtn;

    QAction* WirelineSurveyAction;
    QAction* WirelineMeasurementAction;
    QAction* WirelineLastGyroAction;
    QAction* WirelineAccelAction;
    QAction* MemorySurveyAction;
    QAction* MemoryMeasurementAction;
    QAction* MemoryDownloadDataAction;
    QAction* MemoryViewTimeDepthAction;
};
