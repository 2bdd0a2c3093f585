/*
 * Plays the pair of modems between host and tool. Each host byte is passed on to the tool, belongs
 * to an escape ("+++" and a letter) that Execute carries out, or is part of a firmware image in
 * receive mode. Modem replies go into the tool's own output queue, so both share one stream. Times
 * come from qvp::Clock(): host byte times for the guard, boot times for the uptimes, and a delayed
 * tool boot that Poll must be called to carry out. FeedAt holds mutex_ while the handlers run, and
 * they do not lock it themselves.
 */
#include "tests/sim/lib/SimModems.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/Clock.h"

namespace qvsim {
namespace {

std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The hardware version and attenuation a test set, in a generated listing.
void Adjust(std::vector<std::string>& lines, const std::string& hwKey, const std::string& attKey, double hardware,
            const std::string& attenuation)
{
    // The keys include their tab and must stand at the start, so "A\t" finds the attenuation line
    // alone; the line is then replaced whole.
    for (auto& line : lines) {
        if (line.rfind(hwKey, 0) == 0) line = hwKey + Fixed(hardware, 1);
        if (line.rfind(attKey, 0) == 0) line = attKey + attenuation;
    }
}

}  // namespace

std::string LogHeaderLine(const std::string& counterText)
{
    return "*Communication Log Current Time(Sec): " + counterText + " Uphole*\r\n";
}

std::string LogEntryLine(std::int64_t seconds, const std::string& text)
{
    char field[16];
    // At least six digits: 42 s is written 000042, and counts above 999999 widen the field.
    std::snprintf(field, sizeof field, "%06lld", static_cast<long long>(seconds));
    return "*" + std::string(field) + " " + text + "*\r\n";
}

std::vector<std::string> UpholeListing(double firmware, std::int64_t uptime, const std::string& lineState)
{
    std::vector<std::string> lines = {
        "SW\t" + Fixed(firmware, 3), "HW\t3.0", "T\t23.5 C", "C\t" + std::to_string(uptime) + " s", "A\tA 5",
        "Q\t12.3 %", "V\t48.0 V", "B\t0 x", "MOD\tFSK", "Line is " + lineState,
    };
    // Old firmware ends its listing with the serial number, new firmware with "+".
    lines.push_back("SN\tW12-3456");
    // The limit lies half way between 1.007 and 1.008, so the rounding of a double cannot put
    // either on the wrong side.
    if (firmware > 1.0075) lines.push_back("+");
    return lines;
}

// Lower-case keys set these lines apart from the uphole listing. On the g line an unpowered tool
// wins over the level: Invalid without power, otherwise 12.1 V at the low level and 26.4 V at the
// other.
std::vector<std::string> DownholeListing(double firmware, std::int64_t uptime, bool toolPowered, bool lowLevel)
{
    std::vector<std::string> lines = {
        "sw\t" + Fixed(firmware, 3), "hw\t3.0", "t\t25.0 C", "c\t" + std::to_string(uptime) + " s", "a\tM 3",
        "q\t8.1 %", "v\t36.0 V", "u\t30.0 V", std::string("o\t") + (toolPowered ? "ON" : "OFF"), "b\t0 x",
        std::string("g\t") + (!toolPowered ? "Invalid" : lowLevel ? "12.1 V" : "26.4 V"),
    };
    lines.push_back("sn\tW12-3457");
    if (firmware > 1.0075) lines.push_back("-");
    return lines;
}

std::string ListingText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += "*" + line + "*\r\n";
    return text;
}

TSimModems::TSimModems(TSimTool& tool) : tool_(tool)
{
    upholeBootMs_ = downholeBootMs_ = qvp::Clock().TickMs();
}

void TSimModems::Feed(const std::uint8_t* bytes, std::size_t count)
{
    FeedAt(bytes, count, qvp::Clock().TickMs());
}

void TSimModems::FeedAt(const std::uint8_t* bytes, std::size_t count, std::uint64_t writtenMs)
{
    // Held for the whole batch, so a setter called from another thread takes effect before or
    // after it, not between two bytes.
    std::lock_guard lock(mutex_);
    // Never before a byte already taken: the guard measures forward.
    const std::uint64_t at = anyHostByte_ ? std::max(writtenMs, lastHostByteMs_) : writtenMs;
    // All bytes of one call share a time, so a silence can be seen only between calls.
    for (std::size_t i = 0; i < count; ++i) HostByte(bytes[i], at);
}

void TSimModems::HostByte(std::uint8_t b, std::uint64_t now)
{
    // Worked out before the last byte's time is overwritten. FeedAt keeps now from falling behind
    // that time, so the unsigned difference cannot wrap; the very first byte counts as following a
    // silence.
    const bool quietBefore = !anyHostByte_ || now - lastHostByteMs_ >= guardMs_;
    anyHostByte_ = true;
    lastHostByteMs_ = now;
    // Recorded ahead of the silent check, so HostBytes also shows what silent modems left
    // unanswered.
    hostBytes_.push_back({now, b});
    if (silent_) return;
    // The order of these states matters: in receive mode, and while a code is being taken, a '+'
    // is data and cannot start an escape.
    if (receiving_) {
        BootByte(b);
        return;
    }
    if (codeFor_ != 0) {
        TakeCodeByte(b);
        return;
    }
    if (awaitingLetter_) {
        awaitingLetter_ = false;
        Execute(static_cast<char>(b));
        return;
    }
    // The silence is required before the first '+' alone; once one is held, the next two count
    // however soon they come. No silence is asked for between "+++" and the letter.
    if (b == '+' && (plusHeld_ > 0 || quietBefore)) {
        if (++plusHeld_ == 3) {
            plusHeld_ = 0;
            awaitingLetter_ = true;
        }
        return;
    }
    // "+++" and a letter without the silence first: the modems ignore it,
    // and the host broke the guard.
    if (b == '+') {
        // Testing for exactly 3 makes a longer unguarded run count as one fault. These '+' still
        // go on to the tool.
        if (++unguardedPlus_ == 3) ++guardFaults_;
    } else {
        unguardedPlus_ = 0;
    }
    // Not an escape after all: the held '+' belong to the tool.
    for (; plusHeld_ > 0; --plusHeld_) ToTool('+');
    // The held '+' have gone ahead, so "++x" after a silence reaches the tool in the order it was
    // written.
    ToTool(b);
}

void TSimModems::ToTool(std::uint8_t b)
{
    // Bytes for a sleeping tool are dropped, not kept for its waking.
    if (asleep_) return;
    tool_.Feed(&b, 1);
}

void TSimModems::Execute(char letter)
{
    // Logged before the switch, so letters that are ignored or unknown show up in Commands as
    // well.
    commands_.push_back(letter);
    TSimOutput& out = tool_.Output();
    switch (letter) {
    case 'S':
        if (!statusIgnored_) SendStatus();
        return;
    case 'Z':
        out.Send(sleepReply_);
        // toolPower_ keeps its value through the sleep, which is how 'R' knows whether to power
        // the tool again. An 'O' sent meanwhile just sets it.
        asleep_ = true;
        tool_.PowerOff();
        return;
    case 'R':
        // The modems wake and power the tool, which boots to its ready prompt
        // right behind the acknowledgement.
        out.Send("*");
        // Modems already awake answer 'R' with the "*" but restart neither their uptimes nor the
        // tool.
        if (asleep_) {
            asleep_ = false;
            upholeBootMs_ = downholeBootMs_ = qvp::Clock().TickMs();
            if (toolPower_) PowerTool();
        }
        return;
    case 'O':
        if (powerOnIgnored_) return;
        if (powerOnRestarts_) {
            // The load browns the downhole modem out: it restarts with the power off.
            downholeBootMs_ = qvp::Clock().TickMs();
            // Cleared along with the new boot time; otherwise the uptime would go on from the old
            // base.
            downholeUptimeBase_ = 0;
            return;
        }
        toolPower_ = true;
        // The check on IsPowered keeps a repeated 'O' from booting a running tool again.
        if (!asleep_ && !tool_.IsPowered()) PowerTool();
        return;
    case 'o':
        toolPower_ = false;
        tool_.PowerOff();
        return;
    case 'G': lowLevel_ = false; return;
    case 'g': lowLevel_ = true; return;
    case 'P':
        // Before an update the left side is true and Awake is not called, so the count of pings to
        // ignore stays whole until the modems have been programmed.
        if (!programmed_ || Awake(upholeRestartMs_, upholeIgnored_)) Reply(upholePing_);
        return;
    case 'p':
        if (!programmed_ || Awake(downholeRestartMs_, downholeIgnored_)) Reply(downholePing_);
        return;
    case 'L': Reply(logText_); return;
    case 'B':
        Reply(bootReply_);
        // Receive mode opens on this exact text alone; with another scripted reply the modems go
        // on taking escapes. The result of an earlier image stays readable until the new CRC line
        // comes.
        if (bootReply_ == "*Bootloader: Ready to receive .gbl file*") {
            receiving_ = true;
            lineLength_ = 0;
            pending_.clear();
            image_.clear();
            lines_ = 0;
        }
        return;
    case 'A':
    case 'a':
        // The code arrives in the bytes after the letter; TakeCodeByte collects them and clears
        // codeFor_ when it is complete.
        codeFor_ = letter;
        code_.clear();
        return;
    default: return;
    }
}

void TSimModems::Reply(const std::string& text)
{
    // An empty text scripts a missing answer, so the noise is held back too.
    if (text.empty()) return;
    tool_.Output().Send(noise_ + text);
}

void TSimModems::BootByte(std::uint8_t b)
{
    pending_.push_back(static_cast<char>(b));
    // Tested at each byte and ahead of the line length, because the CRC line is shorter than the
    // others: 14 bytes against 18 in an image from FirmwareImage.
    if (pending_.rfind("CRC:", 0) == 0) {
        if (b != '\n') return;
        const std::uint32_t got = static_cast<std::uint32_t>(std::strtoul(pending_.substr(4, 8).c_str(), nullptr, 16));
        // image_ holds the header and data lines with their line ends but not the CRC line, the
        // same bytes FirmwareImage takes its CRC over.
        crcMatched_ = pending_.size() >= 12 && got == Crc32Model(crcModel_, image_);
        // Receive mode ends whatever the CRC says, and the scripted replies are sent in either
        // case.
        receiving_ = false;
        crcLine_ = pending_;
        pending_.clear();
        for (const auto& reply : afterCrc_) {
            Reply(reply == "{OK}" ? (crcMatched_ ? "*File is OK*" : "*File is corrupt*") : reply);
            // The wording of the reply, not the CRC result, marks the modems as programmed. Its
            // time is what Awake measures the restarts from, so a script without this sentence
            // leaves them on their former firmware.
            if (reply.find("will be programmed now") != std::string::npos) {
                programmed_ = true;
                programmedMs_ = qvp::Clock().TickMs();
            }
        }
        return;
    }
    // The first line ends at its newline and fixes the length, CR LF included. After an 18-byte
    // header each further 18 bytes make a line, whatever they contain.
    const bool lineEnds = lineLength_ == 0 ? b == '\n' : pending_.size() == lineLength_;
    if (!lineEnds) return;
    if (lineLength_ == 0) lineLength_ = pending_.size();
    image_ += pending_;
    pending_.clear();
    ++lines_;
    const auto scripted = lineReplies_.find(lines_);
    Reply(scripted == lineReplies_.end() ? "*0*" : scripted->second);
}

std::vector<std::string> TSimModems::DefaultAfterCrcReplies()
{
    // BootByte puts its verdict on the CRC in place of "{OK}", and the last reply is the one that
    // sets programmed_.
    return {"*Bootloader: File received*", "{OK}", "*Remaining: 1000 bytes*", "*Remaining: 600 bytes*",
            "*Remaining: 0 bytes*", "*File transfer complete*", "*Match*", "*UH and DH will be programmed now*\n"};
}

void TSimModems::SetAttenuation(const std::string& uphole, const std::string& downhole)
{
    std::lock_guard l(mutex_);
    upholeAttenuation_ = uphole;
    downholeAttenuation_ = downhole;
}

void TSimModems::TakeCodeByte(std::uint8_t b)
{
    code_.push_back(static_cast<char>(b));
    if (code_[0] == 'M' && code_.size() < 2) return;  // its level follows
    // 'a' followed by "M3" shows as "M 3" in the downhole listing and is logged as "a:M3". A code
    // that starts with neither 'A' nor 'M' is logged but changes no listing.
    const std::string shown = code_ == "A" ? "A 0" : code_[0] == 'M' ? std::string("M ") + code_[1] : "";
    if (!shown.empty()) (codeFor_ == 'A' ? upholeAttenuation_ : downholeAttenuation_) = shown;
    codes_.push_back(std::string(1, codeFor_) + ":" + code_);
    codeFor_ = 0;
}

std::int64_t TSimModems::Uptime(std::uint64_t bootMs, std::int64_t base) const
{
    if (uptimesFrozen_) return base;
    // Whole seconds, cut off: 1999 ms after the boot adds 1.
    return base + static_cast<std::int64_t>((qvp::Clock().TickMs() - bootMs) / 1000);
}

// Says whether a programmed modem answers this ping, and uses up one ignored ping if it is back
// but not yet answering. Pings before the restart time do not count: with 5000 ms and 2 ignored,
// pings at 4000, 5000 and 6000 ms fail and one at 7000 ms is answered. With NeverMs it stays away
// for good.
bool TSimModems::Awake(std::uint64_t restartMs, int& ignoredPings) const
{
    if (restartMs == NeverMs || qvp::Clock().TickMs() - programmedMs_ < restartMs) return false;
    if (ignoredPings == 0) return true;
    --ignoredPings;
    return false;
}

void TSimModems::UpdateListing(std::vector<std::string>& lines, bool uphole) const
{
    const std::string sw = uphole ? "SW\t" : "sw\t", b = uphole ? "B\t" : "b\t", sn = uphole ? "SN\t" : "sn\t";
    for (auto& line : lines) {
        if (readyPair_ && line.rfind(sn, 0) == 0) line = sn + (uphole ? "WUH-2468" : "WDH-2468");
        if (uphole && line.rfind("MOD\t", 0) == 0) line = "MOD\t" + modType_;
        // Serial numbers and the MOD line change without an update; firmware and code lines below
        // need one.
        if (!programmed_) continue;
        if (line.rfind(sw, 0) == 0) line = sw + Fixed(uphole ? newUpholeFirmware_ : newDownholeFirmware_, 3);
        if (line.rfind(b, 0) == 0) line = b + std::to_string(uphole ? upholeCode_ : downholeCode_) + " x";
    }
}

void TSimModems::SendStatus()
{
    TSimOutput& out = tool_.Output();
    if (programmed_ && !statusAfterUpdate_) return;
    if (rev1Uphole_) {
        out.Send("*Rev 1.0*\r\n*V\t48.0 V*\r\n*T\t23.5 C*\r\n*C\t1 s*\r\n");
        out.SendAfter(listingPauseMs_, "*v\t36.0 V*\r\n*t\t25.0 C*\r\n");
        return;
    }
    auto uphole = upholeLines_.empty() ? UpholeListing(upholeFirmware_, Uptime(upholeBootMs_, upholeUptimeBase_), lineState_)
                                       : upholeLines_;
    // Lines given through SetListings go out as they are; hardware, attenuation and update results
    // are worked into generated listings only.
    if (upholeLines_.empty()) Adjust(uphole, "HW\t", "A\t", upholeHardware_, upholeAttenuation_);
    if (upholeLines_.empty()) UpdateListing(uphole, true);
    if (truncated_ > 0) {
        // The bound keeps the cut within the listing. The downhole part is left out as well, so
        // the answer simply breaks off.
        out.Send(ListingText({uphole.begin(), uphole.begin() + std::min<std::size_t>(truncated_, uphole.size())}));
        return;
    }
    out.Send(ListingText(uphole));
    if (rev1Downhole_) {
        out.SendAfter(listingPauseMs_, "*Rev 1.0*\r\n*v\t36.0 V*\r\n*t\t25.0 C*\r\n");
        return;
    }
    auto downhole = downholeLines_.empty()
                        ? DownholeListing(downholeFirmware_, Uptime(downholeBootMs_, downholeUptimeBase_), toolPower_ && !asleep_, lowLevel_)
                        : downholeLines_;
    if (downholeLines_.empty()) Adjust(downhole, "hw\t", "a\t", downholeHardware_, downholeAttenuation_);
    if (downholeLines_.empty()) UpdateListing(downhole, false);
    // Queued behind a pause, so the answer comes in two bursts, listingPauseMs_ apart; a silent
    // downhole modem leaves just the first.
    if (!downholeSilent_) out.SendAfter(listingPauseMs_, ListingText(downhole));
}

void TSimModems::PowerTool()
{
    // Without a delay the tool boots within the command itself; otherwise the boot is noted here
    // and waits for a Poll at or after bootAtMs_.
    if (bootDelayMs_ == 0) {
        tool_.PowerOn();
        return;
    }
    bootPending_ = true;
    bootAtMs_ = qvp::Clock().TickMs() + bootDelayMs_;
}

std::optional<std::uint64_t> TSimModems::NextEventMs()
{
    std::optional<std::uint64_t> next = tool_.NextEventMs();
    std::lock_guard l(mutex_);
    // The earlier of the tool's next event and the pending boot, so a caller that sleeps until
    // then does not miss the boot.
    if (bootPending_) next = next ? std::min(*next, bootAtMs_) : bootAtMs_;
    return next;
}

void TSimModems::Poll()
{
    bool boot = false;
    {
        std::lock_guard l(mutex_);
        if (bootPending_ && qvp::Clock().TickMs() >= bootAtMs_) {
            bootPending_ = false;
            // Looked up when the delay ends, not when it began: an 'o' or 'Z' in between cancels
            // the boot.
            boot = toolPower_ && !asleep_;
        }
    }
    // Called once the lock is released, and before the tool's Poll, so a tool that has just booted
    // is polled in the same round.
    if (boot) tool_.PowerOn();
    tool_.Poll();
}

void TSimModems::SetPowerOnRestartsDownhole(bool restarts) { std::lock_guard l(mutex_); powerOnRestarts_ = restarts; }
void TSimModems::SetPowerOnIgnored(bool ignored) { std::lock_guard l(mutex_); powerOnIgnored_ = ignored; }
void TSimModems::SetDownholeSilent(bool silent) { std::lock_guard l(mutex_); downholeSilent_ = silent; }
void TSimModems::SetStatusIgnored(bool ignored) { std::lock_guard l(mutex_); statusIgnored_ = ignored; }
void TSimModems::SetToolPower(bool on)
{
    {
        std::lock_guard l(mutex_);
        toolPower_ = on;
    }
    // Acts at once: neither the boot delay nor the modems' sleep is considered here, unlike with
    // 'O'.
    if (on) tool_.PowerOn();
    else tool_.PowerOff();
}

void TSimModems::SetToolBootDelayMs(std::uint64_t ms) { std::lock_guard l(mutex_); bootDelayMs_ = ms; }

void TSimModems::SetFirmware(double uphole, double downhole)
{
    std::lock_guard l(mutex_);
    upholeFirmware_ = uphole;
    downholeFirmware_ = downhole;
}
void TSimModems::SetRestartMs(std::uint64_t uphole, std::uint64_t downhole)
{
    // Both times count from the reply that announces the programming, not from this call.
    std::lock_guard l(mutex_);
    upholeRestartMs_ = uphole;
    downholeRestartMs_ = downhole;
}
void TSimModems::SetIgnoredPings(int uphole, int downhole)
{
    std::lock_guard l(mutex_);
    upholeIgnored_ = uphole;
    downholeIgnored_ = downhole;
}
void TSimModems::SetUpdateOutcome(double upholeFirmware, double downholeFirmware, int upholeCode, int downholeCode,
                                  bool statusAnswered)
{
    std::lock_guard l(mutex_);
    // Takes effect in the listings once programmed_ is set; until then they show the values from
    // SetFirmware.
    newUpholeFirmware_ = upholeFirmware;
    newDownholeFirmware_ = downholeFirmware;
    upholeCode_ = upholeCode;
    downholeCode_ = downholeCode;
    statusAfterUpdate_ = statusAnswered;
}
void TSimModems::SetReadyPair(const std::string& modType)
{
    std::lock_guard l(mutex_);
    readyPair_ = true;
    modType_ = modType;
    // Raises only, so a higher version set before stays, while a SetFirmware call afterwards still
    // overrides it.
    if (upholeFirmware_ < 2.0) upholeFirmware_ = 2.0;
    if (downholeFirmware_ < 2.0) downholeFirmware_ = 2.0;
}
void TSimModems::SetModType(const std::string& modType) { std::lock_guard l(mutex_); modType_ = modType; }
bool TSimModems::Programmed() const { std::lock_guard l(mutex_); return programmed_; }
std::string TSimModems::ReceivedImage() const { std::lock_guard l(mutex_); return image_; }
std::string TSimModems::ReceivedCrcLine() const { std::lock_guard l(mutex_); return crcLine_; }
void TSimModems::SetLineState(const std::string& s) { std::lock_guard l(mutex_); lineState_ = s; }
void TSimModems::SetListings(const std::vector<std::string>& up, const std::vector<std::string>& down)
{
    std::lock_guard l(mutex_);
    // An empty list brings the generated listing back for that modem.
    upholeLines_ = up;
    downholeLines_ = down;
}
void TSimModems::SetRev1(bool up, bool down) { std::lock_guard l(mutex_); rev1Uphole_ = up; rev1Downhole_ = down; }
void TSimModems::SetGuardMs(std::uint64_t ms) { std::lock_guard l(mutex_); guardMs_ = ms; }
void TSimModems::SetListingPauseMs(std::uint64_t ms) { std::lock_guard l(mutex_); listingPauseMs_ = ms; }
void TSimModems::SetTruncatedListing(int lines) { std::lock_guard l(mutex_); truncated_ = lines; }
void TSimModems::SetSleepReply(const std::string& r) { std::lock_guard l(mutex_); sleepReply_ = r; }
void TSimModems::SetSilent(bool s) { std::lock_guard l(mutex_); silent_ = s; }
void TSimModems::RestartDownhole() { std::lock_guard l(mutex_); downholeBootMs_ = qvp::Clock().TickMs(); downholeUptimeBase_ = 0; }
void TSimModems::FreezeUptimes(std::int64_t uphole, std::int64_t downhole)
{
    std::lock_guard l(mutex_);
    // From here on Uptime returns the bases unchanged, so listings show the same counts however
    // far apart they are.
    uptimesFrozen_ = true;
    upholeUptimeBase_ = uphole;
    downholeUptimeBase_ = downhole;
}
void TSimModems::SetPingReplies(const std::string& up, const std::string& down)
{
    std::lock_guard l(mutex_);
    upholePing_ = up;
    downholePing_ = down;
}
void TSimModems::SetLogText(const std::string& text) { std::lock_guard l(mutex_); logText_ = text; }
void TSimModems::SetHardware(double up, double down) { std::lock_guard l(mutex_); upholeHardware_ = up; downholeHardware_ = down; }
void TSimModems::SetNoise(const std::string& noise) { std::lock_guard l(mutex_); noise_ = noise; }
// Goes straight to the output, without the noise that Reply puts in front.
void TSimModems::SendUnsolicited(const std::string& bytes) { tool_.Output().Send(bytes); }
std::vector<std::string> TSimModems::AttenuationCodes() const { std::lock_guard l(mutex_); return codes_; }
std::vector<TSimModems::THostByte> TSimModems::HostBytes() const { std::lock_guard l(mutex_); return hostBytes_; }
void TSimModems::SetBootloaderReply(const std::string& r) { std::lock_guard l(mutex_); bootReply_ = r; }
// Replaces an earlier reply for the same line; an empty one leaves that line unanswered, where a
// line with no entry gets "*0*".
void TSimModems::SetLineReply(int line, const std::string& r) { std::lock_guard l(mutex_); lineReplies_[line] = r; }
void TSimModems::SetAfterCrcReplies(const std::vector<std::string>& r) { std::lock_guard l(mutex_); afterCrc_ = r; }
void TSimModems::SetCrcModel(const TSimCrc32Model& m) { std::lock_guard l(mutex_); crcModel_ = m; }
int TSimModems::ReceivedLines() const { std::lock_guard l(mutex_); return lines_; }
bool TSimModems::CrcMatched() const { std::lock_guard l(mutex_); return crcMatched_; }
bool TSimModems::InReceiveMode() const { std::lock_guard l(mutex_); return receiving_; }
int TSimModems::GuardFaults() const { std::lock_guard l(mutex_); return guardFaults_; }
bool TSimModems::IsToolPowerOn() const { std::lock_guard l(mutex_); return toolPower_; }
bool TSimModems::IsLowPowerLevel() const { std::lock_guard l(mutex_); return lowLevel_; }
bool TSimModems::IsAsleep() const { std::lock_guard l(mutex_); return asleep_; }
std::string TSimModems::Commands() const { std::lock_guard l(mutex_); return commands_; }

}  // namespace qvsim
