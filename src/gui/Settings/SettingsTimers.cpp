#include "Settings/SettingsTimers.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "QtPlatform/Fonts.h"
#include "Settings/ButtonRow.h"
#include "Settings/TimersPanel.h"

TSettingsTimers::TSettingsTimers(QWidget* owner, TTimerSettings& settings) : QDialog(owner)
{
    setObjectName(QStringLiteral("SettingsTimers"));
    setWindowTitle(QStringLiteral("Auto Timers"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(8));
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(4, 4, 4, 0);
    form->setSpacing(0);
    Timers = new TTimersPanel(this, settings);
    form->addWidget(Timers, 1);
    SaveBtn = new QPushButton(QStringLiteral("Save Settings"));
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    form->addWidget(SettingsButtonRow(this, {SaveBtn, CancelBtn}));
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    setFixedSize(sizeHint().expandedTo(QSize(ClientWidth, ClientHeight)));
}

void TSettingsTimers::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TSettingsTimers::FormShow() { Timers->Fill(); }

void TSettingsTimers::SaveBtnClick()
{
    Timers->Store();
    accept();
}

void TSettingsTimers::CancelBtnClick() { reject(); }
