#pragma once
// The simulated survey tool: a byte-in, byte-out model of the tool's character
// protocol, independent of any transport. A pseudo-terminal server or a fake
// USB device feeds it the host's bytes and delivers its output.
//
// What it models: terminal and survey modes; the prefixed-command and
// ones'-complement framing with the control bytes that switch them; state
// prompts, echo and the ready prompt; the terminal commands (time, clear
// menu, calibration read and write, survey dump, survey query, tool log,
// survey start menu, loader, reset) and the survey commands (parameters,
// debug switches, measurements, stored station, stop); the packets of every
// kind; memory with stored surveys; the access handshake with a made-up rule.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tests/sim/lib/SimCalibration.h"
#include "tests/sim/lib/SimOutput.h"
#include "tests/sim/lib/SimPackets.h"

namespace qvsim {

// The tool's real access rule is not known. This one is made up for tests and
// stands for whatever the program's configuration says: the answer is
// (first * 10 + second + 123) mod 1000, sent as three digits.
int MadeUpTestAccessRule(int first, int second);
using TAccessRule = std::function<int(int first, int second)>;

// One measurement in progress.
struct TSimMeasurement {
    std::uint16_t station = 0;
    std::uint32_t startTime = 0;  // tool time, seconds since 1970
    int flipTarget = 4;
    bool optimalPlane = false;
};

// Where the gyro packets of a measurement get their contents. The default
// fills fixed placeholder sums. A source that computes the raw sums from a
// chosen orientation and calibration (so that the program's processing chain
// can be checked against a known answer) plugs in here.
class ISimGyroSource {
public:
    virtual ~ISimGyroSource() = default;
    // Packet of flip `flip` (1-based); `final` for the closing 'N' packet.
    virtual TSimGyro Flip(const TSimMeasurement& measurement, int flip, bool final) = 0;
};

class TSimPlaceholderGyro : public ISimGyroSource {
public:
    TSimGyro Flip(const TSimMeasurement& measurement, int flip, bool final) override;
};

struct TSimStoredSurvey {
    std::string name;                 // without the blank padding of the wire
    std::vector<TSimGyro> stations;   // final packets, as the dump and the query send them
};

// Packets the tool sends; a fault can be set for each.
// StoredGyro: a stored station's line in a survey dump or a station query's answer.
enum class ESimPacket { Status, Digest, SystemInfo, SurveySettings, Accel, Gyro, StoredGyro };

// How the tool answers the time entry.
enum class ESimTimeReply {
    Normal,         // '.', then its clock (just set from the host's text)
    DifferentTime,  // '.', then a time one hour off
    NoDot,          // another character in place of '.'
    Nothing,        // no reply after the echo
};

// How the tool answers the calibration write (Ctrl-V).
enum class ESimCalibrationWrite {
    Normal,          // '?', then 'Y' echoed and the data taken
    NoQuestion,      // nothing: the tool stays at its ready input
    NoConfirmation,  // '?', but the 'Y' is not echoed and the tool goes back to its ready input
};

class TSimTool : public ISimEndpoint {
public:
    TSimTool();
    ~TSimTool() override;

    void Feed(const std::uint8_t* bytes, std::size_t count) override;
    void Poll() override;
    std::optional<std::uint64_t> NextEventMs() override;
    TSimOutput& Output() override { return *output_; }

    // ---- framing and mode ----
    void SetTerminalMode(bool terminal);
    bool IsTerminalMode() const;
    // Framing of the tool now and after every power-up.
    void SetFraming(bool prefixed, bool onesComplement);
    bool IsPrefixed() const;
    bool IsOnesComplement() const;
    void SetHexLowerCase(bool lower);

    // ---- contents ----
    void SetDigest(const TSimDigest& digest, int version = 2);
    void SetSystemInfo(const TSimSystemInfo& info, int version = 2);
    void SetSurveySettings(const TSimSurveySettings& settings);
    TSimSurveySettings SurveySettings() const;
    void SetAccel(const TSimAccel& accel);
    // Readings for the next accelerometer requests, one each, in order (a
    // request that a fault silences uses its reading up too); once they are
    // used up the SetAccel reading answers again.
    void QueueAccel(const TSimAccel& accel);
    // Tool clock as an offset from the computer's clock, in seconds.
    void SetClockOffset(std::int64_t seconds);
    // Stops the tool clock at a given time (it still takes a new time from the
    // time entry), so that packets carrying it are the same byte for byte.
    void FreezeClock(std::uint32_t secondsSince1970);
    std::int64_t ClockOffset() const;
    void SetCalibrationText(const std::string& textEndingWithPrompt);
    void SetCalibrationWriteSize(std::size_t count);
    std::vector<std::uint8_t> ReceivedCalibration() const;
    // The tool holds this 3280-byte calibration record: 'N' answers it with
    // its Adler sums, the digest carries its checksum, and a write takes a
    // whole record and replaces it. Ends SetCalibrationText.
    void SetCalibrationRecord(const std::vector<std::uint8_t>& record);
    std::vector<std::uint8_t> CalibrationRecord() const;
    void AddSurvey(const TSimStoredSurvey& survey);
    std::vector<TSimStoredSurvey> Surveys() const;
    // Two blocks of the tool log, each: two heading lines, then the entries.
    void SetToolLog(const std::vector<std::vector<std::string>>& blocks);
    void SetGyroSource(std::shared_ptr<ISimGyroSource> source);
    // Flips per measurement, clock time between packets, layout version.
    void SetMeasurement(int flips, std::uint64_t flipIntervalMs, int gyroVersion = 4);
    void SetAccessRule(TAccessRule rule);
    // The stored survey the tool is running, as the start menu's name sets it:
    // finished measurements are kept there and 'q' looks there.
    void SetCurrentSurvey(const std::string& name);
    // The number of the last station recorded; the next measurement is the one after.
    void SetLastStation(std::uint16_t station);
    // Clock time between the start command and the first flip's packet.
    void SetAccelPhase(std::uint64_t ms);
    // After 'n' or 'm' the tool reports its status (the last station recorded)
    // unasked: `delayMs` after the command, or not at all.
    void SetStatusAfterStart(bool send, std::uint64_t delayMs = 0);
    // A request 'q' for this station is answered with a debug packet '?'.
    void AnswerStationWithDebug(std::uint16_t station);
    // Called with each command as Commands() records it, on the thread that
    // fed the byte, with the tool's lock held: a test can act at that point
    // (e.g. arm a fault of the link), but must not wait for the program.
    void SetCommandHook(std::function<void(const std::string& command)> hook);
    // A memory survey started through the menu stores one station by itself
    // when the tool clock (as the time entry set it) reaches each of these
    // times, stamped with that time; the times go in ascending order.
    void SetMemoryStationTimes(const std::vector<std::uint32_t>& toolTimes);
    // A memory survey started through the menu also stores one station by
    // itself at its start and every `seconds` of tool time after, as a tool
    // left at rest keeps measuring (0: none).
    void SetMemoryStationPeriod(std::uint32_t seconds);

    // ---- faults ----
    void SetSilent(bool silent);                                  // answers nothing at all
    void QueueFault(ESimPacket packet, const TSimPacketFault& f);  // the next such packet only
    void SetFault(ESimPacket packet, const TSimPacketFault& f);    // every such packet
    void ClearFaults();
    // The next time the tool is about to prompt for `state`, it first demands
    // the access handshake with these challenge numbers (0..99 and 0..9).
    void ArmAccessChallenge(int beforeState, int first, int second);
    // The same with the text after "?[300]" as given, e.g. " x7 3 " for a
    // challenge that is not a number.
    void ArmAccessChallengeText(int beforeState, const std::string& text);
    // The next time the tool is about to prompt for `state`, it sends `text`
    // instead (another state, a broken or cut-off prompt) and waits at its
    // ready input, as a tool that went somewhere else would.
    void ReplaceNextPrompt(int state, const std::string& text);
    // The same on every attempt until ClearFaults, not only the next time.
    void ReplacePrompt(int state, const std::string& text);
    // At this state the last byte of the value is not echoed and the tool
    // goes back to its ready input without a prompt, as if the byte was lost.
    void ShortEchoAtPrompt(int state);
    // The survey start menu never ends: after prompt 14 it asks prompt 2
    // again, and so on, never "?[099]".
    void SetEndlessStartMenu(bool endless);
    // The tool echoes this survey command's argument ('s', 'b', 'l', 'c')
    // but keeps what it held, so the settings it reports differ.
    void IgnoreSettingsCommand(char command);
    void SetTimeReply(ESimTimeReply reply);
    void SetCalibrationWriteReply(ESimCalibrationWrite reply);
    void SetRefusedClearLetters(const std::string& letters);
    // Ready prompt, echo and text replies with a pause before their last byte.
    void SetSlowReplies(std::uint64_t gapMs);
    // The next framing switch by this control byte ('{', '[' or ']') in
    // terminal mode takes effect, but its ">[000]" is never sent: the host
    // cannot tell whether the tool switched.
    void MuteNextSwitchAcknowledgement(std::uint8_t control);
    // The next framing switch by this control byte is lost altogether: the
    // tool neither switches nor acknowledges.
    void IgnoreNextSwitch(std::uint8_t control);
    // Called with the time text of each station query as it arrives (on the
    // transport's thread); false leaves that query unanswered, the tool back
    // at its ready input, as a tool that lost the line.
    // The next `count` escapes ('!') during a survey are lost: no answer,
    // the tool keeps surveying.
    void IgnoreNextSurveyStops(int count);
    void SetQueryHook(std::function<bool(const std::string& timeText)> hook);
    // The next survey dump or station query answer stops after `stations`
    // station lines: no closing '!' line, no prompt after it. With `hangUp`
    // the line then goes dead (the transport closes the link); without, the
    // tool is silent until the host sends again.
    void CutNextStoredAnswer(std::size_t stations, bool hangUp);
    // '{' is acknowledged but the tool never takes prefixed commands: its
    // status keeps reporting them off.
    void SetPrefixSwitchIgnored(bool ignored);

    // ---- power, as the downhole modem switches it ----
    void PowerOff();
    void PowerOn();  // boots: terminal mode, power-up framing, ready prompt
    bool IsPowered() const;

    // ---- what the host did ----
    // Commands as "terminal s", "survey &", "control !", "plain *".
    std::vector<std::string> Commands() const;
    // Bytes that broke the framing the tool expected.
    std::vector<std::string> FramingErrors() const;
    std::string LastTimeText() const;
    std::string ClearedLetters() const;
    std::vector<std::string> SurveyMenuValues() const;  // values of the survey start menu, in order
    bool IsMeasuring() const;
    std::uint16_t LastStation() const;
    // The measurement running or run last (its start in tool time).
    TSimMeasurement LastMeasurement() const;

private:
    enum class EInput {
        Ready, Prefix, ControlSecond, SwallowBang, Value, AccessAnswer, EscapeLetter,
        CalibrationYes, CalibrationData, Loader,
    };

    void FeedWire(std::uint8_t b);
    void Decoded(std::uint8_t b, bool paired);
    bool RawInputExpected() const;
    void ReadyByte(std::uint8_t b, bool paired);
    void Command(int kind, std::uint8_t c);
    void TerminalCommand(std::uint8_t c);
    void SurveyCommand(std::uint8_t c);
    void Control(std::uint8_t c);
    void PacketRequest(std::uint8_t c);
    void Escape();
    // A dump's or query's station lines and its closing line, as faults and a cut make them.
    void ReplyStoredStations(const std::vector<const TSimGyro*>& stations);
    void Prompt(int state, std::size_t width, bool raw, bool question = true);
    void QueryPrompt();
    void ValueByte(std::uint8_t b);
    void ValueDone(int state, const std::string& text);
    void SurveyArgDone(char command, const std::string& text);
    void AnswerByte(std::uint8_t b);
    void EscapeLetter(std::uint8_t c);
    void Ready();
    void Reply(const std::string& text);
    void SendPacket(ESimPacket kind, const TBytes& packet, bool hex);
    TSimPacketFault NextFault(ESimPacket kind);
    void StartMeasurement(bool optimalPlane);
    TSimStatus CurrentStatus() const;
    void FinishMeasurement();
    TSimStoredSurvey* CurrentSurvey();
    TSimStoredSurvey* FindSurvey(const std::string& name);
    std::uint32_t ToolTime() const;
    void FramingError(const std::string& what);
    void Record(const std::string& command);
    void StoreMemoryStations();
    void StoreMemoryStation(std::uint32_t toolTime);

    mutable std::recursive_mutex mutex_;
    std::unique_ptr<TSimOutput> output_;

    // Framing and mode.
    bool powered_ = true;
    bool terminal_ = true;
    bool prefixed_ = true;
    bool onesComplement_ = true;
    bool bootPrefixed_ = true;
    bool bootOnesComplement_ = true;
    bool hexLower_ = false;
    std::optional<std::uint8_t> pendingComplement_;

    // Input state.
    EInput input_ = EInput::Ready;
    std::uint8_t controlByte_ = 0;
    int prefixKind_ = 0;
    int plusCount_ = 0;
    int valueState_ = 0;        // state of the value being entered
    char surveyArg_ = 0;        // survey command whose argument is being entered, or 0
    std::size_t valueWidth_ = 0;
    bool valueRaw_ = false;
    std::string value_;
    std::string answer_;
    int challengeFirst_ = 0, challengeSecond_ = 0;
    int afterChallengeState_ = -1;  // -1: the loader
    std::size_t afterChallengeWidth_ = 0;
    bool afterChallengeRaw_ = false;
    std::optional<int> challengeBefore_;
    int armedFirst_ = 0, armedSecond_ = 0;
    std::string armedChallengeText_;
    std::map<int, std::string> promptReplacements_;
    std::map<int, std::string> lastingReplacements_;
    std::optional<int> shortEchoState_;
    bool endlessMenu_ = false;
    std::string ignoredSettingsCommands_;
    TAccessRule accessRule_;

    // Contents.
    TSimDigest digest_;
    int digestVersion_ = 2;
    TSimSystemInfo systemInfo_;
    int systemInfoVersion_ = 2;
    TSimSurveySettings surveySettings_;
    TSimAccel accel_;
    std::deque<TSimAccel> queuedAccel_;
    std::int64_t clockOffset_ = 0;
    std::optional<std::int64_t> frozenTime_;
    std::string calibrationText_;
    std::size_t calibrationWriteSize_ = 64;
    std::vector<std::uint8_t> calibrationIn_;
    std::vector<std::uint8_t> calibrationRecord_;  // empty: the text above is answered
    std::vector<TSimStoredSurvey> surveys_;
    std::string currentSurvey_;
    std::uint16_t lastStation_ = 0;
    std::vector<std::vector<std::string>> toolLog_;
    std::string preWindow_, postWindow_, queryName_;
    bool nameForQuery_ = false;  // the next name entry (state 202) opens a query, not a dump
    std::vector<std::string> menuValues_;
    bool gyroDebug_ = false, motionDebug_ = false;
    int dataAcceptanceLimit_ = 0;
    bool memorySurvey_ = false;
    int ignoredStops_ = 0;
    std::deque<std::uint32_t> memoryStationTimes_;
    std::uint32_t memoryPeriod_ = 0;
    std::uint32_t nextPeriodicStation_ = 0;  // tool time of the next periodic station
    std::function<bool(const std::string&)> queryHook_;
    std::optional<std::size_t> cutStoredAnswer_;
    bool cutHangsUp_ = false;

    // Measurement.
    std::shared_ptr<ISimGyroSource> gyroSource_;
    int flipsPerMeasurement_ = 4;
    std::uint64_t flipIntervalMs_ = 2000;
    int gyroVersion_ = 4;
    bool measuring_ = false;
    TSimMeasurement measurement_;
    int flipsDone_ = 0;
    std::uint64_t nextFlipMs_ = 0;
    std::uint64_t accelPhaseMs_ = 0;
    bool statusAfterStart_ = true;
    std::uint64_t statusAfterStartDelayMs_ = 0;
    std::vector<std::uint16_t> debugAnswers_;
    std::function<void(const std::string&)> commandHook_;

    // Faults.
    bool silent_ = false;
    bool prefixSwitchIgnored_ = false;
    std::map<ESimPacket, std::deque<TSimPacketFault>> queuedFaults_;
    std::map<ESimPacket, TSimPacketFault> faults_;
    ESimTimeReply timeReply_ = ESimTimeReply::Normal;
    ESimCalibrationWrite calibrationWriteReply_ = ESimCalibrationWrite::Normal;
    std::string refusedClearLetters_;
    std::string mutedSwitchAcks_;  // control bytes whose next acknowledgement is lost
    std::string ignoredSwitches_;  // control bytes whose next switch is lost altogether
    std::uint64_t slowGapMs_ = 0;

    // Observations.
    std::vector<std::string> commands_;
    std::vector<std::string> framingErrors_;
    std::string lastTimeText_;
    std::string clearedLetters_;
};

// "%y/%m/%d %H:%M:%S" of a UTC time, as the time entry uses it.
std::string ToolTimeText(std::int64_t secondsSince1970);
// Parses that text; nullopt when it is not a time.
std::optional<std::int64_t> ParseToolTimeText(const std::string& text);
// "%y%m%d%H%M%S" of a UTC time, as the station query uses it, and back.
std::string QueryTimeText(std::int64_t secondsSince1970);
std::optional<std::int64_t> ParseQueryTimeText(const std::string& text);

}  // namespace qvsim
