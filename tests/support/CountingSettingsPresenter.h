#pragma once
// The settings dialogs for tests of the presenters that open them: counts
// how often the settings were asked for, shows nothing.
#include "core/MainServices/ISettingsPresenter.h"

class TCountingSettingsPresenter : public ISettingsPresenter {
public:
    bool ShowSettings() override
    {
        ++Shown;
        return false;
    }
    int Shown = 0;
};
