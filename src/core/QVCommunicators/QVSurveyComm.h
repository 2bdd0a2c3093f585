#pragma once
// The gyro packets of a running wireline measurement: one packet read and
// turned into a raw station of the open survey, the measurement ended when
// the tool says it is complete, the packets of the last station asked for
// again when the program's clock ran out, and tool and program reset after a
// fatal error in a packet. No state of their own: the measurement lives in
// the tool record, the stations in the survey document.
//
// Receive errors are reported and answered false. What the survey document
// throws (a survey file that cannot be written) passes through to the caller.
#include <cstdint>

class ICommunicator;
class IDepthPresenter;
class IMainPresenter;
class TLogFile;
class TProgressView;
class TQVTool;
class TSettingsManager;
class TSurveyData;

namespace QVSurveyComm {
inline constexpr const char* LogSource = "QVCommunicators\\QVSurveyComm";
inline constexpr int LastStationTries = 2;
}  // namespace QVSurveyComm

// What one packet came to. A packet of a reading the survey holds already
// (its station number, time stamp, kind and flips those of a raw station:
// the same packet asked for again) is not added a second time and leaves the
// measurement and the depth as they are.
enum class EGyroPacketResult { NoStation, StationAdded, AlreadyInSurvey };

// Reads one packet. `flipThreshold`: the number of flips after which an
// intermediate packet completes the measurement.
EGyroPacketResult TakeGyroDataPacket(ICommunicator& communicator, TSurveyData& survey, IDepthPresenter& depth,
                                     TQVTool& tool, TProgressView& progress, int flipThreshold, TLogFile& log);
// True when a station was added.
bool ProcessGyroDataPacket(ICommunicator& communicator, TSurveyData& survey, IDepthPresenter& depth, TQVTool& tool,
                           TProgressView& progress, int flipThreshold, TLogFile& log);
// The same with the main presenter's objects and the measurement's flip count.
EGyroPacketResult TakeSurveyGyroPacket(ICommunicator& communicator, IMainPresenter& main);
bool ProcessSurveyGyroPacket(ICommunicator& communicator, IMainPresenter& main);

// Asks the tool for the packet of the last station, then of the one after
// it; true when one of them gave a station. A last station the survey holds
// already ends the request: there is nothing newer to ask for.
bool RequestLastGyroDataPacket(ICommunicator& communicator, TSurveyData& survey, TQVTool& tool,
                               TProgressView& progress, IDepthPresenter& depth, IMainPresenter& main,
                               TSettingsManager& settings, TLogFile& log);
bool RequestLastGyroPacket(ICommunicator& communicator, IMainPresenter& main);

// The program's side of the end of a wireline measurement: the depth steps
// on and the survey goes on without a measurement. Nothing is sent.
void EndMeasurement(TQVTool& tool, TProgressView& progress, TLogFile& log, IDepthPresenter& depth);
void EndMeasurement(IMainPresenter& main);

// Forgets survey and measurement, then brings the tool back to its ready prompt.
void ResetToolAndSoftware(ICommunicator& communicator, TQVTool& tool, TProgressView& progress);
