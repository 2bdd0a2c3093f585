#include "Settings/SettingsOffsets.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "QtPlatform/Fonts.h"
#include "Settings/ButtonRow.h"
#include "Settings/OffsetsPanel.h"

TSettingsOffsets::TSettingsOffsets(QWidget* owner, TOffsetSettings& settings) : QDialog(owner)
{
    setObjectName(QStringLiteral("SettingsOffsets"));
    setWindowTitle(QStringLiteral("Offsets"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(8));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    OffsetsLabel = new QLabel(QStringLiteral("Offsets"), this);
    OffsetsLabel->setObjectName(QStringLiteral("OffsetsLabel"));
    OffsetsLabel->setFont(UiFontPx(16));
    OffsetsLabel->setAlignment(Qt::AlignCenter);
    form->addWidget(OffsetsLabel);
    Offsets = new TOffsetsPanel(this, settings, true);
    form->addWidget(Offsets, 1);
    DoneBtn = new QPushButton(QStringLiteral("Done"));
    DoneBtn->setObjectName(QStringLiteral("DoneBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    form->addWidget(SettingsButtonRow(this, {DoneBtn, CancelBtn}));
    connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(Offsets->SetToolFaceBtn, &QPushButton::clicked, this, [this] { SetToolFaceBtnClick(); });
    connect(Offsets->SetInclinBtn, &QPushButton::clicked, this, [this] { SetInclinBtnClick(); });
    setFixedSize(sizeHint().expandedTo(QSize(ClientWidth, ClientHeight)));
}

void TSettingsOffsets::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TSettingsOffsets::FormShow() { Offsets->Fill(); }

void TSettingsOffsets::StoreAndClose(EResult code)
{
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
