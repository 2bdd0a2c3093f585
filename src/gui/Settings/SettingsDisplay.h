#pragma once
// The modal "Display Settings" dialog: zero convention, units and displayed
// precision on the Display page, the planning graphs' options on the
// Planning page. It edits the display settings directly when saved and
// writes nothing to disk; whoever opened it saves the settings file.
#include <memory>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "QtPlatform/RadioGroup.h"

class TDisplayPages;
class TDisplaySettingsEx;

class TSettingsDisplay : public QDialog {
public:
    TSettingsDisplay(QWidget* owner, TDisplaySettingsEx& settings);
    ~TSettingsDisplay() override;

    // Shows page `index` when it exists; otherwise nothing changes.
    void SelectPage(int index);
    int CurrentPage() const;

    void LoadFromSettings();
    bool SaveToSettings();

    void FormShow();
    void ZeroConventionSelectClick();
    void SaveBtnClick();
    void CancelBtnClick();

    // The controls, for the settings presenter and tests.
    QTabWidget* MainPageControl;
    QWidget* DisplayTabSheet;
    QLabel* ZeroSelectLabel;
    TRadioGroup* ZeroConventionSelect;
    QCheckBox* PositiveDownCheckBox;
    QLabel* UnitConventionLabel;
    TRadioGroup* UnitConventionSelect;
    QLabel* DisplayedPrecisionLabel;
    QSpinBox* DisplayedPrecisionUpDown;  // its line edit is DisplayedPrecisionEdit
    QLabel* PrecisionDecriptionLabel;
    QWidget* PlanningTabSheet;
    QLabel* PlanningLabel;
    QLabel* GridAxesLabel;
    QCheckBox* EqualScaleMDLRCheckbox;
    QCheckBox* EqualScaleTVDVSCheckbox;
    QCheckBox* EqualScaleNSEWCheckbox;
    QLabel* DisplayStationsLabel;
    QCheckBox* ShowGraphStationsCheckbox;
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TDisplayPages> pages_;
};
