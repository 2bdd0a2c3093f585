#pragma once
// The dialogue with the two wireline modems in the tool's byte stream: an
// escape "+++" after 2.5 s of silence, then one command letter, both without
// ones' complement or prefix; the modems answer with '*' and with status
// listings of asterisk-framed lines. Also the start of the modem diagnostic
// utility, which takes the link over.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Lintrel/ModemState.h"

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

    // ---- the modem utility's own commands ----
    // A reply "...*": bytes before the opening '*' are dropped, the closing
    // '*' is kept; 1000 bytes at most. False (text untouched) when no whole
    // reply arrived within `ms` for each of the two waits.
    static constexpr std::size_t ReplyBufferSize = 1000;
    static constexpr std::size_t LogLineBufferSize = 500;
    static bool ReadResponse(ICommunicator& comm, std::string& text, std::uint32_t ms);
    static bool ReadResponse(ICommunicator& comm, std::string& text);
    // True when the modem answered its ping; an answer 'I' (not live) and
    // silence are false.
    static bool PingModem(TModemState& state, ICommunicator& comm, bool uphole);
    static bool PingUH(TModemState& state, ICommunicator& comm) { return PingModem(state, comm, true); }
    static bool PingDH(TModemState& state, ICommunicator& comm) { return PingModem(state, comm, false); }
    // Fetches the modem's communication log into `path` (lines end CR LF).
    // A log cut short keeps what arrived in the file and gives false; a modem
    // that does not answer leaves no file (an existing one as it was). With a
    // progress view the wait for the answer counts down a second at a time.
    // It is written through the replacing write: a survey's file is refused.
    static bool SaveModemLog(ICommunicator& comm, const std::string& path, TProgressView* progress = nullptr);
    // The same log into `lines` (without line ends), no file written: true
    // when it came whole; a log cut short leaves what arrived in `lines`.
    static bool ReadModemLog(ICommunicator& comm, std::vector<std::string>& lines, TProgressView* progress = nullptr);
    // The lines as the log file holds them, each ending CR LF.
    static std::string ModemLogText(const std::vector<std::string>& lines);
    // The header line, after its opening '*'; `offsetSeconds` turns the
    // modem's seconds counter into local wall-clock seconds (counted from
    // 1970 without a zone).
    static bool ReadLogHeader(ICommunicator& comm, std::vector<std::string>& lines, std::int64_t& offsetSeconds);
    static std::string FormatLogTime(const std::string& line, std::int64_t offsetSeconds);
    // Sends 'A'/'a' and the setting code ("A" or "M<n>"); no reply is read.
    static bool SetAttenuation(ICommunicator& comm, const std::string& code, bool uphole);

private:
    // Waits for `byte` `times` times, one unit each.
    static bool bWaitRepeatedly(ICommunicator& comm, std::uint8_t byte, int times);
};
