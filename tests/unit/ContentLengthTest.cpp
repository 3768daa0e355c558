// The body length a response's raw header block announces, and the range
// end it gives: the ordinary readings, and lengths that do not fit a
// 32-bit signed offset refused rather than wrapped.
#include "services/ContentLength.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {
// A 206 status line comes before every header block, so FromHeaders must skip the status line.
const std::u16string kStatus = u"HTTP/1.1 206 Partial Content\r\n";

struct LengthCase {
    const char* name;
    // length is nullopt where the value is refused, and 0 where no length header counts at all.
    std::u16string headers;  // after the status line, before the blank line
    std::optional<int32_t> length;
};

// Where both headers are present, Content-Length decides. Content-Range gives only the total after
// its slash, for example 5000 from bytes 0-99/5000.
const LengthCase kLengthCases[] = {
    // What servers send.
    {"length", u"Content-Length: 100\r\n", 100},
    {"length wins over range", u"Content-Range: bytes 0-99/5000\r\nContent-Length: 100\r\n", 100},
    {"range gives its total", u"Content-Range: bytes 0-99/5000\r\n", 5000},
    {"range of an open request", u"Content-Range: bytes 4096-9999/10000\r\n", 10000},
    {"zero length", u"Content-Length: 0\r\n", 0},
    {"largest offset", u"Content-Length: 2147483647\r\n", INT32_MAX},
    // Neither header: the body counts as complete at once.
    {"no length headers", u"Server: x\r\n", 0},
    {"names are case-sensitive", u"content-length: 100\r\n", 0},
    {"range without a slash", u"Content-Range: bytes 0-99\r\n", 0},
    // Ordinary numbers are read by their leading digits.
    {"trailing blanks", u"Content-Length: 100 \r\n", 100},
    {"no blank after colon", u"Content-Length:100\r\n", 100},
    {"tab before number", u"Content-Length:\t42\r\n", 42},
    {"digits then text", u"Content-Length: 100abc\r\n", 100},
    {"plus sign", u"Content-Length: +7\r\n", 7},
    {"leading zeros", u"Content-Length: 000123\r\n", 123},
    {"blank after slash", u"Content-Range: bytes 0-99/ 5000\r\n", 5000},
    {"range without bytes unit", u"Content-Range: 12/5000\r\n", 12},
    // Unreadable or out-of-range numbers are refused, never wrapped.
    {"2 GiB", u"Content-Length: 2147483648\r\n", std::nullopt},
    {"4 GiB plus 100", u"Content-Length: 4294967396\r\n", std::nullopt},
    {"many digits", u"Content-Length: 99999999999999999999999999\r\n", std::nullopt},
    {"negative", u"Content-Length: -5\r\n", std::nullopt},
    {"no digits", u"Content-Length: abc\r\n", std::nullopt},
    {"empty value", u"Content-Length: \r\n", std::nullopt},
    {"sign only", u"Content-Length: -\r\n", std::nullopt},
    {"full-width digits", u"Content-Length: \uFF11\uFF10\r\n", std::nullopt},
    {"range total 2 GiB", u"Content-Range: bytes 0-99/2147483648\r\n", std::nullopt},
    {"range total unknown", u"Content-Range: bytes 0-99/*\r\n", std::nullopt},
    {"range total negative", u"Content-Range: bytes 0-99/-1\r\n", std::nullopt},
};

class ContentLengthFromHeaders : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ContentLengthFromHeaders, ReadsTheAnnouncedLength) {
    const LengthCase& c = GetParam();
    // Every header keeps its CRLF, and a blank line closes the block, as a full response header
    // would.
    const std::u16string block = kStatus + c.headers + u"\r\n";
    EXPECT_EQ(ContentLength::FromHeaders(block), c.length);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_';
// "2 GiB", for example, becomes 2_GiB.
INSTANTIATE_TEST_SUITE_P(Headers, ContentLengthFromHeaders, ::testing::ValuesIn(kLengthCases),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(ContentLength, AHeaderCountsOnlyWithALineEndAfterIt) {
    // Without a header line end, FromHeaders finds no header: the empty block and a bare
    // Content-Length both give 0.
    EXPECT_EQ(ContentLength::FromHeaders(u""), 0);
    EXPECT_EQ(ContentLength::FromHeaders(u"Content-Length: 100"), 0);
    // The Content-Length has no line end after it and is ignored, so the range total 77 wins even
    // though a length is present.
    EXPECT_EQ(ContentLength::FromHeaders(u"Content-Range: bytes 0-9/77\r\nContent-Length: 100"),
              77);
}

struct EndCase {
    int32_t start;
    int32_t length;
    std::optional<int32_t> end;
};

// The end is start + length, refused if the sum passes INT32_MAX or falls below zero. {1,
// INT32_MAX} would be INT32_MAX + 1, and {-10, 5} would end at -5.
const EndCase kEndCases[] = {
    {0, 100, 100},
    {5000, 95000, 100000},
    {0, 0, 0},
    {0, INT32_MAX, INT32_MAX},
    {1, INT32_MAX - 1, INT32_MAX},
    {1, INT32_MAX, std::nullopt},  // would wrap negative
    {INT32_MAX, INT32_MAX, std::nullopt},
    {-10, 5, std::nullopt},  // before the file
    {-10, 10, 0},
};

TEST(ContentLength, RangeEndStaysInTheSignedRange) {
    for (const EndCase& c : kEndCases) {
        EXPECT_EQ(ContentLength::RangeEnd(c.start, c.length), c.end)
            << c.start << " + " << c.length;
    }
}

// Where an answer's body is placed, for the request it answers.
struct SpanCase {
    const char* what;
    int status;
    const char16_t* headers;
    int32_t rangeStart;
    // -1 marks an open request with no last byte. Otherwise this is the inclusive last byte asked
    // for.
    int32_t rangeEnd;
    std::optional<ContentLength::BodySpan> span;
};

// Spans are [first, end): bytes 0-99 become {0, 100}. A 200 is always the whole body from byte 0,
// cut to a bounded request's end. A 206 must start at the requested offset and reach its own
// total.
const SpanCase kSpanCases[] = {
    {"200 whole file", 200, u"Content-Length: 500\r\n", 0, -1, ContentLength::BodySpan{0, 500}},
    {"200 to a resumed range restarts at byte 0", 200, u"Content-Length: 500\r\n", 300, -1,
     ContentLength::BodySpan{0, 500}},
    {"200 to a bounded range stops at its end", 200, u"Content-Length: 500\r\n", 0, 99,
     ContentLength::BodySpan{0, 100}},
    {"206 open range", 206, u"Content-Range: bytes 300-499/500\r\nContent-Length: 200\r\n", 300, -1,
     ContentLength::BodySpan{300, 500}},
    {"206 bounded range", 206, u"Content-Range: bytes 0-99/500\r\nContent-Length: 100\r\n", 0, 99,
     ContentLength::BodySpan{0, 100}},
    {"206 with an unknown total", 206, u"Content-Range: bytes 300-499/*\r\n", 300, -1,
     ContentLength::BodySpan{300, 500}},
    {"206 without Content-Range", 206, u"Content-Length: 200\r\n", 300, -1,
     ContentLength::BodySpan{300, 500}},
    {"no length at all", 200, u"Server: x\r\n", 0, -1, std::nullopt},
    {"no length on a 206", 206, u"Server: x\r\n", 0, -1, std::nullopt},
    {"206 from another offset", 206, u"Content-Range: bytes 0-499/500\r\n", 300, -1, std::nullopt},
    {"206 that stops short of the total", 206, u"Content-Range: bytes 300-399/500\r\n", 300, -1,
     std::nullopt},
    {"206 whose length is not the part's", 206,
     u"Content-Range: bytes 300-499/500\r\nContent-Length: 500\r\n", 300, -1, std::nullopt},
    {"206 with a last before its first", 206, u"Content-Range: bytes 300-200/500\r\n", 300, -1,
     std::nullopt},
    {"206 with a total inside the part", 206, u"Content-Range: bytes 0-499/400\r\n", 0, -1,
     std::nullopt},
    {"206 in another unit", 206, u"Content-Range: items 0-4/5\r\n", 0, -1, std::nullopt},
    {"200 with a length past 32 bits", 200, u"Content-Length: 2147483648\r\n", 0, -1, std::nullopt},
};

TEST(ContentLength, AnAnswerIsPlacedWhereItsHeadersSayOrNotAtAll) {
    for (const SpanCase& c : kSpanCases) {
        // Headers are passed here without a status line, unlike the FromHeaders cases.
        const auto span = ContentLength::SpanOf(c.status, c.headers, c.rangeStart, c.rangeEnd);
        // Presence is asserted first, so c.span is dereferenced only when both sides hold a span.
        ASSERT_EQ(span.has_value(), c.span.has_value()) << c.what;
        if (!span) continue;
        EXPECT_EQ(span->first, c.span->first) << c.what;
        EXPECT_EQ(span->end, c.span->end) << c.what;
    }
}
}  // namespace
