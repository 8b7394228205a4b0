// The escapes of .NET patterns: character escapes, Unicode properties,
// ECMAScript classes, anchors and back-references.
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

// Reads whatever follows a backslash in a pattern. ScanBackslash picks between anchors, class
// escapes, properties and back-references, and falls back to ScanCharEscape, which yields one
// UTF-16 unit. All of them move the shared cursor i_ over p_, and ScanCharEscape and ScanProperty
// expect it on the character after the backslash. While numbering_ is null the group numbers are
// not known yet, so references are parsed but neither checked nor turned into tokens.
char16_t Scanner::ScanCharEscape() {
    const size_t at = i_;
    const char16_t ch = p_[i_++];
    if (ch >= u'0' && ch <= u'7') {
        // Steps back so that the first digit counts among the three the loop may take.
        --i_;
        int32_t value = 0;
        for (int k = 0; k < 3 && i_ < p_.size() && p_[i_] >= u'0' && p_[i_] <= u'7'; ++k)
            value = value * 8 + (p_[i_++] - u'0');
        // Only the low eight bits are kept: \777 is 511 and becomes 255.
        return static_cast<char16_t>(value & 0xFF);
    }
    switch (ch) {
        case u'x':
            return ScanHex(2);
        case u'u':
            return ScanHex(4);
        case u'a':
            return 0x07;
        case u'b':
            return 0x08;
        case u'e':
            return 0x1B;
        case u'f':
            return 0x0C;
        case u'n':
            return 0x0A;
        case u'r':
            return 0x0D;
        case u't':
            return 0x09;
        case u'v':
            return 0x0B;
        case u'c': {
            if (i_ >= p_.size()) Fail(i_, "Missing control character.");
            char16_t c = p_[i_++];
            // Lower case is folded first, so \ca and \cA both give 0x41 - 0x40 = 1. After that,
            // only the 32 characters from '@' to '_' are accepted.
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
            if (c < u'@' || c - u'@' >= 32) Fail(i_ - 1, "Unrecognized control character.");
            return static_cast<char16_t>(c - u'@');
        }
        default:
            // Outside ECMAScript mode a word character without a meaning of its own is an error,
            // while punctuation stands for itself, as in "\.".
            if (!(options_ & kECMAScript) && IsWordChar(ch))
                Fail(at, "Unrecognized escape sequence \\" + Utf16ToUtf8(std::u16string(1, ch)) + ".");
            return ch;
    }
}

// Takes exactly the given number of hex digits and fails on fewer; "41" gives 4 * 16 + 1 = 65.
// Four digits are the most that fit the 16-bit result.
char16_t Scanner::ScanHex(int digits) {
    uint32_t value = 0;
    for (int k = 0; k < digits; ++k) {
        if (i_ >= p_.size()) Fail(i_, "Insufficient hex digits.");
        const char16_t c = p_[i_];
        int d;
        if (IsDigit(c)) d = c - u'0';
        else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else Fail(i_, "Insufficient hex digits.");
        value = value * 16 + static_cast<uint32_t>(d);
        ++i_;
    }
    return static_cast<char16_t>(value);
}

// Starts on the 'p' or 'P', which is kept so that a negated property stays negated, and leaves the
// cursor after the '}'.
std::u16string Scanner::ScanProperty() {
    const size_t at = i_;
    const char16_t kind = p_[i_++];
    if (i_ >= p_.size() || p_[i_] != u'{') Fail(at, "Incomplete \\p{X} character escape.");
    const size_t close = p_.find(u'}', i_);
    if (close == std::u16string::npos) Fail(at, "Incomplete \\p{X} character escape.");
    std::u16string name = p_.substr(i_ + 1, close - i_ - 1);
    i_ = close + 1;
    if (name.empty()) Fail(at, "Incomplete \\p{X} character escape.");
    for (char16_t c : name)
        if (!(IsWordChar(c) || c == u'-')) Fail(at, "Unknown property '" + Utf16ToUtf8(name) + "'.");
    // "IsGreek" becomes "Block=Greek"; the size test leaves a bare "Is" alone, as no block name
    // would remain.
    if (name.size() > 2 && name[0] == u'I' && name[1] == u's') name = u"Block=" + name.substr(2);
    return std::u16string(u"\\") + kind + u"{" + name + u"}";
}

// The default branch stands for 'D', so callers must pass only one of the six class letters.
std::u16string Scanner::EcmaClass(char16_t c) {
    switch (c) {
        case u'w': return u"[a-zA-Z_0-9]";
        case u'W': return u"[^a-zA-Z_0-9]";
        case u's': return u"[\\t\\n\\x{0B}\\f\\r\\x{20}]";
        case u'S': return u"[^\\t\\n\\x{0B}\\f\\r\\x{20}]";
        case u'd': return u"[0-9]";
        default: return u"[^0-9]";
    }
}

void Scanner::EmitBackreference(int32_t number, size_t source) {
    NoNonBacktracking("backreference");
    // Without numbering there is no declaration to look up, so the first pass ends here without a
    // token.
    if (!numbering_) return;
    int32_t decl = -1;
    for (size_t k = 0; k < numbering_->declNumber.size(); ++k) {
        if (numbering_->declNumber[k] != number) continue;
        // Groups that share a number, as in "(?<a>x)(?<a>y)\k<a>", are separate groups in ICU, so
        // no single ICU reference could stand for both.
        if (decl >= 0) Unsupported("a backreference to a group number shared by several groups is not supported.");
        decl = static_cast<int32_t>(k);
    }
    if (decl < 0) Unsupported("a backreference to group 0 is not supported.");
    // The token carries the index of the declaration, not the .NET number; the emitter turns that
    // index into ICU's own group number.
    Push(Token::kBackref, u"", u"", source, decl);
}

void Scanner::ScanBackslash() {
    const size_t start = i_++;
    if (i_ >= p_.size()) Fail(start, "Illegal \\ at end of pattern.");
    const char16_t c = p_[i_];
    switch (c) {
        case u'A': case u'z': case u'Z': case u'G': case u'b': case u'B':
            Atom(std::u16string(u"\\") + c, start, ReversedAnchor(c));
            ++i_;
            return;
        case u'w': case u'W': case u's': case u'S': case u'd': case u'D':
            Atom((options_ & kECMAScript) ? EcmaClass(c) : std::u16string(u"\\") + c, start);
            ++i_;
            return;
        case u'p': case u'P':
            Atom(ScanProperty(), start);
            return;
        case u'k':
        case u'<':
        case u'\'': {
            // Remembers the character after the backslash, so that an unfinished \< or \' can be
            // read again as a plain escape.
            const size_t back = i_;
            if (c == u'k') {
                ++i_;
                if (i_ >= p_.size() || (p_[i_] != u'<' && p_[i_] != u'\''))
                    Fail(start, "Malformed \\k<...> named back reference.");
            }
            const char16_t close = p_[i_] == u'<' ? u'>' : u'\'';
            ++i_;
            bool numeric = false;
            int32_t number = 0;
            std::u16string name;
            if (i_ < p_.size() && IsDigit(p_[i_])) {
                numeric = true;
                number = ScanDecimal();
            } else {
                name = ScanName();
            }
            const bool closed = i_ < p_.size() && p_[i_] == close && (numeric || !name.empty());
            if (!closed) {
                if (c == u'k') Fail(start, "Malformed \\k<...> named back reference.");
                i_ = back;  // \< and \' without a name are the characters themselves
                Literal(ScanCharEscape(), start);
                return;
            }
            ++i_;
            if (numeric) {
                // Undefined groups are reported only once numbering exists; before that, a
                // reference may point to a group further on.
                if (numbering_ && !IsSlot(number))
                    Fail(start, "Reference to undefined group number " + std::to_string(number) + ".");
            } else if (numbering_) {
                auto it = numbering_->byName.find(name);
                if (it == numbering_->byName.end())
                    Fail(start, "Reference to undefined group name '" + Utf16ToUtf8(name) + "'.");
                number = it->second;
            }
            // For a name on the first pass number is still 0, which does no harm because
            // EmitBackreference returns before using it.
            EmitBackreference(number, start);
            return;
        }
        default:
            break;
    }
    if (c >= u'1' && c <= u'9') {
        const size_t digits = i_;
        if (options_ & kECMAScript) {
            // The longest run of digits that names a group.
            int64_t n = 0;
            int64_t found = -1;
            size_t end = i_;
            // The bound is tested before each digit, so n stays within int64_t. With one group,
            // "\12" records 1 as found, reads on to 12, then goes back to leave the '2' as a
            // literal.
            while (i_ < p_.size() && IsDigit(p_[i_]) && n <= INT32_MAX) {
                n = n * 10 + (p_[i_++] - u'0');
                if (!numbering_ || IsSlot(n)) {
                    found = n;
                    end = i_;
                }
            }
            if (found >= 0) {
                i_ = end;
                EmitBackreference(static_cast<int32_t>(found), start);
                return;
            }
        } else {
            const int32_t n = ScanDecimal();
            // Here the whole number counts, not a prefix of it. With one group, "\12" is no
            // reference and is read again as octal 12, a line feed, whereas "\7" is an error.
            if (!numbering_ || IsSlot(n)) {
                EmitBackreference(n, start);
                return;
            }
            if (n <= 9) Fail(start, "Reference to undefined group number " + std::to_string(n) + ".");
        }
        // Returns to the first digit, because the attempt at a reference has used the digits up.
        i_ = digits;
    }
    Literal(ScanCharEscape(), start);
}

}  // namespace zelkar::regex::detail
