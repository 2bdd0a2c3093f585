#pragma once
// Decoder of the tool's adjusted-binary LZW streams (the payload of a
// compressed packet). One object per decoding run; it owns neither buffer.
#include <cstddef>
#include <cstdint>

class TLwzAbCompressor {
public:
    // The decoder reads at most inputLength bytes and writes at most
    // outputCapacity bytes (values above 65535 count as 65535).
    TLwzAbCompressor(std::uint16_t inputLength, const std::uint8_t* input, std::uint8_t* output,
                     std::size_t outputCapacity);
    ~TLwzAbCompressor();
    TLwzAbCompressor(const TLwzAbCompressor&) = delete;
    TLwzAbCompressor& operator=(const TLwzAbCompressor&) = delete;

    // True when the stream's end code was reached. False on a bad header byte,
    // input that ends before the end code, output that would pass the
    // capacity, or a dictionary that refers to itself. Bytes decoded before a
    // failure stay in the output.
    bool Decompress();

    // The byte at the read position (0..255), or -1 once the input is used up.
    int NextInputByte();
    // False (and nothing written) when the output is full.
    bool PutOutputByte(std::uint8_t byte);
    std::uint16_t OutputCount() const { return OutputCount_; }

private:
    bool Run();

    const std::uint8_t* Input;
    std::uint8_t* Output;
    std::uint16_t InputPosition = 0;
    std::uint16_t OutputPosition = 0;
    std::uint16_t InputLength;
    std::uint16_t OutputCount_ = 0;
    std::uint16_t OutputCapacity;
};
