#include "Lintrel/LineStatusText.h"

#include "Lintrel/ModemState.h"

std::string LineStatusText(TModemState& modemState) { return modemState.Uphole.LineStateText(); }
