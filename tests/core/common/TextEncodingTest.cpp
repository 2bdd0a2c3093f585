/*
 * Covers conversion between UTF-8 and Windows-1252, the tests for ASCII and well-formed UTF-8, and
 * the escaping of raw bytes for display. Conversion to Windows-1252 does not fail on characters it
 * cannot hold or on malformed input; it puts question marks there. Whether the input was well
 * formed is a separate question, answered by IsUtf8.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/common/TextEncoding.h"

TEST(TextEncoding, Windows1252BothWays)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1252;
    };
    // Each row is run in both directions, so it must be an exact round trip: the euro sign is E2
    // 82 AC in UTF-8 and the single byte 80 in the code page.
    const Case cases[] = {
        {"ASCII and controls", "Well 7\r\n\t~", "Well 7\r\n\t~"},
        {"Latin-1 letters", "\xC3\xA9t\xC3\xA9 \xC2\xB0 \xC3\xBF", "\xE9t\xE9 \xB0 \xFF"},
        {"the 0x80..0x9F block", "\xE2\x82\xAC \xE2\x80\x9C\xE2\x80\x9D \xC5\xB8 \xE2\x84\xA2", "\x80 \x93\x94 \x9F \x99"},
        {"unassigned bytes keep their code point", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToWindows1252(c.utf8), c.cp1252);
        EXPECT_EQ(FromWindows1252(c.cp1252), c.utf8);
    }
}

TEST(TextEncoding, WhatWindows1252LacksBecomesAQuestionMark)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string cp1252;
        bool wellFormed;
    };
    // A valid character without a place in the code page costs one question mark, while malformed
    // input costs one per byte: the cut-off E2 82 gives two, the surrogate ED A0 80 three. Some
    // literals are split in two because a hex escape would otherwise swallow a following letter
    // such as b.
    const Case cases[] = {
        {"CJK and emoji", "a\xE6\x97\xA5" "b\xF0\x9F\x98\x80" "c", "a?b?c", true},
        {"a C1 control the code page maps elsewhere", "\xC2\x85", "?", true},
        {"a lone continuation byte", "a\x80" "b", "a?b", false},
        {"a truncated sequence at the end", "a\xE2\x82", "a??", false},
        {"an overlong form", "\xC0\xAF", "??", false},
        {"a surrogate", "\xED\xA0\x80", "???", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToWindows1252(c.utf8), c.cp1252);
        EXPECT_EQ(IsUtf8(c.utf8), c.wellFormed);
    }
}

// Plain ASCII is passed over in steps of several bytes: a byte above 0x7F
// at any place of a long text, before, inside or after a step, is seen, and
// malformed UTF-8 after a long plain run is still refused.
TEST(TextEncoding, EveryByteOfALongTextIsWeighed)
{
    // 71 is prime, so whatever the step width, some bytes are left over for the code that handles
    // the tail.
    const std::string plain(71, 'a');
    EXPECT_TRUE(IsAscii(plain));
    EXPECT_TRUE(IsUtf8(plain));
    EXPECT_TRUE(IsAscii(""));
    EXPECT_TRUE(IsUtf8(""));
    for (std::size_t at = 0; at < plain.size(); ++at) {
        SCOPED_TRACE(at);
        std::string latin1 = plain, utf8 = plain, truncated = plain;
        latin1[at] = '\xE9';
        utf8.replace(at, 1, "\xC3\xA9");
        truncated.replace(at, 1, "\xE2\x82");
        // Cuts the text right after E2 82, a three-byte sequence that lacks its last byte.
        truncated.resize(at + 2);
        EXPECT_FALSE(IsAscii(latin1));
        // E9 opens a three-byte sequence in UTF-8, and here a plain letter or the end of the text
        // follows it.
        EXPECT_FALSE(IsUtf8(latin1));
        EXPECT_FALSE(IsAscii(utf8));
        EXPECT_TRUE(IsUtf8(utf8));
        EXPECT_FALSE(IsUtf8(truncated));
        // A DEL is ASCII still.
        std::string del = plain;
        del[at] = '\x7F';
        EXPECT_TRUE(IsAscii(del));
    }
}

TEST(TextEncoding, PrintableBytesEscapeEverythingButPrintableAsciiAndStayBounded)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t maxBytes;
        std::string shown;
    };
    // The row with a NUL gives its length of 6, since a string built from the bare literal would
    // stop at the NUL. The limit counts input bytes, not the characters shown.
    const Case cases[] = {
        {"printable text as it is", "1025 0 1", 32, "1025 0 1"},
        {"line ends cannot start a forged line", "x\r\n09:00 Info: fake", 32, "x\\x0D\\x0A09:00 Info: fake"},
        {"NUL, DEL and high bytes", std::string("a\0b\x7F\xFF\x80", 6), 32, "a\\x00b\\x7F\\xFF\\x80"},
        {"a terminal escape", "\x1B[2J\x1B]0;t\x07", 32, "\\x1B[2J\\x1B]0;t\\x07"},
        {"backslash and quote cannot pass for an escape or end the quote", "\\x41\"", 32, "\\x5Cx41\\x22"},
        {"cut after maxBytes", "abcdef", 4, "abcd..."},
        {"exactly maxBytes is not cut", "abcd", 4, "abcd"},
        {"nothing", "", 32, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shown = PrintableBytes(c.bytes, c.maxBytes);
        EXPECT_EQ(shown, c.shown);
        for (const char ch : shown) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << static_cast<int>(ch);
        // At worst each byte taken becomes four characters, as in \x0D, and three dots mark the
        // cut: a limit of 4 allows 19.
        EXPECT_LE(shown.size(), 4 * c.maxBytes + 3);
    }
}
