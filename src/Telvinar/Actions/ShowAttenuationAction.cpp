#include "Actions/ShowAttenuationAction.h"

#include "Connection/UtilityDialogs.h"

namespace Telvinar {

TShowAttenuationAction::TShowAttenuationAction(TConnections& connections, TProgressView& progressView)
    : TShowDialogAction(connections, progressView, &TUtilityDialogs::ShowAttenuation)
{
}

}  // namespace Telvinar
