#pragma once
// LZW encoder for the tool's compressed packets ('c'): adjusted-binary codes,
// packed least significant bit first, behind a one-byte header that selects
// the dictionary size M = 512 << n.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvsim {

enum class ELzwMode {
    Normal,       // greedy LZW; a clear code is sent just before the dictionary would wrap
    Wrap,         // greedy LZW; the dictionary is left to wrap back to 257 without a clear code
    LiteralOnly,  // every byte as its literal code (the dictionary still counts up and wraps)
};

struct TLzwOptions {
    int dictionarySelector = 0;  // n in 0..3: M = 512, 1024, 2048, 4096
    ELzwMode mode = ELzwMode::Normal;
};

std::vector<std::uint8_t> LzwEncode(const std::vector<std::uint8_t>& input, const TLzwOptions& options = {});

// Streams a decoder must refuse or bound without crashing or hanging.
enum class ELzwHostile {
    BadHeader,       // header byte with one of bits 2..7 set, followed by a valid stream
    MissingEndCode,  // a valid stream cut before its end code
    Expanding,       // a short, valid stream that expands to `size` bytes (far beyond any packet buffer)
};

std::vector<std::uint8_t> LzwHostile(ELzwHostile kind, const std::vector<std::uint8_t>& input = {},
                                     std::size_t size = 1u << 20);

}  // namespace qvsim
