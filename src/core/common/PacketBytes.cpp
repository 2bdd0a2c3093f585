/*
 * Converts between bytes and hex digits. Both pair readers rest on the -1 HexDigitValue gives for
 * other characters: TryHexPair then fails, while LenientHexPair keeps a leading digit.
 */
#include "core/common/PacketBytes.h"

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool TryHexPair(char high, char low, std::uint8_t& out)
{
    const int h = HexDigitValue(high);
    const int l = HexDigitValue(low);
    if (h < 0 || l < 0)
        return false;
    out = static_cast<std::uint8_t>(h * 16 + l);
    return true;
}

std::uint8_t LenientHexPair(char high, char low)
{
    const int h = HexDigitValue(high);
    if (h < 0)
        return 0;
    const int l = HexDigitValue(low);
    // The lone high digit counts as the units, not as sixteens.
    if (l < 0)
        return static_cast<std::uint8_t>(h);
    return static_cast<std::uint8_t>(h * 16 + l);
}

std::string BytesToHexText(const std::uint8_t* bytes, std::size_t count, bool upperCase)
{
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text(count * 2, '0');
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: 0x3F becomes 3, then F.
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}
