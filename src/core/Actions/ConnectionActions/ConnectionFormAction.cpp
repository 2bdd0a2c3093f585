/*
 * Passes the connection command on to the manager with the stored number of tries and returns its
 * result unchanged. A clone carries the same retry count and refers to the same manager, which
 * must therefore outlive it.
 */
#include "core/Actions/ConnectionActions/ConnectionFormAction.h"

#include "core/QVCommunicators/ConnectionManager.h"

TConnectionFormAction::TConnectionFormAction(TConnectionManager& manager, TQVTool* tool, int retries,
                                             TProgressView* progressView)
    : IQVToolCommAction(&manager.GetCommunicator(), progressView, tool), Manager(manager), Retries(retries)
{
}

TConnectionFormAction::TConnectionFormAction(const TConnectionFormAction& other) = default;

TConnectionFormAction::~TConnectionFormAction() = default;

bool TConnectionFormAction::CanExecute(TQVTool*, TProgressView*) { return true; }

ICommAction* TConnectionFormAction::Clone() const { return new TConnectionFormAction(*this); }

bool TConnectionFormAction::Execute() { return Manager.RunConnectionCommand(Retries); }
