#pragma once
// The scanner of .NET pattern syntax: capture group declarations in a first
// pass, and the tokens of the pattern in ICU syntax in the second.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interop/value_types/regex.hpp"

namespace zelkar::regex::detail {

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

bool IsDigit(char16_t c);

// White space that the ignore-white-space option skips.
bool IsPatternSpace(char16_t c);

// The word characters of group names and of \w.
bool IsWordChar(char16_t c);

// The ICU escape of a code unit.
std::u16string Hex(uint32_t c);

std::u16string Number16(int64_t n);

class Scanner {
public:
    Scanner(const std::u16string& pattern, int32_t options, const Numbering* numbering, bool turkish = false)
        : p_(pattern), options_(options), numbering_(numbering), turkish_(turkish) {}

    void Run();

    // The text with its escapes resolved (Regex.Unescape).
    std::u16string UnescapeAll();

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
    static std::u16string ReversedAnchor(char16_t c);

    [[noreturn]] void Fail(size_t offset, const std::string& description) const;
    [[noreturn]] void Unsupported(const std::string& what) const;
    void NoNonBacktracking(const char* construct) const;

    void Push(Token::Kind kind, std::u16string fwd, std::u16string rev, size_t source, int32_t value = -1);
    // One literal character outside a class. Under ignore case a Turkish or
    // Azerbaijani culture pairs i with dotted capital I and I with dotless i.
    void Literal(char16_t c, size_t source);

    // An atom; rev is its form in the reversed pattern when it differs.
    void Atom(const std::u16string& fwd, size_t source, const std::u16string& rev = {});

    int32_t ScanDecimal();

    std::u16string ScanName();

    bool IsQuantifierBrace(size_t at) const;

    void ScanQuantifier(Last last);

    void EmitCapture(GroupDecl decl, size_t source);

    // Returns true for a construct that leaves the quantifier state as it was (a comment).
    bool ScanGroupOpen();

    // The character of an escape, p_[i_] being the character after the backslash.
    char16_t ScanCharEscape();

    char16_t ScanHex(int digits);

    // \p{Name} or \P{Name}; p_[i_] is 'p' or 'P'. .NET block names "IsX" become ICU's Block=X.
    std::u16string ScanProperty();

    // The ECMAScript forms of \w \s \d and their negations (inside a class when nested).
    static std::u16string EcmaClass(char16_t c);

    bool IsSlot(int64_t n) const { return numbering_ && numbering_->names.count(static_cast<int32_t>(n)) != 0; }

    void EmitBackreference(int32_t number, size_t source);

    void ScanBackslash();

    // One item of a class: a character (true) or a class escape written to text (false).
    bool ScanClassItem(uint32_t& ch, std::u16string& text);

    static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

    // The class in ICU syntax.
    std::u16string ScanClass(int depth = 0);

    const std::u16string& p_;
    int32_t options_;
    const Numbering* numbering_;
    bool turkish_;
    size_t i_ = 0;
    std::vector<Frame> frames_;
};

}  // namespace zelkar::regex::detail
