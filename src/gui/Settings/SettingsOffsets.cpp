/*
 * Builds the offsets dialog around one panel and turns the way it is closed into a result code.
 * FormShow has the panel fill itself; Done and the two wizard buttons all pass through
 * StoreAndClose and differ only in the code they leave, while Cancel stores nothing.
 */
#include "gui/Settings/SettingsOffsets.h"

#include <QVBoxLayout>

#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/OffsetsPanel.h"
#include "gui/Settings/SettingsWidgets.h"

TSettingsOffsets::TSettingsOffsets(QWidget* owner, TOffsetSettings& settings)
    : TSettingsForm(owner, "SettingsOffsets", QStringLiteral("Offsets"))
{
    OffsetsLabel = new QLabel(QStringLiteral("Offsets"), this);
    OffsetsLabel->setObjectName(QStringLiteral("OffsetsLabel"));
    OffsetsLabel->setFont(UiFontPx(16));
    OffsetsLabel->setAlignment(Qt::AlignCenter);
    FormLayout->addWidget(OffsetsLabel);
    Offsets = new TOffsetsPanel(this, settings, true);
    FormLayout->addWidget(Offsets, 1);
    DoneBtn = SettingsButton("DoneBtn", QStringLiteral("Done"), this, [this] { DoneBtnClick(); });
    CancelBtn = SettingsButton("CancelBtn", QStringLiteral("Cancel"), this, [this] { CancelBtnClick(); });
    FormLayout->addWidget(SettingsButtonRow(this, {DoneBtn, CancelBtn}));
    // These two buttons belong to the panel, but their clicks are handled here because they also
    // close the dialog.
    connect(Offsets->SetToolFaceBtn, &QPushButton::clicked, this, [this] { SetToolFaceBtnClick(); });
    connect(Offsets->SetInclinBtn, &QPushButton::clicked, this, [this] { SetInclinBtnClick(); });
    FixSize(ClientWidth, ClientHeight);
}

void TSettingsOffsets::FormShow() { Offsets->Fill(); }

void TSettingsOffsets::StoreAndClose(EResult code)
{
    // The panel stores before accept, so the typed values are already in place when the opener
    // acts on the code.
    Offsets->Store();
    resultCode_ = code;
    accept();
}

void TSettingsOffsets::DoneBtnClick() { StoreAndClose(Done); }
void TSettingsOffsets::SetToolFaceBtnClick() { StoreAndClose(ToolFaceWizard); }
void TSettingsOffsets::SetInclinBtnClick() { StoreAndClose(InclinationWizard); }

void TSettingsOffsets::CancelBtnClick()
{
    resultCode_ = Cancelled;
    reject();
}
