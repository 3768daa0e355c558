/*
 * Form-style URL encoding and decoding of byte strings, done byte by byte, so a UTF-8 character of
 * several bytes becomes several escapes.
 */
#include "services/UrlCodec.h"

#include "text/PercentCodec.h"

namespace {
bool IsKept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool IsSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

std::string UrlEncode(const std::string& text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsKept(c)) {
            encoded += ch;
        } else if (IsSpace(c)) {
            // Every whitespace byte, not only the space, becomes '+', so a tab encoded here
            // decodes back as a space.
            encoded += '+';
        } else {
            encoded += PercentEscape(c);
        }
    }
    return encoded;
}

std::string UrlDecode(const std::string& text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (const int escaped = PercentEscapedAt(text, i); escaped >= 0) {
            c = static_cast<char>(escaped);
            i += 2;
        } else if (c == '+') {
            c = ' ';
        }
        // A NUL, written directly or as %00, ends the result there and drops the rest of the text.
        if (c == '\0') break;
        decoded += c;
    }
    return decoded;
}
