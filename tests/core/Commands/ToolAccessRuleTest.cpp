// The access rule file: blank and comment lines are passed over, any other
// line must be a valid "first second answer" or the whole file is refused,
// naming the line, and the rule is left unconfigured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commands/ToolAccessRule.h"
#include "tests/support/TempDir.h"

namespace {

// These tests write small rule texts to a temporary file, load them into a rule that already holds
// a table, and compare the outcome with a table of cases. An accepted text has to replace the
// earlier table, and a refused one has to leave no answers at all, old or new. A second test calls
// the text parser directly, without a file, and checks the same all-or-nothing result on the map
// it fills.
struct TRuleCase {
    const char* what;
    std::string text;
    std::string error;  // empty: the file is taken
};

TEST(ToolAccessRuleFile, BadLinesRefuseTheFileWithTheirNumber)
{
    const std::vector<TRuleCase> cases = {
        {"blank and comment lines", "\n# first second answer\n   \t\r\n12 5 345 # a comment\n\n", ""},
        {"windows line ends", "12 5 345\r\n7 0 9\r\n", ""},
        {"a word before the numbers", "12 5 345\nabc 1 2\n", "Access Rule File Line 2 Invalid"},
        {"a letter for a digit", "# rule\n\nl2 3 456\n12 5 345\n", "Access Rule File Line 3 Invalid"},
        {"a word first", "answer 7 8 9\n", "Access Rule File Line 1 Invalid"},
        {"a dash comment", "-- 1 2\n12 5 345\n", "Access Rule File Line 1 Invalid"},
        {"two numbers", "12 5\n", "Access Rule File Line 1 Invalid"},
        {"four numbers", "12 5 345 1\n", "Access Rule File Line 1 Invalid"},
        {"a unit after the answer", "12 5 345x\n", "Access Rule File Line 1 Invalid"},
        {"first out of range", "100 5 345\n", "Access Rule File Line 1 Invalid"},
        {"second out of range", "12 10 345\n", "Access Rule File Line 1 Invalid"},
        {"answer out of range", "12 5 1000\n", "Access Rule File Line 1 Invalid"},
        {"a negative number", "12 -5 345\n", "Access Rule File Line 1 Invalid"},
        {"a repeated pair", "12 5 345\n12 5 346\n", "Access Rule File Line 2 Invalid"},
        {"only comments", "# nothing\n\n", "Access Rule File Empty: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory and a fresh rule, so no file or table carries over from
        // the case before.
        TTempDir dir;
        const std::string path = dir / "access-rule.txt";
        WriteFileBytes(path, c.text);
        TToolAccessRule rule;
        rule.SetTable({{{1, 1}, 111}});  // what an earlier file put in force
        std::string error;
        const bool loaded = rule.LoadFile(path, error);
        if (c.error.empty()) {
            EXPECT_TRUE(loaded) << error;
            EXPECT_TRUE(rule.IsConfigured());
            // The expected answer is derived from the text itself: a text holding "12 5 345" must
            // answer 345 for the pair (12, 5).
            EXPECT_EQ(rule.Answer(12, 5), c.text.find("12 5 345") == std::string::npos ? std::nullopt
                                                                                         : std::optional<int>(345));
            EXPECT_EQ(rule.Answer(1, 1), std::nullopt) << "the new file replaces the old table";
        } else {
            EXPECT_FALSE(loaded);
            // Only the beginning is compared, because the "Empty: " message goes on with text that
            // the table does not spell out.
            EXPECT_EQ(error.substr(0, c.error.size()), c.error);
            EXPECT_FALSE(rule.IsConfigured()) << "a bad file leaves the rule unconfigured";
            EXPECT_EQ(rule.Answer(12, 5), std::nullopt);
            EXPECT_EQ(rule.Answer(1, 1), std::nullopt);
        }
    }
}

TEST(ToolAccessRuleFile, TheTextReaderGivesTheTableOrNothing)
{
    std::map<std::pair<int, int>, int> table;
    std::string error;
    // Both ends of the ranges are taken: 0 to 99, 0 to 9 and 0 to 999. The file cases above refuse
    // 100, 10 and 1000.
    ASSERT_TRUE(TToolAccessRule::ParseTable("0 0 0\n99 9 999\n", table, error)) << error;
    EXPECT_EQ(table, (std::map<std::pair<int, int>, int>{{{0, 0}, 0}, {{99, 9}, 999}}));

    // The map still holds the two pairs of the first call and the new text opens with a valid
    // line, so the parser must drop both. The blank line counts, which makes the bad line number
    // 3.
    EXPECT_FALSE(TToolAccessRule::ParseTable("0 0 0\n\nl2 3 456\n", table, error));
    EXPECT_EQ(error, "Access Rule File Line 3 Invalid");
    EXPECT_TRUE(table.empty()) << "nothing of a refused text is kept";
}

}  // namespace
