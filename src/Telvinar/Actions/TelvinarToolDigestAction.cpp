#include "Telvinar/Actions/TelvinarToolDigestAction.h"

#include "Telvinar/presenters/ToolDetails.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionStateRestorer.h"
#include "core/Packets/DigestHeaderPacket.h"
#include "core/ViewFramework/ProgressView.h"

namespace Telvinar {

TToolDigestAction::TToolDigestAction(std::shared_ptr<ICommunicator> communicator, TProgressView& progressView,
                                     TToolDetails& details)
    : ICommAction(std::move(communicator), progressView), Details(details)
{
}

bool TToolDigestAction::GetDigest()
{
    Progress().Start("Getting tool digest.");
    // The framing flags come back (and logging resumes) however this ends.
    TConnectionStateRestorer restorer(Comm());
    Comm().EnablePrefixedCommands();
    Comm().EnableOnesComplement();
    TDigestHeaderPacket digest;
    if (!digest.Request(Comm(), Tries)) {
        Progress().Finish("Could not get tool digest.");
        Details.SetActive(false);
        return false;
    }
    Progress().Finish("Got tool digest.");
    Details.SetActive(true);
    Details.SetSerialNumber(digest.GetSerialNumber());
    Details.SetFirmware(digest.GetFirmwareVersionText());
    Details.SetHardware(digest.GetHardwareVersionText());
    return true;
}

}  // namespace Telvinar
