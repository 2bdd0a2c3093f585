/*
 * Checks the conversion of a depth in metres to a whole-millimetre int32 key: first on hand-picked
 * values, then over dense runs of three-decimal depths and exact halves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Stations/DepthKey.h"

TEST(DepthKey, WholeMillimetresWithExactHalvesDown)
{
    struct Case {
        double depth;
        std::int32_t key;
    };
    // Halves go toward minus infinity, so 0.1235 gives 123 and -0.0005 gives -1. Depths beyond
    // int32 stop at its limits and NaN gives 0.
    const Case cases[] = {
        {2.0005, 2000},   // floating point alone gives 2001 here
        {2.00051, 2001},  {2.0004999, 2000}, {0.1234, 123}, {0.1236, 124}, {0.1235, 123},
        {0, 0},           {-0.0004, 0},      {-0.0005, -1}, {-0.0006, -1}, {-1.2345, -1235},
        {0.001, 1},       {0.007, 7},        {0.0015, 1},   {1234.5, 1234500},
        {3535.5353, 3535535}, {1e-300, 0},   {2147483.647, 2147483647},
        {1e12, std::numeric_limits<std::int32_t>::max()}, {-1e12, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(DepthKey(c.depth), c.key);
    }
}

TEST(DepthKey, EveryThreeDecimalDepthGivesItsThousandths)
{
    for (std::int32_t k = -20000; k <= 200000; ++k) {
        const double depth = k / 1000.0;
        ASSERT_EQ(DepthKey(depth), k) << depth;
    }
    for (std::int32_t k = 0; k < 10000; ++k) {
        // For k = 3 this is 0.0035, which must round down to 3.
        const double half = (2 * k + 1) / 2000.0;  // x.xxx5: an exact half
        ASSERT_EQ(DepthKey(half), k) << half;
    }
}
