#pragma once
// The main window's depth and timers panel: the maker's name, the current
// depth and the depth increment with their units and step buttons, the
// clock, the survey and measurement times and the measurement's bar. It
// hands the depth presenter its depth controls and the status presenter its
// clocks, shows the depth unit and fits its read-outs' text to their size.
#include <QObject>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QWidget;
class TDepthPresenter;
class TQVPresenter;

class TDepthTimersPanel : public QObject {
public:
    // The panel is made in `parent`. Its read-outs follow their size once
    // `window` is as wide as its minimum.
    TDepthTimersPanel(QWidget* window, QWidget* parent);

    void BindDepth(TDepthPresenter& depth);
    void BindTimers(TQVPresenter& status);
    // "m" or "ft" beside both depths.
    void SetDepthUnits(bool metric);
    // The depths fill their edits' height, smaller only where the text
    // shown would not be whole; the measurement time fills its panel, whole
    // in the wider stand-in face.
    void FitReadouts();
    // Only the up-down's arrows show, as large as the unit panel beside it.
    void CurrentDepthEditGridPanelResize();

    QWidget* TimeDepthGridPanel;
    QLabel* VelmoraLogoImage;
    QLabel* CurrentDepthLabel;
    QWidget* CurrentDepthEditGridPanel;
    QLineEdit* CurrentDepthEdit;
    QLabel* CurrentDepthUnitPanel;
    QSpinBox* DepthEditUpDown;
    QLineEdit* DepthIncrementEdit;
    QLabel* DepthIncrementUnitPanel;
    QPushButton* IncrementUpBtn;
    QPushButton* IncrementDownBtn;
    QLabel* CurrentTimeLabel;
    QLabel* SurveyTimeLabel;
    QLabel* MeasurementTimePanel;
    QProgressBar* MeasurementProgressBar;

private:
    QWidget* window_;
};
