#pragma once
// The dialogue with the two wireline modems in the tool's byte stream: an
// escape "+++" after 2.5 s of silence, then one command letter, both without
// ones' complement or prefix; the modems answer with '*' and with status
// listings of asterisk-framed lines. Also the start of the modem diagnostic
// utility, which takes the link over.
#include <string>

#include "Lintrel/ModemState.h"

class ICommunicator;
class TActiveConnection;
class TProgressView;

class TModemCommunicator : public TModemState {
public:
    // The utility's file name, beside the running program.
    static constexpr const char* UtilityFileName = "Telvinar";
    static constexpr std::uint64_t CommandGuardMs = 2500;
    static constexpr std::uint64_t GuardPollMs = 20;
    static constexpr std::uint32_t FirstReplyMs = 3000;
    static constexpr std::size_t StatusLineBufferSize = 30;
    // A listing with more lines than this is complete.
    static constexpr int MinimumListingLines = 4;

    TModemCommunicator() = default;

    // ---- on the current link, whatever its modem state ----
    static bool bSendCommand(ICommunicator& comm, std::uint8_t letter);
    static bool bReadStatus(ICommunicator& comm, TProgressView& progress);
    static bool bResetModem(ICommunicator& comm, TProgressView& progress);
    // Sleep and wake without progress; true when the modem answered the wake.
    static bool bResetModemQuietly(ICommunicator& comm);
    // Hands the link over to the utility in `folder` and starts it; when it
    // cannot be started the link is opened again.
    static bool bStartModemUtility(const std::string& folder, TActiveConnection& active);

    // ---- the steps, on the modem communicator of the link's state ----
    bool bSendStatusCommand(ICommunicator& comm);
    bool bReadUpholeStatus(ICommunicator& comm);
    bool bReadDownholeStatus(ICommunicator& comm);
    // The lines of one listing whose first '*' has been read; throws ERev1Modem.
    int iReadStatusLines(ICommunicator& comm);
    // True when sent and, where the reply is read (read-ASCII), acknowledged.
    bool bToolPowerOn(ICommunicator& comm);
    bool bToolPowerOff(ICommunicator& comm);
    bool bToolPower26V(ICommunicator& comm);
    bool bToolPower12V(ICommunicator& comm);

private:
    // Waits for `byte` `times` times, one unit each.
    static bool bWaitRepeatedly(ICommunicator& comm, std::uint8_t byte, int times);
};
