#pragma once
// The panel's colours, as 32-bit colour values with red in the lowest byte.
#include <cstdint>

#include "gui/QtPlatform/Colours.h"

namespace PanelColours {
inline constexpr std::uint32_t Green = 0x41961A;
inline constexpr std::uint32_t Red = 0x1C19D7;
inline constexpr std::uint32_t Waiting = 0xBFFFFF;
inline constexpr std::uint32_t Idle = 0x6F6F6F;
inline constexpr std::uint32_t White = 0xFFFFFF;
}  // namespace PanelColours
