/*
 * Shows the attenuation dialog, reports each setting it sent and then reads the modems' status.
 * The settings sent are taken from the connections object, once before the dialog to drop old ones
 * and once after it. The result is false when the dialog could not be shown or the status read
 * failed.
 */
#include "Telvinar/Actions/ShowAttenuationAction.h"

#include "Telvinar/Commander/TelvinarModemCommander.h"
#include "Telvinar/Connection/Connections.h"
#include "Telvinar/Connection/UtilityDialogs.h"
#include "core/ViewFramework/ProgressView.h"

namespace Telvinar {

TShowAttenuationAction::TShowAttenuationAction(TConnections& connections, TProgressView& progressView)
    : TShowDialogAction(connections, progressView, &TUtilityDialogs::ShowAttenuation)
{
}

bool TShowAttenuationAction::Execute()
{
    Progress().Start("Opening attenuation settings.");
    // Only what this dialog sends counts.
    (void)Links().TakeAttenuationsSent();
    if (!ShowDialog()) {
        Progress().Finish("Could not open attenuation settings.");
        return false;
    }
    const auto sent = Links().TakeAttenuationsSent();
    // Closing the dialog without sending anything counts as success and skips the status read.
    if (sent.empty()) {
        Progress().Finish("Attenuation not changed.");
        return true;
    }
    for (const auto& setting : sent) Progress().Progress(50, SentText(setting.Uphole, setting.Code));
    Progress().Marquee("Updating status to verify.");
    // The link the dialog sent on.
    if (!GetModemStatus(*Links().GetCommunicator(), Progress())) return false;
    Progress().Finish("Modem status updated.");
    return true;
}

std::string TShowAttenuationAction::SentText(bool uphole, const std::string& code)
{
    // Code "A" reads as automatic and "M2" as manual, level 2; a lone "M" or another code is
    // quoted unchanged.
    const std::string modem = uphole ? "UH" : "DH";
    if (code == "A") return modem + " attenuation set to automatic.";
    if (code.size() > 1 && code[0] == 'M') return modem + " attenuation set to manual, level " + code.substr(1) + ".";
    return modem + " attenuation setting " + code + " sent.";
}

}  // namespace Telvinar
