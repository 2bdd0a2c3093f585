#pragma once
// The wireline modems commanded over the current link, each step a progress
// line: both status listings, the uphole modem's sleep and wake, and the
// downhole modem's power to the tool. They never throw; a modem that does
// not answer leaves its line state in the modem records.
#include <cstdint>

class ICommunicator;
class TProgressView;

namespace ModemCommander {
inline constexpr std::int32_t PowerSettleSeconds = 3;
}

bool GetModemStatus(ICommunicator& communicator, TProgressView& progress);
bool ResetModem(ICommunicator& communicator, TProgressView& progress);
// Compares the wish with the power and level of the last status read (no new
// read). False, without a closing line, when the on/off command fails.
bool UpdateModemPower(ICommunicator& communicator, bool powerOn, bool lowLevel, TProgressView& progress);
