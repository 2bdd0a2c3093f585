// The image CRC against published check values and against the simulator's
// bit-serial model of the same parameter set, and the carrying on of the
// CRC from piece to piece.
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Telvinar/Bootloader/Crc32.h"
#include "tests/sim/lib/SimCrc.h"

namespace {

// Passes the length separately, so zero bytes inside the text count like any others.
std::uint32_t ProgramCrc(const std::string& bytes, const TCrc32Parameters& p)
{
    return Crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), p);
}

std::uint32_t ModelCrc(const std::string& bytes, const TCrc32Parameters& p)
{
    // The braces fill the model's parameters by position, so the order here must match its
    // declaration.
    return qvsim::Crc32Model({p.Polynomial, p.InitialValue, p.ReflectInput, p.ReflectOutput, p.FinalXor}, bytes);
}

// Field by field, so the table's entries do not depend on the order in which TCrc32Parameters
// declares them.
TCrc32Parameters Set(std::uint32_t polynomial, std::uint32_t initial, bool in, bool out, std::uint32_t finalXor = 0)
{
    TCrc32Parameters p;
    p.Polynomial = polynomial;
    p.InitialValue = initial;
    p.ReflectInput = in;
    p.ReflectOutput = out;
    p.FinalXor = finalXor;
    return p;
}

std::string Name(const TCrc32Parameters& p)
{
    return fmt::format("poly {:08X} init {:08X} in {} out {} xor {:08X}", p.Polynomial, p.InitialValue, p.ReflectInput,
                       p.ReflectOutput, p.FinalXor);
}

// The four reflection settings, with an initial value whose bits are not
// symmetric, so a register started the wrong way round shows.
std::vector<TCrc32Parameters> FourReflections(std::uint32_t finalXor = 0)
{
    // 0x12345678 reversed is 0x1E6A2C48, so a wrong start value changes the result; 0xFFFFFFFF
    // reads the same both ways and would hide it. The two mixed settings, with only input or only
    // output reflected, are included.
    std::vector<TCrc32Parameters> sets;
    for (const bool in : {false, true})
        for (const bool out : {false, true}) sets.push_back(Set(0x04C11DB7, 0x12345678, in, out, finalXor));
    return sets;
}

}  // namespace

// JAMCRC and ISO-HDLC differ only in the final XOR, and so do their check values: 0x340BC6D9 ^
// 0xFFFFFFFF = 0xCBF43926.
TEST(Crc32, PublishedCheckValuesOfNineDigits)
{
    struct Case {
        const char* name;
        TCrc32Parameters parameters;
        std::uint32_t check;  // of "123456789"
    } const cases[] = {
        {"MPEG-2 (the image defaults)", TCrc32Parameters{}, 0x0376E6E7},
        {"JAMCRC", Set(0x04C11DB7, 0xFFFFFFFF, true, true), 0x340BC6D9},
        {"ISO-HDLC", Set(0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF), 0xCBF43926},
        {"BZIP2", Set(0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF), 0xFC891918},
        {"CKSUM", Set(0x04C11DB7, 0, false, false, 0xFFFFFFFF), 0x765E7680},
        {"ISCSI", Set(0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF), 0xE3069283},
        {"XFER", Set(0x000000AF, 0, false, false), 0xBD0BE338},
        {"CD-ROM-EDC", Set(0x8001801B, 0, true, true), 0x6EC2EDC4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model is checked first because the tests below use it as their reference; a failure
        // here points at the model and not at the program.
        EXPECT_EQ(ModelCrc("123456789", c.parameters), c.check) << "the test's own model";
        EXPECT_EQ(ProgramCrc("123456789", c.parameters), c.check);
    }
}

TEST(Crc32, AgreesWithTheBitSerialModelForEveryReflectionSetting)
{
    // The empty text leaves only the start and finish steps to compare. The binary one needs its
    // length of 6 spelled out, as it would otherwise end at its leading zero byte.
    const std::string inputs[] = {"", "1", "123456789", std::string("\x00\xFF\x80\x01\r\n", 6),
                                  "S31500000000FFEEDDCCBBAA99887766554433221100\r\n"};
    for (const std::uint32_t finalXor : {0u, 0xA5A5A5A5u})
        for (const TCrc32Parameters& p : FourReflections(finalXor))
            for (const std::string& input : inputs) {
                SCOPED_TRACE(Name(p) + " over " + std::to_string(input.size()) + " bytes");
                EXPECT_EQ(ProgramCrc(input, p), ModelCrc(input, p));
            }
}

// Carries a finished CRC from line to line, as a caller would that keeps only that value, and
// expects the CRC of the whole text.
TEST(Crc32, RunningOnLineByLineEqualsOneCrcOverTheJoinedLines)
{
    const std::vector<std::string> lines = {"Header line\r\n", "0123456789ABCDEF\r\n", "fedcba9876543210\r\n", "AB\r\n",
                                            "\r\n"};
    std::string joined;
    for (const auto& line : lines) joined += line;
    for (const std::uint32_t finalXor : {0u, 0xFFFFFFFFu})
        for (const TCrc32Parameters& p : FourReflections(finalXor)) {
            SCOPED_TRACE(Name(p));
            std::uint32_t crc = 0;
            bool first = true;
            for (const auto& line : lines) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
                // The first line starts from the initial value, since the 0 in crc is not a
                // finished CRC yet. Later lines must undo the output reflection and the XOR first:
                // with a final XOR of 0xFFFFFFFF, going on from the finished value would start
                // with every bit of the register flipped.
                const std::uint32_t reg = first ? CrcStart(p) : CrcUnfinalize(crc, p);
                crc = CrcFinalize(CrcUpdate(reg, bytes, line.size(), p), p);
                first = false;
            }
            EXPECT_EQ(crc, ModelCrc(joined, p));
        }
}

// Running on line by line relies on this. Both orders are tried, so each value serves once as a
// register and once as a finished CRC.
TEST(Crc32, FinaliseAndUnfinaliseAreExactInverses)
{
    // 1 and 0x80000000 are each other's reflection, while 0 and 0xFFFFFFFF are their own.
    const std::uint32_t values[] = {0, 1, 0x80000000, 0x12345678, 0xFFFFFFFF, 0xDEADBEEF};
    for (const std::uint32_t finalXor : {0u, 0x0F0F0F0Fu})
        for (const TCrc32Parameters& p : FourReflections(finalXor))
            for (const std::uint32_t v : values) {
                SCOPED_TRACE(Name(p) + fmt::format(" value {:08X}", v));
                EXPECT_EQ(CrcUnfinalize(CrcFinalize(v, p), p), v);
                EXPECT_EQ(CrcFinalize(CrcUnfinalize(v, p), p), v);
            }
}

// The width decides where a bit lands: bit 0 goes to bit 7 with a width of 8, giving 0x80, and to
// bit 31 with a width of 32.
TEST(Crc32, ReflectBitsReversesTheLowBits)
{
    EXPECT_EQ(ReflectBits(0x04C11DB7, 32), 0xEDB88320u);
    EXPECT_EQ(ReflectBits(0x00000001, 32), 0x80000000u);
    EXPECT_EQ(ReflectBits(0x01, 8), 0x80u);
    EXPECT_EQ(ReflectBits(0x0F, 8), 0xF0u);
    EXPECT_EQ(ReflectBits(0x12345678, 32), 0x1E6A2C48u);
}
