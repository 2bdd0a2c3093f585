#pragma once
// The uphole and downhole wireline modems, placed between the host link and
// the simulated tool. They pass the host's bytes to the tool and the tool's
// bytes to the host, and take the escape "+++" followed by one command letter
// (after at least the guard time of silence) for themselves:
//   'S' status listings of both modems   'Z' sleep      'R' wake
//   'O' / 'o' tool power on / off         'G' / 'g' tool power 26.5 V / 12 V
//   'P' / 'p' ping ("*PING*" / "*ping*")  'L' the uphole modem's log
//   'A' / 'a' attenuation, followed by the code "A" or "M<digit>"
//   'B' the uphole bootloader: its ready text, then receive mode (below)
// In receive mode every host byte belongs to the bootloader: the first LF
// gives the line length L, each L bytes are one line answered "*0*", and a
// line "CRC:xxxxxxxx" CR LF ends the image; its value is checked against the
// CRC of the lines received, and the replies after the CRC line follow.
// A status listing is a series of lines "*KEY<TAB>VALUE[ unit]*" separated by
// CR LF; uphole keys are upper case, downhole keys lower case.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/sim/lib/SimCrc.h"
#include "tests/sim/lib/SimOutput.h"
#include "tests/sim/lib/SimTool.h"

namespace qvsim {

// The lines of one listing, without their framing asterisks.
std::vector<std::string> UpholeListing(double firmware, std::int64_t uptime, const std::string& lineState = "LIVE");
std::vector<std::string> DownholeListing(double firmware, std::int64_t uptime, bool toolPowered, bool lowLevel);
// The listing on the wire: "*line*" separated by CR LF.
std::string ListingText(const std::vector<std::string>& lines);

// The log sent for 'L': a header holding the modem's seconds counter, and
// lines "*" + the seconds as six digits + " " + text + "*", each ended by
// CR LF. The last entry's text should hold "End of Communication Log".
std::string LogHeaderLine(const std::string& counterText);
std::string LogEntryLine(std::int64_t seconds, const std::string& text);

class TSimModems : public ISimEndpoint {
public:
    explicit TSimModems(TSimTool& tool);

    void Feed(const std::uint8_t* bytes, std::size_t count) override;
    void FeedAt(const std::uint8_t* bytes, std::size_t count, std::uint64_t writtenMs) override;
    void Poll() override;
    std::optional<std::uint64_t> NextEventMs() override;
    TSimOutput& Output() override { return tool_.Output(); }

    // Firmware of each modem; it decides how a listing ends (up to 1.005 with
    // the serial-number line, from 1.008 with "+" or "-", between them with no
    // end line at all).
    void SetFirmware(double uphole, double downhole);
    void SetLineState(const std::string& state);
    // Explicit listings in place of the generated ones (empty: generated).
    void SetListings(const std::vector<std::string>& uphole, const std::vector<std::string>& downhole);
    // A first-revision modem: a "Rev 1.0" line, then six '*' (uphole) or three
    // line feeds (downhole).
    void SetRev1(bool uphole, bool downhole);
    void SetGuardMs(std::uint64_t ms);           // silence needed before "+++" (2500)
    void SetListingPauseMs(std::uint64_t ms);    // pause between the two listings
    void SetTruncatedListing(int lines);         // only this many uphole lines, then nothing (0: off)
    void SetSleepReply(const std::string& reply);  // answer to 'Z' ("**"; "?*" also valid)
    void SetSilent(bool silent);                 // the modems never answer, nothing passes
    void RestartDownhole();                      // its uptime counter starts again from 0
    // Fixed uptime counters (they no longer advance), for byte-exact listings.
    void FreezeUptimes(std::int64_t uphole, std::int64_t downhole);

    // Replies to 'P' and 'p' as sent (empty: silence; "I": not live).
    void SetPingReplies(const std::string& uphole, const std::string& downhole);
    // The bytes sent for 'L' (empty: silence).
    void SetLogText(const std::string& text);
    void SetHardware(double uphole, double downhole);
    // The attenuation the listings report, as listed ("A 5", "M 2").
    void SetAttenuation(const std::string& uphole, const std::string& downhole);
    // Bytes sent ahead of every reply to the host.
    void SetNoise(const std::string& noise);
    // Bytes the modems send of their own accord, asked or not (line noise,
    // a late reply), at once.
    void SendUnsolicited(const std::string& bytes);
    // The attenuation codes taken, as "A:M2" / "a:A".
    std::vector<std::string> AttenuationCodes() const;
    // Every host byte with the clock time it arrived.
    struct THostByte {
        std::uint64_t ms;
        std::uint8_t byte;
    };
    std::vector<THostByte> HostBytes() const;
    // Escapes that came without the guard's silence before them.
    int GuardFaults() const;

    // The answer to 'B' ("" silence); receive mode starts only after the
    // ready text "*Bootloader: Ready to receive .gbl file*".
    void SetBootloaderReply(const std::string& reply);
    // The answer to line k (from 1) in place of "*0*" ("" silence).
    void SetLineReply(int line, const std::string& reply);
    // The replies after the CRC line, in order; "{OK}" becomes "*File is OK*"
    // when the CRC matched and "*File is corrupt*" when not.
    void SetAfterCrcReplies(const std::vector<std::string>& replies);
    void SetCrcModel(const TSimCrc32Model& model);
    static std::vector<std::string> DefaultAfterCrcReplies();
    int ReceivedLines() const;
    // After the programming announcement each modem ignores its wake-up ping
    // ('P' / 'p') for this long from the announcement, then answers it
    // (NeverMs: never). The answers are the ping replies above.
    static constexpr std::uint64_t NeverMs = ~std::uint64_t{0};
    void SetRestartMs(std::uint64_t uphole, std::uint64_t downhole);
    // Besides, each modem leaves this many wake-up pings unanswered.
    void SetIgnoredPings(int uphole, int downhole);
    // What the listings report once the modems were programmed: the new
    // firmware and each modem's bootloader result code ("B" / "b");
    // `statusAnswered` false: 'S' is not answered after the update.
    void SetUpdateOutcome(double upholeFirmware, double downholeFirmware, int upholeCode, int downholeCode,
                          bool statusAnswered = true);
    // Listings of a pair ready for an update: serials alike in characters 4
    // to 8, firmware 2.000 (unless set otherwise) and "MOD" of `modType`.
    void SetReadyPair(const std::string& modType);
    // The uphole modem's "MOD" value (FSK unless set).
    void SetModType(const std::string& modType);
    bool Programmed() const;
    // The image lines received, in order, and the CRC line as it came.
    std::string ReceivedImage() const;
    std::string ReceivedCrcLine() const;
    bool CrcMatched() const;
    bool InReceiveMode() const;

    // ---- what can go wrong while a link is set up ----
    // 'O' makes the downhole modem restart (its uptime starts again) with
    // the power still off.
    void SetPowerOnRestartsDownhole(bool restarts);
    // 'O' is taken but the power never comes on (the listing stays OFF).
    void SetPowerOnIgnored(bool ignored);
    // The uphole modem answers, the downhole listing never comes.
    void SetDownholeSilent(bool silent);
    // The uphole modem passes the bytes both ways but never answers "+++S".
    void SetStatusIgnored(bool ignored);
    // The downhole modem's power to the tool as if switched by 'O' / 'o'.
    void SetToolPower(bool on);
    // The tool boots this long after its power came on (0: at once).
    void SetToolBootDelayMs(std::uint64_t ms);

    bool IsToolPowerOn() const;
    bool IsLowPowerLevel() const;
    bool IsAsleep() const;
    // The command letters the modems took, in order.
    std::string Commands() const;

private:
    void HostByte(std::uint8_t b, std::uint64_t now);
    void ToTool(std::uint8_t b);
    void Execute(char letter);
    void SendStatus();
    bool Awake(std::uint64_t restartMs, int& ignoredPings) const;
    void UpdateListing(std::vector<std::string>& lines, bool uphole) const;
    void Reply(const std::string& text);
    void TakeCodeByte(std::uint8_t b);
    void BootByte(std::uint8_t b);
    std::int64_t Uptime(std::uint64_t bootMs, std::int64_t base) const;

    TSimTool& tool_;
    mutable std::mutex mutex_;
    double upholeFirmware_ = 1.008;
    double downholeFirmware_ = 1.008;
    std::string lineState_ = "LIVE";
    std::vector<std::string> upholeLines_, downholeLines_;
    bool rev1Uphole_ = false, rev1Downhole_ = false;
    std::uint64_t guardMs_ = 2500;
    std::uint64_t listingPauseMs_ = 0;
    int truncated_ = 0;
    std::string sleepReply_ = "**";
    bool silent_ = false;
    bool asleep_ = false;
    bool toolPower_ = true;
    bool lowLevel_ = false;
    std::uint64_t upholeBootMs_ = 0;
    std::uint64_t downholeBootMs_ = 0;
    std::int64_t upholeUptimeBase_ = 1000;
    std::int64_t downholeUptimeBase_ = 1000;
    bool uptimesFrozen_ = false;

    std::uint64_t lastHostByteMs_ = 0;
    bool anyHostByte_ = false;
    int plusHeld_ = 0;
    bool awaitingLetter_ = false;
    std::string commands_;
    std::string upholePing_ = "*PING*";
    std::string downholePing_ = "*ping*";
    std::string logText_;
    std::string noise_;
    double upholeHardware_ = 3.0, downholeHardware_ = 3.0;
    std::string upholeAttenuation_ = "A 5", downholeAttenuation_ = "M 3";
    char codeFor_ = 0;           // 'A' / 'a' while a code is coming
    std::string code_;
    std::vector<std::string> codes_;
    std::vector<THostByte> hostBytes_;
    int unguardedPlus_ = 0;
    int guardFaults_ = 0;
    std::string bootReply_ = "*Bootloader: Ready to receive .gbl file*";
    std::map<int, std::string> lineReplies_;
    std::vector<std::string> afterCrc_ = DefaultAfterCrcReplies();
    TSimCrc32Model crcModel_;
    bool receiving_ = false;
    std::size_t lineLength_ = 0;
    std::string pending_;
    std::string image_;
    int lines_ = 0;
    bool crcMatched_ = false;
    std::string crcLine_;
    bool programmed_ = false;
    std::uint64_t programmedMs_ = 0;
    std::uint64_t upholeRestartMs_ = 0, downholeRestartMs_ = 0;
    double newUpholeFirmware_ = 2.001, newDownholeFirmware_ = 2.001;
    int upholeCode_ = 0, downholeCode_ = 0;
    bool statusAfterUpdate_ = true;
    int upholeIgnored_ = 0, downholeIgnored_ = 0;
    bool readyPair_ = false;
    std::string modType_ = "FSK";
    bool powerOnRestarts_ = false;
    bool powerOnIgnored_ = false;
    bool downholeSilent_ = false;
    bool statusIgnored_ = false;
    std::uint64_t bootDelayMs_ = 0;
    bool bootPending_ = false;
    std::uint64_t bootAtMs_ = 0;
    void PowerTool();
};

}  // namespace qvsim
