#pragma once
// The byte communicator on a link: framed sends, receives with deadlines,
// the framing modes and the traces of the communication log.
//
// A link implements the sends and one read attempt (RxAttempt); the timed
// receives, their deadlines, traces and tracker bookkeeping are shared here.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Connections/CommunicatorMode.h"
#include "core/Connections/Connection.h"

// Kinds of command byte for bTxCommand and the prefix each gets.
enum TCommandKind : std::uint8_t {
    TerminalCommand = 0,  // prefix '0'
    SurveyCommand = 1,    // prefix '1'
    ControlByte = 2,      // the byte itself: '!' goes out as "!!"
};

namespace CommLogPrefixes {
inline constexpr const char* ByteOpen = "<";
inline constexpr const char* ByteClose = ">";
inline constexpr const char* Receive = "<<RCV: ";
inline constexpr const char* Send = "SND>>: ";
inline constexpr const char* FailedSend = "##FAIL SND##: ";
}  // namespace CommLogPrefixes

class ICommunicator : public IConnection {
public:
    static constexpr std::size_t DrainBufferSize = 10000;
    static constexpr std::uint8_t PrefixedOnByte = '{';
    static constexpr std::uint8_t OnesComplementOnByte = '[';
    static constexpr std::uint8_t OnesComplementOffByte = ']';

    ICommunicator(TLogFile& communicationLog, TConnectionState& state);

    // ---- slots of the link ----
    virtual bool bTxChar(std::uint8_t byte) = 0;
    virtual bool bTxChars(const std::uint8_t* bytes, std::size_t count) = 0;
    // What is waiting, at most size - 2 bytes, NUL behind them; 0 when
    // nothing waits, the link is closed or reports an error. No waiting.
    virtual std::size_t iRxInput(std::uint8_t* buffer, std::size_t size);
    // Until the terminator is stored (true), size - 1 bytes are stored or the
    // read gives up (false). A NUL follows the bytes stored.
    virtual bool bRxUntilChar(std::uint8_t terminator, std::uint8_t* buffer, std::size_t size, std::uint32_t ms);
    // Drops bytes until one of `set` arrives; that byte goes to `found`.
    virtual bool bRxUntilChar(std::string_view set, std::uint8_t& found, std::uint32_t ms);
    virtual bool bRxUntilChar(std::uint8_t byte, std::uint32_t ms);
    // n bytes (buffer of n + 1 for the NUL); the number stored.
    virtual std::size_t iRxNumChars(std::uint8_t* buffer, std::size_t n, std::uint32_t ms);
    virtual bool bIsSerial() = 0;
    virtual bool bIsD2XX() = 0;

    // ---- framing and waits in connection-type units ----
    bool bTxCommand(std::uint8_t byte, TCommandKind kind);
    bool bTxString(std::string_view bytes);
    bool bTxAnsiString(const char* text);
    bool bWaitForCharInUnits(std::uint8_t byte, std::uint16_t units);
    bool bRxUntilCharInUnits(std::uint8_t terminator, std::uint8_t* buffer, std::size_t size, std::uint16_t units);
    bool bRxUntilAnyCharInUnits(std::string_view set, std::uint8_t& found, std::uint16_t units);
    std::size_t iRxNumCharsInUnits(std::uint8_t* buffer, std::size_t n, std::uint16_t units);
    bool bDrainRx();
    bool bFlushRx();

    // Each switch sends its control byte under the flags in force, waits for
    // the tool's ">...]" when reading text, and only then changes the flag.
    // False (flags unchanged) when nothing was sent or no acknowledgement came.
    bool bSwitchPrefixedOn();
    bool bSwitchOnesComplementOn();
    bool bSwitchOnesComplementOff();
    // The same, telling the two failures apart: after Unacknowledged the byte
    // went out and the tool may have switched or not.
    enum class TSwitchOutcome { Switched, NotSent, Unacknowledged };
    TSwitchOutcome SwitchOnesComplement(bool on);
    void EnablePrefixedCommands() { Mode.SetPrefixed(true); }
    void DisablePrefixedCommands() { Mode.SetPrefixed(false); }
    void EnableOnesComplement() { Mode.SetOnesComplement(true); }
    void DisableOnesComplement() { Mode.SetOnesComplement(false); }
    void SetReadAscii() { Mode.SetReadAscii(true); }
    void SetReadBinary() { Mode.SetReadAscii(false); }
    bool IsReadAscii() { return Mode.IsReadAscii(); }
    void SaveModes() { Mode.Save(); }
    void RestoreModes() { Mode.Restore(); }
    TCommunicatorMode& Modes() { return Mode; }

    // While set, the traces show '*' for every byte sent or received, so a
    // secret on the wire never reaches the communication log.
    void SetTrafficMasked(bool masked) { MaskedTraffic = masked; }
    bool IsTrafficMasked() const { return MaskedTraffic; }

    bool bIdleSinceTx(std::uint64_t ms);
    std::uint32_t TimeoutUnitMs();
    std::uint32_t InterByteTimeoutMs();

    static std::uint8_t OnesComplement(std::uint8_t byte) { return static_cast<std::uint8_t>(~byte); }
    // Hex "4F" when binary; else the character for 0x20..0x7F, "<0x0D>" otherwise.
    static void RenderRxByte(std::string& trace, std::uint8_t byte, bool binary);

protected:
    enum class TRxAttempt { Byte, Nothing, Failed };
    // One read of one byte within the link's own read time-out. Nothing: no
    // byte came (or the stop flag was raised). Failed: the link broke; the
    // link has logged it and the read ends.
    virtual TRxAttempt RxAttempt(std::uint8_t& byte) = 0;
    // "TSerialConn": the class part of the traffic names.
    virtual const char* ClassName() const = 0;
    // Source file of the link's log lines.
    virtual const char* SourceFile() const = 0;
    // Called when a timed read gives up on a deadline or the stop flag.
    virtual void OnRxGaveUp() {}

    // The bytes for the wire (complements interleaved when the flag is on)
    // and the send trace: "<0xBE A>" per byte; bytes from 0x80 appear as
    // characters only when highAsChar.
    void FrameForWire(const std::uint8_t* bytes, std::size_t count, bool highAsChar, std::vector<std::uint8_t>& wire,
                      std::string& trace);
    void LogRxTrace(const std::string& trace, const char* method);
    void TraceRxByte(std::string& trace, std::uint8_t byte);

    TCommunicatorMode Mode;
    std::atomic<bool> MaskedTraffic{false};

private:
    enum class TTake { More, Done, Full };
    // The shared deadline loop; true when `take` answered Done.
    bool bRxFrame(std::uint32_t ms, std::string& trace, bool& gaveUp, const std::function<TTake(std::uint8_t)>& take);
    TSwitchOutcome SwitchMode(std::uint8_t control, void (TCommunicatorMode::*set)(bool), bool value);
    void LogTimedOut(std::uint32_t ms);
    std::uint32_t UnitsToMs(std::uint16_t units);
};
