#pragma once
// A log file of its own in a temporary folder, for tests that check what a
// class logs. Text() stops the writer and gives the whole file.
#include <string>

#include "core/Logging/LogFile.h"
#include "tests/support/TempDir.h"

class TCapturedLog {
public:
    TCapturedLog();
    TLogFile& Log() { return log_; }
    operator TLogFile&() { return log_; }
    // Everything written so far; the log takes no further lines afterwards.
    std::string Text();

private:
    TTempDir dir_;
    TLogFile log_;
};
