#pragma once
// Steps the long operations share when they first talk to the tool: the
// digest read into the tool record, and the tool's calibration loaded
// unless it is already the active one. Each writes its lines on the
// operation's window and its software log under the operation's source.
#include <string>

class ICommunicator;
class TLogFile;
class TLongProgress;
class TQVTool;

// What the calibration step says while it loads and once it has loaded.
struct TCalibrationStepTexts {
    std::string Loading;
    std::string Loaded;
    int LoadingSeconds = 40;
};

// The digest in `tries` tries, stored in the tool record; false (with the
// failure lines) when it did not come.
bool ReadDigestStep(TLongProgress& window, TQVTool& tool, ICommunicator& communicator, TLogFile& log,
                    TLogFile& packetsLog, const char* source, int tries);
bool LoadCalibrationStep(TLongProgress& window, TQVTool& tool, ICommunicator& communicator, TLogFile& log,
                         const char* source, const TCalibrationStepTexts& texts);
