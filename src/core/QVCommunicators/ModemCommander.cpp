/*
 * Carries out modem commands while reporting to the progress view. Two of the functions only
 * forward to the modem communicator. The power change works in two stages, first on or off and
 * then the voltage level, and judges both from what the modem object already holds.
 */
#include "core/QVCommunicators/ModemCommander.h"

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/ViewFramework/ProgressView.h"

bool GetModemStatus(ICommunicator& communicator, TProgressView& progress)
{
    return TModemCommunicator::bReadStatus(communicator, progress);
}

bool ResetModem(ICommunicator& communicator, TProgressView& progress)
{
    return TModemCommunicator::bResetModem(communicator, progress);
}

bool UpdateModemPower(ICommunicator& communicator, bool powerOn, bool lowLevel, TProgressView& progress)
{
    TModemCommunicator& modem = communicator.ConnectionState().ModemCommunicator();
    progress.Start("Validating modem power settings.");
    // Taken before any command goes out, so the level compared further down is the one held on
    // entry.
    const bool reportedLow = modem.IsToolPowerLowLevel();
    if (powerOn == modem.IsToolPowerOn()) {
        progress.Finish("Modem power setting correct.");
    } else {
        progress.Progress(50, powerOn ? "Turning on power to tool." : "Turning off power to tool.");
        const bool sent = powerOn ? modem.bToolPowerOn(communicator) : modem.bToolPowerOff(communicator);
        if (!sent) return false;
        progress.Countdown(ModemCommander::PowerSettleSeconds, "Waiting for power setting to update.");
        progress.Finish("Modem power to tool updated.");
    }
    // The level counts only when power is wanted on. With powerOn and lowLevel true and
    // reportedLow false, the 12 V command goes out; with powerOn false this stage is skipped.
    if (powerOn && lowLevel != reportedLow) {
        progress.Finish("Updating power level to tool.");
        const bool switched = lowLevel ? modem.bToolPower12V(communicator) : modem.bToolPower26V(communicator);
        progress.Finish(switched ? "Power settings updated." : "Unable to switch tool power level.");
        return switched;
    }
    progress.Finish("Power settings updated.");
    return true;
}
