/*
 * Two steps that operations run against the tool, each leaving its result in the tool record and
 * returning false, after a failure line and a log entry, when the operation should not go on. The
 * caller passes its own log source, so entries appear under the operation's name.
 */
#include "core/LongProgress/ToolCheckSteps.h"

#include "core/Logging/LogFile.h"
#include "core/LongProgress/LongProgress.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Tool/QVTool.h"

bool ReadDigestStep(TLongProgress& window, TQVTool& tool, ICommunicator& communicator, TLogFile& log,
                    TLogFile& packetsLog, const char* source, int tries)
{
    TDigestHeaderPacket digest(log, packetsLog);
    if (!digest.Request(communicator, tries)) {
        log.Error("Could Not Get Tool Information", source, __LINE__);
        window.AddFailure("Could not communicate with tool.");
        return false;
    }
    // Stored only after a complete request, so a failed read leaves the earlier record in place.
    tool.SetDigest(digest);
    return true;
}

bool LoadCalibrationStep(TLongProgress& window, TQVTool& tool, ICommunicator& communicator, TLogFile& log,
                         const char* source, const TCalibrationStepTexts& texts)
{
    if (tool.HasCalibrationForSerial()) {
        window.AddSuccess("Calibration already active.");
        log.Verbose("Calibration Already Active", source, __LINE__);
        return true;
    }
    log.Verbose("Getting Tool Calibration", source, __LINE__);
    window.AddProgress(texts.Loading, texts.LoadingSeconds);
    tool.LoadCalibration(communicator);
    // The load's outcome is judged by asking the record the same question as before it.
    if (!tool.HasCalibrationForSerial()) {
        log.Error("Could Not Get Calibration", source, __LINE__);
        window.AddFailure("Could not load calibration.");
        return false;
    }
    window.AddSuccess(texts.Loaded);
    log.Info("Calibration Loaded Successfully", source, __LINE__);
    return true;
}
