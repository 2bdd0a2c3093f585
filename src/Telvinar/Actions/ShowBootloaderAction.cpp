#include "Actions/ShowBootloaderAction.h"

#include "Connection/UtilityDialogs.h"

namespace Telvinar {

TShowBootloaderAction::TShowBootloaderAction(TConnections& connections, TProgressView& progressView)
    : TShowDialogAction(connections, progressView, &TUtilityDialogs::ShowBootloader)
{
}

}  // namespace Telvinar
