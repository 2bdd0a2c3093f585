#pragma once
// The commands the tool takes while it runs a survey: parameters with
// echoed arguments, debug switches, wireline measurements, stored stations
// and the stop of the survey. They never throw.
#include <cstdint>
#include <string>

class ICommunicator;

// False for an empty text (nothing sent); else whether it was echoed.
bool SendFilterCode(ICommunicator& communicator, const std::string& filterCode);
// Bins 0, 1, 2 and the optimal bin (index 6); stops at the first failure.
bool SendBinCounts(ICommunicator& communicator, std::uint32_t bin0, std::uint32_t bin1, std::uint32_t bin2,
                   std::uint32_t optimalBin);
// A count of 0 is not sent (true); above 9999 is refused (false).
bool SendBinCount(ICommunicator& communicator, std::uint8_t binIndex, std::uint32_t count);
bool SendDataAcceptanceLimit(ICommunicator& communicator, std::uint32_t limit);
// Fewer than 1 flip is not sent (true); above 999 is refused (false).
bool SendFlipCount(ICommunicator& communicator, std::int32_t flips);
bool SendGyroDebugPackets(ICommunicator& communicator, bool on);
bool SendMotionDebugPackets(ICommunicator& communicator, bool on);
bool StartWirelineMeasurement(ICommunicator& communicator, bool optimalFlipPlane);
bool StopWirelineMeasurement(ICommunicator& communicator);
// Asks for a stored station's gyro packet again; the packet reader finds out
// whether it came.
bool RequestStationPacket(ICommunicator& communicator, std::int32_t station);
bool RequestStationPacketWithRetries(ICommunicator& communicator, std::int32_t station, int tries);
bool StopSurvey(ICommunicator& communicator);
