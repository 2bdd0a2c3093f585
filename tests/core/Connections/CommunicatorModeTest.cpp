#include <gtest/gtest.h>

#include "core/Connections/CommunicatorMode.h"
#include "tests/support/TornCopies.h"

// A copy holds the three flags of one moment while another thread switches
// them; the copy has no snapshots of its own.
TEST(CommunicatorMode, CopiesUnderConcurrentSwitchesAreWhole)
{
    TCommunicatorMode mode;
    mode.Save();
    const auto count = CountTornFillCopies<TCommunicatorMode>(
        mode, [](TCommunicatorMode& m) { m.SetDefaults(); },
        {
            {[](TCommunicatorMode& m) { m.SetReadAscii(false); },
             [](TCommunicatorMode& m) { return !m.IsReadAscii(); }},
            {[](TCommunicatorMode& m) { m.SetOnesComplement(false); },
             [](TCommunicatorMode& m) { return !m.IsOnesComplement(); }},
            {[](TCommunicatorMode& m) { m.SetPrefixed(false); }, [](TCommunicatorMode& m) { return !m.IsPrefixed(); }},
        },
        20000);
    EXPECT_GT(count.Copies, 0);
    EXPECT_EQ(count.Torn, 0) << "of " << count.Copies;

    const TCommunicatorMode& source = mode;
    TCommunicatorMode copy(source);
    EXPECT_EQ(copy.SnapshotDepth(), 0u);
    EXPECT_FALSE(copy.IsPrefixed());
    EXPECT_EQ(mode.SnapshotDepth(), 1u);
}
