#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/Lintrel/ModemState.h"
#include "core/Lintrel/Rev1Modem.h"

// Random bytes and over-long lines, as a noisy wireline delivers them: the
// parser must neither crash nor keep more than a listing line can hold.
TEST(ModemParserFuzz, RandomBytesAndLongLinesStayBounded)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    const char* keys[] = {"SW\t", "sw\t", "MOD\t", "Line is ", "SN\t", "sn\t", "A\t", "a\t", "o\t", "g\t", "T\t"};
    std::uniform_int_distribution<std::size_t> key(0, std::size(keys) - 1);
    TModemState state;
    std::size_t fed = 0;
    int rev1 = 0;
    while (fed < (1u << 20)) {
        std::string line = (byte(rng) & 1) ? keys[key(rng)] : "";
        // Now and then a line far past the listing limit.
        const int n = (byte(rng) < 8) ? 4000 : length(rng);
        for (int i = 0; i < n; ++i) line += static_cast<char>(byte(rng));
        line += '*';
        fed += line.size();
        try {
            EXPECT_TRUE(state.bParseStatusLine(line));
        } catch (const ERev1Modem& e) {
            ++rev1;
            EXPECT_LE(std::string(e.what()).size(), 2 * TModem::MaxStatusLineLength);
        }
        state.bIsEndOfStatus(line);
        ASSERT_LE(state.Uphole.GetModulation().size(), TModem::MaxStatusLineLength);
        ASSERT_LE(state.Uphole.GetSerialNumber().size(), 8u);
    }
    EXPECT_LE(state.SummaryText().size(), 400u);
    state.bDownholeResetDetected();

    // Over-long lines with a valid key in front change nothing.
    TModemState clean;
    clean.bParseStatusLine("MOD\t" + std::string(100, 'x') + "*");
    clean.bParseStatusLine("SW\t1.008" + std::string(100, ' ') + "*");
    EXPECT_EQ(clean.Uphole.GetModulation(), "");
    EXPECT_EQ(clean.UpholeFirmwareText(), "-");
}
