#pragma once
// Colours are kept as 32-bit values with red in the lowest byte, then green,
// then blue (written 0xBBGGRR): the painters', dialogs' and reports'
// constants and the ratio scales all come this way.
#include <cstdint>

#include <QColor>

QColor ToQColor(std::uint32_t bgr);

namespace Bgr {
inline constexpr std::uint32_t Black = 0x000000;
inline constexpr std::uint32_t White = 0xFFFFFF;
}  // namespace Bgr
