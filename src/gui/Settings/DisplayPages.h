#pragma once
// The "Display" and "Planning" pages, carried by the display settings
// dialog and by the combined settings dialog: their controls, filling from
// the display settings and storing into them.
#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QSpinBox>
#include <QTabWidget>

#include "gui/QtPlatform/RadioGroup.h"

class TDisplaySettingsEx;

class TDisplayPages {
public:
    // Adds both pages to `pages`.
    TDisplayPages(QTabWidget* pages, TDisplaySettingsEx& settings);

    void Fill();
    void Store();
    void ZeroConventionSelectClick();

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

private:
    TDisplaySettingsEx& settings_;
    // The controls' connections end with these pages: the dialog's
    // controls go after them.
    QObject context_;
};
