// Translation of .NET pattern syntax into ICU's. The scanner runs twice: the
// first pass only collects the capture groups, so that numbers and names are
// known (forward references included) when the second pass turns the pattern
// into tokens in ICU syntax. The emitter writes the tokens in order, or, for
// right-to-left expressions, in reverse: that pattern runs forward over the
// reversed input.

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

namespace zelkar::regex {

namespace {

struct GroupDecl {
    enum Kind { kAuto, kNumber, kName } kind;
    int32_t number = 0;
    std::u16string name;
};

// One piece of the translated pattern. Groups, alternatives and quantifiers
// stay separate so that the pattern can also be written in reverse.
struct Token {
    enum Kind { kAtom, kQuant, kOpen, kAlt, kClose, kFlags, kBackref } kind;
    std::u16string fwd;  // ICU form
    std::u16string rev;  // ICU form in the reversed pattern
    int32_t source;      // offset in the .NET pattern
    int32_t value;       // kOpen: capture group (declaration index) or -1; kBackref: declaration index
    bool i, s;           // ignore case and single-line in effect at the token
};

struct Numbering {
    std::vector<int32_t> declNumber;            // .NET number of each capture group, in pattern order
    std::map<int32_t, std::u16string> names;    // number -> name ("" when unnamed)
    std::map<std::u16string, int32_t> byName;   // named groups
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// White space that the ignore-white-space option skips.
bool IsPatternSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The word characters of group names and of \w.
bool IsWordChar(char16_t c) {
    if (c == u'_' || IsDigit(c)) return true;
    const int8_t type = u_charType(c);
    return u_isalpha(c) || type == U_NON_SPACING_MARK || type == U_CONNECTOR_PUNCTUATION ||
           type == U_DECIMAL_DIGIT_NUMBER || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           c == 0x200C || c == 0x200D;
}

std::u16string Hex(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\x{%X}", c);
    return Latin1ToUtf16(buf);
}

std::u16string Number16(int64_t n) { return Latin1ToUtf16(std::to_string(n)); }

class Scanner {
public:
    Scanner(const std::u16string& pattern, int32_t options, const Numbering* numbering, bool turkish = false)
        : p_(pattern), options_(options), numbering_(numbering), turkish_(turkish) {}

    void Run() {
        frames_.push_back({(options_ & kIgnorePatternWhitespace) != 0, (options_ & kExplicitCapture) != 0,
                           (options_ & kMultiline) != 0, (options_ & kIgnoreCase) != 0,
                           (options_ & kSingleline) != 0});
        Last last = Last::kNothing;
        while (i_ < p_.size()) {
            const char16_t c = p_[i_];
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
                    if (frames_.size() == 1) Fail(i_, "Too many )'s.");
                    frames_.pop_back();
                    Push(Token::kClose, u")", u")", i_++);
                    last = Last::kAtom;
                    break;
                case u'|':
                    Push(Token::kAlt, u"|", u"|", i_++);
                    last = Last::kNothing;
                    break;
                case u'[': {
                    const size_t at = i_;
                    Atom(ScanClass(), at);
                    last = Last::kAtom;
                }
                    break;
                case u'\\':
                    ScanBackslash();
                    last = Last::kAtom;
                    break;
                case u'^':
                    // Multi-line ^ also matches after a final line end, which ICU's does not.
                    if (frames_.back().m) Atom(u"(?:^|(?<=\n))", i_++, u"(?:\\z|(?=\n))");
                    else Atom(u"^", i_++, u"\\z");
                    last = Last::kAtom;
                    break;
                case u'$':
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
        if (frames_.size() > 1) Fail(i_, "Not enough )'s.");
    }

    // The text with its escapes resolved (Regex.Unescape).
    std::u16string UnescapeAll() {
        std::u16string r;
        while (i_ < p_.size()) {
            if (p_[i_] != u'\\') {
                r += p_[i_++];
                continue;
            }
            const size_t start = i_++;
            if (i_ >= p_.size()) Fail(start, "Illegal \\ at end of pattern.");
            r += ScanCharEscape();
        }
        return r;
    }

    std::vector<GroupDecl> decls;
    std::vector<Token> tokens;

private:
    enum class Last { kNothing, kAtom, kQuantified };
    struct Frame {
        bool x;  // ignore pattern white space
        bool n;  // explicit capture
        bool m;  // multi-line
        bool i;  // ignore case
        bool s;  // single-line
    };

    // An anchor's form in the reversed pattern, where the input runs backwards.
    static std::u16string ReversedAnchor(char16_t c) {
        switch (c) {
            case u'A': return u"\\z";
            case u'z': return u"\\A";
            case u'Z': return u"(?:\\A|(?<=\\A\n))";
            default: return std::u16string(u"\\") + c;  // \b \B \G
        }
    }

    [[noreturn]] void Fail(size_t offset, const std::string& description) const {
        throw ArgumentException("Invalid pattern '" + Utf16ToUtf8(p_) + "' at offset " + std::to_string(offset) +
                                ". " + description);
    }
    [[noreturn]] void Unsupported(const std::string& what) const {
        throw NotSupportedException("Invalid pattern '" + Utf16ToUtf8(p_) + "': " + what);
    }
    void NoNonBacktracking(const char* construct) const {
        if (options_ & kNonBacktracking)
            throw NotSupportedException(std::string("Regex construct not supported by the NonBacktracking option: ") +
                                        construct + ".");
    }

    void Push(Token::Kind kind, std::u16string fwd, std::u16string rev, size_t source, int32_t value = -1) {
        const Frame& f = frames_.back();
        tokens.push_back({kind, std::move(fwd), std::move(rev), static_cast<int32_t>(source), value, f.i, f.s});
    }
    // One literal character outside a class. Under ignore case a Turkish or
    // Azerbaijani culture pairs i with dotted capital I and I with dotless i.
    void Literal(char16_t c, size_t source) {
        if (turkish_ && frames_.back().i) {
            if (c == u'i' || c == 0x0130) return Atom(u"(?-i:[i\\x{130}])", source);
            if (c == u'I' || c == 0x0131) return Atom(u"(?-i:[I\\x{131}])", source);
        }
        Atom((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ? std::u16string(1, c)
                                                                                           : Hex(c),
             source);
    }

    // An atom; rev is its form in the reversed pattern when it differs.
    void Atom(const std::u16string& fwd, size_t source, const std::u16string& rev = {}) {
        Push(Token::kAtom, fwd, rev.empty() ? fwd : rev, source);
    }

    int32_t ScanDecimal() {
        int64_t n = 0;
        while (i_ < p_.size() && IsDigit(p_[i_])) {
            n = n * 10 + (p_[i_] - u'0');
            if (n > INT32_MAX) Fail(i_, "Capture group numbers must be less than or equal to Int32.MaxValue.");
            ++i_;
        }
        return static_cast<int32_t>(n);
    }

    std::u16string ScanName() {
        const size_t start = i_;
        while (i_ < p_.size() && IsWordChar(p_[i_])) ++i_;
        return p_.substr(start, i_ - start);
    }

    bool IsQuantifierBrace(size_t at) const {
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

    void ScanQuantifier(Last last) {
        const size_t start = i_;
        const char16_t c = p_[i_];
        std::string shown(1, static_cast<char>(c));
        if (c == u'{') {
            ++i_;
            const int64_t min = ScanDecimal();
            int64_t max = min;
            if (p_[i_] == u',') {
                ++i_;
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
        if (i_ < p_.size() && p_[i_] == u'?') q += p_[i_++];
        Push(Token::kQuant, q, q, start);
    }

    void EmitCapture(GroupDecl decl, size_t source) {
        decls.push_back(std::move(decl));
        Push(Token::kOpen, u"(", u"(", source, static_cast<int32_t>(decls.size() - 1));
    }

    // Returns true for a construct that leaves the quantifier state as it was (a comment).
    bool ScanGroupOpen() {
        const size_t start = i_++;
        const Frame frame = frames_.back();
        if (i_ >= p_.size() || p_[i_] != u'?') {
            if (frame.n) {
                Push(Token::kOpen, u"(?:", u"(?:", start);
            } else {
                EmitCapture({GroupDecl::kAuto, 0, {}}, start);
            }
            frames_.push_back(frame);
            return false;
        }
        ++i_;
        if (i_ >= p_.size()) Fail(i_, "Unrecognized grouping construct.");
        const char16_t c = p_[i_];
        switch (c) {
            case u':':
                Push(Token::kOpen, u"(?:", u"(?:", start);
                ++i_;
                frames_.push_back(frame);
                return false;
            case u'=':
            case u'!':
                NoNonBacktracking("lookaround");
                // Reversed, a look-ahead looks behind.
                Push(Token::kOpen, std::u16string(u"(?") + c, std::u16string(u"(?<") + c, start);
                ++i_;
                frames_.push_back(frame);
                return false;
            case u'>':
                NoNonBacktracking("atomic group");
                Push(Token::kOpen, u"(?>", u"(?>", start);
                ++i_;
                frames_.push_back(frame);
                return false;
            case u'#': {
                const size_t close = p_.find(u')', i_);
                if (close == std::u16string::npos) Fail(p_.size(), "Unterminated (?#...) comment.");
                i_ = close + 1;
                return true;
            }
            case u'(':
                Unsupported("conditional groups (?(...)yes|no) are not supported.");
            case u'<':
            case u'\'': {
                const char16_t close = c == u'<' ? u'>' : u'\'';
                ++i_;
                if (c == u'<' && i_ < p_.size() && (p_[i_] == u'=' || p_[i_] == u'!')) {
                    NoNonBacktracking("lookaround");
                    Push(Token::kOpen, std::u16string(u"(?<") + p_[i_], std::u16string(u"(?") + p_[i_], start);
                    ++i_;
                    frames_.push_back(frame);
                    return false;
                }
                GroupDecl decl{GroupDecl::kName, 0, {}};
                if (i_ < p_.size() && IsDigit(p_[i_])) {
                    const size_t at = i_;
                    decl.kind = GroupDecl::kNumber;
                    decl.number = ScanDecimal();
                    if (decl.number == 0) Fail(at, "Capture number cannot be zero.");
                } else if (i_ < p_.size() && IsWordChar(p_[i_])) {
                    decl.name = ScanName();
                } else if (i_ < p_.size() && p_[i_] == u'-') {
                    Unsupported("balancing groups (?<name1-name2>...) are not supported.");
                } else {
                    Fail(i_, "Invalid group name: Group names must begin with a word character.");
                }
                if (i_ < p_.size() && p_[i_] == u'-') Unsupported("balancing groups (?<name1-name2>...) are not supported.");
                if (i_ >= p_.size() || p_[i_] != close) Fail(i_, "Invalid group name: Group names must begin with a word character.");
                ++i_;
                EmitCapture(std::move(decl), start);
                frames_.push_back(frame);
                return false;
            }
            default:
                break;
        }
        // Inline options: (?imnsx-imnsx) or (?imnsx-imnsx:...)
        Frame changed = frame;
        std::u16string on, off;
        bool negative = false;
        while (i_ < p_.size()) {
            char16_t o = p_[i_];
            if (o >= u'A' && o <= u'Z') o = static_cast<char16_t>(o + 0x20);  // letters in either case
            if (o == u'-' && !negative) {
                negative = true;
            } else if (o == u'i' || o == u'm' || o == u's') {
                (negative ? off : on) += o;
                if (o == u'm') changed.m = !negative;
                if (o == u'i') changed.i = !negative;
                if (o == u's') changed.s = !negative;
            } else if (o == u'x') {
                changed.x = !negative;
            } else if (o == u'n') {
                changed.n = !negative;
            } else if (o == u')' || o == u':') {
                break;
            } else {
                Fail(i_, "Unrecognized grouping construct.");
            }
            ++i_;
        }
        if (i_ >= p_.size()) Fail(i_, "Unrecognized grouping construct.");
        std::u16string flags = on;
        if (!off.empty()) flags += u"-" + off;
        if (p_[i_] == u')') {
            ++i_;
            frames_.back() = changed;
            // Reversed patterns carry the flags on every atom instead.
            if (!flags.empty()) Push(Token::kFlags, u"(?" + flags + u")", u"", start);
            return false;
        }
        ++i_;  // ':'
        Push(Token::kOpen, u"(?" + flags + u":", u"(?" + flags + u":", start);
        frames_.push_back(changed);
        return false;
    }

    // The character of an escape, p_[i_] being the character after the backslash.
    char16_t ScanCharEscape() {
        const size_t at = i_;
        const char16_t ch = p_[i_++];
        if (ch >= u'0' && ch <= u'7') {
            --i_;
            int32_t value = 0;
            for (int k = 0; k < 3 && i_ < p_.size() && p_[i_] >= u'0' && p_[i_] <= u'7'; ++k)
                value = value * 8 + (p_[i_++] - u'0');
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
                if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
                if (c < u'@' || c - u'@' >= 32) Fail(i_ - 1, "Unrecognized control character.");
                return static_cast<char16_t>(c - u'@');
            }
            default:
                if (!(options_ & kECMAScript) && IsWordChar(ch))
                    Fail(at, "Unrecognized escape sequence \\" + Utf16ToUtf8(std::u16string(1, ch)) + ".");
                return ch;
        }
    }

    char16_t ScanHex(int digits) {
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

    // \p{Name} or \P{Name}; p_[i_] is 'p' or 'P'. .NET block names "IsX" become ICU's Block=X.
    std::u16string ScanProperty() {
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
        if (name.size() > 2 && name[0] == u'I' && name[1] == u's') name = u"Block=" + name.substr(2);
        return std::u16string(u"\\") + kind + u"{" + name + u"}";
    }

    // The ECMAScript forms of \w \s \d and their negations (inside a class when nested).
    static std::u16string EcmaClass(char16_t c) {
        switch (c) {
            case u'w': return u"[a-zA-Z_0-9]";
            case u'W': return u"[^a-zA-Z_0-9]";
            case u's': return u"[\\t\\n\\x{0B}\\f\\r\\x{20}]";
            case u'S': return u"[^\\t\\n\\x{0B}\\f\\r\\x{20}]";
            case u'd': return u"[0-9]";
            default: return u"[^0-9]";
        }
    }

    bool IsSlot(int64_t n) const { return numbering_ && numbering_->names.count(static_cast<int32_t>(n)) != 0; }

    void EmitBackreference(int32_t number, size_t source) {
        NoNonBacktracking("backreference");
        if (!numbering_) return;
        int32_t decl = -1;
        for (size_t k = 0; k < numbering_->declNumber.size(); ++k) {
            if (numbering_->declNumber[k] != number) continue;
            if (decl >= 0) Unsupported("a backreference to a group number shared by several groups is not supported.");
            decl = static_cast<int32_t>(k);
        }
        if (decl < 0) Unsupported("a backreference to group 0 is not supported.");
        Push(Token::kBackref, u"", u"", source, decl);
    }

    void ScanBackslash() {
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
                    if (numbering_ && !IsSlot(number))
                        Fail(start, "Reference to undefined group number " + std::to_string(number) + ".");
                } else if (numbering_) {
                    auto it = numbering_->byName.find(name);
                    if (it == numbering_->byName.end())
                        Fail(start, "Reference to undefined group name '" + Utf16ToUtf8(name) + "'.");
                    number = it->second;
                }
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
                if (!numbering_ || IsSlot(n)) {
                    EmitBackreference(n, start);
                    return;
                }
                if (n <= 9) Fail(start, "Reference to undefined group number " + std::to_string(n) + ".");
            }
            i_ = digits;
        }
        Literal(ScanCharEscape(), start);
    }

    // One item of a class: a character (true) or a class escape written to text (false).
    bool ScanClassItem(uint32_t& ch, std::u16string& text) {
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
            ch = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (p_[i_] - 0xDC00);
            ++i_;
            return true;
        }
        ch = c;
        return true;
    }

    static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

    // The class in ICU syntax.
    std::u16string ScanClass(int depth = 0) {
        const size_t start = i_++;
        if (depth > limits::kMaxDataRecursion) Fail(start, "Character class subtractions are nested too deeply.");
        std::u16string out = u"[";
        if (i_ < p_.size() && p_[i_] == u'^') out += p_[i_++];
        bool first = true;
        bool any = false;
        for (;;) {
            if (i_ >= p_.size()) Fail(start, "Unterminated [] set.");
            const size_t at = i_;
            const char16_t c = p_[i_];
            if (c == u']' && !first) {
                ++i_;
                return out + u"]";
            }
            first = false;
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

    const std::u16string& p_;
    int32_t options_;
    const Numbering* numbering_;
    bool turkish_;
    size_t i_ = 0;
    std::vector<Frame> frames_;
};

Numbering Number(const std::vector<GroupDecl>& decls) {
    Numbering n;
    n.names[0] = u"";
    n.declNumber.resize(decls.size());
    int32_t autocap = 1;
    for (size_t k = 0; k < decls.size(); ++k) {
        if (decls[k].kind == GroupDecl::kAuto) {
            n.declNumber[k] = autocap++;
        } else if (decls[k].kind == GroupDecl::kNumber) {
            n.declNumber[k] = decls[k].number;
        } else {
            continue;
        }
        n.names.emplace(n.declNumber[k], u"");
    }
    for (size_t k = 0; k < decls.size(); ++k) {
        if (decls[k].kind != GroupDecl::kName) continue;
        auto it = n.byName.find(decls[k].name);
        if (it != n.byName.end()) {
            n.declNumber[k] = it->second;
            continue;
        }
        while (n.names.count(autocap)) ++autocap;
        n.byName[decls[k].name] = autocap;
        n.names[autocap] = decls[k].name;
        n.declNumber[k] = autocap++;
    }
    return n;
}

}  // namespace

std::u16string UnescapeText(const std::u16string& text) {
    if (text.find(u'\\') == std::u16string::npos) return text;
    Scanner scanner(text, 0, nullptr);
    return scanner.UnescapeAll();
}

namespace {

struct Emitted {
    std::u16string pattern;
    std::vector<int32_t> source;     // .NET pattern offset of each unit
    std::vector<int32_t> icuToDecl;  // declaration of each ICU capture group, in ICU's order
};

class Emitter {
public:
    Emitter(const std::vector<Token>& tokens, int32_t options)
        : t_(tokens), baseI_((options & kIgnoreCase) != 0), baseS_((options & kSingleline) != 0) {}

    Emitted Forward() {
        Emitted e;
        for (const Token& tok : t_) {
            if (tok.kind == Token::kOpen && tok.value >= 0) e.icuToDecl.push_back(tok.value);
            // Capture groups come in declaration order, so declaration k is ICU group k + 1.
            Add(e, tok.kind == Token::kBackref ? Backref(tok.value + 1) : tok.fwd, tok.source);
        }
        return e;
    }

    // The pattern that, run forward over the reversed input, finds what the
    // .NET pattern finds right to left.
    Emitted Reversed() {
        size_t k = 0;
        std::vector<std::vector<Node>> top;
        for (;;) {
            top.push_back(ParseSeq(k));
            if (k < t_.size() && t_[k].kind == Token::kAlt) {
                ++k;
                continue;
            }
            break;
        }
        Emitted numbering;
        WriteAlts(top, numbering, nullptr, 0);
        std::vector<int32_t> declToIcu(t_.size() + 1, 0);
        for (size_t j = 0; j < numbering.icuToDecl.size(); ++j)
            declToIcu[static_cast<size_t>(numbering.icuToDecl[j])] = static_cast<int32_t>(j + 1);
        Emitted e;
        WriteAlts(top, e, &declToIcu, 0);
        return e;
    }

private:
    struct Node {
        const Token* tok;
        std::vector<std::vector<Node>> alts;
        std::vector<const Token*> quants;
    };

    static std::u16string Backref(int32_t icuGroup) { return u"(?:\\" + Number16(icuGroup) + u")"; }

    static void Add(Emitted& e, const std::u16string& text, int32_t source) {
        e.pattern += text;
        e.source.insert(e.source.end(), text.size(), source);
    }

    std::vector<Node> ParseSeq(size_t& k) {
        std::vector<Node> seq;
        while (k < t_.size()) {
            const Token& tok = t_[k];
            if (tok.kind == Token::kAlt || tok.kind == Token::kClose) return seq;
            ++k;
            if (tok.kind == Token::kQuant) {
                if (!seq.empty()) seq.back().quants.push_back(&tok);
            } else if (tok.kind == Token::kOpen) {
                Node group{&tok, {}, {}};
                for (;;) {
                    group.alts.push_back(ParseSeq(k));
                    if (k < t_.size() && t_[k].kind == Token::kAlt) {
                        ++k;
                        continue;
                    }
                    if (k < t_.size()) ++k;  // the close
                    break;
                }
                seq.push_back(std::move(group));
            } else if (tok.kind != Token::kFlags) {  // inline flags travel on every atom instead
                seq.push_back(Node{&tok, {}, {}});
            }
        }
        return seq;
    }

    // Atoms under options other than the expression's carry them along.
    std::u16string Scoped(const Token& tok, const std::u16string& text) const {
        if (tok.i == baseI_ && tok.s == baseS_) return text;
        std::u16string on, off;
        (tok.i ? on : off) += u'i';
        (tok.s ? on : off) += u's';
        return u"(?" + on + (off.empty() ? u"" : u"-" + off) + u":" + text + u")";
    }

    void WriteAlts(const std::vector<std::vector<Node>>& alts, Emitted& e, const std::vector<int32_t>* declToIcu,
                   int32_t source) {
        for (size_t a = 0; a < alts.size(); ++a) {
            if (a > 0) Add(e, u"|", source);
            for (auto it = alts[a].rbegin(); it != alts[a].rend(); ++it) WriteNode(*it, e, declToIcu);
        }
    }

    void WriteNode(const Node& n, Emitted& e, const std::vector<int32_t>* declToIcu) {
        const Token& tok = *n.tok;
        if (tok.kind == Token::kOpen) {
            Add(e, tok.rev, tok.source);
            if (tok.value >= 0) e.icuToDecl.push_back(tok.value);
            WriteAlts(n.alts, e, declToIcu, tok.source);
            Add(e, u")", tok.source);
        } else if (tok.kind == Token::kBackref) {
            const int32_t icu = declToIcu ? (*declToIcu)[static_cast<size_t>(tok.value)] : 1;
            Add(e, Scoped(tok, Backref(icu)), tok.source);
        } else {
            Add(e, Scoped(tok, tok.rev), tok.source);
        }
        for (const Token* q : n.quants) Add(e, q->rev, q->source);
    }

    const std::vector<Token>& t_;
    bool baseI_, baseS_;
};

}  // namespace

TranslatedPattern TranslatePattern(const std::u16string& pattern, int32_t options, const std::u16string& culture) {
    auto language = [&](const char16_t* code) {
        return culture.size() >= 2 && culture.compare(0, 2, code) == 0 && (culture.size() == 2 || culture[2] == u'-');
    };
    const bool turkish = language(u"tr") || language(u"az");
    Scanner count(pattern, options, nullptr);
    count.Run();
    const Numbering numbering = Number(count.decls);
    Scanner scan(pattern, options, &numbering, turkish);
    scan.Run();
    Emitter emitter(scan.tokens, options);
    Emitted emitted = (options & kRightToLeft) ? emitter.Reversed() : emitter.Forward();

    TranslatedPattern t;
    t.icuPattern = std::move(emitted.pattern);
    t.outSource = std::move(emitted.source);
    for (const auto& [number, name] : numbering.names) {
        t.groupNumbers.push_back(number);
        t.groupNames.push_back(name.empty() ? Number16(number) : name);
    }
    t.icuToGroup.push_back(0);
    for (int32_t decl : emitted.icuToDecl) {
        const int32_t number = numbering.declNumber[static_cast<size_t>(decl)];
        const auto it = std::lower_bound(t.groupNumbers.begin(), t.groupNumbers.end(), number);
        t.icuToGroup.push_back(static_cast<int32_t>(it - t.groupNumbers.begin()));
    }
    t.icuFlags = UREGEX_UNIX_LINES;
    if (options & kIgnoreCase) t.icuFlags |= UREGEX_CASE_INSENSITIVE;
    if (options & kMultiline) t.icuFlags |= UREGEX_MULTILINE;
    if (options & kSingleline) t.icuFlags |= UREGEX_DOTALL;
    return t;
}

}  // namespace zelkar::regex
