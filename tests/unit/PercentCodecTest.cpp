/*
 * Tests the percent-escape reader and writer. PercentEscapedAt gives the byte of a whole "%XY"
 * escape that starts at a position, or -1 if none does. PercentEscape writes one byte as three
 * characters. The second test sends every byte value through both functions, so the two must agree
 * on the hex digits.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/PercentCodec.h"

namespace {

struct EscapeCase {
    const char* text;
    size_t pos;
    int byte;  // -1: no escape stands there
};

class PercentEscapedAtTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(PercentEscapedAtTest, ReadsOnlyWholeEscapes) {
    EXPECT_EQ(PercentEscapedAt(GetParam().text, GetParam().pos), GetParam().byte)
        << GetParam().text << " at " << GetParam().pos;
}

// Hex digits count in either case ("%Ff" gives 0xFF). A short escape ("%4", "x%"), a non-hex digit
// in either place, a plus sign, a position at the end and an empty string all give -1.
INSTANTIATE_TEST_SUITE_P(Cases, PercentEscapedAtTest,
                         testing::Values(EscapeCase{"%41", 0, 0x41}, EscapeCase{"a%e4b", 1, 0xE4},
                                         EscapeCase{"%Ff", 0, 0xFF}, EscapeCase{"%00", 0, 0},
                                         EscapeCase{"%4", 0, -1}, EscapeCase{"x%", 1, -1},
                                         EscapeCase{"%g1", 0, -1}, EscapeCase{"%1g", 0, -1},
                                         EscapeCase{"+41", 0, -1}, EscapeCase{"%41", 3, -1},
                                         EscapeCase{"", 0, -1}));

TEST(PercentEscape, WritesUpperCaseHexForEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string escaped = PercentEscape(static_cast<unsigned char>(byte));
        ASSERT_EQ(escaped.size(), 3u);
        EXPECT_EQ(PercentEscapedAt(escaped, 0), byte);
        // Only the letters a to f can tell upper from lower case here, so checking for their
        // absence is enough; the digits 0 to 9 pass either way.
        EXPECT_EQ(escaped.find_first_of("abcdef"), std::string::npos) << escaped;
    }
}

}  // namespace
