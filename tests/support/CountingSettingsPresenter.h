#pragma once
// The settings dialogs for tests of the presenters that open them: counts
// how often the settings were asked for, shows nothing. `Operator`, when
// set, plays the operator at the dialog: its result is Save (true) or Cancel.
#include <functional>

#include "core/MainServices/ISettingsPresenter.h"

class TCountingSettingsPresenter : public ISettingsPresenter {
public:
    bool ShowSettings() override
    {
        ++Shown;
        return Operator ? Operator() : false;
    }
    int Shown = 0;
    std::function<bool()> Operator;
};
