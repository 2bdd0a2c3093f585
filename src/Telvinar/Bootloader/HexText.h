#pragma once
// Hexadecimal digits as the image files and the CRC settings write them.
#include <cstdint>
#include <optional>
#include <string_view>

bool IsHexDigit(std::uint8_t c);
// One to eight hexadecimal digits (either case) and nothing else.
std::optional<std::uint32_t> ParseHex32(std::string_view text);
