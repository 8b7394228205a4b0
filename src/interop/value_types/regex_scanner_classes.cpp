// The character classes of .NET patterns: items, ranges and subtraction.
#include "interop/value_types/regex_scanner.hpp"

#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "interop/value_types/regex.hpp"
#include "util/limits.hpp"
#include "util/text.hpp"

namespace zelkar::regex::detail {

// Turns one bracketed .NET character class into the text of an ICU set. ScanClass handles the
// brackets, negation, ranges and nested subtraction, and asks ScanClassItem for each element; both
// move the shared cursor i_ forward over p_. ScanClassItem returns true when it has stored one
// code point in ch, and false when it has stored a whole class such as \w in text. The caller
// needs that difference because only a code point can be the end of a range.
bool Scanner::ScanClassItem(uint32_t& ch, std::u16string& text) {
    const char16_t c = p_[i_];
    if (c == u'\\') {
        const size_t start = i_++;
        if (i_ >= p_.size()) Fail(start, "Illegal \\ at end of pattern.");
        const char16_t d = p_[i_];
        switch (d) {
            case u'w': case u'W': case u's': case u'S': case u'd': case u'D':
                ++i_;
                text = (options_ & kECMAScript) ? EcmaClass(d) : std::u16string(u"\\") + d;
                return false;
            case u'p': case u'P':
                text = ScanProperty();
                return false;
            default:
                ch = ScanCharEscape();
                return true;
        }
    }
    ++i_;
    if (c == u'[' && i_ < p_.size() && p_[i_] == u':') {
        // A POSIX-style name "[:name:]" after the bracket is skipped; the bracket stays.
        const size_t save = i_++;
        ScanName();
        if (i_ + 1 < p_.size() && p_[i_] == u':' && p_[i_ + 1] == u']') i_ += 2;
        else i_ = save;
    }
    if (IsHighSurrogate(c) && i_ < p_.size() && IsLowSurrogate(p_[i_])) {
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600.
        ch = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (p_[i_] - 0xDC00);
        ++i_;
        return true;
    }
    ch = c;
    return true;
}

std::u16string Scanner::ScanClass(int depth) {
    const size_t start = i_++;
    // Each nested subtraction is a recursive call, so the depth limit bounds the stack a pattern
    // can use.
    if (depth > limits::kMaxDataRecursion) Fail(start, "Character class subtractions are nested too deeply.");
    std::u16string out = u"[";
    if (i_ < p_.size() && p_[i_] == u'^') out += p_[i_++];
    bool first = true;
    bool any = false;
    for (;;) {
        if (i_ >= p_.size()) Fail(start, "Unterminated [] set.");
        const size_t at = i_;
        const char16_t c = p_[i_];
        // A ']' in first place, also right after '^', is an ordinary character: "[]a]" holds ']'
        // and 'a'.
        if (c == u']' && !first) {
            ++i_;
            return out + u"]";
        }
        first = false;
        // Subtraction needs an item before it, so in "[a-z-[aeiou]]" the second '-' starts one,
        // while the '-' in "[-[a]" is a literal.
        if (c == u'-' && any && i_ + 1 < p_.size() && p_[i_ + 1] == u'[') {
            ++i_;
            out += u"--" + ScanClass(depth + 1);
            if (i_ >= p_.size() || p_[i_] != u']')
                Fail(i_, "A subtraction must be the last element in a character class.");
            ++i_;
            return out + u"]";
        }
        uint32_t lo = 0;
        std::u16string text;
        any = true;
        if (!ScanClassItem(lo, text)) {
            out += text;  // a '-' after a class escape is a literal
            continue;
        }
        // A '-' before ']' is left to be read as a literal item, and a '-' before '[' is left for
        // the subtraction branch.
        if (i_ + 1 < p_.size() && p_[i_] == u'-' && p_[i_ + 1] != u']' && p_[i_ + 1] != u'[') {
            ++i_;
            uint32_t hi = 0;
            if (!ScanClassItem(hi, text))
                Fail(at, "Cannot include class " + Utf16ToUtf8(text) + " in character range.");
            if (lo > hi) Fail(at, "[x-y] range in reverse order.");
            out += Hex(lo) + u"-" + Hex(hi);
        } else {
            out += Hex(lo);
        }
    }
}

}  // namespace zelkar::regex::detail
