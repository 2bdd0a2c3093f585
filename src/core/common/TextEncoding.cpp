/*
 * Converts between UTF-8 and Windows-1252 and prepares text for messages. Both directions go
 * through code points: FromWindows1252 looks a byte up and appends its UTF-8 form, while
 * ToWindows1252 decodes with NextCodePoint and searches the same table backwards. IsUtf8 uses that
 * decoder too, so what it accepts converts without a malformed-sequence '?'. The functions keep no
 * state and take views, which need to stay valid only during the call.
 */
#include "core/common/TextEncoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Code points of the bytes 0x80..0x9F; the unassigned ones map to themselves.
constexpr std::uint16_t High1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The next code point of `text` from `pos`, which moves past it; false (and
// one byte consumed) for a malformed, overlong or surrogate sequence.
bool NextCodePoint(std::string_view text, std::size_t& pos, std::uint32_t& codePoint)
{
    // The caller guarantees pos < text.size(). The lead byte is consumed before any check, so even
    // a failure makes progress and loops over the text end.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    int more = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 are not accepted as leads, since they could only begin overlong forms;
        // that is why the range check below has no case for two-byte sequences.
        more = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        codePoint = lead & 0x07;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text fails here, before any byte past the end is read.
    if (text.size() - pos < static_cast<std::size_t>(more)) return false;
    std::uint32_t c = codePoint;
    for (int i = 0; i < more; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    // The continuation bytes are consumed only now; after a failure they are still ahead and are
    // judged one by one.
    pos += static_cast<std::size_t>(more);
    codePoint = c;
    return true;
}

char Windows1252Byte(std::uint32_t codePoint)
{
    // Outside 0x80..0x9F the code page and the code points agree, so the value is the byte.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
    // The index gives the byte: 0x20AC is entry 0 and returns 0x80, 0x0178 is entry 31 and returns
    // 0x9F.
    for (std::size_t i = 0; i < std::size(High1252); ++i)
        if (High1252[i] == codePoint) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC0 | 0x03 and 0x80 | 0x29, the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsAscii(std::string_view text)
{
    // Thirty-two bytes a step: a field may be megabytes.
    constexpr std::uint64_t High = 0x8080808080808080U;
    std::size_t at = 0;
    for (std::uint64_t words[4]; at + sizeof words <= text.size(); at += sizeof words) {
        // Copied rather than cast, because the text may start at an address not aligned for 64-bit
        // words.
        std::memcpy(words, text.data() + at, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & High) != 0) return false;
    }
    // The last 0 to 31 bytes are tested one at a time.
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(std::string_view text)
{
    if (IsAscii(text)) return true;
    std::size_t pos = 0;
    std::uint32_t codePoint = 0;
    while (pos < text.size()) {
        // Plain ASCII, nearly all of a survey file, needs no decoding: eight bytes at a time.
        if (std::uint64_t eight = 0; pos + sizeof eight <= text.size()) {
            std::memcpy(&eight, text.data() + pos, sizeof eight);
            // Skipping eight bytes cannot split a character, as pos stands at a character's start
            // and bytes below 0x80 are whole characters.
            if ((eight & 0x8080808080808080U) == 0) {
                pos += sizeof eight;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (!NextCodePoint(text, pos, codePoint)) return false;
    }
    return true;
}

std::string FromWindows1252(std::string_view bytes)
{
    std::string out;
    // A first guess with room for some growth: a byte from 0x80 up becomes two or three bytes, and
    // the string grows further if needed.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? High1252[c - 0x80] : c);
    }
    return out;
}

std::string ToWindows1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::uint32_t codePoint = 0;
        // A malformed sequence moves on by one byte only, so E2 82 at the end of the text yields
        // two '?'.
        out += NextCodePoint(utf8, pos, codePoint) ? Windows1252Byte(codePoint) : '?';
    }
    return out;
}

std::string PrintableBytes(std::string_view bytes, std::size_t maxBytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const std::string_view shown = bytes.substr(0, maxBytes);
    std::string out;
    // Room for the plain case and the dots; an escaped byte takes four characters, so the result
    // may grow past this.
    out.reserve(shown.size() + 3);
    for (const char ch : shown) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += ch;
            continue;
        }
        // Always two digits: a line feed becomes \x0A.
        out += "\\x";
        out += Hex[c >> 4];
        out += Hex[c & 0x0F];
    }
    if (bytes.size() > maxBytes) out += "...";
    return out;
}

std::string ShortUtf8(std::string_view text, std::size_t most, std::size_t from)
{
    // Steps back over continuation bytes (10xxxxxx) to the byte that starts the character. The end
    // of the text is already a boundary and is returned as it is.
    const auto characterStart = [&](std::size_t at) {
        while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        return at;
    };
    // A `from` past the end is held to the text's size, which leaves only the leading dots.
    const std::size_t first = characterStart(std::min(from, text.size()));
    if (text.size() - first <= most) return (first > 0 ? "..." : "") + std::string(text.substr(first));
    // The sum stays below text.size() after the test above. When `most` is smaller than the first
    // character, the end falls back to `first` and no text is shown, just dots. The dots are not
    // counted in `most`.
    const std::size_t end = characterStart(first + most);
    return (first > 0 ? "..." : "") + std::string(text.substr(first, end - first)) + "...";
}
