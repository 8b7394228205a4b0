// Replacing and splitting by regular expressions, replacement texts, and escaping.
#include "interop/value_types/regex.hpp"

#include <algorithm>

#include "interop/value_types/regex_internal.hpp"
#include "util/text.hpp"

namespace zelkar::regex {

using detail::CheckStart;

namespace {

// Rewrites text around the matches of a regular expression: it replaces them, splits at them,
// expands replacement texts and escapes literal text. Both replacing forms end in ReplaceImpl,
// which walks the chain of matches and asks a callback for the text to put in place of a match;
// the text form answers with ExpandReplacement, the evaluator form with the caller's function.
// Replacing and splitting keep a moving edge, prev, between text already handled and text still to
// come. In a right-to-left regex that edge moves from the end towards the start, so the pieces are
// gathered backwards and put in order at the end.
std::u16string Slice(const std::u16string& s, int32_t from, int32_t to) {
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

}  // namespace

// The text outside the matches is copied unchanged, including what lies on the far side of start:
// prev begins at the very edge of the text and not at start. With start 3 in a left-to-right
// regex, the first three characters still reach the result.
template <class F>
std::u16string Regex::ReplaceImpl(const std::u16string& input, int32_t count, int32_t start, F&& piece) const {
    // A count of -1 means no limit: the loops count down before they compare with zero, so -1 goes
    // on to -2 and does not stop them.
    if (count < -1) ThrowArgumentOutOfRange("count", "Count cannot be less than -1.");
    CheckStart(start, input.size(), "startat");
    // This comes after both checks, so a bad start is reported even when nothing is to be
    // replaced.
    if (count == 0) return input;
    auto m = Match(input, start);
    if (!m->Success()) return input;
    const auto& text = m->Input();
    if (!RightToLeft()) {
        std::u16string out;
        int32_t prev = 0;
        do {
            out += Slice(text, prev, m->Index());
            prev = m->Index() + m->Length();
            out += piece(*m);
            // The test follows the replacement, so a count of 2 replaces two matches and leaves
            // the rest to the final slice.
            if (--count == 0) break;
            m = m->NextMatch();
        } while (m->Success());
        out += Slice(text, prev, static_cast<int32_t>(text.size()));
        return out;
    }
    // Matches arrive from the last to the first here. Tail, replacement and gap are pushed in that
    // order and joined from the back, which restores reading order without reversing the
    // characters inside a piece.
    std::vector<std::u16string> pieces;
    int32_t prev = static_cast<int32_t>(text.size());
    do {
        pieces.push_back(Slice(text, m->Index() + m->Length(), prev));
        prev = m->Index();
        pieces.push_back(piece(*m));
        if (--count == 0) break;
        m = m->NextMatch();
    } while (m->Success());
    pieces.push_back(Slice(text, 0, prev));
    std::u16string out;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;
    return out;
}

std::u16string Regex::Replace(const std::u16string& input, const std::u16string& replacement, int32_t count) const {
    // A right-to-left search moves down from its start, so it has to begin at the end of the text
    // to see all of it.
    return Replace(input, replacement, count, RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

std::u16string Regex::Replace(const std::u16string& input, const std::u16string& replacement, int32_t count,
                              int32_t start) const {
    // The replacement text is read again for every match, because its substitutions depend on the
    // groups of that match.
    return ReplaceImpl(input, count, start, [&](const zelkar::regex::Match& m) { return ExpandReplacement(replacement, m); });
}

std::u16string Regex::Replace(const std::u16string& input, const MatchEvaluator& evaluator, int32_t count) const {
    return Replace(input, evaluator, count, RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

std::u16string Regex::Replace(const std::u16string& input, const MatchEvaluator& evaluator, int32_t count,
                              int32_t start) const {
    // What the evaluator returns goes in as it is, so a "$1" in its result stays those two
    // characters.
    return ReplaceImpl(input, count, start, [&](const zelkar::regex::Match& m) { return evaluator(m); });
}

std::vector<std::u16string> Regex::Split(const std::u16string& input, int32_t count) const {
    return Split(input, count, RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

// Splits at up to count - 1 matches and puts the captured groups of a match between the pieces
// around it. Splitting "a-b-c" at "(-)" gives a, -, b, -, c; with a count of 2 it gives a, -, b-c.
std::vector<std::u16string> Regex::Split(const std::u16string& input, int32_t count, int32_t start) const {
    if (count < 0) ThrowArgumentOutOfRange("count", "Count cannot be less than 0.");
    CheckStart(start, input.size(), "startat");
    if (count == 1) return {input};
    // From here count is the number of matches still to split at. A count of 0 becomes -1, which
    // does not come down to zero in the loop and so means no limit.
    --count;
    auto m = Match(input, start);
    if (!m->Success()) return {input};
    const auto& text = m->Input();
    std::vector<std::u16string> pieces;
    auto addGroups = [&](const zelkar::regex::Match& match) {
        const auto& spans = match.Spans();
        // Span 0 is the whole match, which a split drops. A group that took no part has a negative
        // start and adds no piece, not even an empty one.
        for (size_t k = 1; k < spans.size(); ++k)
            if (spans[k].first >= 0) pieces.push_back(Slice(text, spans[k].first, spans[k].first + spans[k].second));
    };
    const bool rtl = RightToLeft();
    int32_t prev = rtl ? static_cast<int32_t>(text.size()) : 0;
    do {
        if (!rtl) {
            pieces.push_back(Slice(text, prev, m->Index()));
            prev = m->Index() + m->Length();
        } else {
            pieces.push_back(Slice(text, m->Index() + m->Length(), prev));
            prev = m->Index();
        }
        addGroups(*m);
        if (--count == 0) break;
        m = m->NextMatch();
    } while (m->Success());
    if (!rtl) {
        pieces.push_back(Slice(text, prev, static_cast<int32_t>(text.size())));
    } else {
        pieces.push_back(Slice(text, 0, prev));
        // This turns the captured groups round as well: groups 1 and 2 of one match were pushed in
        // that order and come out as 2, 1.
        std::reverse(pieces.begin(), pieces.end());
    }
    return pieces;
}

// ---- Replacement texts -------------------------------------------------------------

std::u16string ExpandReplacement(const std::u16string& r, const Match& match) {
    const Regex& regex = match.Owner();
    const std::u16string& input = match.Input();
    const auto& spans = match.Spans();
    std::u16string out;
    auto group = [&](int32_t number) {
        const int32_t k = regex.GroupIndexOfNumber(number);
        // A group that exists but did not match writes nothing, yet the caller still consumes its
        // substitution.
        if (k < 0) return;
        const auto& span = spans[static_cast<size_t>(k)];
        if (span.first >= 0) out += Slice(input, span.first, span.first + span.second);
    };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    size_t i = 0;
    while (i < r.size()) {
        const char16_t c = r[i++];
        if (c != u'$' || i >= r.size()) {
            out += c;
            continue;
        }
        const size_t back = i;
        const char16_t d = r[i];
        if (d == u'{') {
            // ${number} or ${name}
            const size_t close = r.find(u'}', i + 1);
            if (close != std::u16string::npos && close > i + 1) {
                const std::u16string name = r.substr(i + 1, close - i - 1);
                int32_t number = -1;
                if (std::all_of(name.begin(), name.end(), isDigit)) {
                    // Nine digits at most keep the number below INT32_MAX, so the int32_t sum
                    // can't overflow. A longer number leaves number at -1 and the text literal.
                    if (name.size() <= 9) {
                        number = 0;
                        for (char16_t ch : name) number = number * 10 + (ch - u'0');
                        if (regex.GroupIndexOfNumber(number) < 0) number = -1;
                    }
                } else {
                    number = -1;
                    const auto& names = regex.Groups().groupNames;
                    for (size_t k = 0; k < names.size(); ++k)
                        if (names[k] == name) number = regex.Groups().groupNumbers[k];
                }
                if (number >= 0) {
                    group(number);
                    i = close + 1;
                    continue;
                }
            }
        } else if (isDigit(d)) {
            if (regex.Options() & kECMAScript) {
                // The longest run of digits that names a group.
                int64_t n = 0;
                int32_t found = -1;
                size_t end = i;
                // With group 1 but no group 12, "$12" takes group 1 and leaves the 2 as text. The
                // search goes on after a hit, so a longer number that names a group wins.
                for (size_t j = i; j < r.size() && isDigit(r[j]) && n <= INT32_MAX; ++j) {
                    n = n * 10 + (r[j] - u'0');
                    if (n <= INT32_MAX && regex.GroupIndexOfNumber(static_cast<int32_t>(n)) >= 0) {
                        found = static_cast<int32_t>(n);
                        end = j + 1;
                    }
                }
                if (found >= 0) {
                    group(found);
                    i = end;
                    continue;
                }
            } else {
                int64_t n = 0;
                size_t j = i;
                while (j < r.size() && isDigit(r[j])) {
                    n = n * 10 + (r[j] - u'0');
                    // Holding the value just above the limit keeps the 64-bit sum from overflowing
                    // however many digits follow, while still marking the number as out of range.
                    if (n > INT32_MAX) n = INT32_MAX + int64_t{1};
                    ++j;
                }
                // All the digits count here, with no shorter try: "$12" without a group 12 stays
                // literal even if group 1 exists.
                if (n <= INT32_MAX && regex.GroupIndexOfNumber(static_cast<int32_t>(n)) >= 0) {
                    group(static_cast<int32_t>(n));
                    i = j;
                    continue;
                }
            }
        } else {
            ++i;
            // Inside this switch, continue goes on with the outer loop, while the default case
            // breaks out to the literal fallback, which also takes back the step over d.
            switch (d) {
                case u'$': out += u'$'; continue;
                case u'&': group(0); continue;
                case u'`': out += Slice(input, 0, match.Index()); continue;
                case u'\'': out += Slice(input, match.Index() + match.Length(), static_cast<int32_t>(input.size())); continue;
                case u'+': group(regex.Groups().groupNumbers.back()); continue;
                case u'_': out += input; continue;
                default: break;
            }
        }
        // Not a substitution: the dollar sign stands for itself.
        i = back;
        out += u'$';
    }
    return out;
}

// ---- Escaping -----------------------------------------------------------------------

std::u16string Regex::Escape(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case u'\\': case u'*': case u'+': case u'?': case u'|': case u'{': case u'[': case u'(': case u')':
            case u'^': case u'$': case u'.': case u'#': case u' ':
                out += u'\\';
                out += c;
                break;
            // White space is written as a letter escape, for a backslash before the raw character
            // would leave it invisible in the pattern.
            case u'\t': out += u"\\t"; break;
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\f': out += u"\\f"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::u16string Regex::Unescape(const std::u16string& text) { return UnescapeText(text); }

}  // namespace zelkar::regex
