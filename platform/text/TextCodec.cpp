/*
 * Converts between UTF-8 (or WTF-8) and UTF-16 by hand. Decode copies ASCII bytes straight through
 * and hands every other byte to DecodeSequence, which checks it against DescribeLead's table and
 * builds the code point. AppendCodePoint splits values above U+FFFF into a surrogate pair. Encode
 * joins surrogate pairs back together and passes each code point to AppendUtf8. One flag selects
 * WTF-8: decoding then accepts encoded surrogates, and encoding keeps unpaired surrogates instead
 * of writing U+FFFD.
 */
#include "text/TextCodec.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Leading-byte table of well-formed UTF-8: how many continuation bytes follow
// and the range the first of them must fall in (which rules out overlong forms,
// surrogates and values above U+10FFFF).
struct LeadByte {
    int continuations;
    unsigned char firstLow;
    unsigned char firstHigh;
};

// WTF-8 also takes the three-byte forms of surrogates (ED A0..BF).
bool DescribeLead(unsigned char byte, bool wtf8, LeadByte* lead) {
    // Where the first continuation's range is narrower than 80..BF, the narrowing does the
    // checking: E0 needs A0..BF, F0 needs 90..BF, F4 needs 80..8F, and ED needs 80..9F unless
    // wtf8.
    if (byte >= 0xC2 && byte <= 0xDF) {
        *lead = {1, 0x80, 0xBF};
    } else if (byte == 0xE0) {
        *lead = {2, 0xA0, 0xBF};
    } else if (byte == 0xED) {
        *lead = {2, 0x80, static_cast<unsigned char>(wtf8 ? 0xBF : 0x9F)};
    } else if (byte >= 0xE1 && byte <= 0xEF) {
        *lead = {2, 0x80, 0xBF};
    } else if (byte == 0xF0) {
        *lead = {3, 0x90, 0xBF};
    } else if (byte >= 0xF1 && byte <= 0xF3) {
        *lead = {3, 0x80, 0xBF};
    } else if (byte == 0xF4) {
        *lead = {3, 0x80, 0x8F};
    } else {
        // C0, C1, F5..FF and the continuation bytes 80..BF can never start a sequence.
        return false;
    }
    return true;
}

void AppendCodePoint(uint32_t cp, std::u16string* out) {
    if (cp < 0x10000) {
        out->push_back(static_cast<char16_t>(cp));
        return;
    }
    cp -= 0x10000;
    // For U+1F600, cp becomes 0xF600, which gives the units D83D and DE00.
    out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Decodes the multi-byte sequence starting at `pos`; returns the index of the
// first byte not consumed. On an ill-formed sequence the bytes that were still
// a valid prefix are consumed and the offending byte is left for the next round.
size_t DecodeSequence(const std::string& in, size_t pos, bool wtf8, std::u16string* out) {
    const unsigned char lead = static_cast<unsigned char>(in[pos]);
    LeadByte shape;
    if (!DescribeLead(lead, wtf8, &shape)) {
        out->push_back(kReplacement);
        return pos + 1;
    }
    // Keeps only the lead's payload bits, with mask 0x1F, 0x0F or 0x07 for one, two or three
    // continuations. For E2 82 AC, cp goes 2, then 0x82, then 0x20AC.
    uint32_t cp = lead & (0x3Fu >> shape.continuations);
    unsigned char low = shape.firstLow;
    unsigned char high = shape.firstHigh;
    size_t next = pos + 1;
    for (int i = 0; i < shape.continuations; ++i, ++next) {
        // If the input ends mid-sequence, one U+FFFD stands for the whole truncated tail.
        if (next >= in.size()) {
            out->push_back(kReplacement);
            return next;
        }
        const unsigned char byte = static_cast<unsigned char>(in[next]);
        // The U+FFFD covers the bytes consumed so far. Returning `next` leaves the offending byte
        // to be read as a new lead, so E0 80 80 gives three U+FFFD.
        if (byte < low || byte > high) {
            out->push_back(kReplacement);
            return next;
        }
        cp = (cp << 6) | (byte & 0x3Fu);
        // Only the first continuation has a narrowed range.
        low = 0x80;
        high = 0xBF;
    }
    AppendCodePoint(cp, out);
    return next;
}

void AppendUtf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::u16string Decode(const std::string& utf8, bool wtf8) {
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit, so this reservation never has to grow.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const unsigned char byte = static_cast<unsigned char>(utf8[pos]);
        if (byte < 0x80) {
            out.push_back(byte);
            ++pos;
        } else {
            pos = DecodeSequence(utf8, pos, wtf8, &out);
        }
    }
    return out;
}

std::string Encode(const std::u16string& utf16, bool wtf8) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        // A high surrogate followed by a low one forms one code point, and the extra ++i skips the
        // low unit.
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            const uint32_t cp = 0x10000 + ((unit - 0xD800u) << 10) + (utf16[i + 1] - 0xDC00u);
            AppendUtf8(cp, &out);
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            // With wtf8, a lone D800 is written as ED A0 80.
            AppendUtf8(wtf8 ? unit : kReplacement, &out);
        } else {
            AppendUtf8(unit, &out);
        }
    }
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& utf8) { return Decode(utf8, false); }

std::string Utf16ToUtf8(const std::u16string& utf16) { return Encode(utf16, false); }

// A surrogate pair written as two separate three-byte forms decodes to two units, which pair up
// again in UTF-16.
std::u16string Wtf8ToUtf16(const std::string& wtf8) { return Decode(wtf8, true); }

std::string Utf16ToWtf8(const std::u16string& utf16) { return Encode(utf16, true); }
