/*
 * Builds the image text and closes it with a CRC over the lines before, CR LF included.
 */
#include "tests/sim/lib/SimFirmwareImage.h"

#include <cstdio>

namespace qvsim {

std::string FirmwareImage(int dataLines, const TSimCrc32Model& model)
{
    std::string body = "0123456789ABCDEF\r\n";
    char text[24];
    for (int i = 0; i < dataLines; ++i) {
        // With i = 1: 0000000000002111.
        std::snprintf(text, sizeof text, "%016X\r\n", 0x1000u + static_cast<unsigned>(i) * 0x1111u);
        body += text;
    }
    std::snprintf(text, sizeof text, "CRC:%08X\r\n", Crc32Model(model, body));
    return body + text;
}

}  // namespace qvsim
