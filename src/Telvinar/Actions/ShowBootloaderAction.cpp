/*
 * Binds the modal dialog command to TUtilityDialogs::ShowBootloader; showing the window and the
 * result come from TShowDialogAction.
 */
#include "Telvinar/Actions/ShowBootloaderAction.h"

#include "Telvinar/Connection/UtilityDialogs.h"

namespace Telvinar {

TShowBootloaderAction::TShowBootloaderAction(TConnections& connections, TProgressView& progressView)
    : TShowDialogAction(connections, progressView, &TUtilityDialogs::ShowBootloader)
{
}

}  // namespace Telvinar
