/*
 * Simulates a survey tool on a serial line: host bytes go in, and prompts, echoes and packets come
 * out through output_. Feed takes each byte through FeedWire, which undoes the complement framing,
 * to Decoded, which hands it to the reader for the current input_ state. Commands then either
 * answer at once or call Prompt, which collects a fixed number of bytes and passes them to
 * ValueDone or SurveyArgDone. Poll carries whatever depends on time, namely flips and stations
 * stored from memory, so it must be called repeatedly. Public methods take mutex_ and the private
 * ones rely on it being held. Queued and standing faults bend the answers for tests.
 */
#include "tests/sim/lib/SimTool.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "platform/Clock.h"

namespace qvsim {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
// The bitwise complement of ESC: 0x1B is 00011011 and 0xE4 is 11100100. FeedWire compares against
// it to recognise the status request pair while the plain framing is in force.
constexpr std::uint8_t kEscComplement = 0xE4;
constexpr std::uint8_t kCtrlA = 0x01;  // start of a wireline survey
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kCtrlL = 0x0C;
constexpr std::uint8_t kCtrlV = 0x16;
constexpr std::uint8_t kCr = 0x0D;
const std::string kReadyPrompt = ">[000]";

// Builds the bracketed state number the host waits for, padded to three digits: state 1 gives
// "[001]", or "?[001]" with the question mark. The remainder keeps a larger number within three
// digits.
std::string StatePrompt(int state, bool question)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s[%03d]", question ? "?" : "", state % 1000);
    return text;
}

std::string ByteText(std::uint8_t b)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// These bytes switch modes rather than name a command. With prefixes on they must come doubled,
// and without prefixes a single one acts at once.
bool IsControlByte(std::uint8_t b) { return b == '!' || b == '{' || b == '[' || b == ']'; }

// Field widths of the survey start menu (prompts 1 to 14).
std::size_t MenuWidth(int prompt)
{
    if (prompt == 1) return 32;
    if (prompt == 2 || prompt == 3) return 4;
    if (prompt == 4) return 3;
    if (prompt == 5 || prompt == 14) return 2;
    // Prompts 6 to 13 end here. A width is the exact number of bytes ValueByte waits for, so a
    // wrong one would leave the menu waiting or push the surplus bytes into the next field.
    return 7;
}

// Strips the padding from a fixed-width name so that it compares equal to a stored survey name.
// Blanks inside the name stay, and a field of nothing but padding becomes an empty name.
std::string TrimRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::string FormatUtc(std::int64_t seconds, const char* pattern)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, pattern, &tm);
    return text;
}

// The tool keeps calendar time on the shared clock, so a scaled or manual
// clock moves the tool time as it moves the program's.
std::int64_t WallSeconds() { return qvp::UnixNow(); }

// Reads an unsigned decimal number, with -1 for an empty text or one holding anything but digits,
// so callers test for a negative result. Leading zeros are fine: "0030" gives 30. There is no
// overflow check; the callers here pass at most five characters.
int Digits(const std::string& text)
{
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return text.empty() ? -1 : value;
}

}  // namespace

// The default rule for the handshake answer. The pair 47 and 3 gives 470 + 3 + 123 = 596, and 99
// and 9 gives 1122, which the remainder brings to 122 so that the answer always fits in three
// digits.
int MadeUpTestAccessRule(int first, int second) { return (first * 10 + second + 123) % 1000; }

std::string ToolTimeText(std::int64_t secondsSince1970) { return FormatUtc(secondsSince1970, "%y/%m/%d %H:%M:%S"); }
std::string QueryTimeText(std::int64_t secondsSince1970) { return FormatUtc(secondsSince1970, "%y%m%d%H%M%S"); }

namespace {

// Parses a UTC time with two-digit fields and gives nothing when the text has the wrong length or
// shape. Field values are not range checked: timegm carries an excess over, so month 13 becomes
// January of the next year.
std::optional<std::int64_t> ParseUtc(const std::string& text, std::size_t length, const char* pattern)
{
    int y, mo, d, h, mi, s;
    char tail;
    // The pattern ends in one more character conversion, so a count of seven means something was
    // left over. "25/1/02 10:20:300" has the right 17 characters, but its last 0 lands in the tail
    // and the text is rejected.
    if (text.size() != length || std::sscanf(text.c_str(), pattern, &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return std::nullopt;
    std::tm tm{};
    // A tm counts years from 1900 and the text holds two digits from 2000, so 25 becomes 125.
    // Months count from zero, hence the subtraction below.
    tm.tm_year = y + 100;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<std::int64_t>(timegm(&tm));
}

}  // namespace

std::optional<std::int64_t> ParseToolTimeText(const std::string& text)
{
    return ParseUtc(text, 17, "%2d/%2d/%2d %2d:%2d:%2d%c");
}

std::optional<std::int64_t> ParseQueryTimeText(const std::string& text)
{
    return ParseUtc(text, 12, "%2d%2d%2d%2d%2d%2d%c");
}

// Makes a record without any sensor values. The timestamp is the start of the measurement, not the
// moment of the flip, so a time query finds the station by when it began. The result flip count
// stays zero until the final record.
TSimGyro TSimPlaceholderGyro::Flip(const TSimMeasurement& m, int flip, bool final)
{
    TSimGyro g;
    g.type = final ? 'N' : 'n';
    g.station = m.station;
    g.timestamp = m.startTime;
    g.flipCount = static_cast<std::uint16_t>(flip);
    g.resultFlipCount = final ? static_cast<std::uint16_t>(flip) : 0;
    return g;
}

TSimTool::TSimTool()
    : output_(std::make_unique<TSimOutput>()), accessRule_(MadeUpTestAccessRule),
      gyroSource_(std::make_shared<TSimPlaceholderGyro>())
{
    // The answer to 'N' while no binary record is set. It ends in '>' because the command sends
    // "[000]" separately, and the two together form the ready prompt.
    calibrationText_ = "CAL V1\r\nSN QV123456\r\n1.0000 0.0000 0.0000\r\n0.0000 1.0000 0.0000\r\n"
                       "0.0000 0.0000 1.0000\r\nEND\r\n>";
    toolLog_ = {{"TOOL LOG", "BOOTS", "boot 1", "boot 2", "boot 3"},
                {"TOOL LOG", "FAULTS", "fault 1", "fault 2"}};
}

TSimTool::~TSimTool() = default;

// ---------------------------------------------------------------- input

void TSimTool::Feed(const std::uint8_t* bytes, std::size_t count)
{
    // Held for the whole block, so no Poll or setter can cut in between two bytes of one call. The
    // command and query hooks run inside this lock too.
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count; ++i) FeedWire(bytes[i]);
}

// Tells FeedWire and Decoded to take bytes as they are, without pairing. The raw flag counts only
// while a value is being read, since it keeps its last setting after the value is complete.
bool TSimTool::RawInputExpected() const
{
    // The host clears its ones'-complement flag for names and calibration data.
    return (input_ == EInput::Value && valueRaw_) || input_ == EInput::CalibrationYes ||
           input_ == EInput::CalibrationData;
}

// Undoes the line framing. In complement mode a byte travels behind its complement: '!' arrives as
// 0xDE 0x21, the first is held in pendingComplement_ and the second goes on as a paired byte.
// Bytes that arrive while the tool is silent or off are dropped.
void TSimTool::FeedWire(std::uint8_t b)
{
    if (silent_ || !powered_) return;
    if (!onesComplement_ || RawInputExpected()) {
        // The host sends the status request behind its complement whatever it
        // believes the framing to be (the status is how it learns the framing),
        // so at its ready input the tool takes that pair in either framing.
        const bool held = pendingComplement_.has_value();
        // The held byte is cleared before anything is passed on. Followed by ESC it completes one
        // status request; followed by anything else it was an ordinary byte and is delivered
        // first, which keeps the order on the line.
        pendingComplement_.reset();
        if (held && b == kEsc) {
            Decoded(b, false);
            return;
        }
        if (held) Decoded(kEscComplement, false);
        // The state is looked at again here because delivering the held byte just above may have
        // changed it. Away from the ready input 0xE4 is plain data and must not be held back.
        if (b == kEscComplement && input_ == EInput::Ready && !RawInputExpected()) pendingComplement_ = b;
        else Decoded(b, false);
        return;
    }
    if (pendingComplement_) {
        const std::uint8_t first = *pendingComplement_;
        pendingComplement_.reset();
        // The cast matters: the complement is computed as an int, so for 0xDE it would be
        // 0xFFFFFF21 and never equal the received 0x21.
        if (b == static_cast<std::uint8_t>(~first)) {
            Decoded(b, true);
            return;
        }
        // After a mismatch only the held byte is given up. The new byte is judged afresh below, as
        // a possible complement or a lone byte, so the decoder finds its step again after one lost
        // byte.
        FramingError("complement " + ByteText(first) + " followed by " + ByteText(b));
    }
    // Every byte the host sends in this mode is below 0x80, so its complement
    // is at or above it; a lower byte arrived without its complement.
    if (b >= 0x80) pendingComplement_ = b;
    else Decoded(b, false);
}

// Sends one decoded byte to the reader for the current state. `paired` says whether it came with
// its complement, which in complement mode is required except in the cases listed next.
void TSimTool::Decoded(std::uint8_t b, bool paired)
{
    // Besides raw input, the "+++" sequence and the letter behind it may come bare in complement
    // mode, so they are let through to be recognised.
    const bool mayBeUnpaired = !onesComplement_ || RawInputExpected() || input_ == EInput::EscapeLetter ||
                               (input_ == EInput::Ready && b == '+');
    if (!paired && !mayBeUnpaired) {
        FramingError("unpaired " + ByteText(b));
        return;
    }
    switch (input_) {
    case EInput::Ready: ReadyByte(b, paired); break;
    case EInput::Prefix:
        // The state goes back to ready before the command runs, because the command may open a
        // prompt and set a new state. Resetting afterwards would wipe that out.
        input_ = EInput::Ready;
        Command(prefixKind_, b);
        break;
    case EInput::ControlSecond:
        input_ = EInput::Ready;
        if (b == controlByte_) {
            Record("control " + std::string(1, static_cast<char>(b)));
            Control(b);
        } else {
            FramingError("control " + std::string(1, static_cast<char>(controlByte_)) + " not doubled");
            // The second byte is not lost: it is taken as fresh input at the ready state, so '{'
            // followed by '0' logs an error and then starts a command prefix.
            ReadyByte(b, paired);
        }
        break;
    case EInput::SwallowBang:
        input_ = EInput::Ready;
        // Only a '!' directly behind the first one is swallowed. Any other byte already belongs to
        // the next command and is handled as such.
        if (b != '!') ReadyByte(b, paired);
        break;
    case EInput::Value: ValueByte(b); break;
    case EInput::AccessAnswer: AnswerByte(b); break;
    case EInput::EscapeLetter: EscapeLetter(b); break;
    case EInput::CalibrationYes:
        // In this case the 'Y' is taken without echo or prompt, so the host waits in vain, and no
        // data phase follows.
        if (b == 'Y' && calibrationWriteReply_ == ESimCalibrationWrite::NoConfirmation) {
            input_ = EInput::Ready;
        } else if (b == 'Y') {
            Reply("Y");
            calibrationIn_.clear();
            // With a write size of zero there are no data bytes to wait for, and the ready prompt
            // follows the echoed 'Y' directly.
            input_ = calibrationWriteSize_ > 0 ? EInput::CalibrationData : EInput::Ready;
            if (calibrationWriteSize_ == 0) Ready();
        } else {
            input_ = EInput::Ready;
            Ready();
        }
        break;
    case EInput::CalibrationData:
        calibrationIn_.push_back(b);
        // The end of the data is found by count alone, since any byte value may occur in it. The
        // bytes stay in calibrationIn_ for ReceivedCalibration until the next confirmed write
        // clears them.
        if (calibrationIn_.size() >= calibrationWriteSize_) {
            // A tool that holds a record takes the whole new one in its place.
            if (!calibrationRecord_.empty() && calibrationIn_.size() == SimCalibrationSize)
                calibrationRecord_ = calibrationIn_;
            input_ = EInput::Ready;
            Ready();
        }
        break;
    case EInput::Loader:
        // The loader stores nothing of what it gets. Everything but '!' is discarded, and '!'
        // brings the ready prompt back.
        if (b == '!') {
            input_ = EInput::Ready;
            Ready();
        }
        break;
    }
}

// Takes the first byte of whatever the host begins at the ready input. The order of the tests
// matters: ESC, '*' and CR work in either mode and without a prefix, so they are tested before the
// prefix rules.
void TSimTool::ReadyByte(std::uint8_t b, bool paired)
{
    // Two bare '+' vanish without a trace and the third makes the next byte a modem letter. Any
    // other byte here starts the count again, and a paired '+' goes on as an ordinary command.
    if (b == '+' && !paired) {
        if (++plusCount_ == 3) {
            plusCount_ = 0;
            input_ = EInput::EscapeLetter;
        }
        return;
    }
    plusCount_ = 0;
    if (b == kEsc) {
        Record("plain ESC");
        // The status goes out as hex text in both modes, so a host that does not yet know the mode
        // can read it.
        SendPacket(ESimPacket::Status, StatusPacket(CurrentStatus()), true);
        return;
    }
    if (b == '*') {
        Record("plain *");
        // Works on a copy, so the time and the checksum are fresh in each answer while the digest
        // set by the test stays as it was. Without a calibration record the checksum set by the
        // test is sent.
        TSimDigest digest = digest_;
        digest.toolTime = ToolTime();
        if (!calibrationRecord_.empty()) digest.calibrationChecksum = SimCalibrationChecksum(calibrationRecord_);
        SendPacket(ESimPacket::Digest, DigestPacket(digest, digestVersion_), terminal_);
        return;
    }
    if (b == kCr) {
        Record("plain CR");
        if (terminal_) Ready();
        return;
    }
    if (prefixed_) {
        // A prefixed command takes two steps: '0' then 's' first stores the kind 0, and the next
        // byte reaches Command as (0, 's').
        if (b == '0' || b == '1') {
            prefixKind_ = b - '0';
            input_ = EInput::Prefix;
        } else if (b == '!') {
            // A plain '!' escapes at once; the doubled control '!' is one escape.
            Record("plain !");
            Escape();
            input_ = EInput::SwallowBang;
        } else if (IsControlByte(b)) {
            controlByte_ = b;
            input_ = EInput::ControlSecond;
        } else {
            FramingError("command " + ByteText(b) + " without prefix");
        }
        return;
    }
    if (IsControlByte(b)) {
        Record("control " + std::string(1, static_cast<char>(b)));
        Control(b);
        return;
    }
    // Without prefixes nothing on the line tells the kind, so it follows the mode: 0 in terminal
    // mode, 1 in survey mode.
    Command(terminal_ ? 0 : 1, b);
}

// The kind only chooses the word in the record; the mode decides which command set runs. The
// record is made first, so a command hook sees the command before it has any effect.
void TSimTool::Command(int kind, std::uint8_t c)
{
    const bool printable = c >= 0x20 && c < 0x7F;
    Record(std::string(kind == 0 ? "terminal " : "survey ") + (printable ? std::string(1, static_cast<char>(c)) : ByteText(c)));
    if (terminal_) TerminalCommand(c);
    else SurveyCommand(c);
}

// Carries out a mode switch. '[' and ']' turn the complement framing on and off and '{' turns
// prefixes on; no control byte here turns prefixes off again.
void TSimTool::Control(std::uint8_t c)
{
    // An ignored switch is used up by one arrival and leaves both the mode and the line untouched.
    // '!' is exempt, since survey stops have their own counter in Escape.
    if (const auto lost = ignoredSwitches_.find(static_cast<char>(c)); c != '!' && lost != std::string::npos) {
        ignoredSwitches_.erase(lost, 1);
        return;
    }
    switch (c) {
    case '!': Escape(); return;
    case '{':
        // Unlike a switch lost above, this one is still acknowledged in terminal mode although
        // prefixes stay as they were.
        if (!prefixSwitchIgnored_) prefixed_ = true;
        break;
    case '[': onesComplement_ = true; break;
    case ']': onesComplement_ = false; break;
    }
    // A complement held under the old framing must not be matched with the first byte of the new
    // one.
    pendingComplement_.reset();
    // In survey mode the tool acknowledges nothing; the host just pauses.
    if (!terminal_) return;
    if (const auto muted = mutedSwitchAcks_.find(static_cast<char>(c)); muted != std::string::npos) {
        // Switched all the same: only the acknowledgement is lost.
        mutedSwitchAcks_.erase(muted, 1);
        return;
    }
    Ready();
}

void TSimTool::SetPrefixSwitchIgnored(bool ignored)
{
    std::lock_guard l(mutex_);
    prefixSwitchIgnored_ = ignored;
}

// Sends one hex line per station and closes with a '!' line, which comes alone when there are no
// stations. An armed cut of 2 on five stations sends two lines, no closing line and, if asked, a
// hang-up. The cut serves one answer and is cleared here.
void TSimTool::ReplyStoredStations(const std::vector<const TSimGyro*>& stations)
{
    std::string lines;
    std::size_t sent = 0;
    for (const TSimGyro* station : stations) {
        if (cutStoredAnswer_ && sent == *cutStoredAnswer_) break;
        ++sent;
        const TSimPacketFault fault = NextFault(ESimPacket::StoredGyro);
        // A silenced station loses its line but has already counted towards the cut.
        if (fault.silent) continue;
        lines += HexFraming(ApplyPacketFault(GyroPacket(*station, gyroVersion_), fault), fault, hexLower_) + "\r\n";
    }
    if (!cutStoredAnswer_) {
        Reply(lines + "!\r\n");
        return;
    }
    cutStoredAnswer_.reset();
    if (!lines.empty()) Reply(lines);
    if (cutHangsUp_) output_->SendHangUp();
}

// Leaves any input or survey and returns to the ready prompt. A running measurement is dropped
// without a final packet or stored station, yet its number stays used because StartMeasurement has
// already counted it.
void TSimTool::Escape()
{
    // An ignored stop sends no prompt, and the survey and its measurement go on. In terminal mode
    // the counter is neither looked at nor used up.
    if (!terminal_ && ignoredStops_ > 0) {
        --ignoredStops_;
        input_ = EInput::Ready;
        return;
    }
    if (!terminal_) {
        if (measuring_) measuring_ = false;
        terminal_ = true;
    }
    input_ = EInput::Ready;
    surveyArg_ = 0;
    Ready();
}

void TSimTool::TerminalCommand(std::uint8_t c)
{
    switch (c) {
    // The 17 bytes are exactly the length of the time text "yy/mm/dd hh:mm:ss" that
    // ParseToolTimeText demands.
    case 's': Prompt(901, 17, false); return;
    case kCtrlC: Prompt(902, 1, false); return;
    case kCtrlL: Prompt(906, 1, false); return;
    case 'V':
        // Prompt 202 asks for a name both for this dump and for the time query, and this flag
        // tells ValueDone which of the two is running.
        nameForQuery_ = false;
        Prompt(202, 32, true);
        return;
    // Begins the query chain: 203 and 205 take the seconds before and after, 202 takes the survey
    // name, and then 204 takes times again and again until the host sends '!'.
    case 'Q': Prompt(203, 4, false); return;
    case 'N':
        Reply("N");
        Reply(calibrationRecord_.empty() ? calibrationText_ : SimCalibrationAnswer(calibrationRecord_) + ">");
        Reply("[000]");
        return;
    case kCtrlV:
        if (calibrationWriteReply_ == ESimCalibrationWrite::NoQuestion) return;
        Reply("?");
        input_ = EInput::CalibrationYes;
        return;
    case 'J':
        // The loader demands the handshake before it takes a program.
        challengeFirst_ = armedFirst_ > 0 ? armedFirst_ : 47;
        challengeSecond_ = armedSecond_ > 0 ? armedSecond_ : 3;
        // A negative state tells AnswerByte that the loader asked, so that a right answer leads to
        // the loader and not to a prompt.
        afterChallengeState_ = -1;
        {
            char text[32];
            std::snprintf(text, sizeof text, " %02d %d ", challengeFirst_, challengeSecond_);
            Reply(text);
        }
        answer_.clear();
        input_ = EInput::AccessAnswer;
        return;
    case 'r':
        measuring_ = false;
        Ready();
        return;
    case kCtrlA:
    case 'U':
        // Both commands run the same start menu; 'U' marks the survey as one from memory, which
        // lets StoreMemoryStations add stations by time.
        memorySurvey_ = c == 'U';
        menuValues_.clear();
        currentSurvey_.clear();
        Prompt(1, MenuWidth(1), true);
        return;
    default: PacketRequest(c); return;  // anything else unknown is ignored, as the tool does
    }
}

void TSimTool::SurveyCommand(std::uint8_t c)
{
    // Starts reading an argument without a prompt. The bytes are echoed by ValueByte like prompt
    // input, but surveyArg_ sends the finished text to SurveyArgDone.
    auto argument = [&](std::size_t width) {
        surveyArg_ = static_cast<char>(c);
        valueState_ = 0;
        valueWidth_ = width;
        valueRaw_ = false;
        value_.clear();
        input_ = EInput::Value;
    };
    switch (c) {
    case 's': argument(2); return;
    case 'b': argument(5); return;  // bin index digit, then four digits
    case 'l': argument(3); return;
    case 'c': argument(3); return;
    case 'q': argument(5); return;
    case 'd': gyroDebug_ = true; return;
    case 'p': gyroDebug_ = false; return;
    case 'D': motionDebug_ = true; return;
    case 'X': motionDebug_ = false; return;
    case 'n': StartMeasurement(true); return;
    case 'm': StartMeasurement(false); return;
    case 'x':
        // Ends the measurement early: the final record carries the flips done so far instead of
        // the target.
        if (measuring_) FinishMeasurement();
        return;
    default: PacketRequest(c); return;
    }
}

// Handles the requests that both modes share, reached when neither command set knows the letter.
// Unknown letters get no answer.
void TSimTool::PacketRequest(std::uint8_t c)
{
    switch (c) {
    case '&':
        // Text while the tool talks to a terminal, binary during a survey.
        SendPacket(ESimPacket::SystemInfo, SystemInfoPacket(systemInfo_, systemInfoVersion_), terminal_);
        return;
    case 'e': SendPacket(ESimPacket::SurveySettings, SurveySettingsPacket(surveySettings_), false); return;
    case 'A':
    case 'a': {
        TSimAccel accel = accel_;
        // Queued values serve one request each, oldest first; once they run out the standing value
        // is sent. The packet takes its type from the request letter.
        if (!queuedAccel_.empty()) {
            accel = queuedAccel_.front();
            queuedAccel_.pop_front();
        }
        accel.type = static_cast<char>(c);
        SendPacket(ESimPacket::Accel, AccelPacket(accel), false);
        return;
    }
    default: return;
    }
}

// Asks for a value of exactly `width` bytes. An armed challenge goes first, then a one-time
// replacement, then a lasting one, and only then the real prompt. A replacement leaves the tool at
// its ready input, so no value is read.
void TSimTool::Prompt(int state, std::size_t width, bool raw, bool question)
{
    if (challengeBefore_ && *challengeBefore_ == state) {
        // Disarmed before the challenge is sent. AnswerByte calls Prompt again for the same state
        // after a right answer, and that call would otherwise ask for the handshake once more.
        challengeBefore_.reset();
        challengeFirst_ = armedFirst_;
        challengeSecond_ = armedSecond_;
        afterChallengeState_ = state;
        afterChallengeWidth_ = width;
        afterChallengeRaw_ = raw;
        Reply("?[300]" + armedChallengeText_);
        answer_.clear();
        input_ = EInput::AccessAnswer;
        return;
    }
    if (const auto replaced = promptReplacements_.find(state); replaced != promptReplacements_.end()) {
        Reply(replaced->second);
        promptReplacements_.erase(replaced);
        surveyArg_ = 0;
        input_ = EInput::Ready;
        return;
    }
    if (const auto lasting = lastingReplacements_.find(state); lasting != lastingReplacements_.end()) {
        Reply(lasting->second);
        surveyArg_ = 0;
        input_ = EInput::Ready;
        return;
    }
    Reply(StatePrompt(state, question));
    surveyArg_ = 0;
    valueState_ = state;
    valueWidth_ = width;
    valueRaw_ = raw;
    value_.clear();
    input_ = EInput::Value;
}

// Collects the handshake answer of three digits and a carriage return. Nothing is echoed until all
// four bytes are there, then they go back together.
void TSimTool::AnswerByte(std::uint8_t b)
{
    // A host without the answer escapes instead; no digit is a '!'.
    if (b == '!' && answer_.empty()) {
        Record("plain !");
        Ready();
        return;
    }
    answer_.push_back(static_cast<char>(b));
    if (answer_.size() < 4) return;
    Reply(answer_);
    // For the pair 47 and 3 the default rule expects "596" and the return. An answer that is not a
    // number becomes -1 and so does not match a rule result of zero or more.
    const bool right = answer_[3] == '\r' && Digits(answer_.substr(0, 3)) == accessRule_(challengeFirst_, challengeSecond_);
    answer_.clear();
    if (afterChallengeState_ < 0) {
        // The loader: a wrong answer throws the host out, a right one waits for the program.
        input_ = right ? EInput::Loader : EInput::Ready;
        if (!right) Ready();
        return;
    }
    if (!right) {
        input_ = EInput::Ready;
        // A wrong answer drops the prompt that was waiting: the host sees "?[301]" and the tool is
        // back at its ready input.
        Reply(StatePrompt(301, true));
        return;
    }
    // After the handshake the prompt always comes with its '?'.
    Prompt(afterChallengeState_, afterChallengeWidth_, afterChallengeRaw_, true);
}

void TSimTool::QueryPrompt()
{
    Reply("$");
    Prompt(204, 12, false, false);
}

// Echoes each byte and ends the value by its length, not by a terminator, so the host must pad
// short values to the full width.
void TSimTool::ValueByte(std::uint8_t b)
{
    value_.push_back(static_cast<char>(b));
    // The bytes before the last were echoed as they came, so a 12-byte value shows 11 echoes and
    // then silence. The setting stays in force until ClearFaults.
    if (!surveyArg_ && shortEchoState_ && *shortEchoState_ == valueState_ && value_.size() >= valueWidth_) {
        // The last byte is lost: no echo, no next prompt.
        value_.clear();
        input_ = EInput::Ready;
        return;
    }
    Reply(std::string(1, static_cast<char>(b)));
    // At the query prompt a '!' as the first byte ends the query at once, although the prompt
    // waits for 12 bytes.
    const bool endQuery = valueState_ == 204 && value_ == "!";
    if (value_.size() < valueWidth_ && !endQuery) return;
    input_ = EInput::Ready;
    // The text is copied and the state cleared before the handlers run, because they may call
    // Prompt, which starts a new value in the same fields.
    const std::string text = value_;
    value_.clear();
    if (surveyArg_) {
        const char command = surveyArg_;
        surveyArg_ = 0;
        SurveyArgDone(command, text);
    } else {
        ValueDone(valueState_, text);
    }
}

// Acts on a finished prompt value and decides what comes next: another prompt, the ready prompt
// or, in the fault cases, nothing. The input state is already ready here, so a plain return leaves
// the tool waiting for a command.
void TSimTool::ValueDone(int state, const std::string& text)
{
    if (state >= 1 && state <= 14) {
        menuValues_.push_back(text);
        // The name is kept without padding, since it is the key by which stations are stored and
        // looked up later.
        if (state == 1) currentSurvey_ = TrimRight(text);
        if (state < 14) {
            Prompt(state + 1, MenuWidth(state + 1), false);
            return;
        }
        if (endlessMenu_) {
            // A tool that never reaches the end: round again from prompt 2.
            Prompt(2, MenuWidth(2), false);
            return;
        }
        Reply(StatePrompt(99, true));
        // A name that is already stored continues that survey, and its earlier stations stay.
        if (!FindSurvey(currentSurvey_)) surveys_.push_back({currentSurvey_, {}});
        terminal_ = false;
        // The first at the start, so that every search window from then on holds one.
        nextPeriodicStation_ = ToolTime();
        // Entering survey mode the tool reports the survey parameters it holds, unasked.
        SendPacket(ESimPacket::SurveySettings, SurveySettingsPacket(surveySettings_), false);
        return;
    }
    switch (state) {
    case 901: {
        lastTimeText_ = text;
        const auto when = ParseToolTimeText(text);
        if (when) {
            // Setting the time stores only the distance to the shared clock, so the tool time runs
            // on from there: a wall time of 1000 set to 1600 gives an offset of 600, and at wall
            // time 1010 the tool shows 1610. A frozen clock is moved but stays frozen.
            clockOffset_ = *when - WallSeconds();
            if (frozenTime_) frozenTime_ = *when;
        }
        switch (timeReply_) {
        case ESimTimeReply::Normal: Reply("." + (when ? ToolTimeText(*when) : text)); break;
        // An hour is added to the reply only; the clock itself has been set to the time the host
        // sent.
        case ESimTimeReply::DifferentTime: Reply("." + ToolTimeText((when ? *when : WallSeconds()) + 3600)); break;
        case ESimTimeReply::NoDot: Reply("E"); break;
        case ESimTimeReply::Nothing: return;
        }
        Ready();
        return;
    }
    case 902:
        // A refused letter clears nothing and is not added to the accepted ones. The reply names
        // the state instead of giving the ready prompt.
        if (refusedClearLetters_.find(text[0]) != std::string::npos) {
            Reply(">[902]");
            return;
        }
        clearedLetters_ += text;
        if (text == "Y") {
            surveys_.clear();
            // The numbering starts over with the surveys gone, so the next station gets number 1.
            lastStation_ = 0;
        } else if (text == "F") {
            digest_.systemFlags = 0xFFFFFFFF;
        }
        Ready();
        return;
    case 906:
        if (text == "R") {
            std::string log = "\n";
            for (const auto& block : toolLog_) {
                for (const auto& line : block) log += line + "\r\n";
                log += "\r\n";
            }
            Reply(log);
        }
        Ready();
        return;
    case 202:
        if (!nameForQuery_) {
            // Survey dump: one line of hex per stored station, then the closing line.
            std::vector<const TSimGyro*> stations;
            if (const auto* survey = FindSurvey(TrimRight(text)))
                for (const auto& station : survey->stations) stations.push_back(&station);
            // Read before the call, because ReplyStoredStations disarms the cut. After a cut
            // answer no prompt may follow, or the host would see the answer as finished.
            const bool cutAnswer = cutStoredAnswer_.has_value();
            ReplyStoredStations(stations);
            if (!cutAnswer) Ready();
            return;
        }
        nameForQuery_ = false;
        queryName_ = TrimRight(text);
        if (FindSurvey(queryName_)) {
            // One '$' tells that the survey is there; every query prompt has its own.
            Reply(".$");
            QueryPrompt();
        } else {
            Reply(".");
            Ready();
        }
        return;
    case 203:
        preWindow_ = text;
        Prompt(205, 4, false);
        return;
    case 205:
        postWindow_ = text;
        nameForQuery_ = true;
        Prompt(202, 32, true);
        return;
    case 204: {
        if (text == "!") {
            Ready();
            return;
        }
        // A hook that returns false makes the tool leave this query without an answer or a new
        // prompt. It runs before the stations are searched.
        if (queryHook_ && !queryHook_(text)) {
            input_ = EInput::Ready;
            return;
        }
        // Every station stored within the window around the queried time.
        std::vector<const TSimGyro*> stations;
        const auto* survey = FindSurvey(queryName_);
        const auto when = ParseQueryTimeText(text);
        // A window that is not a number counts as zero seconds.
        const std::int64_t before = std::max(Digits(preWindow_), 0);
        const std::int64_t after = std::max(Digits(postWindow_), 0);
        if (survey && when) {
            for (const auto& station : survey->stations) {
                const std::int64_t t = station.timestamp;
                // Both ends belong to the window. With "0030" before and "0010" after, a query for
                // time T finds stations from T - 30 to T + 10. An unreadable time or a missing
                // survey leads to the closing line alone.
                if (t >= *when - before && t <= *when + after) stations.push_back(&station);
            }
        }
        const bool cutAnswer = cutStoredAnswer_.has_value();
        ReplyStoredStations(stations);
        // Each answer is followed by a new query prompt, which keeps the host in the loop until it
        // sends '!'.
        if (!cutAnswer) QueryPrompt();
        return;
    }
    default: Ready(); return;
    }
}

// Applies a survey mode argument. These commands send no prompt, so the host sees just the echo of
// its bytes, even when the value is ignored.
void TSimTool::SurveyArgDone(char command, const std::string& text)
{
    if (ignoredSettingsCommands_.find(command) != std::string::npos) return;
    switch (command) {
    case 's':
        if (Digits(text) >= 0) surveySettings_.filterCode = static_cast<std::uint16_t>(Digits(text));
        return;
    case 'b': {
        // The first byte picks the bin and the other four hold the count: "20150" sets bin 2 to
        // 150 and "60200" sets the optimal count to 200. Other bins are ignored.
        const int count = Digits(text.substr(1));
        if (count < 0) return;
        const char index = text[0];
        if (index >= '0' && index <= '2') surveySettings_.binCounts[index - '0'] = static_cast<std::uint16_t>(count);
        else if (index == '6') surveySettings_.optimalBinCount = static_cast<std::uint16_t>(count);
        return;
    }
    case 'l': dataAcceptanceLimit_ = Digits(text); return;
    case 'c':
        if (Digits(text) >= 0) {
            // The count is kept twice: in the settings packet as the host reads it back, and as
            // the target for the next measurement. A running measurement keeps the target it
            // started with.
            surveySettings_.flipCount = static_cast<std::int16_t>(Digits(text));
            flipsPerMeasurement_ = Digits(text);
        }
        return;
    case 'q': {
        const int number = Digits(text);
        // Numbers in this list always get the debug packet, even when the station is stored, and
        // they stay in the list after use.
        if (std::find(debugAnswers_.begin(), debugAnswers_.end(), number) != debugAnswers_.end()) {
            SendPacket(ESimPacket::Gyro, RawPacket('?', 1, TBytes(12, '?')), false);
            return;
        }
        // Only the current survey is searched. The first station with the number is sent, and an
        // unknown number gets no answer.
        if (const auto* survey = CurrentSurvey()) {
            for (const auto& station : survey->stations) {
                if (station.station == number) {
                    SendPacket(ESimPacket::Gyro, GyroPacket(station, gyroVersion_), false);
                    return;
                }
            }
        }
        return;
    }
    }
}

void TSimTool::EscapeLetter(std::uint8_t c)
{
    // "+++" and a letter reached the tool itself: no modem is in between. The
    // tool's terminal shows its prompt and takes the letter as a setting.
    input_ = EInput::Ready;
    Reply(">" + std::string(1, static_cast<char>(c)) + "=");
}

// ---------------------------------------------------------------- output

void TSimTool::Reply(const std::string& text)
{
    if (text.empty()) return;
    // Holds back the last character by the set gap, so the host sees an unfinished reply for that
    // long. A single character, such as an echo, goes out at once.
    if (slowGapMs_ > 0 && text.size() > 1) {
        output_->Send(text.substr(0, text.size() - 1));
        output_->SendAfter(slowGapMs_, text.substr(text.size() - 1));
    } else {
        output_->Send(text);
    }
}

// Also drops whatever input was under way, so a caller must not open a prompt before calling it.
void TSimTool::Ready()
{
    input_ = EInput::Ready;
    Reply(kReadyPrompt);
}

// Picks the fault for one packet: a queued one is used up first, then the standing one applies,
// and without either the packet goes out unharmed. Call it once per packet, since each call may
// take one from the queue.
TSimPacketFault TSimTool::NextFault(ESimPacket kind)
{
    auto queued = queuedFaults_.find(kind);
    if (queued != queuedFaults_.end() && !queued->second.empty()) {
        TSimPacketFault fault = queued->second.front();
        queued->second.pop_front();
        return fault;
    }
    auto standing = faults_.find(kind);
    return standing != faults_.end() ? standing->second : TSimPacketFault{};
}

void TSimTool::SendPacket(ESimPacket kind, const TBytes& packet, bool hex)
{
    const TSimPacketFault fault = NextFault(kind);
    if (fault.silent) return;
    // The fault goes into the binary packet before the hex text is made from it, and the same
    // fault is then passed to the framing as well.
    const TBytes faulted = ApplyPacketFault(packet, fault);
    TBytes wire;
    if (hex) {
        const std::string text = HexFraming(faulted, fault, hexLower_);
        wire.assign(text.begin(), text.end());
    } else {
        wire = faulted;
    }
    if (fault.slowByteGapMs > 0 && wire.size() > 1) {
        output_->Send(TBytes(wire.begin(), wire.end() - 1));
        output_->SendAfter(fault.slowByteGapMs, TBytes(wire.end() - 1, wire.end()));
    } else {
        output_->Send(wire);
    }
    // A text packet in terminal mode is followed by the ready prompt.
    const bool prompted = kind == ESimPacket::Status || kind == ESimPacket::Digest || kind == ESimPacket::SystemInfo;
    if (hex && terminal_ && prompted && !fault.missingBracket) output_->Send(kReadyPrompt);
}

// ---------------------------------------------------------------- measurements

TSimStatus TSimTool::CurrentStatus() const
{
    TSimStatus status;
    status.station = lastStation_;
    status.modeChar = terminal_ ? 'T' : 'S';
    // Bit value 2 stands for prefixes and 4 for complement framing, so a tool with both on reports
    // 6.
    status.modeFlags = static_cast<std::uint16_t>((prefixed_ ? 2 : 0) | (onesComplement_ ? 4 : 0));
    return status;
}

// Opens a measurement and plans its first flip; Poll does the rest. A start while one is running
// is ignored.
void TSimTool::StartMeasurement(bool optimalPlane)
{
    if (measuring_) return;
    // The status names the station recorded last, before this one counts.
    if (statusAfterStart_) {
        const TSimStatus status = CurrentStatus();
        if (statusAfterStartDelayMs_ == 0) {
            SendPacket(ESimPacket::Status, StatusPacket(status), true);
        } else {
            // The fault is taken now although the status goes out later, so faults are used up in
            // the order the packets were made.
            const TSimPacketFault fault = NextFault(ESimPacket::Status);
            if (!fault.silent)
                output_->SendAfter(statusAfterStartDelayMs_,
                                   HexFraming(ApplyPacketFault(StatusPacket(status), fault), fault, hexLower_));
        }
    }
    measuring_ = true;
    measurement_.station = ++lastStation_;
    measurement_.startTime = ToolTime();
    // At least one flip is needed, because the final record is made when the target is reached.
    measurement_.flipTarget = flipsPerMeasurement_ > 0 ? flipsPerMeasurement_ : 1;
    measurement_.optimalPlane = optimalPlane;
    flipsDone_ = 0;
    // The phase delays the first flip only. Started at tick 10000 with a phase of 2000 and an
    // interval of 5000, the flips fall due at 17000, 22000 and so on.
    nextFlipMs_ = qvp::Clock().TickMs() + accelPhaseMs_ + flipIntervalMs_;
}

// Ends the measurement with its final record. The station is stored before the packet is sent, so
// the host can still fetch it when a fault swallows the packet. Without a current survey it is
// sent but not stored.
void TSimTool::FinishMeasurement()
{
    measuring_ = false;
    TSimGyro final = gyroSource_->Flip(measurement_, flipsDone_, true);
    if (auto* survey = CurrentSurvey()) survey->stations.push_back(final);
    SendPacket(ESimPacket::Gyro, GyroPacket(final, gyroVersion_), false);
}

// Stores a finished station under the given time and sends nothing; the host learns of it by a
// query or a dump.
void TSimTool::StoreMemoryStation(std::uint32_t toolTime)
{
    TSimMeasurement stored;
    stored.station = ++lastStation_;
    stored.startTime = toolTime;
    stored.flipTarget = flipsPerMeasurement_ > 0 ? flipsPerMeasurement_ : 1;
    if (auto* survey = CurrentSurvey()) survey->stations.push_back(gyroSource_->Flip(stored, stored.flipTarget, true));
}

void TSimTool::StoreMemoryStations()
{
    if (!memorySurvey_ || terminal_) return;
    const std::uint32_t now = ToolTime();
    // Only the front is looked at, so the times must be given in rising order: a late one at the
    // front holds back the earlier ones behind it.
    while (!memoryStationTimes_.empty() && memoryStationTimes_.front() <= now) {
        StoreMemoryStation(memoryStationTimes_.front());
        memoryStationTimes_.pop_front();
    }
    // Catches up on every period that has passed, each station under its own due time. With a
    // period of 60, a next time of 1000 and a present time of 1130, it stores 1000, 1060 and 1120
    // and leaves 1180 as the next.
    for (; memoryPeriod_ > 0 && nextPeriodicStation_ <= now; nextPeriodicStation_ += memoryPeriod_)
        StoreMemoryStation(nextPeriodicStation_);
}

void TSimTool::Poll()
{
    std::lock_guard lock(mutex_);
    if (silent_ || !powered_) return;
    StoreMemoryStations();
    if (!measuring_) return;
    const std::uint64_t now = qvp::Clock().TickMs();
    // A late call makes up all the flips that are due. The next time is counted from the planned
    // one, not from now, so delays do not add up. The target flip brings the final record and ends
    // the loop.
    while (measuring_ && now >= nextFlipMs_) {
        ++flipsDone_;
        nextFlipMs_ += flipIntervalMs_;
        if (flipsDone_ >= measurement_.flipTarget) {
            FinishMeasurement();
        } else {
            SendPacket(ESimPacket::Gyro, GyroPacket(gyroSource_->Flip(measurement_, flipsDone_, false), gyroVersion_),
                       false);
        }
    }
}

// Gives the tick of the next flip, or nothing when no measurement runs or the tool is mute or off.
// Stations from memory are not announced here.
std::optional<std::uint64_t> TSimTool::NextEventMs()
{
    std::lock_guard lock(mutex_);
    if (silent_ || !powered_ || !measuring_) return std::nullopt;
    return nextFlipMs_;
}

// Returns the first survey of that name or null. The pointer leads into surveys_ and must not be
// kept past an added survey or a clear.
TSimStoredSurvey* TSimTool::FindSurvey(const std::string& name)
{
    for (auto& survey : surveys_)
        if (survey.name == name) return &survey;
    return nullptr;
}

TSimStoredSurvey* TSimTool::CurrentSurvey() { return FindSurvey(currentSurvey_); }

std::uint32_t TSimTool::ToolTime() const
{
    // A frozen time wins over the offset, so SetClockOffset shows no effect while the clock is
    // frozen.
    return static_cast<std::uint32_t>(frozenTime_ ? *frozenTime_ : WallSeconds() + clockOffset_);
}

void TSimTool::FramingError(const std::string& what) { framingErrors_.push_back(what); }
void TSimTool::Record(const std::string& command)
{
    commands_.push_back(command);
    if (commandHook_) commandHook_(command);
}

// ---------------------------------------------------------------- settings

void TSimTool::SetTerminalMode(bool terminal) { std::lock_guard l(mutex_); terminal_ = terminal; }
bool TSimTool::IsTerminalMode() const { std::lock_guard l(mutex_); return terminal_; }
void TSimTool::SetFraming(bool prefixed, bool onesComplement)
{
    std::lock_guard l(mutex_);
    // The framing is also kept as the one PowerOn returns to, whatever the host switches in
    // between.
    prefixed_ = bootPrefixed_ = prefixed;
    onesComplement_ = bootOnesComplement_ = onesComplement;
    pendingComplement_.reset();
}
bool TSimTool::IsPrefixed() const { std::lock_guard l(mutex_); return prefixed_; }
bool TSimTool::IsOnesComplement() const { std::lock_guard l(mutex_); return onesComplement_; }
void TSimTool::SetHexLowerCase(bool lower) { std::lock_guard l(mutex_); hexLower_ = lower; }
void TSimTool::SetDigest(const TSimDigest& d, int version) { std::lock_guard l(mutex_); digest_ = d; digestVersion_ = version; }
void TSimTool::SetSystemInfo(const TSimSystemInfo& s, int version) { std::lock_guard l(mutex_); systemInfo_ = s; systemInfoVersion_ = version; }
void TSimTool::SetSurveySettings(const TSimSurveySettings& s) { std::lock_guard l(mutex_); surveySettings_ = s; }
TSimSurveySettings TSimTool::SurveySettings() const { std::lock_guard l(mutex_); return surveySettings_; }
void TSimTool::SetAccel(const TSimAccel& a) { std::lock_guard l(mutex_); accel_ = a; }

void TSimTool::QueueAccel(const TSimAccel& a)
{
    std::lock_guard l(mutex_);
    queuedAccel_.push_back(a);
}
void TSimTool::SetClockOffset(std::int64_t s) { std::lock_guard l(mutex_); clockOffset_ = s; }
void TSimTool::FreezeClock(std::uint32_t t) { std::lock_guard l(mutex_); frozenTime_ = t; }
std::int64_t TSimTool::ClockOffset() const { std::lock_guard l(mutex_); return clockOffset_; }
void TSimTool::SetCalibrationText(const std::string& t)
{
    std::lock_guard l(mutex_);
    calibrationText_ = t;
    // The record would otherwise take precedence in the answer to 'N', and the text would not be
    // seen.
    calibrationRecord_.clear();
}
void TSimTool::SetCalibrationRecord(const std::vector<std::uint8_t>& record)
{
    // Checked before anything changes, so a record of the wrong size leaves the tool as it was.
    // The write size set below makes a later host write exactly one record long.
    if (record.size() != SimCalibrationSize) throw std::invalid_argument("a calibration record has 3280 bytes");
    std::lock_guard l(mutex_);
    calibrationRecord_ = record;
    calibrationWriteSize_ = SimCalibrationSize;
}
std::vector<std::uint8_t> TSimTool::CalibrationRecord() const { std::lock_guard l(mutex_); return calibrationRecord_; }
void TSimTool::SetCalibrationWriteSize(std::size_t n) { std::lock_guard l(mutex_); calibrationWriteSize_ = n; }
std::vector<std::uint8_t> TSimTool::ReceivedCalibration() const { std::lock_guard l(mutex_); return calibrationIn_; }
void TSimTool::AddSurvey(const TSimStoredSurvey& s)
{
    std::lock_guard l(mutex_);
    surveys_.push_back(s);
    // Raises the counter to the highest number present, so that new stations continue after the
    // stored ones.
    for (const auto& station : s.stations) lastStation_ = std::max(lastStation_, station.station);
}
std::vector<TSimStoredSurvey> TSimTool::Surveys() const { std::lock_guard l(mutex_); return surveys_; }
void TSimTool::SetToolLog(const std::vector<std::vector<std::string>>& b) { std::lock_guard l(mutex_); toolLog_ = b; }
void TSimTool::SetGyroSource(std::shared_ptr<ISimGyroSource> s)
{
    std::lock_guard l(mutex_);
    // A null source brings the placeholder back, so the measurement code can call the source
    // without a check.
    gyroSource_ = s ? std::move(s) : std::make_shared<TSimPlaceholderGyro>();
}
void TSimTool::SetMeasurement(int flips, std::uint64_t intervalMs, int gyroVersion)
{
    std::lock_guard l(mutex_);
    flipsPerMeasurement_ = flips;
    flipIntervalMs_ = intervalMs;
    gyroVersion_ = gyroVersion;
}
void TSimTool::SetAccessRule(TAccessRule rule) { std::lock_guard l(mutex_); accessRule_ = rule ? std::move(rule) : MadeUpTestAccessRule; }
void TSimTool::SetSilent(bool s) { std::lock_guard l(mutex_); silent_ = s; }
void TSimTool::QueueFault(ESimPacket p, const TSimPacketFault& f) { std::lock_guard l(mutex_); queuedFaults_[p].push_back(f); }
void TSimTool::SetFault(ESimPacket p, const TSimPacketFault& f) { std::lock_guard l(mutex_); faults_[p] = f; }
// Returns the reply faults to normal. Silence, ignored stops and switches, an armed cut, a status
// after the start and the debug stations stay as they are set.
void TSimTool::ClearFaults()
{
    std::lock_guard l(mutex_);
    queuedFaults_.clear();
    faults_.clear();
    slowGapMs_ = 0;
    timeReply_ = ESimTimeReply::Normal;
    calibrationWriteReply_ = ESimCalibrationWrite::Normal;
    refusedClearLetters_.clear();
    mutedSwitchAcks_.clear();
    challengeBefore_.reset();
    promptReplacements_.clear();
    lastingReplacements_.clear();
    endlessMenu_ = false;
    shortEchoState_.reset();
    ignoredSettingsCommands_.clear();
}
void TSimTool::ArmAccessChallenge(int beforeState, int first, int second)
{
    std::lock_guard l(mutex_);
    challengeBefore_ = beforeState;
    // Reduced to two digits and one digit, the form the challenge text has: 147 and 13 are asked
    // as " 47 3 ".
    armedFirst_ = first % 100;
    armedSecond_ = second % 10;
    char text[32];
    std::snprintf(text, sizeof text, " %02d %d ", armedFirst_, armedSecond_);
    armedChallengeText_ = text;
}
void TSimTool::ArmAccessChallengeText(int beforeState, const std::string& text)
{
    std::lock_guard l(mutex_);
    challengeBefore_ = beforeState;
    // A free text carries no pair, so both numbers are marked absent. The loader handshake then
    // falls back to its own default pair.
    armedFirst_ = -1;
    armedSecond_ = -1;
    armedChallengeText_ = text;
}
void TSimTool::ReplaceNextPrompt(int state, const std::string& text)
{
    std::lock_guard l(mutex_);
    promptReplacements_[state] = text;
}
void TSimTool::ReplacePrompt(int state, const std::string& text)
{
    std::lock_guard l(mutex_);
    lastingReplacements_[state] = text;
}
void TSimTool::SetMemoryStationTimes(const std::vector<std::uint32_t>& toolTimes)
{
    std::lock_guard l(mutex_);
    memoryStationTimes_.assign(toolTimes.begin(), toolTimes.end());
}
void TSimTool::SetMemoryStationPeriod(std::uint32_t seconds)
{
    std::lock_guard l(mutex_);
    // A period of zero stops the periodic stations.
    memoryPeriod_ = seconds;
    // Counted from now when a survey already runs; a start counts afresh.
    nextPeriodicStation_ = ToolTime() + seconds;
}
void TSimTool::IgnoreNextSurveyStops(int count) { std::lock_guard l(mutex_); ignoredStops_ = count; }
void TSimTool::SetQueryHook(std::function<bool(const std::string&)> hook)
{
    std::lock_guard l(mutex_);
    queryHook_ = std::move(hook);
}
void TSimTool::ShortEchoAtPrompt(int state) { std::lock_guard l(mutex_); shortEchoState_ = state; }
void TSimTool::SetEndlessStartMenu(bool endless) { std::lock_guard l(mutex_); endlessMenu_ = endless; }
void TSimTool::IgnoreSettingsCommand(char command)
{
    std::lock_guard l(mutex_);
    ignoredSettingsCommands_.push_back(command);
}
void TSimTool::SetTimeReply(ESimTimeReply r) { std::lock_guard l(mutex_); timeReply_ = r; }
void TSimTool::SetCalibrationWriteReply(ESimCalibrationWrite r) { std::lock_guard l(mutex_); calibrationWriteReply_ = r; }
void TSimTool::SetRefusedClearLetters(const std::string& s) { std::lock_guard l(mutex_); refusedClearLetters_ = s; }
void TSimTool::SetSlowReplies(std::uint64_t gapMs) { std::lock_guard l(mutex_); slowGapMs_ = gapMs; }
void TSimTool::MuteNextSwitchAcknowledgement(std::uint8_t control)
{
    std::lock_guard l(mutex_);
    // Each call mutes one acknowledgement, so adding the same switch twice mutes its next two.
    mutedSwitchAcks_.push_back(static_cast<char>(control));
}
void TSimTool::CutNextStoredAnswer(std::size_t stations, bool hangUp)
{
    std::lock_guard l(mutex_);
    cutStoredAnswer_ = stations;
    cutHangsUp_ = hangUp;
}
void TSimTool::IgnoreNextSwitch(std::uint8_t control)
{
    std::lock_guard l(mutex_);
    ignoredSwitches_.push_back(static_cast<char>(control));
}

void TSimTool::PowerOff()
{
    std::lock_guard l(mutex_);
    powered_ = false;
    // A running measurement ends without a record. Settings, surveys, clock and station numbers
    // outlive the power cut.
    measuring_ = false;
}

void TSimTool::PowerOn()
{
    std::lock_guard l(mutex_);
    powered_ = true;
    terminal_ = true;
    prefixed_ = bootPrefixed_;
    onesComplement_ = bootOnesComplement_;
    pendingComplement_.reset();
    // The prompt announces the start and also clears any input left half read when the power went.
    Ready();
}

bool TSimTool::IsPowered() const { std::lock_guard l(mutex_); return powered_; }
std::vector<std::string> TSimTool::Commands() const { std::lock_guard l(mutex_); return commands_; }
std::vector<std::string> TSimTool::FramingErrors() const { std::lock_guard l(mutex_); return framingErrors_; }
std::string TSimTool::LastTimeText() const { std::lock_guard l(mutex_); return lastTimeText_; }
std::string TSimTool::ClearedLetters() const { std::lock_guard l(mutex_); return clearedLetters_; }
std::vector<std::string> TSimTool::SurveyMenuValues() const { std::lock_guard l(mutex_); return menuValues_; }
bool TSimTool::IsMeasuring() const { std::lock_guard l(mutex_); return measuring_; }
std::uint16_t TSimTool::LastStation() const { std::lock_guard l(mutex_); return lastStation_; }
TSimMeasurement TSimTool::LastMeasurement() const { std::lock_guard l(mutex_); return measurement_; }
void TSimTool::SetCurrentSurvey(const std::string& name) { std::lock_guard l(mutex_); currentSurvey_ = name; }
void TSimTool::SetLastStation(std::uint16_t station) { std::lock_guard l(mutex_); lastStation_ = station; }
void TSimTool::SetAccelPhase(std::uint64_t ms) { std::lock_guard l(mutex_); accelPhaseMs_ = ms; }
void TSimTool::SetStatusAfterStart(bool send, std::uint64_t delayMs)
{
    std::lock_guard l(mutex_);
    statusAfterStart_ = send;
    statusAfterStartDelayMs_ = delayMs;
}
void TSimTool::AnswerStationWithDebug(std::uint16_t station)
{
    std::lock_guard l(mutex_);
    debugAnswers_.push_back(station);
}
void TSimTool::SetCommandHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard l(mutex_);
    commandHook_ = std::move(hook);
}

}  // namespace qvsim
