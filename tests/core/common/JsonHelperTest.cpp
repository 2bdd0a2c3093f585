/*
 * Pins how the Json readers turn a named member of an object into a double, an int or a string.
 * The readers work on the value's text with one character cut from each end: this strips the
 * quotes of a string, but also eats into bare numbers, booleans, arrays and objects. A missing
 * name, a null object or text that is not a number gives zero or an empty string.
 */
#include <gtest/gtest.h>

#include "core/common/JsonHelper.h"
#include "platform/Regional.h"

namespace {

TJson Obj(const char* text) { return TJson::parse(text); }

}  // namespace

TEST(JsonHelper, ReadersTakeTheValueTextWithoutItsFirstAndLastCharacter)
{
    const TJson o = Obj(R"({"d":"12.5","i":"-42","s":"abc","e":"","one":"x","n":12.5,"q":"a\"b","Key":"7",
                            "big":"99999999999","t":true,"arr":[1,2,3],"obj":{"a":"b"}})");
    struct Case {
        const char* key;
        double d;
        int i;
        const char* s;
    };
    // The row n shows the cut at work: 12.5 becomes "2.", which reads as 2 for a double but as 0
    // for an int, since the int reader wants whole-number text.
    const Case cases[] = {
        {"d", 12.5, 0, "12.5"},
        {"i", -42, -42, "-42"},
        {"s", 0, 0, "abc"},
        {"e", 0, 0, ""},          // empty string: value text "\"\"" is too short
        {"one", 0, 0, "x"},       // one character reads as that character
        {"n", 2, 0, "2."},        // a bare number loses its first and last character
        {"q", 0, 0, "a\\\"b"},    // inner quote comes back with its backslash
        {"key", 0, 0, ""},        // names are compared case-sensitively
        {"missing", 0, 0, ""},
        {"big", 99999999999.0, 0, "99999999999"},  // out of 32-bit range: 0
        {"t", 0, 0, "ru"},
        {"arr", 0, 0, "1,2,3"},
        {"obj", 0, 0, "\"a\":\"b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_DOUBLE_EQ(JsonReadDouble(c.key, &o), c.d);
        EXPECT_EQ(JsonReadInt(c.key, &o), c.i);
        EXPECT_EQ(JsonReadString(c.key, &o), c.s);
    }
}

TEST(JsonHelper, NullObjectAndNonObjectsGiveZeroOrEmpty)
{
    EXPECT_EQ(JsonReadDouble("a", nullptr), 0.0);
    EXPECT_EQ(JsonReadInt("a", nullptr), 0);
    EXPECT_EQ(JsonReadString("a", nullptr), "");
    const TJson arr = Obj(R"(["1","2"])");
    EXPECT_EQ(JsonReadString("a", &arr), "");
    EXPECT_EQ(JsonPairValueText(nullptr), "");
    EXPECT_EQ(JsonPairNameText(nullptr), "");
    // A pair name is escaped like a value but gets no quotes around it.
    const std::string name = "na\"me";
    EXPECT_EQ(JsonPairNameText(&name), "na\\\"me");
}

TEST(JsonHelper, NumbersReadBackWithEitherDecimalSeparator)
{
    const TJson o = Obj(R"({"dot":"1.25","comma":"1,25","bad":"1,2.5","junk":"12abc"})");
    for (char sep : {'.', ','}) {
        // The guard lives for one pass of the loop, so each separator is tried on its own.
        qvp::TDecimalSeparatorOverride guard(sep);
        EXPECT_DOUBLE_EQ(JsonReadDouble("dot", &o), 1.25);
        EXPECT_DOUBLE_EQ(JsonReadDouble("comma", &o), 1.25);
        EXPECT_EQ(JsonReadDouble("bad", &o), 0.0);
        EXPECT_EQ(JsonReadDouble("junk", &o), 0.0);
    }
}

TEST(JsonHelper, ValueTextEscapesOnlyDoubleQuotes)
{
    // Once parsed, the value holds single backslashes and a real line feed. The value text puts a
    // backslash before the inner quotes and leaves those others as they are.
    const TJson o = Obj(R"({"p":"C:\\dir\\f\"x\"\n"})");
    EXPECT_EQ(JsonValueText(o["p"]), "\"C:\\dir\\f\\\"x\\\"\n\"");
}
