/*
 * Requests the system information packet from the tool and stores it in the tool object. Execute
 * only checks its objects and passes on the number of tries; GetSystemInfo does the rest,
 * including the finish line for success and failure, so it can be called alone with the same
 * messages.
 */
#include "core/Actions/ToolActions/ToolSystemInfoAction.h"

#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/Packets/SystemInfoPacket.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

TToolSystemInfoAction::TToolSystemInfoAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolSystemInfoAction::TToolSystemInfoAction(const TToolSystemInfoAction& other) = default;

TToolSystemInfoAction::~TToolSystemInfoAction() = default;

ICommAction* TToolSystemInfoAction::Clone() const { return new TToolSystemInfoAction(*this); }

bool TToolSystemInfoAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // Only a measurement refuses; being busy in another way does not.
    if (!tool || !tool->IsMeasuring()) return true;
    if (progressView) progressView->Finish("Can't update system info during a measurement.");
    return false;
}

bool TToolSystemInfoAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    // No finish line is written here, as GetSystemInfo has already done so.
    return GetSystemInfo(*Communicator(), *Tool(), *ProgressView(), SoftwareLog(), Tries);
}

bool TToolSystemInfoAction::GetSystemInfo(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView,
                                          TLogFile& log, int tries)
{
    progressView.Start("Getting tool system info update.");
    log.Info("Getting Tool System Info", LogSource, __LINE__);
    TSystemInfoPacket info(log, TLogManager::Instance().PacketsLog());
    if (!info.Request(communicator, tries)) {
        log.Error("System Info Not Received", LogSource, __LINE__);
        progressView.Finish("Could not update tool info.");
        return false;
    }
    // Comes after the check of the request, so a failed one does not replace the values stored
    // earlier.
    tool.SetSystemInfo(info);
    progressView.Finish("Tool system information updated.");
    log.Info("Tool System Info Updated", LogSource, __LINE__);
    return true;
}
