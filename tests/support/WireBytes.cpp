/*
 * Doubles the length of the text: "A" (0x41) becomes BE 41.
 */
#include "tests/support/WireBytes.h"

std::vector<std::uint8_t> Oc(const std::string& text)
{
    std::vector<std::uint8_t> out;
    for (unsigned char c : text) {
        out.push_back(static_cast<std::uint8_t>(~c));
        out.push_back(c);
    }
    return out;
}
