#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include <fmt/format.h>

#include "core/common/JsonText.h"

namespace {

// What the number texts were always written as: every survey file on disk
// holds these, and the close question's digest hashes them.
std::string Reference(double value) { return fmt::format("{:.15g}", value); }

void ExpectSameText(double value)
{
    const std::string reference = Reference(value);
    ASSERT_EQ(JsonDoubleText(value), reference) << fmt::format("{:a}", value);
    ASSERT_EQ(JsonDoubleTextHash(value), std::hash<TJson>{}(TJson(reference))) << reference;
}

}  // namespace

TEST(JsonText, NumberTextsAreTheFilesOwnByteForByte)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const double value :
         {0.0, -0.0, 1.0, -1.0, 0.1, 0.5, 2.5, 1e15, 1e16, 999999999999999.0, 9999999999999995.0, 123456789012345678.0,
          0.0001, 0.00001, 1e-5, 1e-300, 5e-324, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
          inf, -inf, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
          3048.000000000001, 359.99999999999994, 0.30000000000000004, 1.0000000000000002})
        ExpectSameText(value);
    // Around every power of ten, where the choice between the fixed and the
    // exponent form and the rounding of the last digit change.
    for (int exponent = -320; exponent <= 308; ++exponent)
        for (const double mantissa : {1.0, 1.5, 5.0, 9.999999999999995, 9.9999999999999995, 9.99999999999999})
            ExpectSameText(mantissa * std::pow(10.0, exponent));
    // Any bits, and the depths, angles and coordinates a survey holds.
    std::mt19937_64 random(71);
    std::uniform_real_distribution<double> survey(-20000.0, 20000.0);
    for (int n = 0; n < 200000; ++n) {
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        ExpectSameText(value);
        ExpectSameText(survey(random));
        ExpectSameText(std::round(survey(random) * 1000) / 1000);
    }
}
