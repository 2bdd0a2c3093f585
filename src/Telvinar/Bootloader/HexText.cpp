/*
 * Recognises hexadecimal digits and turns text into a 32-bit number.
 */
#include "Telvinar/Bootloader/HexText.h"

bool IsHexDigit(std::uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::optional<std::uint32_t> ParseHex32(std::string_view text)
{
    // Eight digits fill 32 bits; a ninth would push out the first.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char ch : text) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (!IsHexDigit(c)) return std::nullopt;
        // Or-ing 20h folds case: 'F' becomes 'f', giving 5 + 10 = 15.
        const std::uint32_t digit = c <= '9' ? c - '0' : (c | 0x20u) - 'a' + 10;
        value = (value << 4) | digit;
    }
    return value;
}
