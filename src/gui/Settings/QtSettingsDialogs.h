#pragma once
// The program's settings dialogs behind the settings presenter: each call
// makes the dialog, opens the asked page, shows it modally and frees it.
// Call on the user-interface thread.
#include <QPointer>
#include <QWidget>

#include "core/MainServices/SettingsDialogs.h"

class TQtSettingsDialogs : public ISettingsDialogs {
public:
    // The dialogs are centred on `owner` when it is given.
    explicit TQtSettingsDialogs(QWidget* owner = nullptr);

    TSettingsDialogOutcome ShowSettings(TSettingsManager& manager, int page, bool lockSurvey) override;
    TSettingsDialogOutcome ShowSurveySettings(TOptionSettings& options, TSurveySettings& survey, int page,
                                              bool lockSurvey) override;
    void ShowTimerSettings(TTimerSettings& timers) override;
    std::uint16_t ShowOffsetSettings(TOffsetSettings& offsets) override;
    TSettingsDialogOutcome ShowExpertSettings(TTestingSettings& testing, TLogFile& softwareLog, int page) override;

private:
    QPointer<QWidget> owner_;
};
