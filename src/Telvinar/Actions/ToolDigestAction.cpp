/*
 * Asks the tool for its digest header and copies the serial number and version texts into the tool
 * details. The active flag there follows the outcome of the request.
 */
#include "Actions/ToolDigestAction.h"

#include "Connections/Communicator.h"
#include "Connections/ConnectionStateRestorer.h"
#include "Packets/DigestHeaderPacket.h"
#include "ViewFramework/ProgressView.h"
#include "presenters/ToolDetails.h"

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
    // Switched on after the restorer is made, so that it can bring back the earlier flags, and
    // before the request that uses them.
    Comm().EnablePrefixedCommands();
    Comm().EnableOnesComplement();
    TDigestHeaderPacket digest;
    if (!digest.Request(Comm(), Tries)) {
        Progress().Finish("Could not get tool digest.");
        // Serial number and versions are written only after a successful request.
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
