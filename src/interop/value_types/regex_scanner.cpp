// The scanner of .NET patterns: the main loop, tokens, literals, names,
// numbers and quantifiers.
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

// Reads a .NET pattern from left to right and turns it into tokens that carry ICU text for both
// the forward and the reversed pattern. Run looks at one character and hands groups, classes,
// escapes and quantifiers to helpers, which share the cursor i_ and leave it behind what they
// read. The stack frames_ holds the options in force, one frame per open group above the frame of
// the pattern itself, and Push stamps them on the tokens. The cursor is never set back to the
// start, so a Scanner serves for one pass, by Run or by UnescapeAll.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// White space that the ignore-white-space option skips.
bool IsPatternSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The word characters of group names and of \w.
bool IsWordChar(char16_t c) {
    if (c == u'_' || IsDigit(c)) return true;
    // The test takes a single UTF-16 unit, so half of a surrogate pair is no word character and
    // ends a name.
    const int8_t type = u_charType(c);
    return u_isalpha(c) || type == U_NON_SPACING_MARK || type == U_CONNECTOR_PUNCTUATION ||
           type == U_DECIMAL_DIGIT_NUMBER || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           c == 0x200C || c == 0x200D;
}

std::u16string Hex(uint32_t c) {
    char buf[16];
    // The longest result, with eight hex digits, takes 12 characters and the closing zero, which
    // fits in the buffer.
    std::snprintf(buf, sizeof buf, "\\x{%X}", c);
    return Latin1ToUtf16(buf);
}

std::u16string Number16(int64_t n) { return Latin1ToUtf16(std::to_string(n)); }

void Scanner::Run() {
    // The values must stand in the order of the fields of Frame: x, n, m, i, s. This frame stays
    // at the bottom of the stack until the end, so back() is valid throughout the loop.
    frames_.push_back({(options_ & kIgnorePatternWhitespace) != 0, (options_ & kExplicitCapture) != 0,
                       (options_ & kMultiline) != 0, (options_ & kIgnoreCase) != 0,
                       (options_ & kSingleline) != 0});
    Last last = Last::kNothing;
    while (i_ < p_.size()) {
        const char16_t c = p_[i_];
        // Skipped space leaves last alone, so in "a +" the plus still applies to the a.
        if (frames_.back().x && IsPatternSpace(c)) {
            ++i_;
            continue;
        }
        if (frames_.back().x && c == u'#') {
            while (i_ < p_.size() && p_[i_] != u'\n') ++i_;
            continue;
        }
        switch (c) {
            case u'(':
                if (!ScanGroupOpen()) last = Last::kNothing;
                break;
            case u')':
                // One frame left means that no group is open, and popping it would leave the stack
                // empty.
                if (frames_.size() == 1) Fail(i_, "Too many )'s.");
                // The frame goes before the token is pushed, so the closing token carries the
                // options of the surrounding group.
                frames_.pop_back();
                Push(Token::kClose, u")", u")", i_++);
                last = Last::kAtom;
                break;
            case u'|':
                Push(Token::kAlt, u"|", u"|", i_++);
                // A new alternative starts empty, so the quantifier in "a|*" has nothing to repeat
                // and fails.
                last = Last::kNothing;
                break;
            case u'[': {
                // ScanClass moves i_, so the offset of the bracket is kept first.
                const size_t at = i_;
                Atom(ScanClass(), at);
                last = Last::kAtom;
            }
                break;
            case u'\\':
                ScanBackslash();
                last = Last::kAtom;
                break;
            // In the reversed pattern the start of the text becomes its end, and "after a line
            // feed" becomes "before a line feed". In "a\nb" the b starts a line; reversed, in
            // "b\na", the same place lies just before the line feed.
            case u'^':
                // Multi-line ^ also matches after a final line end, which ICU's does not.
                if (frames_.back().m) Atom(u"(?:^|(?<=\n))", i_++, u"(?:\\z|(?=\n))");
                else Atom(u"^", i_++, u"\\z");
                last = Last::kAtom;
                break;
            case u'$':
                // Without multi-line, $ also matches before a final line feed. Reversed, that line
                // feed is the first character, so the place lies after it: "ab\n" becomes "\nba".
                // With multi-line, any line feed will do.
                Atom(u"$", i_++, frames_.back().m ? u"(?:\\A|(?<=\n))" : u"(?:\\A|(?<=\\A\n))");
                last = Last::kAtom;
                break;
            case u'.':
                Atom(u".", i_++);
                last = Last::kAtom;
                break;
            case u'*':
            case u'+':
            case u'?':
                ScanQuantifier(last);
                last = Last::kQuantified;
                break;
            case u'{':
                if (IsQuantifierBrace(i_)) {
                    ScanQuantifier(last);
                    last = Last::kQuantified;
                } else {
                    // A brace that does not form a quantifier, as in "a{x}" or "a{,3}", is a
                    // literal, and the escape keeps ICU from reading it as syntax.
                    Atom(u"\\{", i_++);
                    last = Last::kAtom;
                }
                break;
            case u'}':
            case u']':
                Atom(Hex(c), i_++);
                last = Last::kAtom;
                break;
            default:
                // A surrogate pair stays one atom, so that reversing keeps it whole.
                if (c >= 0xD800 && c <= 0xDBFF && i_ + 1 < p_.size() && p_[i_ + 1] >= 0xDC00 && p_[i_ + 1] <= 0xDFFF) {
                    Atom(p_.substr(i_, 2), i_);
                    i_ += 2;
                } else {
                    Literal(c, i_);
                    ++i_;
                }
                last = Last::kAtom;
                break;
        }
    }
    // Any frame above the first belongs to a group that was not closed; the offset reported is the
    // end of the pattern.
    if (frames_.size() > 1) Fail(i_, "Not enough )'s.");
}

std::u16string Scanner::UnescapeAll() {
    std::u16string r;
    while (i_ < p_.size()) {
        if (p_[i_] != u'\\') {
            r += p_[i_++];
            continue;
        }
        // Keeps the offset of the backslash for the message and leaves i_ on the character after
        // it, where ScanCharEscape expects it.
        const size_t start = i_++;
        if (i_ >= p_.size()) Fail(start, "Illegal \\ at end of pattern.");
        r += ScanCharEscape();
    }
    return r;
}

std::u16string Scanner::ReversedAnchor(char16_t c) {
    switch (c) {
        case u'A': return u"\\z";
        case u'z': return u"\\A";
        case u'Z': return u"(?:\\A|(?<=\\A\n))";
        // A word boundary lies at the same place whichever way the text is read, so these keep
        // their form.
        default: return std::u16string(u"\\") + c;  // \b \B \G
    }
}

[[noreturn]] void Scanner::Fail(size_t offset, const std::string& description) const {
    throw ArgumentException("Invalid pattern '" + Utf16ToUtf8(p_) + "' at offset " + std::to_string(offset) +
                            ". " + description);
}

[[noreturn]] void Scanner::Unsupported(const std::string& what) const {
    throw NotSupportedException("Invalid pattern '" + Utf16ToUtf8(p_) + "': " + what);
}

void Scanner::NoNonBacktracking(const char* construct) const {
    if (options_ & kNonBacktracking)
        throw NotSupportedException(std::string("Regex construct not supported by the NonBacktracking option: ") +
                                    construct + ".");
}

void Scanner::Push(Token::Kind kind, std::u16string fwd, std::u16string rev, size_t source, int32_t value) {
    // The options are read at the moment of the push, so a later change to the frame does not
    // touch tokens already made. The stack must not be empty here.
    const Frame& f = frames_.back();
    tokens.push_back({kind, std::move(fwd), std::move(rev), static_cast<int32_t>(source), value, f.i, f.s});
}

void Scanner::Literal(char16_t c, size_t source) {
    if (turkish_ && frames_.back().i) {
        if (c == u'i' || c == 0x0130) return Atom(u"(?-i:[i\\x{130}])", source);
        if (c == u'I' || c == 0x0131) return Atom(u"(?-i:[I\\x{131}])", source);
    }
    // ASCII letters and digits stay readable; anything else is written as a code, so that #
    // becomes \x{23} and can't act as syntax or as the start of a comment.
    Atom((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ? std::u16string(1, c)
                                                                                       : Hex(c),
         source);
}

// An empty rev stands for "same in both directions", so a form that is really empty when reversed
// can't be passed this way.
void Scanner::Atom(const std::u16string& fwd, size_t source, const std::u16string& rev) {
    Push(Token::kAtom, fwd, rev.empty() ? fwd : rev, source);
}

// Gives 0 when no digit stands at the cursor, so callers check for one first. The limit is tested
// after each digit, which keeps the 64-bit sum far from overflow.
int32_t Scanner::ScanDecimal() {
    int64_t n = 0;
    while (i_ < p_.size() && IsDigit(p_[i_])) {
        n = n * 10 + (p_[i_] - u'0');
        if (n > INT32_MAX) Fail(i_, "Capture group numbers must be less than or equal to Int32.MaxValue.");
        ++i_;
    }
    return static_cast<int32_t>(n);
}

std::u16string Scanner::ScanName() {
    const size_t start = i_;
    while (i_ < p_.size() && IsWordChar(p_[i_])) ++i_;
    return p_.substr(start, i_ - start);
}

// Looks ahead without moving the cursor. It accepts {2}, {2,} and {2,5}; at least one digit must
// follow the brace.
bool Scanner::IsQuantifierBrace(size_t at) const {
    size_t j = at + 1;
    const size_t digits = j;
    while (j < p_.size() && IsDigit(p_[j])) ++j;
    if (j == digits) return false;
    if (j < p_.size() && p_[j] == u',') {
        ++j;
        while (j < p_.size() && IsDigit(p_[j])) ++j;
    }
    return j < p_.size() && p_[j] == u'}';
}

// For a brace, IsQuantifierBrace must have accepted the text first; the reads of the comma and the
// closing brace rely on that.
void Scanner::ScanQuantifier(Last last) {
    const size_t start = i_;
    const char16_t c = p_[i_];
    std::string shown(1, static_cast<char>(c));
    if (c == u'{') {
        ++i_;
        const int64_t min = ScanDecimal();
        int64_t max = min;
        if (p_[i_] == u',') {
            ++i_;
            // The value -1 marks an open upper end, as in "{2,}", and the check of min against max
            // below leaves it out.
            max = (i_ < p_.size() && IsDigit(p_[i_])) ? ScanDecimal() : -1;
        }
        ++i_;  // '}'
        shown = Utf16ToUtf8(p_.substr(start, i_ - start));
        if (last == Last::kNothing) Fail(start, "Quantifier '" + shown + "' following nothing.");
        if (last == Last::kQuantified) Fail(start, "Nested quantifier '" + shown + "'.");
        if (max >= 0 && min > max) Fail(start, "Illegal {x,y} with x > y.");
    } else {
        ++i_;
        if (last == Last::kNothing) Fail(start, "Quantifier '" + shown + "' following nothing.");
        if (last == Last::kQuantified) Fail(start, "Nested quantifier '" + shown + "'.");
    }
    std::u16string q = p_.substr(start, i_ - start);
    // The lazy mark joins its quantifier, so "a+?" is one token. A plus in that place is not
    // taken: "a++" comes back as a second quantifier and fails as nested, and does not reach ICU
    // as a possessive one.
    if (i_ < p_.size() && p_[i_] == u'?') q += p_[i_++];
    Push(Token::kQuant, q, q, start);
}

void Scanner::EmitCapture(GroupDecl decl, size_t source) {
    // The declaration is stored first, because the token's value is its index: the third group
    // gets 2.
    decls.push_back(std::move(decl));
    Push(Token::kOpen, u"(", u"(", source, static_cast<int32_t>(decls.size() - 1));
}

}  // namespace zelkar::regex::detail
