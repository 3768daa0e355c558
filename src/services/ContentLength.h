// How long a ranged response's body is, read from the raw response header
// block (lines ended by CR LF), and where the range then ends. Offsets and
// lengths of a download are 32-bit signed; anything a server announces
// outside that range is refused rather than wrapped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ContentLength {

// The length the headers announce. "Content-Length:" wins; without it a
// "Content-Range:" header gives its total (the number after "/"), not the
// part sent. Names match case-sensitively. Numbers are read by their
// leading digits ("100abc" is 100).
//
// 0 when neither header is there (or a range has no "/"): the body then
// counts as complete at once. nullopt when a header is there but its number
// is unusable: no digits, negative, or 2^31 or more.
std::optional<int32_t> FromHeaders(const std::u16string& rawHeaders);

// rangeStart + length, or nullopt when the sum leaves 0 ... INT32_MAX.
std::optional<int32_t> RangeEnd(int32_t rangeStart, int32_t length);

// Where the body of a 200 or 206 answer lies in the file: `first` is the
// offset of its first byte, `end` one past the last byte to read.
struct BodySpan {
    int32_t first;
    int32_t end;
};

// The span of the body that answers a request for rangeStart ... rangeEnd
// (negative: to the end of the file), or nullopt when the answer cannot be
// placed safely:
// - neither length header, or an unusable number: nothing says where the
//   body ends, so no length at all is not taken for an empty file;
// - 200 is the whole file from its first byte, whatever range was asked (a
//   server or proxy that ignores Range); a bounded request still stops at
//   its own end;
// - 206 with "Content-Range: bytes a-b/T" must start at rangeStart; an open
//   request must reach the total T, and a Content-Length must be the
//   part's b - a + 1. A 206 without Content-Range is placed at rangeStart
//   with its length.
std::optional<BodySpan> SpanOf(int status, const std::u16string& rawHeaders, int32_t rangeStart,
                               int32_t rangeEnd);

}  // namespace ContentLength
