#pragma once
// The "Auto Timers" dialog: the accel-data and measurement auto-timers.
// Save stores them; Cancel stores nothing.
#include <QPushButton>
#include "gui/Settings/SettingsForm.h"

class TTimerSettings;
class TTimersPanel;

class TSettingsTimers : public TSettingsForm {
public:
    static constexpr int ClientWidth = 450;
    static constexpr int ClientHeight = 332;

    TSettingsTimers(QWidget* owner, TTimerSettings& settings);

    void FormShow() override;
    void SaveBtnClick();
    void CancelBtnClick();

    TTimersPanel* Timers;
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;

};
