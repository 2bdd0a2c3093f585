/*
 * Runs the stored show function through RunOnUiThread and returns its answer to the caller.
 */
#include "Telvinar/Actions/ShowDialogAction.h"

#include "Telvinar/Connection/Connections.h"
#include "platform/UiServices.h"

namespace Telvinar {

TShowDialogAction::TShowDialogAction(TConnections& connections, TProgressView& progressView, TShow show)
    : ICommAction(connections.GetCommunicator(), progressView), Connections(connections), Show(show)
{
}

bool TShowDialogAction::ShowDialog()
{
    // Starts as false, so a function that never ran counts as not shown.
    bool shown = false;
    const bool ran = qvp::RunOnUiThread([&] { shown = Show(Connections); });
    return ran && shown;
}

}  // namespace Telvinar
