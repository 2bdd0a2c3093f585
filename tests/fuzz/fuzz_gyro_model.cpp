// The gyro model from bytes and from packet text (as stored in survey files).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PacketModels/GyroDataModel.h"
#include "core/PacketModels/PacketModelException.h"
#include "tests/fuzz/FuzzInput.h"

// Builds the gyro model twice from the same input, as packet bytes and as text;
// EPacketModelException counts as a refusal, while another exception would end the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TFuzzPacket packet = FuzzPacket(data, size);
    try {
        const TGyroDataModel model(packet.bytes.get(), packet.size);
        volatile bool sink = model.HasResult() || model.GetErrorText().empty() || model.GetMotionAbortText().empty();
        (void)sink;
    } catch (const EPacketModelException&) {
    }
    // A separate try, so bytes refused above are still read as text.
    try {
        // The explicit size keeps zero bytes inside the text.
        const TGyroDataModel model(std::string(reinterpret_cast<const char*>(data), size));
        volatile std::size_t sink = model.GetPacketText().size();
        (void)sink;
    } catch (const EPacketModelException&) {
    }
    return 0;
}
