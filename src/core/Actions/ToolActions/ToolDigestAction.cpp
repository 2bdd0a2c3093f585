/*
 * Requests the digest packet from the tool and stores it in the tool object. Execute runs
 * GetDigest with the action's number of tries and turns its result into the finish line; a direct
 * caller of GetDigest gets the start line only and must finish the progress view itself.
 */
#include "core/Actions/ToolActions/ToolDigestAction.h"

#include "core/Logging/LogFile.h"
#include "core/Logging/LogManager.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/Tool/QVTool.h"
#include "core/ViewFramework/ProgressView.h"

TToolDigestAction::TToolDigestAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : ICommAction(communicator, progressView, tool)
{
}

TToolDigestAction::TToolDigestAction(const TToolDigestAction& other) = default;

TToolDigestAction::~TToolDigestAction() = default;

ICommAction* TToolDigestAction::Clone() const { return new TToolDigestAction(*this); }

bool TToolDigestAction::CanExecute(TQVTool* tool, TProgressView* progressView)
{
    // Only a running measurement refuses; a tool that is not idle but not measuring may still be
    // asked.
    if (!tool || !tool->IsMeasuring()) return true;
    if (progressView) progressView->Finish("Tool digest not available during a measurement.");
    return false;
}

bool TToolDigestAction::Execute()
{
    if (!Communicator() || !ProgressView() || !Tool()) return false;
    const bool received = GetDigest(*Communicator(), *Tool(), *ProgressView(), SoftwareLog(), Tries);
    ProgressView()->Finish(received ? "Tool digest updated." : "Could not get tool digest.");
    return received;
}

bool TToolDigestAction::GetDigest(ICommunicator& communicator, TQVTool& tool, TProgressView& progressView,
                                  TLogFile& log, int tries)
{
    progressView.Start("Getting tool digest update.");
    log.Info("Getting Tool Digest", LogSource, __LINE__);
    TDigestHeaderPacket digest(log, TLogManager::Instance().PacketsLog());
    if (!digest.Request(communicator, tries)) {
        log.Error("Tool Digest Not Received", LogSource, __LINE__);
        return false;
    }
    // Reached only after a successful request, so a failed one does not replace the digest the
    // tool object already holds.
    tool.SetDigest(digest);
    return true;
}
