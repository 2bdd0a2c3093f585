#include "Actions/ShowAttenuationAction.h"

#include "Connection/Connections.h"
#include "Connection/UtilityDialogs.h"
#include "platform/UiServices.h"

namespace Telvinar {

TShowAttenuationAction::TShowAttenuationAction(TConnections& connections, TProgressView& progressView)
    : ICommAction(connections.GetCommunicator(), progressView), Connections(connections)
{
}

bool TShowAttenuationAction::ShowDialog()
{
    bool shown = false;
    const bool ran = qvp::RunOnUiThread([&] { shown = TUtilityDialogs::ShowAttenuation(Connections); });
    return ran && shown;
}

}  // namespace Telvinar
