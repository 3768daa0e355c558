// The engine's names for the UTF-16 <-> UTF-8 conversions of its text.
#pragma once

#include "text/TextCodec.h"

#include <string>

namespace cefimpl {

// Valid UTF-8; an unpaired surrogate becomes U+FFFD.
inline std::string ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text); }
// WTF-8, for the automation channel: every UTF-16 string survives the trip.
inline std::string ToWtf8(const std::u16string& text) { return Utf16ToWtf8(text); }
// Decodes UTF-8 and WTF-8.
inline std::u16string FromUtf8(const std::string& bytes) { return Wtf8ToUtf16(bytes); }

}  // namespace cefimpl
