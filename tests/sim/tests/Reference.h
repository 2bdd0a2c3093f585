#pragma once
// Decoders written for these tests only, straight from the wire descriptions
// and apart from the simulator's encoders: CRC-16/CCITT-FALSE, the LZW
// decoder, little-endian field readers and hex text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reference {

using TBytes = std::vector<std::uint8_t>;

inline std::uint16_t Crc(const std::uint8_t* data, std::size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int k = 0; k < 8; ++k) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}
inline std::uint16_t Crc(const TBytes& b) { return Crc(b.data(), b.size()); }

// True when the packet's CRC checks out, high byte first.
inline bool CrcHighFirst(const TBytes& packet)
{
    return packet.size() >= 2 && Crc(packet) == 0;
}

// Each byte behind its ones' complement, as the host sends with that mode on.
inline TBytes Oc(const std::string& text)
{
    TBytes out;
    for (unsigned char c : text) {
        out.push_back(static_cast<std::uint8_t>(~c));
        out.push_back(c);
    }
    return out;
}

inline std::uint32_t U(const TBytes& b, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
    return v;
}
inline std::int32_t S32(const TBytes& b, std::size_t at) { return static_cast<std::int32_t>(U(b, at, 4)); }
inline std::int16_t S16(const TBytes& b, std::size_t at) { return static_cast<std::int16_t>(U(b, at, 2)); }

inline std::optional<TBytes> FromHex(const std::string& text)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2) return std::nullopt;
    TBytes out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

enum class ELzwResult { Ok, BadHeader, RanOut, TooLong, Invalid };

// A plain LZW decoder over a table of strings: header byte with n in bits 0-1,
// codes least significant bit first in adjusted binary, 256 clear, 257 first
// string, the code equal to `next` ends the stream, and `next` wraps from M
// back to 257 on its own.
inline ELzwResult LzwDecode(const TBytes& in, TBytes& out, std::size_t limit = 1u << 24)
{
    out.clear();
    if (in.empty() || (in[0] & 0xFC)) return ELzwResult::BadHeader;
    const int maxCodes = 512 << (in[0] & 3);
    std::vector<TBytes> strings(maxCodes);
    std::size_t pos = 1;
    std::uint64_t held = 0;
    int count = 0;
    auto bits = [&](int n, std::uint32_t& v) {
        while (count < n) {
            if (pos >= in.size()) return false;
            held |= static_cast<std::uint64_t>(in[pos++]) << count;
            count += 8;
        }
        v = static_cast<std::uint32_t>(held & ((1u << n) - 1));
        held >>= n;
        count -= n;
        return true;
    };
    int next = 257;
    std::optional<TBytes> previous;
    for (;;) {
        const int b = next < 512 ? 8 : next < 1024 ? 9 : next < 2048 ? 10 : 11;
        const int extras = (1 << (b + 1)) - next - 1;
        std::uint32_t c, x;
        if (!bits(b, c)) return ELzwResult::RanOut;
        int code = static_cast<int>(c);
        if (code >= extras) {
            if (!bits(1, x)) return ELzwResult::RanOut;
            code = 2 * code - extras + static_cast<int>(x);
        }
        if (code == next) return ELzwResult::Ok;
        if (code == 256) {
            next = 257;
            previous.reset();
            continue;
        }
        TBytes current;
        if (code < 256) current = {static_cast<std::uint8_t>(code)};
        else if (code == next - 1 && previous) {
            current = *previous;
            current.push_back((*previous)[0]);
        } else current = strings[code];
        if (current.empty()) return ELzwResult::Invalid;
        if (previous) {
            TBytes defined = *previous;
            defined.push_back(current[0]);
            strings[next - 1] = defined;
        }
        out.insert(out.end(), current.begin(), current.end());
        if (out.size() > limit) return ELzwResult::TooLong;
        previous = current;
        if (++next == maxCodes) next = 257;
    }
}

}  // namespace reference
