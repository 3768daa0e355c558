// The percent escapes of URLs and of the texts carried like them. Which
// bytes may stand as they are differs from one use to the next; how the
// others are written does not.
#pragma once

#include <string>

// "%" and the byte's two upper-case hex digits.
std::string PercentEscape(unsigned char byte);

// The value of one hexadecimal digit, either case; -1 for any other character.
int HexDigitValue(char c);

// The byte that `text` escapes at `pos` ("%" and two hex digits, either
// case); -1 when no escape stands there.
int PercentEscapedAt(const std::string& text, size_t pos);
