#pragma once
// Test-side packet building, written apart from the program's decoders so a
// shared mistake cannot pass: a table-driven CRC-16/CCITT-FALSE, an
// adjusted-binary LZW encoder and a little-endian packet writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace packettest {

using TBytes = std::vector<std::uint8_t>;

inline std::uint16_t Crc(const std::uint8_t* data, std::size_t length)
{
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned r = i << 8;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
            t[i] = static_cast<std::uint16_t>(r);
        }
        return t;
    }();
    unsigned crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i)
        crc = ((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]) & 0xFFFF;
    return static_cast<std::uint16_t>(crc);
}

// A packet of `size` bytes (type, version, size field, zero body), with
// fields put at their offsets and the CRC appended by Seal().
class TPacketWriter {
public:
    TPacketWriter(char type, std::uint8_t version, std::size_t size) : bytes_(size, 0)
    {
        bytes_[0] = static_cast<std::uint8_t>(type);
        bytes_[1] = version;
        Put16(2, static_cast<std::uint16_t>(size));
    }
    TPacketWriter& Put8(std::size_t offset, std::uint8_t v)
    {
        bytes_.at(offset) = v;
        return *this;
    }
    TPacketWriter& Put16(std::size_t offset, std::uint16_t v)
    {
        bytes_.at(offset) = static_cast<std::uint8_t>(v);
        bytes_.at(offset + 1) = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    TPacketWriter& Put32(std::size_t offset, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.at(offset + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    TPacketWriter& PutText(std::size_t offset, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes_.at(offset + i) = static_cast<std::uint8_t>(text[i]);
        return *this;
    }
    // Every byte from `offset` on for `count` bytes gets a distinct value, so
    // a field moved to the wrong place shows.
    TPacketWriter& Pattern(std::size_t offset, std::size_t count, std::uint8_t seed)
    {
        for (std::size_t i = 0; i < count; ++i)
            bytes_.at(offset + i) = static_cast<std::uint8_t>(seed + 7 * i);
        return *this;
    }
    // Appends the CRC over all but the last two bytes; high byte first unless
    // lowFirst.
    TBytes Seal(bool lowFirst = false) const
    {
        TBytes out = bytes_;
        const std::size_t n = out.size();
        const std::uint16_t crc = Crc(out.data(), n - 2);
        out[n - 2] = static_cast<std::uint8_t>(lowFirst ? crc : crc >> 8);
        out[n - 1] = static_cast<std::uint8_t>(lowFirst ? crc >> 8 : crc);
        return out;
    }

private:
    TBytes bytes_;
};

// Adjusted-binary LZW encoder: header n (M = 512 << n), codes packed least
// significant bit first, dictionary restarting at 257 when it is full.
class TLzwEncoder {
public:
    enum class EMode {
        Normal,       // dictionary wraps without a clear code
        ClearBeforeWrap,
        LiteralsOnly,
    };

    explicit TLzwEncoder(int n = 0, EMode mode = EMode::Normal) : n_(n), mode_(mode), max_(512 << n) {}

    TBytes Encode(const TBytes& data)
    {
        out_.assign(1, static_cast<std::uint8_t>(n_));
        wraps_ = 0;
        acc_ = 0;
        accBits_ = 0;
        Restart();
        std::size_t pos = 0;
        while (pos < data.size()) {
            if (mode_ == EMode::ClearBeforeWrap && next_ == max_ - 1) {
                WriteCode(256);
                Restart();
            }
            int code = data[pos];
            std::size_t len = 1;
            if (mode_ != EMode::LiteralsOnly) {
                while (pos + len < data.size()) {
                    auto it = dict_.find({code, data[pos + len]});
                    if (it == dict_.end())
                        break;
                    code = it->second;
                    ++len;
                }
            }
            WriteCode(code);
            pos += len;
            ++next_;
            if (next_ == max_) {
                next_ = 257;
                ++wraps_;
                dict_.clear();
            } else if (pos < data.size()) {
                dict_[{code, data[pos]}] = next_ - 1;
            }
        }
        WriteCode(next_);
        if (accBits_ > 0)
            out_.push_back(static_cast<std::uint8_t>(acc_));
        return out_;
    }

    // Writes a raw code with the width of the current `next` (hand-made streams).
    void WriteCode(int code)
    {
        const int b = next_ < 512 ? 8 : next_ < 1024 ? 9 : next_ < 2048 ? 10 : 11;
        const int extras = (1 << (b + 1)) - next_ - 1;
        if (code < extras) {
            PutBits(static_cast<unsigned>(code), b);
        } else {
            PutBits(static_cast<unsigned>((code + extras) >> 1), b);
            PutBits(static_cast<unsigned>((code + extras) & 1), 1);
        }
    }

    int Next() const { return next_; }
    // How often the last Encode let the dictionary wrap without a clear.
    int Wraps() const { return wraps_; }

private:
    void Restart()
    {
        next_ = 257;
        dict_.clear();
    }
    void PutBits(unsigned value, int bits)
    {
        acc_ |= static_cast<std::uint64_t>(value) << accBits_;
        accBits_ += bits;
        while (accBits_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ >>= 8;
            accBits_ -= 8;
        }
    }

    int n_;
    EMode mode_;
    int max_;
    int next_ = 257;
    std::map<std::pair<int, int>, int> dict_;
    TBytes out_;
    std::uint64_t acc_ = 0;
    int accBits_ = 0;
    int wraps_ = 0;
};

// A 'c' packet carrying `inner` compressed: 'c', version, size, two spare
// bytes, the stream, the outer CRC.
inline TBytes CompressedPacket(const TBytes& inner, TLzwEncoder encoder = TLzwEncoder(), bool lowFirst = false)
{
    const TBytes stream = encoder.Encode(inner);
    TPacketWriter w('c', 1, 6 + stream.size() + 2);
    for (std::size_t i = 0; i < stream.size(); ++i)
        w.Put8(6 + i, stream[i]);
    w.Put16(4, 0xBEEF);
    return w.Seal(lowFirst);
}

// Bytes with little repetition, so that a stream of them is mostly literals.
inline TBytes Noise(std::size_t n)
{
    TBytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 151) ^ (i >> 3) ^ 0x5A);
    return b;
}

inline std::string Hex(const TBytes& bytes, bool upper = true)
{
    const char* d = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

}  // namespace packettest
