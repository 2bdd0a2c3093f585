#pragma once
// What the settings dialogs share as windows: a fixed dialog border with
// only the close box, the program's font, a column layout without margins,
// an optional page control, and FormShow run whenever the program shows
// the window.
#include <QDialog>
#include <QTabWidget>
#include <QVBoxLayout>

class TSettingsForm : public QDialog {
public:
    TSettingsForm(QWidget* owner, const char* name, const QString& caption);

    virtual void FormShow() = 0;
    // Opens page `index` when it exists; otherwise nothing changes.
    void SetPageIndex(int index);
    int GetPageIndex() const;

    QTabWidget* MainPageControl = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    QTabWidget* AddPageControl();
    // Fixes the size at the designed client area, or larger where the texts
    // need more room in the fonts at hand.
    void FixSize(int designedWidth, int designedHeight);

    QVBoxLayout* FormLayout;
};
