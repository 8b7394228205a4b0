#pragma once
// The library's text type is std::u16string (16-bit code units, U+0000 is an
// ordinary character). UTF-8 appears only at the C boundary and in files.

#include <string>
#include <string_view>

namespace zelkar {

// Decodes UTF-8; each maximal invalid subpart becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Widens ASCII/Latin-1 bytes one to one (for literals and ASCII data).
std::u16string Latin1ToUtf16(std::string_view bytes);

// Narrows code units below 0x100 one to one; others become '?'.
std::string Utf16ToLatin1(std::u16string_view text);

// Invariant ASCII case rules: only 'a'-'z' and 'A'-'Z' change.
constexpr char16_t AsciiToUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
constexpr char16_t AsciiToLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
std::u16string AsciiUpper(std::u16string_view text);
std::u16string AsciiLower(std::u16string_view text);

// White space as the platform defines it (the Unicode White_Space code units).
constexpr bool IsWhiteSpaceUnit(char16_t c) {
    if (c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0) return true;
    if (c < 0x1680) return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}
// The text without white space at either end.
constexpr std::u16string_view TrimWhiteSpace(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpaceUnit(text[begin])) ++begin;
    while (end > begin && IsWhiteSpaceUnit(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}
// Empty or only white space.
constexpr bool IsBlankText(std::u16string_view text) { return TrimWhiteSpace(text).empty(); }

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace zelkar
