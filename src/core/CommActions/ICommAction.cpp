/*
 * Holds the pointers that an action works with and puts the permission check ahead of the
 * execution. Copying takes over the pointers alone, so a clone refers to the same tool, link and
 * view.
 */
#include "core/CommActions/ICommAction.h"

#include "core/Logging/LogManager.h"

ICommAction::ICommAction(ICommunicator* communicator, TProgressView* progressView, TQVTool* tool)
    : tool_(tool), softwareLog_(&TLogManager::Instance().SoftwareLog()), communicator_(communicator),
      progressView_(progressView)
{
}

ICommAction::ICommAction(const ICommAction& other) = default;

ICommAction::~ICommAction() = default;

bool ICommAction::Run()
{
    if (!CanExecute(tool_, progressView_))
        return false;
    return Execute();
}
