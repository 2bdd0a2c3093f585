/*
 * Forwards to the uphole record without taking the state's own lock.
 */
#include "core/Lintrel/LineStatusText.h"

#include "core/Lintrel/ModemState.h"

std::string LineStatusText(TModemState& modemState) { return modemState.Uphole.LineStateText(); }
