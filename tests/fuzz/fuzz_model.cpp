// One packet model on hostile bytes, given in a buffer of exactly their size.
// Built once per model: QV_FUZZ_MODEL names the class, QV_FUZZ_MODEL_HEADER
// its header.
#include <cstddef>
#include <cstdint>

#include "core/PacketModels/PacketModelException.h"
#include "tests/fuzz/FuzzInput.h"
#include QV_FUZZ_MODEL_HEADER

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TFuzzPacket packet = FuzzPacket(data, size);
    try {
        const QV_FUZZ_MODEL model(packet.bytes.get(), packet.size);
        volatile std::size_t sink = model.GetPacketText().size() + model.GetRecord().size();
        (void)sink;
    } catch (const EPacketModelException&) {
    }
    return 0;
}
