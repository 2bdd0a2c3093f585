#pragma once
// The settings dialogs as their presenter opens them. Each call creates its
// dialog, shows it modally and frees it; it runs on the user-interface
// thread (the presenter makes the synchronised call).
#include <cstdint>

class TLogFile;
class TOffsetSettings;
class TOptionSettings;
class TSettingsManager;
class TSurveySettings;
class TTestingSettings;
class TTimerSettings;

// How a dialog closed: its result code, whether it was accepted (modal
// result OK) and the page open when it closed.
struct TSettingsDialogOutcome {
    std::uint16_t Code = 0;
    bool Accepted = false;
    int Page = 0;
};

class ISettingsDialogs {
public:
    virtual ~ISettingsDialogs() = default;

    // `page` is the page to open (ignored when out of range); `lockSurvey`
    // locks the controls that a running survey must keep.
    virtual TSettingsDialogOutcome ShowSettings(TSettingsManager& manager, int page, bool lockSurvey) = 0;
    virtual TSettingsDialogOutcome ShowSurveySettings(TOptionSettings& options, TSurveySettings& survey, int page,
                                                      bool lockSurvey) = 0;
    virtual void ShowTimerSettings(TTimerSettings& timers) = 0;
    // The result code of the offsets dialog.
    virtual std::uint16_t ShowOffsetSettings(TOffsetSettings& offsets) = 0;
    virtual TSettingsDialogOutcome ShowExpertSettings(TTestingSettings& testing, TLogFile& softwareLog, int page) = 0;
};
