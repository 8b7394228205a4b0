// Translation of .NET pattern syntax into ICU's. The scanner runs twice: the
// first pass only collects the capture groups, so that numbers and names are
// known (forward references included) when the second pass turns the pattern
// into tokens in ICU syntax. The emitter writes the tokens in order, or, for
// right-to-left expressions, in reverse: that pattern runs forward over the
// reversed input.

#include <unicode/regex.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "interop/value_types/regex.hpp"
#include "interop/value_types/regex_scanner.hpp"
#include "util/text.hpp"

namespace zelkar::regex {

using detail::GroupDecl;
using detail::Number16;
using detail::Numbering;
using detail::Scanner;
using detail::Token;

namespace {

// Gives every capture declaration its .NET number, then rewrites the tokens as an ICU pattern with
// tables that lead back to the .NET one. The index of a declaration in decls ties the parts
// together: Number maps it to a group number, tokens carry it, and Emitter lists it for each ICU
// group. TranslatePattern joins these lists into the table from ICU groups to .NET groups. Emitter
// also records a source offset for each unit it writes.
Numbering Number(const std::vector<GroupDecl>& decls) {
    Numbering n;
    n.names[0] = u"";
    n.declNumber.resize(decls.size());
    int32_t autocap = 1;
    for (size_t k = 0; k < decls.size(); ++k) {
        if (decls[k].kind == GroupDecl::kAuto) {
            // Unnamed groups count up from 1 without skipping explicit numbers, so in "(?<1>a)(b)"
            // both groups have number 1.
            n.declNumber[k] = autocap++;
        } else if (decls[k].kind == GroupDecl::kNumber) {
            n.declNumber[k] = decls[k].number;
        } else {
            continue;
        }
        // A number already present is left as it is, so groups with the same number make one
        // entry. The empty name marks a group to be named after its number.
        n.names.emplace(n.declNumber[k], u"");
    }
    for (size_t k = 0; k < decls.size(); ++k) {
        // Named groups wait until all the others have numbers: in "(?<n>a)(b)" the second group is
        // 1 and n is 2.
        if (decls[k].kind != GroupDecl::kName) continue;
        auto it = n.byName.find(decls[k].name);
        if (it != n.byName.end()) {
            // A repeated name shares the number of its first use.
            n.declNumber[k] = it->second;
            continue;
        }
        while (n.names.count(autocap)) ++autocap;
        // The number is free at this point: in "(?<2>a)(?<n>b)(c)" c has 1 and 2 is taken, so n
        // gets 3.
        n.byName[decls[k].name] = autocap;
        n.names[autocap] = decls[k].name;
        n.declNumber[k] = autocap++;
    }
    return n;
}

}  // namespace

std::u16string UnescapeText(const std::u16string& text) {
    // Without a backslash there is nothing to unescape, so no scanner is needed.
    if (text.find(u'\\') == std::u16string::npos) return text;
    Scanner scanner(text, 0, nullptr);
    return scanner.UnescapeAll();
}

namespace {

// The pattern and source grow together in Add and must keep the same length.
struct Emitted {
    std::u16string pattern;
    std::vector<int32_t> source;     // .NET pattern offset of each unit
    std::vector<int32_t> icuToDecl;  // declaration of each ICU capture group, in ICU's order
};

// Holds a reference to the tokens, and its nodes point into them, so the vector must outlive the
// emitter and stay unchanged.
class Emitter {
public:
    Emitter(const std::vector<Token>& tokens, int32_t options)
        : t_(tokens), baseI_((options & kIgnoreCase) != 0), baseS_((options & kSingleline) != 0) {}

    Emitted Forward() {
        Emitted e;
        for (const Token& tok : t_) {
            // Only capturing groups carry a declaration index; other open tokens have a negative
            // value.
            if (tok.kind == Token::kOpen && tok.value >= 0) e.icuToDecl.push_back(tok.value);
            // Capture groups come in declaration order, so declaration k is ICU group k + 1.
            Add(e, tok.kind == Token::kBackref ? Backref(tok.value + 1) : tok.fwd, tok.source);
        }
        return e;
    }

    // The pattern that, run forward over the reversed input, finds what the
    // .NET pattern finds right to left.
    Emitted Reversed() {
        // Parses into a tree first, since groups and quantifiers must move as units: "ab+" becomes
        // "b+a", not "+ba".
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
        // This first write serves only to learn the group order; its text is dropped. Reversed,
        // "(a)\1" puts the reference before its group, so the number must be known beforehand. For
        // "(a)(b)" the order is {1, 0}, so declaration 0 becomes ICU group 2.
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

    // The wrapper keeps a digit that follows from joining the number, as when \1 stands before a
    // literal 0.
    static std::u16string Backref(int32_t icuGroup) { return u"(?:\\" + Number16(icuGroup) + u")"; }

    static void Add(Emitted& e, const std::u16string& text, int32_t source) {
        e.pattern += text;
        e.source.insert(e.source.end(), text.size(), source);
    }

    // Advances the shared index k and stops on an alternation or close token without taking it;
    // the caller does that.
    std::vector<Node> ParseSeq(size_t& k) {
        std::vector<Node> seq;
        while (k < t_.size()) {
            const Token& tok = t_[k];
            if (tok.kind == Token::kAlt || tok.kind == Token::kClose) return seq;
            ++k;
            if (tok.kind == Token::kQuant) {
                // A quantifier belongs to the node just before it and is stored there, so that it
                // follows its element after reversal.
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
        // A switch such as (?i) acts on what comes after it, which reversal would change, so each
        // atom states its own flags. With neither flag in the base options, an atom under i
        // becomes "(?i-s:a)".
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
            // Only the items within an alternative are reversed. The alternatives keep their
            // order, because the engine tries them from left to right.
            for (auto it = alts[a].rbegin(); it != alts[a].rend(); ++it) WriteNode(*it, e, declToIcu);
        }
    }

    void WriteNode(const Node& n, Emitted& e, const std::vector<int32_t>* declToIcu) {
        const Token& tok = *n.tok;
        if (tok.kind == Token::kOpen) {
            Add(e, tok.rev, tok.source);
            // Recorded before the body is written, since ICU numbers groups by their opening
            // parenthesis.
            if (tok.value >= 0) e.icuToDecl.push_back(tok.value);
            WriteAlts(n.alts, e, declToIcu, tok.source);
            Add(e, u")", tok.source);
        } else if (tok.kind == Token::kBackref) {
            // Without a map, on the numbering pass, 1 is a mere filler.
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
        // Accepts the bare code or the code with a region, so "tr" and "tr-TR" match but "trv"
        // does not.
        return culture.size() >= 2 && culture.compare(0, 2, code) == 0 && (culture.size() == 2 || culture[2] == u'-');
    };
    // These languages pair dotted and dotless i differently in upper and lower case. Only the
    // second scanner is told, since the first just collects declarations.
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
        // An unnamed group goes by its number, so group 1 is named "1".
        t.groupNames.push_back(name.empty() ? Number16(number) : name);
    }
    // ICU group 0 is the whole match and maps to the first entry, which Number creates for group
    // 0.
    t.icuToGroup.push_back(0);
    for (int32_t decl : emitted.icuToDecl) {
        const int32_t number = numbering.declNumber[static_cast<size_t>(decl)];
        // The table stores a position, not a number: with group numbers 0, 1 and 5, group 5 is
        // entry 2. The search needs groupNumbers in ascending order.
        const auto it = std::lower_bound(t.groupNumbers.begin(), t.groupNumbers.end(), number);
        t.icuToGroup.push_back(static_cast<int32_t>(it - t.groupNumbers.begin()));
    }
    // Makes the line feed the only line ending for '.', '^' and '$', as in .NET; ICU would
    // otherwise accept others too.
    t.icuFlags = UREGEX_UNIX_LINES;
    if (options & kIgnoreCase) t.icuFlags |= UREGEX_CASE_INSENSITIVE;
    if (options & kMultiline) t.icuFlags |= UREGEX_MULTILINE;
    // What .NET calls single-line mode, where '.' also matches a line feed, is DOTALL in ICU.
    if (options & kSingleline) t.icuFlags |= UREGEX_DOTALL;
    return t;
}

}  // namespace zelkar::regex
