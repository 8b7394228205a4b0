// The groups of .NET patterns: captures, named and numbered groups, inline
// options, look-arounds, conditionals and atomic groups.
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

// Reads the opening of a parenthesised construct and decides what kind of group it is. A group
// with a body gets an open token, directly or through EmitCapture, and pushes a frame with the
// options its body starts with. An option switch without a body opens nothing and changes the top
// frame in place. Tokens carry one text for forward output and one for reversed output. The result
// is true only after a (?#...) comment has been skipped.
bool Scanner::ScanGroupOpen() {
    const size_t start = i_++;
    // A copy, because the body starts with the options now in force, and a switch inside it must
    // change only the pushed frame.
    const Frame frame = frames_.back();
    if (i_ >= p_.size() || p_[i_] != u'?') {
        // Under the n option plain parentheses do not capture, so no declaration is recorded for
        // them.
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
            // The first ')' ends the comment, even after a backslash or an inner '('.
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
            // Look-behinds are tested before names because both begin with "(?<". Their reversed
            // text is the look-ahead, the mirror of the case above.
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
                // Number 0 belongs to the whole match.
                if (decl.number == 0) Fail(at, "Capture number cannot be zero.");
            } else if (i_ < p_.size() && IsWordChar(p_[i_])) {
                decl.name = ScanName();
            } else if (i_ < p_.size() && p_[i_] == u'-') {
                Unsupported("balancing groups (?<name1-name2>...) are not supported.");
            } else {
                Fail(i_, "Invalid group name: Group names must begin with a word character.");
            }
            // The dash may also follow a first name or number, as in "(?<a-b>...)"; the branch
            // above catches only a leading dash.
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
    // Only i, m and s are collected for the output. The x and n options change the frame and are
    // not written to the ICU pattern.
    std::u16string on, off;
    bool negative = false;
    while (i_ < p_.size()) {
        char16_t o = p_[i_];
        if (o >= u'A' && o <= u'Z') o = static_cast<char16_t>(o + 0x20);  // letters in either case
        // Only the first '-' is accepted; a second one reaches the error branch.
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
    // For "(?im-s:" on is "im" and off is "s", which gives "im-s".
    if (!off.empty()) flags += u"-" + off;
    if (p_[i_] == u')') {
        ++i_;
        // The switch applies to the rest of the enclosing group, so it replaces that group's frame
        // and pushes none.
        frames_.back() = changed;
        // Reversed patterns carry the flags on every atom instead.
        if (!flags.empty()) Push(Token::kFlags, u"(?" + flags + u")", u"", start);
        return false;
    }
    ++i_;  // ':'
    // When only x or n was given flags is empty and the text is a plain "(?:".
    Push(Token::kOpen, u"(?" + flags + u":", u"(?" + flags + u":", start);
    frames_.push_back(changed);
    return false;
}

}  // namespace zelkar::regex::detail
