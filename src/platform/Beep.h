#pragma once
// The short tone the program gives when a station arrives. Core code calls
// Beep; the user interface installs what makes the sound, and without it the
// call does nothing (tests install a counter).
#include <functional>

namespace qvp {

using TBeepHook = std::function<void(int frequencyHz, int durationMs)>;

// Any thread; an empty hook silences the beep again.
void SetBeepHook(TBeepHook hook);
// Runs the installed hook on the calling thread.
void Beep(int frequencyHz, int durationMs);

}  // namespace qvp
