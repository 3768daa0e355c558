/*
 * Reads a response's announced length and byte range from the raw header block and turns them into
 * the file span its body covers. Values are found by substring search, trimmed and parsed by
 * ReadNumber, which caps them at INT32_MAX with a 64-bit accumulator; ReadRange splits "bytes
 * a-b/T". SpanOf chooses between length and range by status.
 */
#include "services/ContentLength.h"

namespace ContentLength {
namespace {
// INT32_MAX held as 64-bit, so parsed values and sums are compared before they are narrowed.
constexpr int64_t kLimit = INT64_C(0x7FFFFFFF);

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::u16string Trim(const std::u16string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The text between `name` and the next CR LF after it; false when either
// is missing.
bool HeaderValue(const std::u16string& headers, const std::u16string& name, std::u16string* value) {
    // The first occurrence anywhere in the block is taken, case-sensitively.
    const size_t at = headers.find(name);
    if (at == std::u16string::npos) return false;
    const size_t start = at + name.size();
    const size_t end = headers.find(u"\r\n", start);
    if (end == std::u16string::npos) return false;
    *value = headers.substr(start, end - start);
    return true;
}

// A decimal number by its leading digits, after white space and one sign.
std::optional<int32_t> ReadNumber(const std::u16string& text, size_t from) {
    size_t i = from;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    const size_t digits = i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Past the limit the exact value no longer matters; stopping here
        // keeps any number of digits from overflowing.
        if (value <= kLimit) value = value * 10 + (text[i] - u'0');
    }
    if (i == digits) return std::nullopt;
    // Examples: "-0" gives 0, while "-5", "3000000000" and a lone "+" give nullopt.
    if (value > kLimit || (negative && value != 0)) return std::nullopt;
    return static_cast<int32_t>(value);
}
// "bytes a-b/T" (T may be "*"): the three numbers, T -1 when unknown.
struct RangeParts {
    int32_t first;
    int32_t last;
    int32_t total;
};

std::optional<RangeParts> ReadRange(const std::u16string& value) {
    const size_t units = value.find(u"bytes");
    if (units == std::u16string::npos) return std::nullopt;
    // Skips the five letters of "bytes": "bytes 0-99/1000" leaves "0-99/1000", read as first 0,
    // last 99, total 1000; a total of 99 or less is refused.
    const std::u16string range = Trim(value.substr(units + 5));
    const size_t dash = range.find(u'-');
    const size_t slash = range.find(u'/');
    if (dash == std::u16string::npos || slash == std::u16string::npos || slash < dash) {
        return std::nullopt;
    }
    const auto first = ReadNumber(range.substr(0, dash), 0);
    const auto last = ReadNumber(range.substr(dash + 1, slash - dash - 1), 0);
    if (!first || !last || *last < *first) return std::nullopt;
    const std::u16string totalText = Trim(range.substr(slash + 1));
    if (totalText == u"*") return RangeParts{*first, *last, -1};
    const auto total = ReadNumber(totalText, 0);
    if (!total || *total <= *last) return std::nullopt;
    return RangeParts{*first, *last, *total};
}
}  // namespace

std::optional<int32_t> FromHeaders(const std::u16string& rawHeaders) {
    std::u16string value;
    if (HeaderValue(rawHeaders, u"Content-Length:", &value)) return ReadNumber(Trim(value), 0);
    if (!HeaderValue(rawHeaders, u"Content-Range:", &value)) return 0;
    const size_t units = value.find(u"bytes");
    // A Content-Range without "bytes" is read whole as a number; with it only the total after "/"
    // counts, so "bytes 100-199/1000" gives 1000 and a "*" total gives nullopt.
    if (units == std::u16string::npos) return ReadNumber(Trim(value), 0);
    const std::u16string range = Trim(value.substr(units + 5));
    const size_t slash = range.find(u'/');
    if (slash == std::u16string::npos) return 0;
    return ReadNumber(range, slash + 1);
}

std::optional<int32_t> RangeEnd(int32_t rangeStart, int32_t length) {
    const int64_t end = static_cast<int64_t>(rangeStart) + length;
    // Summed in 64 bits: 2147483000 + 1000 exceeds the limit and gives nullopt instead of a
    // wrapped negative.
    if (end < 0 || end > kLimit) return std::nullopt;
    return static_cast<int32_t>(end);
}

std::optional<BodySpan> SpanOf(int status, const std::u16string& rawHeaders, int32_t rangeStart,
                               int32_t rangeEnd) {
    std::u16string lengthText;
    std::u16string rangeText;
    const bool hasLength = HeaderValue(rawHeaders, u"Content-Length:", &lengthText);
    const bool hasRange = HeaderValue(rawHeaders, u"Content-Range:", &rangeText);
    if (!hasLength && !hasRange) return std::nullopt;
    if (status == 200 || !hasRange) {
        const std::optional<int32_t> length = FromHeaders(rawHeaders);
        if (!length) return std::nullopt;
        if (status == 200) {
            int32_t end = *length;
            // A bounded request is clipped: asking for 0-99 of a 1000-byte answer gives end 100.
            if (rangeEnd >= 0 && rangeEnd < end) end = rangeEnd + 1;
            return BodySpan{0, end};
        }
        // A 206 without Content-Range: rangeStart 500 and length 300 give the span 500 to 800.
        const std::optional<int32_t> end = RangeEnd(rangeStart, *length);
        if (!end) return std::nullopt;
        return BodySpan{rangeStart, *end};
    }
    const std::optional<RangeParts> range = ReadRange(rangeText);
    // last + 1 below would overflow at INT32_MAX, and a part starting elsewhere than asked cannot
    // be placed.
    if (!range || range->first != rangeStart || range->last == INT32_MAX) return std::nullopt;
    const int32_t end = range->last + 1;
    // An open request must get the rest of the file: "bytes 500-799/1000" is refused, "bytes
    // 500-999/1000" accepted; bounded requests may end short of the total.
    if (rangeEnd < 0 && range->total >= 0 && end != range->total) return std::nullopt;
    if (hasLength) {
        const std::optional<int32_t> part = ReadNumber(Trim(lengthText), 0);
        // For bytes 500-799 the Content-Length must be 300.
        if (!part || *part != end - range->first) return std::nullopt;
    }
    return BodySpan{range->first, end};
}

}  // namespace ContentLength
