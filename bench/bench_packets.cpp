// Decoding of compressed gyro packets as the reader meets them: outer CRC
// check, LZW expansion into the packet buffer, inner CRC check, gyro model.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/PacketModels/GyroDataModel.h"
#include "core/Packets/LwzAbCompressor.h"
#include "core/common/PacketCrc.h"
#include "tests/core/Packets/PacketTestKit.h"

namespace {

using packettest::TBytes;

// Two benchmarks time the LZW decoder, one within the whole path from a compressed packet to a
// gyro model, the other alone on a 5800-byte input. The compressed data is made once, before the
// timed loop, and the buffers of this size are reused by every iteration.
constexpr std::size_t GyroBuffer = 6000;

// The version must be 1 to 4, as it indexes the size table: version 3 gives 144 bytes. The second
// argument goes to the encoder.
TBytes CompressedGyro(int version, int n)
{
    const std::size_t sizes[] = {116, 142, 144, 146};
    const std::size_t size = sizes[version - 1];
    packettest::TPacketWriter w('n', static_cast<std::uint8_t>(version), size);
    // Measurement-like body: slowly changing sums, mostly small counts.
    for (std::size_t i = 4; i + 2 < size; i += 4)
        w.Put32(i, static_cast<std::uint32_t>(1000 + (i * 37) % 200));
    // Sealed before compression, so the inner check runs on bytes that went through the decoder.
    return packettest::CompressedPacket(w.Seal(), packettest::TLzwEncoder(n));
}

void DecodeCompressedGyro(benchmark::State& state)
{
    const TBytes compressed = CompressedGyro(static_cast<int>(state.range(0)), 0);
    std::vector<std::uint8_t> buffer(GyroBuffer);
    std::vector<std::uint8_t> work(GyroBuffer);
    for (auto _ : state) {
        // Expansion overwrites this buffer, so each iteration has to put the compressed packet
        // back.
        std::copy(compressed.begin(), compressed.end(), buffer.begin());
        const auto size = static_cast<std::uint16_t>(compressed.size());
        bool ok = CheckPacketCrc(buffer.data(), size);
        // The data after the first six bytes is moved aside because the decoder writes its output
        // to the start of the same buffer.
        std::copy(buffer.begin() + 6, buffer.begin() + size, work.begin());
        TLwzAbCompressor decoder(static_cast<std::uint16_t>(size - 6), work.data(), buffer.data(), buffer.size());
        ok = ok && decoder.Decompress();
        // Read after expansion, low byte first: 0x90 and 0x00 give 144.
        const auto inner = static_cast<std::uint16_t>(buffer[2] | (buffer[3] << 8));
        ok = ok && CheckPacketCrc(buffer.data(), inner);
        if (!ok)
            state.SkipWithError("packet did not decode");
        TGyroDataModel model(buffer.data(), inner);
        benchmark::DoNotOptimize(model.GetFlipCount());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["compressed_bytes"] = static_cast<double>(compressed.size());
}
BENCHMARK(DecodeCompressedGyro)->DenseRange(1, 4);

// A long stream that wraps the dictionary, to show the decoder's own rate.
void DecodeLongStream(benchmark::State& state)
{
    TBytes data(5800);
    // Index 100 gives 700 ^ 3 = 703, cut to the byte 191.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 5));
    const TBytes stream = packettest::TLzwEncoder(static_cast<int>(state.range(0))).Encode(data);
    std::vector<std::uint8_t> out(GyroBuffer);
    for (auto _ : state) {
        TLwzAbCompressor decoder(static_cast<std::uint16_t>(stream.size()), stream.data(), out.data(), out.size());
        benchmark::DoNotOptimize(decoder.Decompress());
    }
    // Counts expanded bytes, so the rate is that of the output, not of the compressed stream.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(DecodeLongStream)->DenseRange(0, 3);

}  // namespace
