#pragma once
// The "Auto Timers" dialog: the accel-data and measurement auto-timers.
// Save stores them; Cancel stores nothing.
#include <QDialog>
#include <QPushButton>

class TTimerSettings;
class TTimersPanel;

class TSettingsTimers : public QDialog {
public:
    static constexpr int ClientWidth = 450;
    static constexpr int ClientHeight = 332;

    TSettingsTimers(QWidget* owner, TTimerSettings& settings);

    void FormShow();
    void SaveBtnClick();
    void CancelBtnClick();

    TTimersPanel* Timers;
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
};
