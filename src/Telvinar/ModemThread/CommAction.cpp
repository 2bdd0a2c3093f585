/*
 * Ties a command to its communicator and passes its progress lines on to the view.
 */
#include "Telvinar/ModemThread/CommAction.h"

#include "core/ViewFramework/ProgressView.h"

namespace Telvinar {

// The base is initialized first, so it takes the raw pointer before the share is moved into the
// member.
ICommAction::ICommAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView)
    : ::ICommAction(communicator.get(), &progressView, nullptr), Shared(std::move(communicator))
{
}

bool ICommAction::CanExecute(TQVTool*, TProgressView*) { return true; }

void ICommAction::StartLine(const char* text) const { Progress().Start(text); }

void ICommAction::FinishLine(const char* text) const { Progress().Finish(text); }

}  // namespace Telvinar
