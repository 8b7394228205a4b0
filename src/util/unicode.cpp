/*
 * Answers questions about UTF-16 text: the bidirectional class of a unit, script membership,
 * conversion between surrogate pairs and code points, and ordering or equality with and without
 * case. Class lookups go through one flat table, expanded from compact runs on first use. The
 * enumerator copies its text and steps through it by the pair rule of the surrogate helpers,
 * holding at most one code point peeked ahead. Case-insensitive comparison and folding share one
 * pair of ICU mappings, so that equal texts also fold alike.
 */
#include "util/unicode.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar {

// Defined in the generated table source.
namespace bidi_data {
struct Run {
    uint16_t start;
    uint8_t cls;
};
extern const Run kRuns[];
extern const int kRunCount;
}  // namespace bidi_data

namespace {
struct BidiTable {
    uint8_t classes[65536];
    BidiTable() {
        for (int r = 0; r < bidi_data::kRunCount; ++r) {
            const int begin = bidi_data::kRuns[r].start;
            // A run stores no end, so it lasts until the next start, and the last one to 65536;
            // the runs must therefore ascend. Starts 0, 9 and 10 would fill entries 0-8, 9 and
            // 10-65535.
            const int end = (r + 1 < bidi_data::kRunCount) ? bidi_data::kRuns[r + 1].start : 65536;
            std::fill(classes + begin, classes + end, bidi_data::kRuns[r].cls);
        }
    }
};
const BidiTable& Bidi() {
    static const BidiTable table;
    return table;
}
}  // namespace

// A char16_t cannot exceed 65535, so the index needs no bounds check.
uint8_t UnicodePropertyTable::GetBidiClass(char16_t unit) { return Bidi().classes[unit]; }

bool ScriptRanges::IsHebrew(int32_t cp) {
    const uint32_t c = static_cast<uint32_t>(cp) & 0xFFFF;
    return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F);
}

bool ScriptRanges::IsArabic(int32_t cp) {
    return (cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0xFB50 && cp <= 0xFDFF) ||
           (cp >= 0xFE70 && cp <= 0xFEFF);
}

bool ScriptRanges::IsCjk(int32_t cp) {
    // U+23400 is reduced to 0x3400 here and counts as CJK, while U+20000 becomes 0 and does not.
    const uint32_t c = static_cast<uint32_t>(cp) & 0xFFFF;
    return (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// ---------------------------------------------------------------------------

std::u16string SurrogateHelper::CodePointToString(int32_t cp) {
    if (cp < 0 || cp > 0x10FFFF) ThrowArgumentOutOfRange("cp", "Not a valid code point.");
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    // Subtracting 0x10000 leaves 20 bits, ten for each half: U+1F600 gives 0xF600, which splits
    // into 0x3D and 0x200 and so becomes 0xD83D 0xDE00.
    const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
    return std::u16string{static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

int32_t SurrogateHelper::CharCount(int32_t cp) {
    if (cp < 0 || cp > 0x10FFFF) ThrowArgumentOutOfRange("cp", "Not a valid code point.");
    return cp >= 0x10000 ? 2 : 1;
}

int32_t SurrogateHelper::ToCodePoint(char16_t high, char16_t low) {
    if (!IsHighSurrogate(high)) ThrowArgumentOutOfRange("high", "The first unit is not a high surrogate.");
    if (!IsLowSurrogate(low)) ThrowArgumentOutOfRange("low", "The second unit is not a low surrogate.");
    return (high - 0xD800) * 1024 + (low - 0xDC00) + 0x10000;
}

int32_t SurrogateHelper::CodePointAt(std::u16string_view text, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= text.size()) ThrowArgumentOutOfRange("index");
    const char16_t u = text[static_cast<size_t>(index)];
    // The length test must precede the read of the next unit. An index on the low half of a pair
    // yields that low surrogate alone.
    if (IsHighSurrogate(u) && static_cast<size_t>(index) + 1 < text.size() &&
        IsLowSurrogate(text[static_cast<size_t>(index) + 1])) {
        return ToCodePoint(u, text[static_cast<size_t>(index) + 1]);
    }
    return u;
}

int32_t SurrogateHelper::CodePointAt(const std::u16string* text, int32_t index) {
    if (!text) ThrowArgumentNull("text");
    return CodePointAt(std::u16string_view(*text), index);
}

bool SurrogateHelper::IsPairAt(std::u16string_view text, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= text.size()) ThrowArgumentOutOfRange("index");
    return IsHighSurrogate(text[static_cast<size_t>(index)]) && static_cast<size_t>(index) + 1 < text.size() &&
           IsLowSurrogate(text[static_cast<size_t>(index) + 1]);
}

bool SurrogateHelper::IsPairAt(const std::u16string* text, int32_t index) {
    if (!text) ThrowArgumentNull("text");
    return IsPairAt(std::u16string_view(*text), index);
}

std::u16string SurrogateHelper::TruncateAtNul(std::u16string_view text) {
    const size_t nul = text.find(u'\0');
    return std::u16string(nul == std::u16string_view::npos ? text : text.substr(0, nul));
}

// ---------------------------------------------------------------------------

void CodePointEnumerator::SetText(std::u16string_view text) {
    text_.assign(text);
    position_ = 0;
    start_ = 0;
    current_ = 0;
    // -1 marks an empty look-ahead; ReadAt never returns a negative value, so the two cannot be
    // confused.
    lookAhead_ = -1;
}

// The caller must have checked that position is inside the text. It moves by two units for a pair
// and by one otherwise.
int32_t CodePointEnumerator::ReadAt(int32_t& position) const {
    const size_t p = static_cast<size_t>(position);
    const char16_t u = text_[p];
    if (SurrogateHelper::IsHighSurrogate(u) && p + 1 < text_.size() && SurrogateHelper::IsLowSurrogate(text_[p + 1])) {
        position += 2;
        return SurrogateHelper::ToCodePoint(u, text_[p + 1]);
    }
    position += 1;
    return u;
}

bool CodePointEnumerator::MoveNext() {
    // PeekNext has already set start_ and moved position_ past this code point, so reading again
    // would skip it.
    if (lookAhead_ != -1) {
        current_ = lookAhead_;
        lookAhead_ = -1;
        return true;
    }
    start_ = position_;
    if (static_cast<size_t>(position_) >= text_.size()) return false;
    current_ = ReadAt(position_);
    return true;
}

int32_t CodePointEnumerator::PeekNext() {
    start_ = position_;
    if (static_cast<size_t>(position_) >= text_.size()) {
        lookAhead_ = -1;
    } else {
        lookAhead_ = ReadAt(position_);
    }
    return lookAhead_;
}

int32_t CodePointEnumerator::CurrentCodePoint() const {
    // position_ leaves 0 with the first successful read, so 0 means nothing has been read; this
    // also covers Reset, which leaves current_ as it was.
    if (position_ == 0) throw InvalidOperationException("Enumeration has not started.");
    return current_;
}

void CodePointEnumerator::Reset() {
    position_ = 0;
    start_ = 0;
    lookAhead_ = -1;
}

int32_t CodePointEnumerator::CountCodePoints(std::u16string_view text) {
    int32_t n = 0;
    // Counts the steps MoveNext would take: 'a', a pair and a lone high surrogate are four units
    // and give 3.
    for (size_t i = 0; i < text.size(); ++i, ++n) {
        if (SurrogateHelper::IsHighSurrogate(text[i]) && i + 1 < text.size() &&
            SurrogateHelper::IsLowSurrogate(text[i + 1])) {
            ++i;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------

namespace {
// ICU's simple mappings turn one unit into one unit without regard to locale. Surrogates map to
// themselves, so letters above U+FFFF keep their case in comparisons.
inline char16_t InvariantUpper(char16_t u) { return static_cast<char16_t>(u_toupper(u)); }
inline char16_t InvariantLower(char16_t u) { return static_cast<char16_t>(u_tolower(u)); }
}  // namespace

char16_t CaseInsensitiveText::FoldUnit(char16_t unit) {
    if (unit < 128) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit ^ 0x20) : unit;
    // Two units compare equal exactly when lower(upper(x)) agree; ASCII
    // letters reach the same class through their upper case.
    const char16_t folded = InvariantLower(InvariantUpper(unit));
    // Brings units that fold to an ASCII letter to the upper case returned above: the Kelvin sign
    // U+212A folds to 'k' and then becomes 'K', as 'k' itself does.
    return (folded >= u'a' && folded <= u'z') ? static_cast<char16_t>(folded ^ 0x20) : folded;
}

int32_t CaseInsensitiveText::CompareIgnoreCasePrefix(std::u16string_view a, std::u16string_view b, int32_t n) {
    if (n <= 0) return 0;
    if (static_cast<size_t>(n) > a.size() || static_cast<size_t>(n) > b.size()) ThrowArgumentOutOfRange("n");
    for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
        const char16_t x = a[j];
        const char16_t y = b[j];
        if (x == y) continue;
        // One ASCII side is not enough for the short path, because U+212A equals 'k'. Upper case
        // joins the two small Greek sigmas, and only the lower case after it joins U+212A with
        // 'k'.
        if (x >= 128 || y >= 128) {
            const char16_t X = InvariantUpper(x);
            const char16_t Y = InvariantUpper(y);
            if (X == Y) continue;
            const char16_t xl = InvariantLower(X);
            const char16_t yl = InvariantLower(Y);
            if (xl != yl) return static_cast<int32_t>(xl) - static_cast<int32_t>(yl);
            continue;
        }
        // Two ASCII units are ordered by upper case, so '_' (95) against 'a' (folded to 65) gives
        // 30 and sorts after it.
        const int32_t fx = (x >= u'a' && x <= u'z') ? (x ^ 0x20) : x;
        const int32_t fy = (y >= u'a' && y <= u'z') ? (y ^ 0x20) : y;
        if (fx != fy) return fx - fy;
    }
    return 0;
}

int32_t CaseInsensitiveText::CompareIgnoreCase(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    const int32_t c = CompareIgnoreCasePrefix(a, b, static_cast<int32_t>(n));
    if (c != 0) return c;
    // With an equal common part the longer text sorts later; the sizes are widened to signed
    // values so that 2 - 5 gives -3 instead of wrapping.
    return static_cast<int32_t>(static_cast<int64_t>(a.size()) - static_cast<int64_t>(b.size()));
}

int32_t CaseInsensitiveText::CompareIgnoreCase(const std::u16string* a, const std::u16string* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return CompareIgnoreCase(std::u16string_view(*a), std::u16string_view(*b));
}

bool CaseInsensitiveText::EqualsIgnoreCase(std::u16string_view a, std::u16string_view b, bool prefix) {
    // After this test b is never longer than a, so the prefix comparison cannot fail on its
    // length.
    if (prefix ? a.size() < b.size() : a.size() != b.size()) return false;
    return CompareIgnoreCasePrefix(a, b, static_cast<int32_t>(b.size())) == 0;
}

bool CaseInsensitiveText::EqualsIgnoreCase(const std::u16string* a, const std::u16string* b, bool prefix) {
    if (a == b) return true;
    if (!a || !b) return false;
    return EqualsIgnoreCase(std::u16string_view(*a), std::u16string_view(*b), prefix);
}

const OrdinalStringComparer& OrdinalStringComparer::Instance() {
    static const OrdinalStringComparer instance;
    return instance;
}

int32_t OrdinalStringComparer::Compare(std::u16string_view a, std::u16string_view b) const {
    // Compares raw unit values, so U+1F600, which begins with 0xD83D, sorts before U+FF21. The
    // result is reduced to -1, 0 or 1.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t OrdinalStringComparer::Compare(const std::u16string* a, const std::u16string* b) const {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return Compare(std::u16string_view(*a), std::u16string_view(*b));
}

const IgnoreCaseStringComparer& IgnoreCaseStringComparer::Instance() {
    static const IgnoreCaseStringComparer instance;
    return instance;
}

}  // namespace zelkar
