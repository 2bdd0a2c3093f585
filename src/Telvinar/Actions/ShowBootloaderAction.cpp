#include "Actions/ShowBootloaderAction.h"

#include "Connection/Connections.h"
#include "Connection/UtilityDialogs.h"
#include "platform/UiServices.h"

namespace Telvinar {

TShowBootloaderAction::TShowBootloaderAction(TConnections& connections, TProgressView& progressView)
    : ICommAction(connections.GetCommunicator(), progressView), Connections(connections)
{
}

bool TShowBootloaderAction::ShowDialog()
{
    bool shown = false;
    const bool ran = qvp::RunOnUiThread([&] { shown = TUtilityDialogs::ShowBootloader(Connections); });
    return ran && shown;
}

}  // namespace Telvinar
