/*
 * Makes the arrows skip the values between the permitted rest times.
 */
#include "gui/Settings/RestTimeSpinBox.h"

#include "core/Settings/MemorySettings.h"

TRestTimeSpinBox::TRestTimeSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setRange(TMemorySettings::MinRestTime, TMemorySettings::MaxRestTime);
}

int TRestTimeSpinBox::StepFrom(int position, int steps)
{
    if (steps == 0) return position;
    const int direction = steps > 0 ? 1 : -1;
    int next = position + steps;
    const auto allowed = [](int p) {
        return p < TMemorySettings::MinRestTime || p > TMemorySettings::MaxRestTime || p == 5 || p == 15 || p == 30;
    };
    while (!allowed(next)) next += direction;
    return next;
}

void TRestTimeSpinBox::stepBy(int steps) { setValue(StepFrom(value(), steps)); }
