#pragma once
// The modal "Display Settings" dialog: zero convention, units and displayed
// precision on the Display page, the planning graphs' options on the
// Planning page. It edits the display settings directly when saved and
// writes nothing to disk; whoever opened it saves the settings file.
#include <memory>

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>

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
    std::unique_ptr<TDisplayPages> Pages;  // the Display and Planning pages
    QPushButton* SaveBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
};
