/*
 * Keeps references only, so the settings, tool, link and logs must outlive the operation. Stop
 * does not wait for the worker; it just sets the link's flag.
 */
#include "core/LongProgress/ToolOperation.h"

#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"

TToolOperation::TToolOperation(TSettingsManager& settings, TQVTool& tool, ICommunicator& communicator,
                               TLogFile& softwareLog, TLogFile& packetsLog)
    : TLongProgress(softwareLog), Comm(communicator), Software(softwareLog), Packets(packetsLog),
      SettingsManager(settings), QVTool(tool)
{
}

void TToolOperation::Stop() { Comm.ConnectionState().SetOverrideCancel(true); }
