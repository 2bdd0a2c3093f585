#pragma once
// The combined "Settings" dialog: survey, movement thresholds, memory
// survey, display, planning, offsets, auto timers and a bearing calculator
// on eight pages. It edits the settings manager's groups in place; Cancel
// (or the close box) puts back what they held when the dialog was shown,
// and whoever opened it saves the settings file after a Save.
#include <cstdint>
#include <memory>

#include <QPushButton>
#include <QTabWidget>

#include "core/Settings/SettingsSnapshot.h"
#include "gui/Settings/SettingsForm.h"

class TBearingPage;
class TDisplayPages;
class TOffsetsPanel;
class TSettingsManager;
class TSurveyPages;
class TTimersPanel;

class TSettings : public TSettingsForm {
public:
    enum EResult : std::uint16_t { Saved = 0, Cancelled = 1 };
    enum EPage { SurveyPage, ThresholdsPage, MemoryPage, DisplayPage, PlanningPage, OffsetsPage, TimersPage, BearingPage };
    static constexpr int ClientWidth = 583;
    static constexpr int ClientHeight = 445;

    TSettings(QWidget* owner, TSettingsManager& manager);
    ~TSettings() override;

    void LockSurveyControls();
    void UnlockSurveyControls();
    std::uint16_t ResultCode() const { return resultCode_; }

    void FillPages();
    void FocusFirstError();
    // The seven store steps in order; false at the first that fails.
    bool StoreAll();

    void FormShow() override;
    void SaveBtnClick();
    void ResetAllBtnClick();
    void CancelBtnClick();
    // Cancel, the close box and Escape all end here.
    void reject() override;

    QPushButton* SaveBtn;
    QPushButton* ResetAllBtn;
    QPushButton* CancelBtn;
    std::unique_ptr<TSurveyPages> Survey;
    std::unique_ptr<TDisplayPages> Display;
    TOffsetsPanel* Offsets;
    TTimersPanel* Timers;
    TBearingPage* Bearing;

private:
    bool StoreSurvey();
    void StoreMemory();

    TSettingsManager& manager_;
    TSettingsSnapshot snapshot_;
    std::uint16_t resultCode_ = Cancelled;
};
