#pragma once
// The "Survey Settings" dialog: the survey, movement-threshold and memory
// survey pages of the combined settings dialog on their own. A successful
// Save accepts it; Cancel (or the close box) puts back what the survey and
// option settings held when it was shown.
#include <memory>

#include <QPushButton>
#include <QTabWidget>

#include "core/Settings/SettingsSnapshot.h"
#include "gui/Settings/SettingsForm.h"

class TOptionSettings;
class TSurveyPages;
class TSurveySettings;

class TSettingsSurvey : public TSettingsForm {
public:
    static constexpr int ClientWidth = 517;
    static constexpr int ClientHeight = 451;

    TSettingsSurvey(QWidget* owner, TOptionSettings& options, TSurveySettings& survey);
    ~TSettingsSurvey() override;

    void LockSurveyControls();
    void UnlockSurveyControls();

    void FillPages();
    // The three store steps in order; false at the first that fails.
    bool StoreAll();

    void FormShow() override;
    void SaveBtnClick();
    void ResetAllBtnClick();
    void CancelBtnClick();
    void reject() override;

    QPushButton* SaveBtn;
    QPushButton* ResetAllBtn;
    QPushButton* CancelBtn;
    std::unique_ptr<TSurveyPages> Survey;

private:
    bool StoreSurvey();
    void StoreMemory();

    TOptionSettings& options_;
    TSurveySettings& survey_;
    TSettingsSnapshot snapshot_;
};
