#pragma once
// Unicode helpers of the text side: bidirectional classes, script ranges,
// code-point walking, surrogate arithmetic and case-insensitive comparison.
// Texts are UTF-16; an absent text is passed as a null pointer where the
// operation distinguishes it from the empty text.

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkar {

// Bidirectional classes as stored in the table.
enum class BidiClass : uint8_t {
    L = 0, R = 1, AL = 2, EN = 3, ES = 4, ET = 5, AN = 6, CS = 7, NSM = 8, BN = 9,
    B = 10, S = 11, WS = 12, ON = 13, PDF = 14, LRE = 15, LRO = 16, RLE = 17, RLO = 18,
};

namespace UnicodePropertyTable {
// Bidi class of a UTF-16 code unit (Unicode 5.1.0 data; unlisted units are L,
// U+FFFE and U+FFFF are BN). One load from a flat table built once.
uint8_t GetBidiClass(char16_t unit);
}  // namespace UnicodePropertyTable

namespace ScriptRanges {
bool IsHebrew(int32_t cp);  // looks at the low 16 bits
bool IsArabic(int32_t cp);  // looks at the whole value
bool IsCjk(int32_t cp);     // looks at the low 16 bits
}  // namespace ScriptRanges

namespace SurrogateHelper {
constexpr bool IsSupplementary(int32_t cp) { return cp >= 0x10000 && cp <= 0x10FFFF; }
constexpr bool IsHighSurrogate(int32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(int32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// One code point as text (a pair above U+FFFF); outside 0..0x10FFFF fails.
std::u16string CodePointToString(int32_t cp);
int32_t CharCount(int32_t cp);
int32_t ToCodePoint(char16_t high, char16_t low);
// Code point starting at index (a valid pair joined, else the unit itself).
int32_t CodePointAt(const std::u16string* text, int32_t index);
int32_t CodePointAt(std::u16string_view text, int32_t index);
bool IsPairAt(const std::u16string* text, int32_t index);
bool IsPairAt(std::u16string_view text, int32_t index);
// The text up to, not including, the first U+0000.
std::u16string TruncateAtNul(std::u16string_view text);
}  // namespace SurrogateHelper

// Walks the code points of one text; lone surrogates come out as themselves.
class CodePointEnumerator {
public:
    CodePointEnumerator() = default;
    explicit CodePointEnumerator(std::u16string_view text) { SetText(text); }
    void SetText(std::u16string_view text);
    void SetText(const std::u16string* text) { SetText(text ? std::u16string_view(*text) : std::u16string_view()); }
    bool MoveNext();
    int32_t PeekNext();
    int32_t Current() const { return CurrentCodePoint(); }
    int32_t CurrentCodePoint() const;
    void Reset();
    void Dispose() {}
    CodePointEnumerator& GetEnumerator() { return *this; }
    // Start of the current code point in UTF-16 units.
    int32_t StartPosition() const { return start_; }

    static int32_t CountCodePoints(std::u16string_view text);

private:
    int32_t ReadAt(int32_t& position) const;
    std::u16string text_;
    int32_t position_ = 0;
    int32_t start_ = 0;
    int32_t current_ = 0;
    int32_t lookAhead_ = -1;
};

namespace CaseInsensitiveText {
// Tab, line feed, carriage return and space only.
constexpr bool IsWhitespace(char16_t unit) { return unit == 9 || unit == 10 || unit == 13 || unit == 32; }
// The unit every case variant of it folds to: the hash of case-insensitive
// keys runs over these, so units that compare equal hash equal.
char16_t FoldUnit(char16_t unit);
// First n units (both texts must hold at least n).
int32_t CompareIgnoreCasePrefix(std::u16string_view a, std::u16string_view b, int32_t n);
int32_t CompareIgnoreCase(const std::u16string* a, const std::u16string* b);
int32_t CompareIgnoreCase(std::u16string_view a, std::u16string_view b);
// With prefix set: whether a starts with b; else whether they are equal.
bool EqualsIgnoreCase(const std::u16string* a, const std::u16string* b, bool prefix);
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b, bool prefix);
}  // namespace CaseInsensitiveText

// Key orders of sorted string-keyed lists; an absent text sorts first.
struct OrdinalStringComparer {
    static const OrdinalStringComparer& Instance();
    int32_t Compare(const std::u16string* a, const std::u16string* b) const;
    int32_t Compare(std::u16string_view a, std::u16string_view b) const;
};
struct IgnoreCaseStringComparer {
    static const IgnoreCaseStringComparer& Instance();
    int32_t Compare(const std::u16string* a, const std::u16string* b) const {
        return CaseInsensitiveText::CompareIgnoreCase(a, b);
    }
    int32_t Compare(std::u16string_view a, std::u16string_view b) const {
        return CaseInsensitiveText::CompareIgnoreCase(a, b);
    }
};

}  // namespace zelkar
