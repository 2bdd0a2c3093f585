/*
 * Sends the commands a running survey accepts. Commands with parameters check their range first,
 * then go through SendWithArguments, which sends the command character and each argument as text
 * of fixed width, stopping at the first one that is not echoed. The switches and the measurement
 * start and stop are single characters whose result is that of bTxCommand.
 */
#include "core/Commands/SurveyCommands.h"

#include <fmt/format.h>

#include "core/Commands/ToolDialogue.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ConnectionStateRestorer.h"

namespace {

// The command character, then its argument texts read back as text. A
// refused command (stop raised) sends no argument: digits on their own would
// reach the tool as commands.
bool SendWithArguments(ICommunicator& communicator, std::uint8_t command, std::initializer_list<std::string> args)
{
    if (!communicator.bTxCommand(command, SurveyCommand)) return false;
    TConnectionStateRestorer restore(communicator);
    communicator.SetReadAscii();
    for (const std::string& arg : args)
        if (!SendTextWithEcho(communicator, arg)) return false;
    return true;
}

}  // namespace

bool SendFilterCode(ICommunicator& communicator, const std::string& filterCode)
{
    if (filterCode.empty()) return false;
    return SendWithArguments(communicator, 's', {filterCode});
}

bool SendBinCounts(ICommunicator& communicator, std::uint32_t bin0, std::uint32_t bin1, std::uint32_t bin2,
                   std::uint32_t optimalBin)
{
    // A failure stops the chain but does not take back the bins already sent; a bin with count 0
    // passes as success and lets the chain go on.
    return SendBinCount(communicator, 0, bin0) && SendBinCount(communicator, 1, bin1) &&
           SendBinCount(communicator, 2, bin2) && SendBinCount(communicator, 6, optimalBin);
}

bool SendBinCount(ICommunicator& communicator, std::uint8_t binIndex, std::uint32_t count)
{
    if (count == 0) return true;
    // The index goes out as one digit and the count as four, so these limits keep the widths
    // fixed: bin 6 with count 25 is sent as "6", then "0025".
    if (count > 9999 || binIndex > 9) return false;
    return SendWithArguments(communicator, 'b', {std::to_string(binIndex), fmt::format("{:04}", count)});
}

bool SendDataAcceptanceLimit(ICommunicator& communicator, std::uint32_t limit)
{
    // Unlike the counts above, a limit of 0 is sent, as "000".
    if (limit > 999) return false;
    return SendWithArguments(communicator, 'l', {fmt::format("{:03}", limit)});
}

bool SendFlipCount(ICommunicator& communicator, std::int32_t flips)
{
    if (flips > 999) return false;
    if (flips < 1) return true;
    return SendWithArguments(communicator, 'c', {fmt::format("{:03}", flips)});
}

bool SendGyroDebugPackets(ICommunicator& communicator, bool on)
{
    return communicator.bTxCommand(on ? 'd' : 'p', SurveyCommand);
}

bool SendMotionDebugPackets(ICommunicator& communicator, bool on)
{
    return communicator.bTxCommand(on ? 'D' : 'X', SurveyCommand);
}

bool StartWirelineMeasurement(ICommunicator& communicator, bool optimalFlipPlane)
{
    return communicator.bTxCommand(optimalFlipPlane ? 'n' : 'm', SurveyCommand);
}

bool StopWirelineMeasurement(ICommunicator& communicator)
{
    return communicator.bTxCommand('x', SurveyCommand);
}

bool RequestStationPacket(ICommunicator& communicator, std::int32_t station)
{
    // The input is drained before the range check, so even a refused station number discards what
    // was waiting.
    communicator.bDrainRx();
    if (station < 1 || station > 99999) return false;
    if (!communicator.bTxCommand('q', SurveyCommand)) return false;
    // The echo does not affect the result: true means that the command character was accepted.
    // Station 42 goes out as "00042".
    SendTextWithEcho(communicator, fmt::format("{:05}", station));
    return true;
}

bool RequestStationPacketWithRetries(ICommunicator& communicator, std::int32_t station, int tries)
{
    for (int i = 0; i < tries; ++i) {
        // Cancellation is looked at before each try, including the first. A station out of range
        // fails every try, and with tries at 0 nothing is sent.
        if (communicator.ConnectionState().IsOverrideCancel()) return false;
        if (RequestStationPacket(communicator, station)) return true;
    }
    return false;
}

bool StopSurvey(ICommunicator& communicator)
{
    if (!communicator.bTxCommand('!', ControlByte)) return false;
    // No restorer is used here, so the switch to ASCII reading outlasts the call.
    communicator.SetReadAscii();
    return true;
}
