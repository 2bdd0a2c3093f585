// LZW decoder on hostile streams: the first two bytes choose the output
// capacity, the rest is the stream. The output buffer is exactly that large so
// the sanitizer sees any write past it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Packets/LwzAbCompressor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size - 2 > 0xFFFF)
        return 0;
    const std::size_t capacity = (data[0] | (data[1] << 8)) % 8192;
    auto output = std::make_unique<std::uint8_t[]>(capacity);
    TLwzAbCompressor decoder(static_cast<std::uint16_t>(size - 2), data + 2, output.get(), capacity);
    decoder.Decompress();
    if (decoder.OutputCount() > capacity)
        __builtin_trap();
    return 0;
}
