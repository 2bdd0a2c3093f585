#pragma once
// The message-box flag word and answer codes that callers pass around as
// plain integers (48 = OK with an exclamation icon, 36 = Yes/No with a
// question icon, 52 = Yes/No with a warning icon; 6 = Yes, 7 = No).
#include <cstdint>

namespace qvp {

namespace mb {
// Buttons (low nibble).
inline constexpr std::int32_t Ok = 0x0;
inline constexpr std::int32_t OkCancel = 0x1;
inline constexpr std::int32_t AbortRetryIgnore = 0x2;
inline constexpr std::int32_t YesNoCancel = 0x3;
inline constexpr std::int32_t YesNo = 0x4;
inline constexpr std::int32_t RetryCancel = 0x5;
inline constexpr std::int32_t ButtonMask = 0xF;
// Icons.
inline constexpr std::int32_t IconError = 0x10;
inline constexpr std::int32_t IconQuestion = 0x20;
inline constexpr std::int32_t IconWarning = 0x30;  // the exclamation mark
inline constexpr std::int32_t IconInformation = 0x40;
inline constexpr std::int32_t IconMask = 0xF0;
// Which button is the default one (0 = the first).
inline constexpr std::int32_t DefaultButton2 = 0x100;
inline constexpr std::int32_t DefaultButton3 = 0x200;
inline constexpr std::int32_t DefaultButton4 = 0x300;
inline constexpr std::int32_t DefaultButtonMask = 0xF00;
}  // namespace mb

namespace answer {
inline constexpr std::int32_t None = 0;  // nothing asked yet
inline constexpr std::int32_t Ok = 1;
inline constexpr std::int32_t Cancel = 2;
inline constexpr std::int32_t Abort = 3;
inline constexpr std::int32_t Retry = 4;
inline constexpr std::int32_t Ignore = 5;
inline constexpr std::int32_t Yes = 6;
inline constexpr std::int32_t No = 7;
}  // namespace answer

// The answer that means "the user did not agree" for a box with these
// flags: No for Yes/No, Abort for Abort/Retry/Ignore, Cancel otherwise.
// Used when a question cannot be shown, so no caller ever reads consent
// that nobody gave.
std::int32_t RefusalAnswer(std::int32_t flags);

}  // namespace qvp
