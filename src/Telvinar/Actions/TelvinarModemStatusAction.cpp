/*
 * Sends one status command and then reads two listings in turn, the uphole modem's first and the
 * downhole modem's second. Both reads go through the modem object of the connection state.
 */
#include "Telvinar/Actions/TelvinarModemStatusAction.h"

#include "Telvinar/ModemThread/PresenterRequests.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Connections/ModemCommunicator.h"
#include "core/ViewFramework/ProgressView.h"

namespace Telvinar {

TModemStatusAction::TModemStatusAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView,
                                       IPresenterRequests& presenter)
    : ICommAction(std::move(communicator), progressView), Presenter(presenter)
{
}

bool TModemStatusAction::GetModemStatus()
{
    TModemCommunicator& modem = Comm().ConnectionState().ModemCommunicator();
    Progress().Progress(0, "Getting modem status.");
    // A failed send neither ends the method nor decides the result; that rests on the two reads
    // alone.
    if (modem.bSendStatusCommand(Comm()))
        Progress().Progress(10, "Status command sent.");
    else
        Progress().Finish("Could not send modem status command.");

    Progress().Progress(30, "Waiting for UH status.");
    const bool uphole = modem.bReadUpholeStatus(Comm());
    if (uphole)
        Progress().Progress(50, "UH status processed.");
    else
        Progress().Finish("Could not get UH status.");
    // Posted also when the uphole read failed.
    Presenter.PostRequest(ERequest::Refresh);

    Progress().Progress(75, "Waiting for DH status.");
    const bool downhole = modem.bReadDownholeStatus(Comm());
    Progress().Finish(downhole ? "DH status processed." : "Could not get DH status.");
    // Both reads have run by now, so a missing uphole listing does not skip the downhole read.
    return uphole && downhole;
}

}  // namespace Telvinar
