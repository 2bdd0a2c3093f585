#pragma once
// The three survey offsets: the typed azimuth grid offset, the tool-face
// and inclination offsets shown, and the "Process With" choices. Carried by
// the offsets dialog (with the wizard buttons) and by the combined settings
// dialog's "Offsets" page (without them).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "gui/QtPlatform/RadioGroup.h"

class TOffsetSettings;

class TOffsetsPanel : public QWidget {
public:
    TOffsetsPanel(QWidget* parent, TOffsetSettings& settings, bool withWizardButtons);

    void Fill();
    // The choices and the azimuth text; a text that is not a number (such
    // as "Not Set") leaves the azimuth offset as it is.
    void Store();

    QLabel* DescriptionLabel;
    QLineEdit* AzimuthEdit;
    TRadioGroup* AzimuthProcessSelect;
    QLineEdit* ToolFaceEdit;
    QPushButton* SetToolFaceBtn = nullptr;
    QLineEdit* InclinEdit;
    QPushButton* SetInclinBtn = nullptr;
    TRadioGroup* InclinProcessSelect;

private:
    TOffsetSettings& settings_;
};
