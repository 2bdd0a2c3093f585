/*
 * Holds the values of the tool's last digest behind one mutex and turns them into display texts
 * and flag questions. Set and Reset change the digest's values in a single locked step, and the
 * getters hand out copies taken under the same lock. The numeric text methods build on those
 * getters and format after the lock is released. Flag questions go through AskOnUiThread, which
 * tests the condition a second time on the user-interface thread, because a new digest may arrive
 * before the box opens.
 */
#include "core/ToolState/QVDigest.h"

#include <fmt/format.h>

#include "core/ToolState/QVSystemInfo.h"
#include "core/ViewFramework/UserResponse.h"
#include "core/common/Convert.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

TQVDigest::TQVDigest()
{
    Reset();
}

void TQVDigest::Reset()
{
    TMXLock lock(Mutex);
    SerialNumber.clear();
    VersionNumber = Unset;
    RevisionNumber = Unset;
    MemoryUse = Unset;
    CalibrationChecksum = 0;
    // This flag, not the zero above, marks the checksum as missing. LastAnswer is left alone, so
    // the last flag answer survives a reset.
    ChecksumReceived = false;
    Flags.Reset();
    ToolTime.Reset();
}

void TQVDigest::Set(const std::string& serialNumber, double versionNumber, double revisionNumber,
                    double memoryUsePercent, std::uint32_t calibrationChecksum, std::uint32_t systemFlags,
                    std::int32_t toolTimeOffset)
{
    TMXLock lock(Mutex);
    SerialNumber = serialNumber;
    VersionNumber = versionNumber;
    RevisionNumber = revisionNumber;
    MemoryUse = memoryUsePercent;
    CalibrationChecksum = calibrationChecksum;
    ChecksumReceived = true;
    Flags.Set(systemFlags);
    ToolTime.Set(toolTimeOffset);
}

bool TQVDigest::HasSerialNumber()
{
    TMXLock lock(Mutex);
    return !SerialNumber.empty();
}

bool TQVDigest::IsKnown(double value)
{
    // At 99999 the tolerance is about 0.0000001, so a real reading that close to Unset would count
    // as not received.
    return !SameValue(value, Unset);
}

bool TQVDigest::IsComplete()
{
    TMXLock lock(Mutex);
    // Flags and clock offset take no part in this test. A digest set with an empty serial number
    // stays incomplete.
    return !SerialNumber.empty() && IsKnown(VersionNumber) && IsKnown(RevisionNumber) && IsKnown(MemoryUse) &&
           ChecksumReceived;
}

bool TQVDigest::IsMemoryFull()
{
    TMXLock lock(Mutex);
    // Without the IsKnown test the Unset value, 99999, would pass as a full memory. A reading of
    // 80.0 is full, 79.9 is not.
    return IsKnown(MemoryUse) && MemoryUse >= MemoryFullPercent;
}

std::string TQVDigest::GetSerialNumber() { return ReadLocked(Mutex, SerialNumber); }
double TQVDigest::GetVersionNumber() { return ReadLocked(Mutex, VersionNumber); }
double TQVDigest::GetRevisionNumber() { return ReadLocked(Mutex, RevisionNumber); }
double TQVDigest::GetMemoryUsage() { return ReadLocked(Mutex, MemoryUse); }
bool TQVDigest::HasCalibrationChecksum() { return ReadLocked(Mutex, ChecksumReceived); }

std::uint32_t TQVDigest::GetCalibrationChecksum()
{
    TMXLock lock(Mutex);
    // Flag and value are read under one lock, so they come from the same digest.
    return ChecksumReceived ? CalibrationChecksum : NoChecksum;
}

std::uint32_t TQVDigest::GetSystemFlags()
{
    TMXLock lock(Mutex);
    return Flags.Get();
}

std::int32_t TQVDigest::GetToolTimeOffset()
{
    TMXLock lock(Mutex);
    return ToolTime.Get();
}

std::string TQVDigest::GetSerialNumberText()
{
    const std::string serial = GetSerialNumber();
    return serial.empty() ? "-" : serial;
}

std::string TQVDigest::GetVersionText()
{
    const double value = GetVersionNumber();
    return IsKnown(value) ? ToolValueText(value, 3) : "-";
}

std::string TQVDigest::GetRevisionText()
{
    const double value = GetRevisionNumber();
    return IsKnown(value) ? ToolValueText(value, 1) : "-";
}

std::string TQVDigest::GetMemoryUsageText()
{
    const double value = GetMemoryUsage();
    return IsKnown(value) ? ToolValueText(value, 1) : std::string();
}

std::string TQVDigest::GetCalibrationChecksumText()
{
    // Zero padding matters because TCalibrationLoader compares this as text with the cached
    // checksum: 0x1A2B becomes "00001A2B".
    return fmt::format("{:08X}", GetCalibrationChecksum());
}

std::string TQVDigest::GetSystemFlagsText()
{
    TMXLock lock(Mutex);
    return Flags.GetWordText();
}

bool TQVDigest::HasFatalFlags()
{
    TMXLock lock(Mutex);
    return Flags.HasFatalFlags();
}

bool TQVDigest::HasTransientFlags()
{
    TMXLock lock(Mutex);
    return Flags.HasTransientFlags();
}

bool TQVDigest::GetLastAnswer()
{
    return ReadLocked(Mutex, LastAnswer);
}

// Condition and text are passed as member functions, not as results, so that both are evaluated on
// the user-interface thread just before the box opens. The caller's own earlier test only avoids a
// needless switch of thread.
bool TQVDigest::AskOnUiThread(bool (TQVDigest::*stillTrue)(), std::string (TQVDigest::*text)(), const char* caption,
                              std::int32_t flags, bool whenGone)
{
    bool yes = false;
    // No lock of the record is held here: the user-interface thread may need
    // them (a presenter refreshing) while the box is open.
    const bool ran = qvp::RunOnUiThread([&] {
        if (!(this->*stillTrue)()) {
            // The flags went away in the meantime, so no box is shown and the caller's preset
            // answer stands.
            yes = whenGone;
            return;
        }
        TUserResponse response;
        yes = response.Ask(caption, (this->*text)(), flags) == qvp::answer::Yes;
    });
    // If the question could not be run, the answer is No, even where whenGone is true.
    if (!ran) yes = false;
    // Warnings pass here too: an Ok box never gives Yes, so ShowFlagWarnings leaves LastAnswer
    // false after showing one.
    WriteLocked(Mutex, LastAnswer, yes);
    return yes;
}

void TQVDigest::ShowFlagWarnings()
{
    // The transient box comes first, and the fatal flags are tested only after it has closed, so
    // that test sees the flags as they are by then.
    if (HasTransientFlags())
        AskOnUiThread(&TQVDigest::HasTransientFlags, &TQVDigest::TransientReportText, "Transient Flags Set!",
                      qvp::mb::Ok | qvp::mb::IconWarning, false);
    if (HasFatalFlags())
        AskOnUiThread(&TQVDigest::HasFatalFlags, &TQVDigest::FatalReportText, "Fatal Flags Set!",
                      qvp::mb::Ok | qvp::mb::IconError, false);
}

std::string TQVDigest::ContinueQuestionText()
{
    return "Flag(s) have been set on the tool which may mean that the tool is not fully operational!\r\n" +
           Flags.GetFatalFlagsText() + "\r\n" + Flags.GetTransientFlagsText() +
           "\r\n\r\nAre you sure you want to continue?\r\n";
}

bool TQVDigest::ConfirmContinueWithFlags()
{
    // With no flags there is nothing to ask, and LastAnswer keeps its earlier value.
    if (!HasAnyFlags()) return true;
    // whenGone is true here: if the flags clear before the box opens, nothing stands in the way of
    // continuing.
    return AskOnUiThread(&TQVDigest::HasAnyFlags, &TQVDigest::ContinueQuestionText, "Continue With Flags Set?",
                         qvp::mb::YesNo | qvp::mb::IconQuestion, true);
}

bool TQVDigest::ConfirmClearTransientFlags()
{
    // The reverse of ConfirmContinueWithFlags: with no transient flags there is nothing to clear,
    // so the answer is false both here and when they vanish before the box opens.
    if (!HasTransientFlags()) return false;
    return AskOnUiThread(&TQVDigest::HasTransientFlags, &TQVDigest::TransientQuestionText, "Continue With Flags Set?",
                         qvp::mb::YesNo | qvp::mb::IconQuestion, false);
}
