/*
 * Gives a test its own log, stopped before it is read back.
 */
#include "tests/support/CapturedLog.h"

TCapturedLog::TCapturedLog() { log_.Open(dir_ / "captured.txt"); }

std::string TCapturedLog::Text()
{
    log_.Stop();
    return ReadFileBytes(log_.GetFileName());
}
