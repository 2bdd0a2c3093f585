/*
 * Asks the tool for its digest header and puts the outcome in the tool details and on the progress
 * view. The work is in a free function, so code without a TToolDigestAction can use it; GetDigest
 * calls it with the class's own number of tries.
 */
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

bool CheckToolDigest(ICommunicator& comm, TProgressView& progress, TToolDetails& details, int tries)
{
    progress.Start("Getting tool digest.");
    // The framing flags come back (and logging resumes) however this ends.
    TConnectionStateRestorer restorer(comm);
    // Both flags must be set after the restorer exists and before the request goes out.
    comm.EnablePrefixedCommands();
    comm.EnableOnesComplement();
    TDigestHeaderPacket digest;
    if (!digest.Request(comm, tries)) {
        progress.Finish("Could not get tool digest.");
        // A failed check sets only the active flag here and writes no serial number or versions.
        details.SetActive(false);
        return false;
    }
    progress.Finish("Got tool digest.");
    details.SetActive(true);
    details.SetSerialNumber(digest.GetSerialNumber());
    details.SetFirmware(digest.GetFirmwareVersionText());
    details.SetHardware(digest.GetHardwareVersionText());
    return true;
}

bool TToolDigestAction::GetDigest() { return CheckToolDigest(Comm(), Progress(), Details, Tries); }

}  // namespace Telvinar
