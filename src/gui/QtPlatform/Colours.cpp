/*
 * Unpacks 0xBBGGRR into an opaque QColor: 0x0000FF gives pure red.
 */
#include "gui/QtPlatform/Colours.h"

QColor ToQColor(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}
