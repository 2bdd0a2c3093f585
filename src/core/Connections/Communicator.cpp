/*
 * Turns a link's one-byte read attempts into timed receives, and outgoing bytes into wire bytes
 * plus a log trace. The timed receives share one deadline loop, bRxFrame, and differ in the
 * callback that judges each byte; afterwards they log the trace and report success to the tracker
 * only if the wanted bytes came. Waits given in units are converted through the connection type
 * held in State, so their length follows that type. A mode switch uses both directions: drain,
 * send, wait for the prompt, then change the flag.
 */
#include "core/Connections/Communicator.h"

#include <cstring>

#include <fmt/format.h>

#include "core/Connections/ConnectionState.h"
#include "core/Connections/ReadTracker.h"

ICommunicator::ICommunicator(TLogFile& communicationLog, TConnectionState& state) : IConnection(communicationLog, state)
{
}

// ---- receive frame ----

void ICommunicator::RenderRxByte(std::string& trace, std::uint8_t byte, bool binary)
{
    // The range is inclusive, so 0x7F goes into the trace as a raw character; 0x00 to 0x1F and
    // 0x80 upward get the bracketed form.
    if (binary)
        trace += fmt::format("{:02X}", byte);
    else if (byte >= 0x20 && byte <= 0x7F)
        trace += static_cast<char>(byte);
    else
        trace += fmt::format("<0x{:02X}>", byte);
}

void ICommunicator::TraceRxByte(std::string& trace, std::uint8_t byte)
{
    // The mask is tested per byte, so a change during a read affects the bytes after it. One '*'
    // per byte keeps the count visible.
    if (MaskedTraffic) trace += '*';
    else RenderRxByte(trace, byte, !Mode.IsReadAscii());
}

void ICommunicator::LogRxTrace(const std::string& trace, const char* method)
{
    // Stored even when empty, so a read that got nothing also clears the text of the read before
    // it.
    SetLastReceivedText(trace);
    if (!trace.empty()) CommLog.Traffic(CommLogPrefixes::Receive + trace, std::string(ClassName()) + "::" + method);
}

void ICommunicator::LogTimedOut(std::uint32_t ms)
{
    CommLog.Error("Timed Out In: " + std::to_string(ms) + "ms", SourceFile(), __LINE__);
}

bool ICommunicator::bRxFrame(std::uint32_t ms, std::string& trace, bool& gaveUp,
                             const std::function<TTake(std::uint8_t)>& take)
{
    gaveUp = false;
    const std::uint64_t total = TConnectionTracker::NowTick() + ms;
    // Set before the connection test, so the state holds this read's deadline even when the link
    // is closed. On that path gaveUp stays false and no time-out is logged.
    State.SetReplyDeadline(total);
    if (!bIsConnected()) return false;
    // Zero keeps the gap check off until a first byte comes, so the tool may use all of ms before
    // it starts to answer. With ms 500 at tick 1000, total is 1500; a byte at 1100 with a gap
    // limit of 50 sets interByte to 1150, while total stays put.
    std::uint64_t interByte = 0;
    for (;;) {
        if (State.bRxDeadlinePassed(total, interByte, CommLog)) {
            gaveUp = true;
            OnRxGaveUp();
            return false;
        }
        std::uint8_t byte = 0;
        const TRxAttempt attempt = RxAttempt(byte);
        if (attempt == TRxAttempt::Failed) return false;
        // No byte is not a failure yet: the next round lets the deadlines and the stop flag
        // decide.
        if (attempt == TRxAttempt::Nothing) continue;
        interByte = TConnectionTracker::NowTick() + InterByteTimeoutMs();
        // Traced before take judges it, so terminators and skipped bytes show in the log too.
        TraceRxByte(trace, byte);
        switch (take(byte)) {
            case TTake::Done: return true;
            case TTake::Full: return false;
            case TTake::More: break;
        }
    }
}

bool ICommunicator::bRxUntilChar(std::uint8_t terminator, std::uint8_t* buffer, std::size_t size, std::uint32_t ms)
{
    TReadTracker tracker(State);
    if (!buffer || size == 0) return false;
    std::size_t stored = 0;
    buffer[0] = 0;
    std::string trace;
    bool gaveUp = false;
    // One place is held back for the NUL: with size 4 the third byte ends the read, true if it is
    // the terminator, false if not. With size 1 nothing is read and the result is an empty string
    // and false.
    const bool found = size > 1 && bRxFrame(ms, trace, gaveUp, [&](std::uint8_t byte) {
        buffer[stored++] = byte;
        if (byte == terminator) return TTake::Done;
        return stored >= size - 1 ? TTake::Full : TTake::More;
    });
    buffer[stored] = 0;
    if (gaveUp) LogTimedOut(ms);
    LogRxTrace(trace, "bRxUntilChar");
    if (found) tracker.Succeeded();
    return found;
}

bool ICommunicator::bRxUntilChar(std::string_view set, std::uint8_t& found, std::uint32_t ms)
{
    TReadTracker tracker(State);
    std::string trace;
    bool gaveUp = false;
    const bool ok = bRxFrame(ms, trace, gaveUp, [&](std::uint8_t byte) {
        // Skipped bytes are dropped but stay in the trace. An empty set matches nothing, so such a
        // read cannot succeed.
        if (set.find(static_cast<char>(byte)) == std::string_view::npos) return TTake::More;
        found = byte;
        return TTake::Done;
    });
    LogRxTrace(trace, "bRxUntilChar");
    if (gaveUp) LogTimedOut(ms);
    if (ok) tracker.Succeeded();
    return ok;
}

bool ICommunicator::bRxUntilChar(std::uint8_t byte, std::uint32_t ms)
{
    std::uint8_t found = 0;
    // The view gets an explicit length of 1, so even a NUL byte can be waited for.
    const char set[1] = {static_cast<char>(byte)};
    return bRxUntilChar(std::string_view(set, 1), found, ms) && found == byte;
}

std::size_t ICommunicator::iRxNumChars(std::uint8_t* buffer, std::size_t n, std::uint32_t ms)
{
    TReadTracker tracker(State);
    std::size_t stored = 0;
    std::string trace;
    bool gaveUp = false;
    if (!buffer) return 0;
    buffer[0] = 0;
    // Zero bytes need their own branch: the loop below tests stored only after adding a byte, so
    // it would compare 1 with 0 and read on past the buffer.
    if (n == 0) {
        State.SetReplyDeadline(TConnectionTracker::NowTick() + ms);
        if (bIsConnected()) tracker.Succeeded();
        return 0;
    }
    const bool all = bRxFrame(ms, trace, gaveUp, [&](std::uint8_t byte) {
        buffer[stored++] = byte;
        return stored == n ? TTake::Done : TTake::More;
    });
    buffer[stored] = 0;
    if (gaveUp) LogTimedOut(ms);
    LogRxTrace(trace, "iRxNumChars");
    if (all) tracker.Succeeded();
    // After a time-out or a broken link this is the partial count, so a caller has to compare it
    // with n.
    return stored;
}

std::size_t ICommunicator::iRxInput(std::uint8_t* buffer, std::size_t size)
{
    if (!buffer || size < 2) return 0;
    buffer[0] = 0;
    if (!bIsConnected()) return 0;
    // A broken link answers 0 here (and is closed by the link).
    const std::size_t waiting = iRxQueueCount();
    if (waiting == 0) return 0;
    // A size of 10000 takes at most 9998 bytes; the rest stay queued for the next call.
    const std::size_t want = std::min(waiting, size - 2);
    std::size_t stored = 0;
    std::string trace;
    while (stored < want) {
        std::uint8_t byte = 0;
        // A byte counted as waiting that does not come ends the read.
        if (RxAttempt(byte) != TRxAttempt::Byte) break;
        buffer[stored++] = byte;
        TraceRxByte(trace, byte);
    }
    buffer[stored] = 0;
    LogRxTrace(trace, "iRxInput");
    return stored;
}

// ---- sending ----

void ICommunicator::FrameForWire(const std::uint8_t* bytes, std::size_t count, bool highAsChar,
                                 std::vector<std::uint8_t>& wire, std::string& trace)
{
    // Read once, so a mode change on another thread cannot mix complemented and plain bytes within
    // one send.
    const bool complement = Mode.IsOnesComplement();
    wire.clear();
    wire.reserve(complement ? 2 * count : count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        trace += CommLogPrefixes::ByteOpen;
        if (complement) {
            // The complement goes ahead of its byte: 'A' (0x41) becomes 0xBE 0x41, or <0x** *> in
            // a masked trace. wire is started afresh but trace is appended to, so text already in
            // it stays in front.
            wire.push_back(OnesComplement(b));
            trace += MaskedTraffic ? std::string("0x** ") : fmt::format("0x{:02X} ", OnesComplement(b));
        }
        wire.push_back(b);
        if (MaskedTraffic)
            trace += '*';
        else if (b >= 0x20 && (b <= 0x7F || highAsChar))
            trace += static_cast<char>(b);
        else
            trace += fmt::format("0x{:02X}", b);
        trace += CommLogPrefixes::ByteClose;
    }
}

bool ICommunicator::bTxCommand(std::uint8_t byte, TCommandKind kind)
{
    if (State.IsOverrideCancel()) return false;
    if (!Mode.IsPrefixed()) return bTxChar(byte);
    std::uint8_t prefix;
    // The kind matters only with prefixing on, where an unknown one sends nothing. A survey
    // command 'A' goes out as "1A" in a single send.
    switch (kind) {
        case TerminalCommand: prefix = '0'; break;
        case SurveyCommand: prefix = '1'; break;
        case ControlByte: prefix = byte; break;
        default: return false;
    }
    const std::uint8_t framed[2] = {prefix, byte};
    return bTxChars(framed, 2);
}

bool ICommunicator::bTxString(std::string_view bytes)
{
    return bTxChars(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool ICommunicator::bTxAnsiString(const char* text)
{
    if (!text) return bTxChars(nullptr, 0);
    return bTxChars(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

// ---- units ----

std::uint32_t ICommunicator::TimeoutUnitMs() { return State.TimeoutUnitMs(); }
std::uint32_t ICommunicator::InterByteTimeoutMs() { return State.InterByteTimeoutMs(); }
std::uint32_t ICommunicator::UnitsToMs(std::uint16_t units) { return units * TimeoutUnitMs(); }

bool ICommunicator::bWaitForCharInUnits(std::uint8_t byte, std::uint16_t units)
{
    return bRxUntilChar(byte, UnitsToMs(units));
}

bool ICommunicator::bRxUntilCharInUnits(std::uint8_t terminator, std::uint8_t* buffer, std::size_t size,
                                        std::uint16_t units)
{
    return bRxUntilChar(terminator, buffer, size, UnitsToMs(units));
}

bool ICommunicator::bRxUntilAnyCharInUnits(std::string_view set, std::uint8_t& found, std::uint16_t units)
{
    return bRxUntilChar(set, found, UnitsToMs(units));
}

std::size_t ICommunicator::iRxNumCharsInUnits(std::uint8_t* buffer, std::size_t n, std::uint16_t units)
{
    return iRxNumChars(buffer, n, UnitsToMs(units));
}

bool ICommunicator::bDrainRx()
{
    std::vector<std::uint8_t> buffer(DrainBufferSize);
    // One pass that does not wait for more. True means something was thrown away, not that the
    // queue is now empty.
    return iRxInput(buffer.data(), buffer.size()) > 0;
}

bool ICommunicator::bFlushRx() { return bDrainRx(); }

bool ICommunicator::bIdleSinceTx(std::uint64_t ms) { return State.MsSinceLastTx() >= ms; }

// ---- mode switches ----

ICommunicator::TSwitchOutcome ICommunicator::SwitchMode(std::uint8_t control, void (TCommunicatorMode::*set)(bool),
                                                        bool value)
{
    // Old input goes first, or a '>' left from an earlier reply could pass for the
    // acknowledgement.
    bDrainRx();
    // Sent while the old flags still apply: '{' goes alone with prefixing off, and as "{{" with it
    // on.
    if (!bTxCommand(control, ControlByte)) return TSwitchOutcome::NotSent;
    // In binary mode there is no wait, and the flag changes as soon as the byte is sent. In text
    // mode each of the two waits has its own deadline of one unit.
    if (Mode.IsReadAscii()) {
        // The tool acknowledges with its ready prompt ">[000]".
        if (!bWaitForCharInUnits('>', 1) || !bWaitForCharInUnits(']', 1)) return TSwitchOutcome::Unacknowledged;
    }
    (Mode.*set)(value);
    bDrainRx();
    return TSwitchOutcome::Switched;
}

bool ICommunicator::bSwitchPrefixedOn()
{
    return SwitchMode(PrefixedOnByte, &TCommunicatorMode::SetPrefixed, true) == TSwitchOutcome::Switched;
}

ICommunicator::TSwitchOutcome ICommunicator::SwitchOnesComplement(bool on)
{
    return SwitchMode(on ? OnesComplementOnByte : OnesComplementOffByte, &TCommunicatorMode::SetOnesComplement, on);
}

bool ICommunicator::bSwitchOnesComplementOn() { return SwitchOnesComplement(true) == TSwitchOutcome::Switched; }

bool ICommunicator::bSwitchOnesComplementOff() { return SwitchOnesComplement(false) == TSwitchOutcome::Switched; }
