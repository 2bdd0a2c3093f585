#pragma once
// The settings dialogs as the other presenters open them.
class ISettingsPresenter {
public:
    virtual ~ISettingsPresenter() = default;

    // The combined settings dialog, modal, on the user-interface thread.
    virtual void ShowSettings() = 0;
};
