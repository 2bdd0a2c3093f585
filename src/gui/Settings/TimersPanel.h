#pragma once
// The accel-data and measurement auto-timers, carried by the auto timers
// dialog and by the combined settings dialog's "Auto Timers" page.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>

class TTimerSettings;

class TTimersPanel : public QFrame {
public:
    TTimersPanel(QWidget* parent, TTimerSettings& settings);

    void Fill();
    void Store();

    QLabel* HeadingLabel;
    QLabel* InformationLabel;
    QSpinBox* AccelTimerUpDown;  // its line edit is AccelTimerEdit
    QCheckBox* AccelTimerEnableCheckbox;
    QSpinBox* MeasurementTimerUpDown;  // its line edit is MeasurementTimerEdit
    QCheckBox* MeasurementTimerEnableCheckbox;
    QCheckBox* MeasurementTimerContinuousCheckbox;

private:
    TTimerSettings& settings_;
};
