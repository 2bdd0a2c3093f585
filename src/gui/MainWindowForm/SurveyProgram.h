#pragma once
// The survey program's run, from the application object to the drained
// logs: the program's dialogs and hosts installed, the entry run
// (ProgramEntry.h), then everything taken down in order.
#include <functional>

// `started`, when given, is called once the application and its services
// exist, before the entry runs (a test program plays the operator there).
// Returns the program's exit code.
int RunSurveyProgram(int argc, char** argv, const std::function<void()>& started = {});
