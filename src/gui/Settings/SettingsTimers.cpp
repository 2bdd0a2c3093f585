/*
 * Shows the auto-timer panel above a Save and Cancel row. The panel is filled at each showing and
 * asked to store only by Save, so Cancel simply closes.
 */
#include "gui/Settings/SettingsTimers.h"

#include <QVBoxLayout>

#include "gui/QtPlatform/Fonts.h"
#include "gui/Settings/SettingsWidgets.h"
#include "gui/Settings/TimersPanel.h"

TSettingsTimers::TSettingsTimers(QWidget* owner, TTimerSettings& settings)
    : TSettingsForm(owner, "SettingsTimers", QStringLiteral("Auto Timers"))
{
    // No bottom margin is needed, as the button row has a margin of 4 of its own.
    FormLayout->setContentsMargins(4, 4, 4, 0);
    Timers = new TTimersPanel(this, settings);
    FormLayout->addWidget(Timers, 1);
    SaveBtn = SettingsButton("SaveBtn", QStringLiteral("Save Settings"), this, [this] { SaveBtnClick(); });
    CancelBtn = SettingsButton("CancelBtn", QStringLiteral("Cancel"), this, [this] { CancelBtnClick(); });
    FormLayout->addWidget(SettingsButtonRow(this, {SaveBtn, CancelBtn}));
    FixSize(ClientWidth, ClientHeight);
}

void TSettingsTimers::FormShow() { Timers->Fill(); }

void TSettingsTimers::SaveBtnClick()
{
    Timers->Store();
    accept();
}

void TSettingsTimers::CancelBtnClick() { reject(); }
