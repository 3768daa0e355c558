/*
 * Writes a byte as a percent escape and reads one back; PercentEscapedAt runs HexDigitValue on the
 * two characters after the sign.
 */
#include "text/PercentCodec.h"

std::string PercentEscape(unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    return {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int PercentEscapedAt(const std::string& text, size_t pos) {
    if (pos >= text.size() || text.size() - pos < 3 || text[pos] != '%') return -1;
    const int high = HexDigitValue(text[pos + 1]);
    const int low = HexDigitValue(text[pos + 2]);
    // For "%2f" the digits give 2 and 15, so 2 * 16 + 15 = 47; a bad digit on either side gives
    // -1.
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}
