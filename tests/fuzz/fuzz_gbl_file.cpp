// Fuzz target: the firmware image reader. Whatever the bytes, a load is
// either refused with an EGblFileFailure naming the file, or taken; a taken
// image ends in a CRC line right after whole chunks, and its CRC is the one
// of those chunks. Each input is read as it is and again with a CRC line of
// its own bytes appended, under the default and under reflected constants.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "Telvinar/Bootloader/BootloaderExceptions.h"
#include "Telvinar/Bootloader/Crc32.h"
#include "Telvinar/Bootloader/ModemGblFile.h"
#include "core/Logging/LogManager.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

std::string path;

std::uint32_t CrcOf(const std::string& bytes, std::size_t count, const TCrc32Parameters& parameters)
{
    return Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), count, parameters);
}

void Check(const std::string& bytes, const TCrc32Parameters& parameters)
{
    WriteFuzzFile(path, bytes);
    TModemGblFile image{TGblCrcSettings(parameters)};
    try {
        image.Load(path);
    } catch (const EGblFileFailure& e) {
        if (std::string(e.what()).empty() || e.GetFilePath() != path)
            std::abort();
        return;
    }
    const auto length = static_cast<std::size_t>(image.GetLineLength());
    const auto count = static_cast<std::size_t>(image.GetLineCount());
    const std::size_t crcAt = length * count;
    if (!image.HasCrcLine() || count < 1 || crcAt >= bytes.size() || bytes.size() - crcAt > length)
        std::abort();
    if (image.GetCrc() != CrcOf(bytes, crcAt, parameters))
        std::abort();
    if (image.GetCrcLine() != fmt::format("CRC:{:08x}", image.GetCrc()))
        std::abort();
    const std::string crcChunk = bytes.substr(crcAt);
    std::uint32_t value = 0;
    if (!TModemGblFile::ParseCrcLine(reinterpret_cast<const std::uint8_t*>(crcChunk.data()), crcChunk.size(), value) ||
        value != image.GetCrc())
        std::abort();
    std::int32_t percentage = -1;
    image.GetProgressText(image.GetLineCount(), percentage);
    if (percentage != 100)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TLogManager::Instance().SoftwareLog().SetLevel(LogError);
    const std::string folder = MakeFuzzFolder();
    path = folder + "/Fuzz MODA.gbl";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TCrc32Parameters reflected;
    reflected.Polynomial = 0x1EDC6F41;
    reflected.InitialValue = 0x89ABCDEF;
    reflected.ReflectInput = true;
    reflected.ReflectOutput = true;
    Check(bytes, TCrc32Parameters{});
    for (const TCrc32Parameters& parameters : {TCrc32Parameters{}, reflected})
        Check(bytes + fmt::format("CRC:{:08X}\r\n", CrcOf(bytes, bytes.size(), parameters)), parameters);
    return 0;
}
