/*
 * Checks the project's conversions between UTF-8, UTF-16 and WTF-8 with table-driven googletest
 * cases, each pairing a label with an input and the exact output expected. The PrintTo overloads
 * let a failing case print its label. Ill-formed UTF-8 and lone UTF-16 surrogates become U+FFFD,
 * while WTF-8 keeps lone surrogates. The round-trip tests check that well-formed text passes
 * through unchanged and that repaired text is stable.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "text/TextCodec.h"

namespace {

// One decoding case: the label, the UTF-8 bytes fed in and the UTF-16 text expected. std::string
// keeps an embedded NUL or an invalid byte intact.
struct Utf8Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

// Googletest calls this overload to print a parameter, so a failing case shows its label rather
// than raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.what; }

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, Converts) {
    // Worked examples. In E0 80 AF, E0 needs a next byte from A0 to BF, so 80 ends it at once,
    // giving three U+FFFD. In E4 B8 followed by a quote, E4 B8 is a valid prefix cut short, so it
    // gives one U+FFFD and the quote is kept.
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16) << GetParam().what;
}

// Ill-formed input follows the "maximal subpart" practice that
// MultiByteToWideChar(CP_UTF8, 0) applies: one U+FFFD per broken sequence,
// the offending byte read again as the start of the next one.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Test,
    testing::Values(
        Utf8Case{"empty", "", u""}, Utf8Case{"ascii", "login", u"login"},
        Utf8Case{"embedded NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        Utf8Case{"two-byte edges", "\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
        Utf8Case{"three-byte edges", "\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        Utf8Case{"chinese", "\xE5\xAE\x8B\xE4\xBD\x93", u"宋体"},
        Utf8Case{"byte-order mark kept", "\xEF\xBB\xBF<", u"\uFEFF<"},
        Utf8Case{"four-byte edges", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        Utf8Case{"stray continuation", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"invalid lead bytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"overlong two-byte", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"overlong four-byte", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"truncated then ascii", "\xE4\xB8\"", u"\uFFFD\""},
        Utf8Case{"truncated four-byte then ascii", "\xF0\x9F\x98<", u"\uFFFD<"},
        Utf8Case{"truncated at end", "ab\xE4", u"ab\uFFFD"},
        Utf8Case{"lead then lead", "\xE4\xE5\xAE\x8B", u"\uFFFD宋"}));

struct Utf16Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.what; }

class Utf16ToUtf8Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, Converts) {
    EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8) << GetParam().what;
}

// A lone surrogate, high or low, at the end or before another unit, becomes EF BF BD. A low unit
// before a high one is two lone surrogates, not a pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToUtf8Test,
    testing::Values(Utf16Case{"empty", u"", ""}, Utf16Case{"ascii", u"bbs", "bbs"},
                    Utf16Case{"two and three bytes", u"\u00E9\u4E2D", "\xC3\xA9\xE4\xB8\xAD"},
                    Utf16Case{"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
                    Utf16Case{"lone high at end", std::u16string(1, 0xD83D), "\xEF\xBF\xBD"},
                    Utf16Case{"lone low", std::u16string({u'a', 0xDE00, u'b'}),
                              "a\xEF\xBF\xBD"
                              "b"},
                    Utf16Case{"pair reversed", std::u16string({0xDE00, 0xD83D}),
                              "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    Utf16Case{"high then ascii", std::u16string({0xD83D, u'x'}), "\xEF\xBF\xBDx"}));

TEST(TextCodecRoundTrip, WellFormedTextSurvivesBothWays) {
    // EF BF BE is U+FFFE, a noncharacter but well-formed, so it must pass through unchanged like
    // the other scalars.
    const std::string text = "config \xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xEF\xBF\xBE end";
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

TEST(TextCodecRoundTrip, RepairedTextIsStable) {
    // Converting ill-formed input once gives text that then round-trips, which
    // the XML reader relies on when it repairs a document before parsing.
    const std::string broken = "a\xE4\xB8\"\xFF\xED\xA0\x80z";
    const std::string repaired = Utf16ToUtf8(Utf8ToUtf16(broken));
    // The repaired bytes hold only well-formed UTF-8, each replacement now encoded as EF BF BD.
    // Decoding them therefore gives what decoding the broken input gave, and a second round trip
    // changes nothing.
    EXPECT_EQ(Utf8ToUtf16(repaired), Utf8ToUtf16(broken));
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(repaired)), repaired);
}

}  // namespace

// WTF-8 keeps what UTF-8 must replace: an unpaired surrogate, in either
// direction, so any UTF-16 text comes back as it went; well-formed text is
// the same as in UTF-8, and bytes that are broken either way still are.
struct Wtf8Case {
    const char* what;
    std::u16string utf16;
    std::string wtf8;
};

void PrintTo(const Wtf8Case& c, std::ostream* os) { *os << c.what; }

class Wtf8Test : public testing::TestWithParam<Wtf8Case> {};

// One pair serves both directions, so each case is also a round trip. For example, the lone high
// unit D83D encodes as ED A0 BD and decodes back to D83D.
TEST_P(Wtf8Test, KeepsUnpairedSurrogatesBothWays) {
    EXPECT_EQ(Utf16ToWtf8(GetParam().utf16), GetParam().wtf8) << GetParam().what;
    EXPECT_EQ(Wtf8ToUtf16(GetParam().wtf8), GetParam().utf16) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wtf8Test,
    testing::Values(Wtf8Case{"chinese and a pair", u"宋\U0001F600", "\xE5\xAE\x8B\xF0\x9F\x98\x80"},
                    Wtf8Case{"lone high", std::u16string({u'a', 0xD83D}), "a\xED\xA0\xBD"},
                    Wtf8Case{"lone low", std::u16string({0xDE00, u'b'}),
                             "\xED\xB8\x80"
                             "b"},
                    Wtf8Case{"pair reversed", std::u16string({0xDE00, 0xD83D}),
                             "\xED\xB8\x80\xED\xA0\xBD"}));

TEST(Wtf8Decode, BrokenBytesAreReplacedAsInUtf8) {
    // None of these byte strings is an encoded surrogate, so they are broken in WTF-8 too, and the
    // WTF-8 decoder must replace them exactly as the UTF-8 one does.
    for (const std::string bytes : {"a\x80z", "\xC0\xAF", "\xF4\x90\x80\x80", "ab\xE4"}) {
        EXPECT_EQ(Wtf8ToUtf16(bytes), Utf8ToUtf16(bytes));
    }
}
