#pragma once
// The settings dialogs as the other presenters open them.
class ISettingsPresenter {
public:
    virtual ~ISettingsPresenter() = default;

    // The combined settings dialog, modal on the user-interface thread, from
    // any thread. True when the settings were taken over (and saved).
    virtual bool ShowSettings() = 0;
};
