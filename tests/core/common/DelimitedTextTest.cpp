/*
 * Splits delimited lines into fields with quotes honoured, and checks that joined rows split back
 * into the same fields.
 */
#include <gtest/gtest.h>

#include "core/common/DelimitedText.h"

namespace {

using TFields = std::vector<std::string>;

struct TSplitCase {
    const char* line;
    TFields fields;
};

class SplitDelimitedCases : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitDelimitedCases, OnlyTheDelimiterOutsideQuotesSplits)
{
    EXPECT_EQ(SplitDelimited(GetParam().line, ','), GetParam().fields) << GetParam().line;
}

// A quote opens a quoted part only at the start of a field, so mid"quote keeps its own. Inside, a
// doubled quote stands for one; text after the closing quote is appended, and an unclosed part
// runs to the line's end. An empty line is one empty field.
INSTANTIATE_TEST_SUITE_P(
    DelimitedText, SplitDelimitedCases,
    testing::Values(TSplitCase{"", {""}}, TSplitCase{"a", {"a"}}, TSplitCase{"a,", {"a", ""}},
                    TSplitCase{",b", {"", "b"}}, TSplitCase{"1 2, 3 ,4", {"1 2", " 3 ", "4"}},
                    TSplitCase{"\"x, y\",2", {"x, y", "2"}}, TSplitCase{"\"a\"\"b\",c", {"a\"b", "c"}},
                    TSplitCase{"\"ab\"cd,e", {"abcd", "e"}}, TSplitCase{"\"open, never closed", {"open, never closed"}},
                    TSplitCase{"a,\"\",b", {"a", "", "b"}}, TSplitCase{"mid\"quote,x", {"mid\"quote", "x"}}));

TEST(DelimitedText, JoiningQuotesOnlyWhatWouldSplitAndReadsBack)
{
    const std::vector<TFields> rows = {
        {"10", "20", "30"}, {"a, b", "2"}, {"say \"hi\"", ""}, {"\"lead", "x"}, {""}, {"", ""}};
    EXPECT_EQ(JoinDelimited(rows[0], ','), "10,20,30");
    EXPECT_EQ(JoinDelimited(rows[1], ','), "\"a, b\",2");
    EXPECT_EQ(JoinDelimited(rows[2], ','), "\"say \"\"hi\"\"\",");
    // A row with one empty field must stay distinct from a row with two.
    for (const TFields& row : rows) EXPECT_EQ(SplitDelimited(JoinDelimited(row, ','), ','), row);
    EXPECT_EQ(SplitDelimited("1;\"2;3\"", ';'), (TFields{"1", "2;3"}));
}

}  // namespace
