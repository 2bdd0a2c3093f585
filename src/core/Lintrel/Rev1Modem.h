#pragma once
// A modem of the first hardware revision answered; the message is its line.
#include "core/Lintrel/ModemException.h"

class ERev1Modem : public EModemException {
public:
    explicit ERev1Modem(const std::string& line) : EModemException(line) {}
};
