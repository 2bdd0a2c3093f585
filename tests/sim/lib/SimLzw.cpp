#include "tests/sim/lib/SimLzw.h"

#include <stdexcept>
#include <unordered_map>

namespace qvsim {
namespace {

constexpr int kClearCode = 256;
constexpr int kFirstString = 257;

class TBitWriter {
public:
    void Put(std::uint32_t value, int bits)
    {
        acc_ |= static_cast<std::uint64_t>(value) << held_;
        held_ += bits;
        while (held_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            held_ -= 8;
        }
    }
    std::vector<std::uint8_t> Finish()
    {
        if (held_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        held_ = 0;
        return std::move(out_);
    }
    std::vector<std::uint8_t>& Bytes() { return out_; }

private:
    std::vector<std::uint8_t> out_;
    std::uint64_t acc_ = 0;
    int held_ = 0;
};

int CodeWidth(int next)
{
    if (next < 512) return 8;
    if (next < 1024) return 9;
    if (next < 2048) return 10;
    return 11;
}

// A code in 0..next, in b or b + 1 bits.
void WriteCode(TBitWriter& bits, int code, int next)
{
    const int b = CodeWidth(next);
    const int extras = (1 << (b + 1)) - next - 1;
    if (code < extras) {
        bits.Put(static_cast<std::uint32_t>(code), b);
    } else {
        const int v = code + extras;
        bits.Put(static_cast<std::uint32_t>(v >> 1), b);
        bits.Put(static_cast<std::uint32_t>(v & 1), 1);
    }
}

// Encodes and, when `stopBeforeEnd`, leaves out the end code.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& input, const TLzwOptions& options,
                                 bool stopBeforeEnd)
{
    if (options.dictionarySelector < 0 || options.dictionarySelector > 3)
        throw std::invalid_argument("LZW dictionary selector must be 0..3");
    const int maxCodes = 512 << options.dictionarySelector;

    TBitWriter bits;
    bits.Bytes().push_back(static_cast<std::uint8_t>(options.dictionarySelector));

    // The decoder's `next` is mirrored here: it decides the width of every code,
    // which code ends the stream, and where the dictionary wraps.
    int next = kFirstString;
    std::unordered_map<std::uint32_t, int> dictionary;
    auto emit = [&](int code) {
        WriteCode(bits, code, next);
        if (code == kClearCode) {
            next = kFirstString;
            dictionary.clear();
            return;
        }
        ++next;
        if (next == maxCodes) {
            // The decoder goes back to 257 on its own; old strings become unreachable.
            next = kFirstString;
            dictionary.clear();
        }
    };

    int current = -1;
    for (std::uint8_t c : input) {
        if (options.mode == ELzwMode::LiteralOnly) {
            emit(c);
            continue;
        }
        if (current < 0) {
            current = c;
            continue;
        }
        const std::uint32_t key = (static_cast<std::uint32_t>(current) << 8) | c;
        auto found = dictionary.find(key);
        if (found != dictionary.end()) {
            current = found->second;
            continue;
        }
        emit(current);
        // The decoder defines this string (next - 1) when it reads the following code.
        if (next - 1 >= kFirstString) dictionary[key] = next - 1;
        if (options.mode == ELzwMode::Normal && next == maxCodes - 1) emit(kClearCode);
        current = c;
    }
    if (current >= 0) emit(current);
    if (!stopBeforeEnd) WriteCode(bits, next, next);
    return bits.Finish();
}

}  // namespace

std::vector<std::uint8_t> LzwEncode(const std::vector<std::uint8_t>& input, const TLzwOptions& options)
{
    return Encode(input, options, false);
}

std::vector<std::uint8_t> LzwHostile(ELzwHostile kind, const std::vector<std::uint8_t>& input, std::size_t size)
{
    switch (kind) {
    case ELzwHostile::BadHeader: {
        auto stream = LzwEncode(input);
        stream[0] = static_cast<std::uint8_t>(stream[0] | 0x04);
        return stream;
    }
    case ELzwHostile::MissingEndCode: {
        // Without the end code the last byte may still hold padding bits only; drop
        // them too so that the stream really stops short.
        auto stream = Encode(input, {}, true);
        if (stream.size() > 1) stream.pop_back();
        return stream;
    }
    case ELzwHostile::Expanding: {
        // A run of one byte codes as strings of growing length: a few thousand
        // codes expand to megabytes.
        std::vector<std::uint8_t> run(size, 0x41);
        return LzwEncode(run, {3, ELzwMode::Wrap});
    }
    }
    return {};
}

}  // namespace qvsim
