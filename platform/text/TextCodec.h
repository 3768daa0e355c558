// UTF-8 <-> UTF-16 conversion for portable code. Behaves like the Win32 pair
// MultiByteToWideChar / WideCharToMultiByte with CP_UTF8 and no flags, so the
// host build and the Windows build turn the same bytes into the same strings.
#pragma once

#include <string>

// Each maximal ill-formed subsequence (a stray byte, a truncated or overlong
// sequence, an encoded surrogate, a value above U+10FFFF) becomes one U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);

// An unpaired surrogate becomes U+FFFD (EF BF BD).
std::string Utf16ToUtf8(const std::u16string& utf16);

// WTF-8: UTF-8 in which an unpaired surrogate keeps its own three-byte form,
// so that every UTF-16 string survives the round trip (the engine's test
// automation channel carries page texts as they are).
std::string Utf16ToWtf8(const std::u16string& utf16);
// Decodes UTF-8 and WTF-8 alike; ill-formed bytes as Utf8ToUtf16 does.
std::u16string Wtf8ToUtf16(const std::string& wtf8);
