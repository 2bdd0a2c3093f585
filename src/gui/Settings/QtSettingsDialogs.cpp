/*
 * Turns each settings request into one modal dialog and gathers what the caller gets back. Results
 * are read after exec returns, while the local dialog object still exists.
 */
#include "gui/Settings/QtSettingsDialogs.h"

#include "gui/Settings/ExpertSettings.h"
#include "gui/Settings/Settings.h"
#include "gui/Settings/SettingsOffsets.h"
#include "gui/Settings/SettingsSurvey.h"
#include "gui/Settings/SettingsTimers.h"

// The QPointer turns null when the owner is deleted, so a later dialog opens without a parent and
// not with a dangling one.
TQtSettingsDialogs::TQtSettingsDialogs(QWidget* owner) : owner_(owner) {}

TSettingsDialogOutcome TQtSettingsDialogs::ShowSettings(TSettingsManager& manager, int page, bool lockSurvey)
{
    TSettings dialog(owner_, manager);
    dialog.SetPageIndex(page);
    // One of the two calls is made on each showing, so the lock state never depends on the
    // dialog's own default.
    if (lockSurvey) dialog.LockSurveyControls();
    else dialog.UnlockSurveyControls();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return {dialog.ResultCode(), accepted, dialog.GetPageIndex()};
}

TSettingsDialogOutcome TQtSettingsDialogs::ShowSurveySettings(TOptionSettings& options, TSurveySettings& survey,
                                                              int page, bool lockSurvey)
{
    TSettingsSurvey dialog(owner_, options, survey);
    dialog.SetPageIndex(page);
    if (lockSurvey) dialog.LockSurveyControls();
    else dialog.UnlockSurveyControls();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The result code is a fixed 0 here; the accepted flag and the page carry the outcome.
    return {0, accepted, dialog.GetPageIndex()};
}

void TQtSettingsDialogs::ShowTimerSettings(TTimerSettings& timers)
{
    TSettingsTimers dialog(owner_, timers);
    dialog.exec();
}

std::uint16_t TQtSettingsDialogs::ShowOffsetSettings(TOffsetSettings& offsets)
{
    TSettingsOffsets dialog(owner_, offsets);
    // The value of exec is dropped because the caller gets the dialog's own result code.
    dialog.exec();
    return dialog.ResultCode();
}

TSettingsDialogOutcome TQtSettingsDialogs::ShowExpertSettings(TTestingSettings& testing, TLogFile& softwareLog,
                                                              int page)
{
    TExpertSettings dialog(owner_, testing, softwareLog);
    dialog.SetPageIndex(page);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return {dialog.ResultCode(), accepted, dialog.GetPageIndex()};
}
