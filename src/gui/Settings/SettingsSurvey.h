#pragma once
// The "Survey Settings" dialog: the survey, movement-threshold and memory
// survey pages of the combined settings dialog on their own. A successful
// Save accepts it; Cancel (or the close box) puts back what the survey and
// option settings held when it was shown.
#include <memory>

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

#include "Settings/SettingsSnapshot.h"

class TOptionSettings;
class TSurveyPages;
class TSurveySettings;

class TSettingsSurvey : public QDialog {
public:
    static constexpr int ClientWidth = 517;
    static constexpr int ClientHeight = 451;

    TSettingsSurvey(QWidget* owner, TOptionSettings& options, TSurveySettings& survey);
    ~TSettingsSurvey() override;

    void SetPageIndex(int index);
    int GetPageIndex() const;
    void LockSurveyControls();
    void UnlockSurveyControls();

    void FillPages();
    // The three store steps in order; false at the first that fails.
    bool StoreAll();

    void FormShow();
    void SaveBtnClick();
    void ResetAllBtnClick();
    void CancelBtnClick();
    void reject() override;

    QTabWidget* MainPageControl;
    QPushButton* SaveBtn;
    QPushButton* ResetAllBtn;
    QPushButton* CancelBtn;
    std::unique_ptr<TSurveyPages> Survey;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool StoreSurvey();
    void StoreMemory();

    TOptionSettings& options_;
    TSurveySettings& survey_;
    TSettingsSnapshot snapshot_;
};
