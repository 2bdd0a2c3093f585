#pragma once
// What the tool's last digest said about it: identity, memory use, checksum
// of the calibration it holds, system flags and clock offset. Values not
// received hold Unset; the calibration checksum keeps "not received" apart
// from its value, since any 32-bit value is a possible checksum.
#include <cstdint>
#include <string>

#include "core/ToolState/QVSystemFlags.h"
#include "core/ToolState/QVTime.h"
#include "core/common/MXLock.h"

class TQVDigest {
public:
    static constexpr double Unset = 99999.0;
    static constexpr double MemoryFullPercent = 80.0;
    static constexpr std::uint32_t NoChecksum = 0xFFFFFFFFu;

    TQVDigest();

    void Reset();
    // Everything at once, so no reader sees half of one digest and half of another.
    void Set(const std::string& serialNumber, double versionNumber, double revisionNumber, double memoryUsePercent,
             std::uint32_t calibrationChecksum, std::uint32_t systemFlags, std::int32_t toolTimeOffset);

    bool HasSerialNumber();
    // Not Unset (relative tolerance of 1e-12).
    static bool IsKnown(double value);
    bool IsComplete();
    bool IsMemoryFull();

    std::string GetSerialNumber();
    double GetVersionNumber();
    double GetRevisionNumber();
    double GetMemoryUsage();  // percent
    bool HasCalibrationChecksum();
    // The checksum, or NoChecksum (all bits set) when none was received.
    std::uint32_t GetCalibrationChecksum();
    std::uint32_t GetSystemFlags();
    std::int32_t GetToolTimeOffset();

    std::string GetSerialNumberText();       // "-" when empty
    std::string GetVersionText();            // 3 decimals, "-" when unset
    std::string GetRevisionText();           // 1 decimal, "-" when unset
    std::string GetMemoryUsageText();        // 1 decimal, empty when unset
    std::string GetCalibrationChecksumText();  // 8 upper-case hex digits, "FFFFFFFF" when none
    std::string GetSystemFlagsText();        // "0x" + 8 upper-case hex digits

    bool HasFatalFlags();
    bool HasTransientFlags();
    TQVSystemFlags& SystemFlags() { return Flags; }

    // Questions and warnings about the flags, each shown on the user-interface
    // thread while the calling thread waits with none of the record's locks held.
    void ShowFlagWarnings();
    bool ConfirmContinueWithFlags();
    bool ConfirmClearTransientFlags();
    // The answer of the last flag question (Yes = true).
    bool GetLastAnswer();

private:
    // Shows the box on the user-interface thread when `stillTrue` holds there
    // (the text is built there too, so it matches what was tested); Yes gives
    // true, and `whenGone` is the answer when the condition no longer holds.
    bool AskOnUiThread(bool (TQVDigest::*stillTrue)(), std::string (TQVDigest::*text)(), const char* caption,
                       std::int32_t flags, bool whenGone);
    std::string ContinueQuestionText();
    std::string TransientReportText() { return Flags.GetTransientReportText(); }
    std::string FatalReportText() { return Flags.GetFatalReportText(); }
    std::string TransientQuestionText() { return Flags.GetTransientQuestionText(); }
    bool HasAnyFlags() { return HasFatalFlags() || HasTransientFlags(); }

    TMutex Mutex;
    std::string SerialNumber;
    double VersionNumber = Unset;
    double RevisionNumber = Unset;
    double MemoryUse = Unset;
    std::uint32_t CalibrationChecksum = 0;
    bool ChecksumReceived = false;
    TQVSystemFlags Flags;
    TQVTime ToolTime;
    bool LastAnswer = false;
};
