#pragma once
// The uphole modem's line state as the status displays show it.
#include <string>

class TModemState;

// "LIVE", "OPEN", ... ; "UNKNOWN" for a code outside the table.
std::string LineStatusText(TModemState& modemState);
