#pragma once
// The modem utility's run, from the application object to the end of its
// event loop: one window over the modem thread. SIGTERM and SIGINT close the
// window the normal way, so the link is released and the survey program is
// told to take the tool back.
#include <functional>

namespace Telvinar {

class TMain;

// `shown`, when given, is called once the window is shown (a test program
// plays the operator there). Returns the event loop's exit code.
int RunProgram(int argc, char** argv, const std::function<void(TMain&)>& shown = {});

}  // namespace Telvinar
