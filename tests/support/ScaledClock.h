#pragma once
// Runs the program's steady clock `scale` real seconds per clock second for
// the life of the object, so protocol time-outs pass quickly over a real
// pseudo-terminal without changing their constants.
#include "platform/Clock.h"

class TScaledClock {
public:
    explicit TScaledClock(double scale) { qvp::SteadyClock().SetScale(scale); }
    ~TScaledClock() { qvp::SteadyClock().SetScale(1.0); }
    TScaledClock(const TScaledClock&) = delete;
    TScaledClock& operator=(const TScaledClock&) = delete;
};
