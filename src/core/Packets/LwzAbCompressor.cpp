/*
 * Unpacks an LZW stream whose code width grows with the dictionary. Decompress guards Run, which
 * takes input through NextInputByte, rebuilds each string backwards in a scratch table and writes
 * it through PutOutputByte. The read and write positions are members that are not reset, so a
 * second run on the same object would continue where the first stopped.
 */
#include "core/Packets/LwzAbCompressor.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr int ClearCode = 256;
constexpr int FirstStringCode = 257;

}  // namespace

TLwzAbCompressor::TLwzAbCompressor(std::uint16_t inputLength, const std::uint8_t* input, std::uint8_t* output,
                                   std::size_t outputCapacity)
    : Input(input),
      Output(output),
      InputLength(inputLength),
      OutputCapacity(static_cast<std::uint16_t>(std::min<std::size_t>(outputCapacity, 0xFFFF)))
{
}

TLwzAbCompressor::~TLwzAbCompressor()
{
    Input = nullptr;
    Output = nullptr;
}

int TLwzAbCompressor::NextInputByte()
{
    if (InputPosition >= InputLength)
        return -1;
    return Input[InputPosition++];
}

bool TLwzAbCompressor::PutOutputByte(std::uint8_t byte)
{
    if (OutputPosition >= OutputCapacity)
        return false;
    Output[OutputPosition++] = byte;
    OutputCount_ = OutputPosition;
    return true;
}

bool TLwzAbCompressor::Decompress()
{
    try {
        return Run();
    } catch (const std::bad_alloc&) {
        // Running out of memory for the tables gives the same result as a bad stream.
        return false;
    }
}

bool TLwzAbCompressor::Run()
{
    const int header = NextInputByte();
    if (header < 0 || (header & 0xFC) != 0)
        return false;
    // The low two header bits choose the dictionary size: 0 gives 512 codes, 3 gives 4096.
    const int maxCodes = 512 << (header & 3);
    // Literals below 256 need no entry, so the tables are indexed by code minus 256.
    const std::size_t entries = static_cast<std::size_t>(maxCodes - 256);
    std::vector<std::uint8_t> reverse(entries);
    std::vector<std::int16_t> prefixes(entries, 0);
    std::vector<std::uint8_t> terminators(entries, 0);

    int next = FirstStringCode;
    int prefix = ClearCode;
    std::uint32_t held = 0;
    int heldBits = 0;

    for (;;) {
        const int width = next < 512 ? 8 : next < 1024 ? 9 : next < 2048 ? 10 : 11;
        // Codes run from 0 to next, and the first `extras` of them fit in `width` bits; the others
        // take one more. With next at 257, width is 8 and extras 254: a c of 255 followed by bit 0
        // gives 2 * 255 - 254 = 256, and by bit 1 gives 257.
        const int extras = (1 << (width + 1)) - next - 1;
        while (heldBits < width) {
            const int byte = NextInputByte();
            if (byte < 0)
                return false;
            held |= static_cast<std::uint32_t>(byte) << heldBits;
            heldBits += 8;
        }
        const int c = static_cast<int>(held & ((1u << width) - 1));
        held >>= width;
        heldBits -= width;

        int code = c;
        if (c >= extras) {
            if (heldBits == 0) {
                const int byte = NextInputByte();
                if (byte < 0)
                    return false;
                held = static_cast<std::uint32_t>(byte);
                heldBits = 8;
            }
            const int x = static_cast<int>(held & 1);
            held >>= 1;
            heldBits -= 1;
            code = 2 * c - extras + x;
        }

        // The end code is not fixed: it is the current value of next, which has no dictionary
        // entry.
        if (code == next)
            return true;
        if (code == ClearCode) {
            next = FirstStringCode;
            prefix = ClearCode;
            continue;
        }
        // The first code after a clear has no predecessor to extend, so no entry is defined. As
        // next is 257 here and 256 and 257 were handled above, the code is a literal and the cast
        // loses nothing.
        if (prefix == ClearCode) {
            if (!PutOutputByte(static_cast<std::uint8_t>(code)))
                return false;
            ++next;
            prefix = code;
            continue;
        }

        // Walk the string backwards. A sound dictionary always ends in a
        // literal within `entries` steps; a longer walk means a hostile stream
        // whose entries refer to each other, and it would never end.
        const bool definingItself = code == next - 1;
        // The stream may use the entry that this very step defines: the previous string plus its
        // own first byte. After 'a' with next at 258, code 257 writes "aa".
        int k = definingItself ? prefix : code;
        std::size_t length = 0;
        while (k >= 256) {
            const std::size_t index = static_cast<std::size_t>(k - 256);
            // The length limit keeps one slot free for the literal stored after the loop.
            if (index >= entries || length + 1 >= entries)
                return false;
            reverse[length++] = terminators[index];
            k = prefixes[index];
        }
        reverse[length++] = static_cast<std::uint8_t>(k);
        const std::uint8_t first = reverse[length - 1];

        const std::size_t extra = definingItself ? 1 : 0;
        // Checked for the whole string beforehand, so a full output never receives part of one.
        if (static_cast<std::size_t>(OutputPosition) + length + extra > OutputCapacity)
            return false;
        while (length > 0)
            PutOutputByte(reverse[--length]);
        if (definingItself)
            PutOutputByte(first);

        // The new entry belongs to code next - 1 and joins the previous string to the first byte
        // of this one.
        const std::size_t defined = static_cast<std::size_t>(next - 1 - 256);
        prefixes[defined] = static_cast<std::int16_t>(prefix);
        terminators[defined] = first;
        // Restarting here keeps `defined` inside the tables: with 512 codes, 511 is followed by
        // 257.
        if (++next == maxCodes)
            next = FirstStringCode;
        prefix = code;
    }
}
