#pragma once
// Waiting for what another thread or process does, when it offers nothing
// to wait on: `condition` is checked every millisecond. Real time is only a
// safety net for what never happens (false after 90 s), never the oracle.
#include <functional>

bool WaitUntil(const std::function<bool()>& condition);
